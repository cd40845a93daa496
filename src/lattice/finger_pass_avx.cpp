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
    OctetTester(const simd::Float4* ax, const simd::Float4* ay, simd::Float4 sIn, simd::Float4 sOut, int rowBits)
        : quads{ax, ay, sIn, sOut, rowBits}, in8(_mm256_set_m128(sIn.v, sIn.v)), out8(_mm256_set_m128(sOut.v, sOut.v)) {
        for (int s = 0; s < 5; ++s)
            x8[s] = _mm256_set_m128(ax[s].v, ax[s].v), y8[s] = _mm256_set_m128(ay[s].v, ay[s].v);
    }
    // Quads at p0 and p1 (bits at s0 and s1, lanes m0 and m1; where Adjacent, s1 is s0 + 4).
    template <bool Adjacent = false>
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
            if (Adjacent) bits |= static_cast<uint64_t>(l & (m0 | m1 << 4)) << s0;
            else bits |= static_cast<uint64_t>(l & m0) << s0 | static_cast<uint64_t>((l >> 4) & m1) << s1;
        };
        put(sure, _mm256_cmp_ps(least, in8, _CMP_LT_OQ));
        put(maybe, _mm256_cmp_ps(least, out8, _CMP_NGT_UQ));
        put(hit, _mm256_cmp_ps(d, out8, _CMP_NGT_UQ));
    }
    GLOOP_F4 void Test(const Vector3* prev, const LatticeSlime::Window& w, const RowQuads& q, int width, uint64_t& sure,
                       uint64_t& maybe, uint64_t& hit) const {
        const int rowBits = quads.rowBits;
        if (q.n == 2) {
            // Rows of eight bits; the second quad's right after the first unless it overlaps.
            for (int y = w.y0, row = 0; y <= w.y1; ++y, ++row) {
                const Vector3* r = prev + y * width;
                if (q.x[1] == q.x[0] + 4)
                    Pair<true>(&r[q.x[0]].x, &r[q.x[1]].x, 8 * row, 0, q.mask[0], q.mask[1], sure, maybe, hit);
                else
                    Pair(&r[q.x[0]].x, &r[q.x[1]].x, 8 * row, 8 * row + q.x[1] - q.x[0], q.mask[0], q.mask[1], sure,
                         maybe, hit);
            }
            return;
        }
        if (q.n != 1) return quads.Test(prev, w, q, width, sure, maybe, hit);
        int y = w.y0, row = 0;
        for (; y + 1 <= w.y1; y += 2, row += 2) {
            const Vector3* r = prev + y * width + q.x[0];
            if (rowBits == 4) Pair<true>(&r[0].x, &r[width].x, 4 * row, 0, q.mask[0], q.mask[0], sure, maybe, hit);
            else Pair(&r[0].x, &r[width].x, 8 * row, 8 * row + 8, q.mask[0], q.mask[0], sure, maybe, hit);
        }
        if (y <= w.y1) {
            const Vector3* r = prev + y * width + q.x[0];
            Pair(&r[0].x, &r[0].x, rowBits * row, 0, q.mask[0], 0, sure, maybe, hit);
        }
    }
};

}  // namespace

void PressTilesWide(FingerJob& job) {
    PressTiles<true, OctetTester>(job, [](int, float) {});
}

// Two tiles side by side whose rows are one quad each, the second right after the first:
// eight points of a row in three registers. The first tile's three quad registers are the
// halves (a low, a high, b low), the second's (b high, c low, c high).
GLOOP_F4 bool Paired(const MeasureJob& job, int t) {
    const LatticeSlime::Window &w = job.windows[t], &v = job.windows[t + 1];
    const RowQuads &q = job.quads[t], &r = job.quads[t + 1];
    return q.n == 1 && r.n == 1 && q.mask[0] == 0xF && r.mask[0] == 0xF && r.x[0] == q.x[0] + 4 && w.y0 == v.y0 &&
           w.y1 == v.y1;
}

GLOOP_F4 void MeasurePair(const MeasureJob& job, int t) {
    using simd::Float4;
    const LatticeSlime::Window& w = job.windows[t];
    const size_t width = static_cast<size_t>(job.width);
    const float* from = &job.pos[static_cast<size_t>(w.y0) * width + job.quads[t].x[0]].x;
    float* to = job.copy ? &job.copy[static_cast<size_t>(w.y0) * width + job.quads[t].x[0]].x : nullptr;
    __m256 loA = _mm256_set1_ps(INFINITY), loB = loA, loC = loA;
    __m256 hiA = _mm256_set1_ps(-INFINITY), hiB = hiA, hiC = hiA;
    __m256 sumA = _mm256_setzero_ps(), sumB = sumA, sumC = sumA;
    for (int y = w.y0; y <= w.y1; ++y, from += 3 * width) {
        const __m256 a = _mm256_loadu_ps(from), b = _mm256_loadu_ps(from + 8), c = _mm256_loadu_ps(from + 16);
        if (to) {
            _mm256_storeu_ps(to, a), _mm256_storeu_ps(to + 8, b), _mm256_storeu_ps(to + 16, c);
            to += 3 * width;
        }
        sumA = _mm256_add_ps(sumA, a), sumB = _mm256_add_ps(sumB, b), sumC = _mm256_add_ps(sumC, c);
        loA = _mm256_min_ps(loA, a), loB = _mm256_min_ps(loB, b), loC = _mm256_min_ps(loC, c);
        hiA = _mm256_max_ps(hiA, a), hiB = _mm256_max_ps(hiB, b), hiC = _mm256_max_ps(hiC, c);
    }
    auto low = [](__m256 v) GLOOP_F4_LAMBDA { return Float4{_mm256_castps256_ps128(v)}; };
    auto high = [](__m256 v) GLOOP_F4_LAMBDA { return Float4{_mm256_extractf128_ps(v, 1)}; };
    // Only whether a sum is finite matters, and a sum that overflows in one order and not in
    // another only makes a tile visited more often.
    StoreBox(job, t, low(sumA) + high(sumA) + low(sumB), low(loA), high(loA), low(loB), low(hiA), high(hiA), low(hiB));
    StoreBox(job, t + 1, high(sumB) + low(sumC) + high(sumC), high(loB), low(loC), high(loC), high(hiB), low(hiC),
             high(hiC));
}

// A tile whose rows are two quads, the second right after the first: eight points a row in
// three registers, the halves of the two quads' registers reduced together at the end.
GLOOP_F4 bool Wide(const MeasureJob& job, int t) {
    const RowQuads& q = job.quads[t];
    return q.n == 2 && q.mask[0] == 0xF && q.mask[1] == 0xF && q.x[1] == q.x[0] + 4;
}

GLOOP_F4 void MeasureWide(const MeasureJob& job, int t) {
    using simd::Float4;
    const LatticeSlime::Window& w = job.windows[t];
    const size_t width = static_cast<size_t>(job.width);
    const float* from = &job.pos[static_cast<size_t>(w.y0) * width + job.quads[t].x[0]].x;
    float* to = job.copy ? &job.copy[static_cast<size_t>(w.y0) * width + job.quads[t].x[0]].x : nullptr;
    __m256 loA = _mm256_set1_ps(INFINITY), loB = loA, loC = loA;
    __m256 hiA = _mm256_set1_ps(-INFINITY), hiB = hiA, hiC = hiA;
    __m256 sum = _mm256_setzero_ps();
    for (int y = w.y0; y <= w.y1; ++y, from += 3 * width) {
        const __m256 a = _mm256_loadu_ps(from), b = _mm256_loadu_ps(from + 8), c = _mm256_loadu_ps(from + 16);
        if (to) {
            _mm256_storeu_ps(to, a), _mm256_storeu_ps(to + 8, b), _mm256_storeu_ps(to + 16, c);
            to += 3 * width;
        }
        sum = _mm256_add_ps(_mm256_add_ps(sum, a), _mm256_add_ps(b, c));
        loA = _mm256_min_ps(loA, a), loB = _mm256_min_ps(loB, b), loC = _mm256_min_ps(loC, c);
        hiA = _mm256_max_ps(hiA, a), hiB = _mm256_max_ps(hiB, b), hiC = _mm256_max_ps(hiC, c);
    }
    auto low = [](__m256 v) GLOOP_F4_LAMBDA { return Float4{_mm256_castps256_ps128(v)}; };
    auto high = [](__m256 v) GLOOP_F4_LAMBDA { return Float4{_mm256_extractf128_ps(v, 1)}; };
    StoreBox(job, t, low(sum) + high(sum), Min(low(loA), high(loB)), Min(high(loA), low(loC)), Min(low(loB), high(loC)),
             Max(low(hiA), high(hiB)), Max(high(hiA), low(hiC)), Max(low(hiB), high(hiC)));
}

void MeasureTilesWide(const MeasureJob& job) {
    if (job.list) {
        for (int k = job.first; k < job.end; ++k) {
            const int t = job.list[k];
            if (Wide(job, t)) MeasureWide(job, t);
            else MeasureQuadTile(job, t);
        }
        return;
    }
    for (int t = job.first; t < job.end; ++t) {
        if (Wide(job, t)) {
            MeasureWide(job, t);
            continue;
        }
        if (t + 1 < job.end && Paired(job, t)) {
            MeasurePair(job, t++);
            continue;
        }
        MeasureQuadTile(job, t);
    }
}

}  // namespace gloop
