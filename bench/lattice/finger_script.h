// Fingers for the lattice's benchmarks: each circles its own centre 1.6 units out, 1.3
// radians a frame (about 1.8 units of movement, so every finger takes all five samples).
// The circle is stepped with a rotation of plain products and sums, not sin and cos, so the
// native and WebAssembly builds press the sheet at the same bits.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace gloop::bench {

class FingerScript {
public:
    static constexpr int kFrames = 256;  // the script repeats after this many frames

    explicit FingerScript(int fingers) {
        struct Centre {
            float x, y, cos, sin;  // the centre, and cos and sin of the starting angle (= x)
        };
        const Centre one[] = {{0, 0, 1, 0}};
        const Centre four[] = {{-2, -2, -0.41614684f, -0.90929743f},
                               {2, -2, -0.41614684f, 0.90929743f},
                               {-2, 2, -0.41614684f, -0.90929743f},
                               {2, 2, -0.41614684f, 0.90929743f}};
        const Centre* centres = fingers == 1 ? one : four;
        const float stepCos = 0.26749883f, stepSin = 0.96355819f;
        for (int f = 0; f < fingers && f < 4; ++f) {
            std::vector<Vector3> path(kFrames);
            float c = centres[f].cos, s = centres[f].sin;
            for (int k = 0; k < kFrames; ++k) {
                path[k] = Vector3(centres[f].x + 1.6f * c, centres[f].y + 1.6f * s, 0);
                const float nc = c * stepCos - s * stepSin, ns = c * stepSin + s * stepCos;
                c = nc, s = ns;
            }
            paths_.push_back(path);
        }
    }
    int fingers() const { return static_cast<int>(paths_.size()); }
    /// Finger f's local position in frame k (any k, negative included).
    Vector3 At(int f, int k) const { return paths_[f][((k % kFrames) + kFrames) % kFrames]; }

private:
    std::vector<std::vector<Vector3>> paths_;
};

}  // namespace gloop::bench
