// The cloth's sub-step arithmetic over struct-of-arrays data for the benchmark's limit
// reference: the same pull, edge band, bends, folds and limits, but every constraint pass
// Jacobi (all reads before any write), so the loops have no chain from one element to the
// next. It is not the game's cloth and its results differ; only its speed is compared.
#pragma once

#include <vector>

namespace gloop::bench {

struct LimitCloth {
    int n = 0;
    std::vector<float> x, y, z, vx, vy, vz, px, py, pz;  // positions, velocities, last positions
    std::vector<float> rx, ry, rz, mx, my, mz;           // rest and the rest mean of each ring
    std::vector<float> gx, gy, gz, sx, sy, sz;           // goal and skinned pose of this step
    std::vector<float> limit, free;                      // maximum distance; 1 free, 0 pinned
    std::vector<float> ax, ay, az, aw;                   // accumulated corrections and weights
    std::vector<int> ea, eb;
    std::vector<float> elen;
    std::vector<int> ringStart, ring;
    std::vector<float> ringWeight;
    std::vector<int> ta, tb, tc;
    std::vector<float> tnx, tny, tnz, tmin;

    // The coarse grid of the pose smoothing: each vertex's cell and place in it.
    int gridW = 0, gridH = 0;
    std::vector<int> cell;
    std::vector<float> fx, fy, weight;                  // weight: kPinnedWeight for pinned
    std::vector<float> cx, cy, cz, cw, tx, ty, tz, tw;  // grid sums and their blurred copies
    std::vector<float> ox, oy, oz, qx, qy, qz;          // offsets and a pass's output

    /// The goal from the skinned pose (sx, sy, sz): offsets from rest through the grid, the
    /// finer part kept at `detail` (all of it in depth), then `passes` neighbour passes.
    void Smooth(float detail, int passes);
    /// One sub-step of h seconds with the given constraint passes; the cloth's own factors.
    void SubStep(float h, int iterations, float attraction, float damping, float stretch, float lo, float hi,
                 float bend);
};

}  // namespace gloop::bench
