// The finger pass's kernel compiled for AVX (x86-64 only) and chosen at run time where the
// processor has it: the reach tests eight points (two quads) at a time, the rest the same
// four-lane arithmetic in three-operand encodings. Only always-inlined code, code of internal
// linkage and the two entry points are emitted here.
#include <immintrin.h>

#include "lattice/finger_pass.h"

#ifndef __AVX__
#error "finger_pass_avx.cpp is built with -mavx"
#endif

namespace gloop {
namespace {

// (a[i0], a[i1], b[i2], b[i3]) in each half, as Shuffle does in four lanes.
template <int i0, int i1, int i2, int i3>
GLOOP_F4 __m256 Shuffle8(__m256 a, __m256 b) {
    return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(i3, i2, i1, i0));
}

// QuadTester's tests on two quads at a time where a tile has them side by side in a row or
// one above the other: the low half of each register is one quad, the high half the other,
// split into x and y by Deinterleave's shuffles in both halves at once.
struct OctetTester {
    QuadTester quads;
    __m256 x8[5], y8[5], in8, out8;
    OctetTester(const simd::Float4* ax, const simd::Float4* ay, simd::Float4 sIn, simd::Float4 sOut)
        : quads{ax, ay, sIn, sOut}, in8(_mm256_set_m128(sIn.v, sIn.v)), out8(_mm256_set_m128(sOut.v, sOut.v)) {
        for (int s = 0; s < 5; ++s)
            x8[s] = _mm256_set_m128(ax[s].v, ax[s].v), y8[s] = _mm256_set_m128(ay[s].v, ay[s].v);
    }
    // Quads at p0 and p1 (bits at s0 and s1, lanes m0 and m1).
    GLOOP_F4 void Pair(const float* p0, const float* p1, int s0, int s1, int m0, int m1, uint64_t& sure,
                       uint64_t& maybe, uint64_t& hit) const {
        auto load = [&](int o) GLOOP_F4_LAMBDA {
            return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p0 + o)), _mm_loadu_ps(p1 + o), 1);
        };
        const __m256 a = load(0), b = load(4), c = load(8);
        const __m256 xs = Shuffle8<0, 1, 0, 2>(Shuffle8<0, 3, 2, 2>(a, b), Shuffle8<2, 2, 1, 1>(b, c));
        const __m256 ys = Shuffle8<0, 2, 0, 2>(Shuffle8<1, 1, 0, 0>(a, b), Shuffle8<3, 3, 2, 2>(b, c));
        auto apart = [&](int s) GLOOP_F4_LAMBDA {
            const __m256 dx = _mm256_sub_ps(xs, x8[s]), dy = _mm256_sub_ps(ys, y8[s]);
            return _mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy));
        };
        // Min keeps the second operand's NaN, as in four lanes.
        const __m256 d = apart(4);
        const __m256 least =
            _mm256_min_ps(apart(3), _mm256_min_ps(apart(2), _mm256_min_ps(apart(1), _mm256_min_ps(apart(0), d))));
        auto put = [&](uint64_t& bits, __m256 m) GLOOP_F4_LAMBDA {
            const int l = _mm256_movemask_ps(m);
            bits |= static_cast<uint64_t>(l & m0) << s0 | static_cast<uint64_t>((l >> 4) & m1) << s1;
        };
        put(sure, _mm256_cmp_ps(least, in8, _CMP_LT_OQ));
        put(maybe, _mm256_cmp_ps(least, out8, _CMP_NGT_UQ));
        put(hit, _mm256_cmp_ps(d, out8, _CMP_NGT_UQ));
    }
    GLOOP_F4 void Test(const Vector3* prev, const LatticeSlime::Window& w, const RowQuads& q, int width, uint64_t& sure,
                       uint64_t& maybe, uint64_t& hit) const {
        if (q.n == 2) {
            for (int y = w.y0, row = 0; y <= w.y1; ++y, ++row) {
                const Vector3* r = prev + y * width;
                Pair(&r[q.x[0]].x, &r[q.x[1]].x, 8 * row, 8 * row + 4, q.mask[0], q.mask[1], sure, maybe, hit);
            }
            return;
        }
        if (q.n != 1) return quads.Test(prev, w, q, width, sure, maybe, hit);
        int y = w.y0, row = 0;
        for (; y + 1 <= w.y1; y += 2, row += 2) {
            const Vector3* r = prev + y * width + q.x[0];
            Pair(&r[0].x, &r[width].x, 8 * row, 8 * row + 8, q.mask[0], q.mask[0], sure, maybe, hit);
        }
        if (y <= w.y1) {
            const Vector3* r = prev + y * width + q.x[0];
            Pair(&r[0].x, &r[0].x, 8 * row, 0, q.mask[0], 0, sure, maybe, hit);
        }
    }
};

}  // namespace

void PressTilesWide(FingerJob& job) {
    PressTiles<true, OctetTester>(job, [](int, float) {});
}

void MeasureTilesWide(const MeasureJob& job) { MeasureQuadTiles(job); }

}  // namespace gloop
