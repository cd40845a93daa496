// Floors for the lattice's constraint pass, measured on this machine: how fast the pass
// could possibly run if only its longest dependency chain mattered, or only its square roots
// and divisions on the one unit that does them.
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/engine/float4.h"
#include "lattice/lattice_reference.h"
#include "lattice/lattice_slime.h"

#if defined(__x86_64__) && defined(__SSE2__)
#include <immintrin.h>
#endif

namespace gloop::bench {

struct ConstraintFloors {
    int chain = 0;                // constraints on the longest read-after-write chain
    int constraints = 0;          // active constraints in one pass
    double stepNanos = 0;         // latency of one constraint's arithmetic, dependent on the last
    double pairNanos = 0;         // one square root and one division, per lane, at full throughput
    double chainMicros = 0;       // chain * stepNanos
    double arithmeticMicros = 0;  // constraints * pairNanos
};

/// The longest chain of the centre-out order: a constraint (i, j) waits for the last
/// constraint that wrote i or j; only points that may move are written.
inline int LongestChain(const LatticeSlime& s, int* constraints) {
    std::vector<int> last(static_cast<size_t>(s.pointCount()), 0);
    int longest = 0, count = 0;
    for (int i : LatticeReference::CentreOutOrder(s)) {
        const VectorData& a = s.vecData()[i];
        for (const Constraint& c : a.constraints) {
            if (!c.isActive || c.i == i) continue;
            const int depth = 1 + std::max(last[i], last[c.i]);
            if (!a.isCurrentlyFixed) last[i] = depth;
            if (!s.vecData()[c.i].isCurrentlyFixed) last[c.i] = depth;
            longest = std::max(longest, depth);
            ++count;
        }
    }
    if (constraints) *constraints = count;
    return longest;
}

template <class F>
double BestNanosPer(int count, F&& run) {
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        const auto a = std::chrono::steady_clock::now();
        run();
        const auto b = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(b - a).count() / count);
    }
    return best;
}

/// One constraint's arithmetic (difference, length, factor, correction) on a point whose
/// position each step takes from the last: the latency a chain pays per constraint.
inline double ChainStepNanos() {
    constexpr int kSteps = 1 << 18;
    float other[64];
    for (int k = 0; k < 64; ++k) other[k] = 0.25f + 0.001f * k;
    volatile float seed = 0.1f;
    float px = seed, py = seed, pz = seed, sink = 0;
    const double ns = BestNanosPer(kSteps, [&] {
        for (int k = 0; k < kSteps; ++k) {
            const float o = other[k & 63];
            const float dx = o - px, dy = o - py, dz = o - pz;
            const float m = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float f = 0.49f * (1 - 0.25f / m);
            const float g = m > 0 ? f : 0.0f;
            px += dx * g;
            py += dy * g;
            pz += dz * g;
        }
        sink += px + py + pz;
    });
    seed = sink;
    return ns;
}

#if defined(__x86_64__) && defined(__SSE2__)
__attribute__((target("avx"))) inline double PairNanosPerLaneAvx() {
    constexpr int kSteps = 1 << 15;
    volatile float seed = 1.5f;
    __m256 a[8];
    for (int k = 0; k < 8; ++k) a[k] = _mm256_set1_ps(seed + k);
    const __m256 c = _mm256_set1_ps(2.0f);
    double best = 1e30;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int s = 0; s < kSteps; ++s)
            for (int k = 0; k < 8; ++k) a[k] = _mm256_div_ps(c, _mm256_sqrt_ps(a[k]));
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / (kSteps * 8 * 8));
    }
    seed = _mm256_cvtss_f32(_mm256_add_ps(a[0], a[7]));
    return best;
}
#endif

/// A square root and a division per lane at full throughput: eight independent chains of
/// four lanes, and of eight where the processor has AVX; the faster per lane.
inline double PairNanosPerLane() {
    using namespace simd;
    constexpr int kSteps = 1 << 15;
    volatile float seed = 1.5f;
    Float4 a[8];
    for (int k = 0; k < 8; ++k) a[k] = Splat(seed + k);
    const Float4 c = Splat(2.0f);
    double best = BestNanosPer(kSteps * 8 * 4, [&] {
        for (int s = 0; s < kSteps; ++s)
            for (int k = 0; k < 8; ++k) a[k] = c / Sqrt(a[k]);
    });
    alignas(16) float out[4];
    Store(out, a[0] + a[7]);
    seed = out[0];
#if defined(__x86_64__) && defined(__SSE2__)
    if (__builtin_cpu_supports("avx")) best = std::min(best, PairNanosPerLaneAvx());
#endif
    return best;
}

inline ConstraintFloors MeasureFloors(const LatticeSlime& s) {
    ConstraintFloors f;
    f.chain = LongestChain(s, &f.constraints);
    f.stepNanos = ChainStepNanos();
    f.pairNanos = PairNanosPerLane();
    f.chainMicros = f.chain * f.stepNanos * 1e-3;
    f.arithmeticMicros = f.constraints * f.pairNanos * 1e-3;
    return f;
}

}  // namespace gloop::bench
