// A throughput limit for the lattice frame: the same arithmetic (default parameters, no
// flip protection) on struct-of-arrays data with vectorised loops, ignoring the in-place
// centre-out order. Only for the benchmark; its results differ from the sheet's.
#pragma once

#include <vector>

namespace gloop::bench {

class LimitLattice {
public:
    explicit LimitLattice(int points);
    /// One finger with its frame movement, local coordinates.
    void PressFinger(float lastX, float lastY, float nowX, float nowY, bool set, bool lastSet);
    void BeginFrame();
    void StepPhysics();
    void ComputeNormalsAndUvs();
    float Checksum() const;

private:
    int n_, count_;
    float xSize_ = 10, ySize_ = 10;
    std::vector<float> px_, py_, pz_, qx_, qy_, qz_;  // current and other buffer
    std::vector<float> ox_, oy_, oz_;
    std::vector<float> vx_, vy_, vz_;
    std::vector<float> free_, permanentFree_;      // 1 where the point may move
    std::vector<float> rest_[6];                   // rest length per direction, 0 where absent
    std::vector<float> fx_, fy_, fz_;              // lower face per cell
    std::vector<float> faceUx_, faceUy_, faceUz_;  // upper face per cell
    std::vector<float> nx_, ny_, nz_, u_, v_;
    std::vector<float> cx_, cy_, cz_;  // corrections of one row
};

}  // namespace gloop::bench
