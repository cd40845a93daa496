// The lattice frame as a plain timing loop, built natively and as WebAssembly, so the two
// builds can be compared on one machine (Google Benchmark has no WebAssembly build here).
// Before timing, every size is checked bit for bit against the plain reference, and a hash
// of the state after the check is printed: equal hashes mean equal bits across the builds.
// Usage: gloop_lattice_timing [FRAMES_PER_RUN] [RUNS]
#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sheet_frame.h"

int main(int argc, char** argv) {
    using namespace gloop;
    using namespace gloop::bench;
    const int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    std::printf("points fingers frame_us(median of %d runs of %d frames) state_hash\n", runs, frames);
    for (int points : {41, 81, 161})
        for (int fingerCount : {0, 1, 4}) {
            uint64_t hash = 0;
            const std::string why = CompareWithReference(points, fingerCount, 120, &hash);
            if (!why.empty()) {
                std::fprintf(stderr, "lattice_timing: %d x %d, %d fingers: %s\n", points, points, fingerCount,
                             why.c_str());
                return 1;
            }
            LatticeSlime s = BenchSheet(points);
            const FingerScript fingers(fingerCount);
            MeshCopy mesh;
            int frame = 0;
            // Warm up for some frames and at least a fifth of a second, so that a WebAssembly
            // engine has its optimised code in place before the timing starts.
            const auto warm = std::chrono::steady_clock::now();
            for (int k = 0;
                 k < frames / 4 + 10 || std::chrono::steady_clock::now() - warm < std::chrono::milliseconds(200); ++k)
                FastFrame(s, fingers, frame++, mesh);
            std::vector<double> perFrame;
            for (int r = 0; r < runs; ++r) {
                const auto start = std::chrono::steady_clock::now();
                for (int k = 0; k < frames; ++k) FastFrame(s, fingers, frame++, mesh);
                const auto end = std::chrono::steady_clock::now();
                perFrame.push_back(std::chrono::duration<double, std::micro>(end - start).count() / frames);
            }
            std::sort(perFrame.begin(), perFrame.end());
            std::printf("%d %d %.2f %016" PRIx64 "\n", points, fingerCount, perFrame[perFrame.size() / 2], hash);
        }
    return 0;
}
