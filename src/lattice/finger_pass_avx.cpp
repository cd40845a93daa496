// The finger pass's kernel compiled for AVX (x86-64 only) and chosen at run time where the
// processor has it: the reach tests eight points (two quads) at a time, the rest the same
// four-lane arithmetic in three-operand encodings. Only always-inlined code, code of internal
// linkage and the two entry points are emitted here.
#include <immintrin.h>

#include <algorithm>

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
    /// QuadTester::Scan eight boxes at a time (the boxes come in multiples of eight).
    GLOOP_F4 int Scan(FingerJob& job, simd::Float4 l4, simd::Float4 r4, simd::Float4 b4, simd::Float4 t4) const {
        int visits = 0;
        const __m256 l = _mm256_set_m128(l4.v, l4.v), r = _mm256_set_m128(r4.v, r4.v);
        const __m256 b = _mm256_set_m128(b4.v, b4.v), t = _mm256_set_m128(t4.v, t4.v);
        const __m256 zero = _mm256_setzero_ps();
        for (int g = 0; g < job.boxes; g += 8) {
            const __m256 loX = _mm256_loadu_ps(job.loX + g), hiX = _mm256_loadu_ps(job.hiX + g);
            const __m256 loY = _mm256_loadu_ps(job.loY + g), hiY = _mm256_loadu_ps(job.hiY + g);
            const __m256 apart =
                _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(hiX, l, _CMP_LT_OQ), _mm256_cmp_ps(loX, r, _CMP_GT_OQ)),
                             _mm256_or_ps(_mm256_cmp_ps(hiY, b, _CMP_LT_OQ), _mm256_cmp_ps(loY, t, _CMP_GT_OQ)));
            if (_mm256_movemask_ps(apart) == 0xFF) continue;
            auto meets = [&](int s) GLOOP_F4_LAMBDA {
                const __m256 dx =
                    _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(loX, x8[s]), _mm256_sub_ps(x8[s], hiX)), zero);
                const __m256 dy =
                    _mm256_max_ps(_mm256_max_ps(_mm256_sub_ps(loY, y8[s]), _mm256_sub_ps(y8[s], hiY)), zero);
                return _mm256_cmp_ps(_mm256_add_ps(_mm256_mul_ps(dx, dx), _mm256_mul_ps(dy, dy)), out8, _CMP_NGT_UQ);
            };
            const __m256 last = meets(4);
            const int any = _mm256_movemask_ps(
                _mm256_or_ps(_mm256_or_ps(_mm256_or_ps(meets(0), meets(1)), _mm256_or_ps(meets(2), meets(3))), last));
            const int lastBits = _mm256_movemask_ps(last);
            for (int m = any; m != 0; m &= m - 1) {
                const int k = __builtin_ctz(static_cast<unsigned>(m));
                job.tiles[visits] = g + k;
                job.lastMeets[visits++] = static_cast<uint8_t>((lastBits >> k) & 1);
            }
        }
        return visits;
    }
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
        if (rowBits == 4 && w.y1 - w.y0 == 3) {
            // The usual tile of four by four points: two tests of two rows each.
            const Vector3* r = prev + w.y0 * width + q.x[0];
            Pair<true>(&r[0].x, &r[width].x, 0, 0, q.mask[0], q.mask[0], sure, maybe, hit);
            Pair<true>(&r[2 * width].x, &r[3 * width].x, 8, 0, q.mask[0], q.mask[0], sure, maybe, hit);
            return;
        }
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

// Every tile four points wide, measured a row of tiles at a time: two tiles side by side in
// three registers per point row, the pair's boxes folded together. The last tile of a row
// reads four points from its start, past its end into the border or the next row (never
// past the sheet: tile rows end two rows before the last), which only widens its box and
// copies points that are to be equal anyway.
GLOOP_F4 void MeasureFourWide(const MeasureJob& job) {
    using simd::Float4;
    const size_t width = static_cast<size_t>(job.width);
    for (int t0 = 0, y0 = 1; t0 < job.end; t0 += job.tilesX, y0 += 4) {
        const int rows = std::min(4, job.height - 1 - y0);
        for (int k = 0; k < job.tilesX; k += 2) {
            const int t = t0 + k;
            const float* from = &job.pos[static_cast<size_t>(y0) * width + 1 + 4 * static_cast<size_t>(k)].x;
            float* to =
                job.copy ? &job.copy[static_cast<size_t>(y0) * width + 1 + 4 * static_cast<size_t>(k)].x : nullptr;
            if (k + 1 == job.tilesX) {
                Float4 sum = simd::Zero();
                Float4 loA = simd::Splat(INFINITY), loB = loA, loC = loA, hiA = simd::Splat(-INFINITY), hiB = hiA,
                       hiC = hiA;
                for (int r = 0; r < rows; ++r, from += 3 * width) {
                    const Float4 a = simd::LoadUnaligned(from), b = simd::LoadUnaligned(from + 4),
                                 c = simd::LoadUnaligned(from + 8);
                    if (to) {
                        simd::StoreUnaligned(to, a), simd::StoreUnaligned(to + 4, b), simd::StoreUnaligned(to + 8, c);
                        to += 3 * width;
                    }
                    sum = sum + a + b + c;
                    loA = Min(loA, a), loB = Min(loB, b), loC = Min(loC, c);
                    hiA = Max(hiA, a), hiB = Max(hiB, b), hiC = Max(hiC, c);
                }
                StoreBox(job, t, sum, loA, loB, loC, hiA, hiB, hiC);
                continue;
            }
            __m256 loA = _mm256_set1_ps(INFINITY), loB = loA, loC = loA;
            __m256 hiA = _mm256_set1_ps(-INFINITY), hiB = hiA, hiC = hiA;
            __m256 sumA = _mm256_setzero_ps(), sumB = sumA, sumC = sumA;
            for (int r = 0; r < rows; ++r, from += 3 * width) {
                const __m256 a = _mm256_loadu_ps(from), b = _mm256_loadu_ps(from + 8), c = _mm256_loadu_ps(from + 16);
                if (to) {
                    _mm256_storeu_ps(to, a), _mm256_storeu_ps(to + 8, b), _mm256_storeu_ps(to + 16, c);
                    to += 3 * width;
                }
                sumA = _mm256_add_ps(sumA, a), sumB = _mm256_add_ps(sumB, b), sumC = _mm256_add_ps(sumC, c);
                loA = _mm256_min_ps(loA, a), loB = _mm256_min_ps(loB, b), loC = _mm256_min_ps(loC, c);
                hiA = _mm256_max_ps(hiA, a), hiB = _mm256_max_ps(hiB, b), hiC = _mm256_max_ps(hiC, c);
            }
            // The first tile's registers are the halves (a low, a high, b low), the second's
            // (b high, c low, c high): regrouped so that each half holds one tile's three.
            auto regroup = [](__m256 a, __m256 b, __m256 c, __m256& p, __m256& q, __m256& r) GLOOP_F4_LAMBDA {
                p = _mm256_blend_ps(a, b, 0xF0);
                q = _mm256_permute2f128_ps(a, c, 0x21);
                r = _mm256_blend_ps(b, c, 0xF0);
            };
            __m256 sp, sq, sr;
            regroup(sumA, sumB, sumC, sp, sq, sr);
            const __m256 sum = _mm256_add_ps(_mm256_add_ps(sp, sq), sr);
            const __m256 d = _mm256_sub_ps(sum, sum);
            if (_mm256_movemask_ps(_mm256_cmp_ps(d, d, _CMP_ORD_Q)) != 0xFF) {
                // A point that is not finite: the boxes one tile at a time.
                auto low = [](__m256 v) GLOOP_F4_LAMBDA { return Float4{_mm256_castps256_ps128(v)}; };
                auto high = [](__m256 v) GLOOP_F4_LAMBDA { return Float4{_mm256_extractf128_ps(v, 1)}; };
                StoreBox(job, t, low(sum), low(loA), high(loA), low(loB), low(hiA), high(hiA), low(hiB));
                StoreBox(job, t + 1, high(sum), high(loB), low(loC), high(loC), high(hiB), low(hiC), high(hiC));
                continue;
            }
            // x in lanes p0 p3 q2 r1 of each half, y in p1 q0 q3 r2, as in StoreBox; the two
            // tiles' x and y end as (x, x', y, y').
            auto fold = [&](__m256 a, __m256 b, __m256 c, auto op) GLOOP_F4_LAMBDA {
                __m256 p, q, r;
                regroup(a, b, c, p, q, r);
                const __m256 s = Shuffle8<3, 3, 0, 0>(p, q);
                const __m256 m =
                    op(op(Shuffle8<0, 1, 2, 3>(p, q), Shuffle8<1, 2, 1, 2>(r, r)), Shuffle8<0, 2, 0, 2>(s, s));
                const __m256 f = op(m, Shuffle8<2, 3, 2, 3>(m, m));
                return _mm_unpacklo_ps(_mm256_castps256_ps128(f), _mm256_extractf128_ps(f, 1));
            };
            const __m128 lo =
                fold(loA, loB, loC, [](__m256 a, __m256 b) GLOOP_F4_LAMBDA { return _mm256_min_ps(a, b); });
            const __m128 hi =
                fold(hiA, hiB, hiC, [](__m256 a, __m256 b) GLOOP_F4_LAMBDA { return _mm256_max_ps(a, b); });
            _mm_storel_pi(reinterpret_cast<__m64*>(job.loX + t), lo);
            _mm_storeh_pi(reinterpret_cast<__m64*>(job.loY + t), lo);
            _mm_storel_pi(reinterpret_cast<__m64*>(job.hiX + t), hi);
            _mm_storeh_pi(reinterpret_cast<__m64*>(job.hiY + t), hi);
        }
    }
}

void MeasureTilesWide(const MeasureJob& job) {
    if (!job.list && job.tilesX > 0) {
        MeasureFourWide(job);
        return;
    }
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
