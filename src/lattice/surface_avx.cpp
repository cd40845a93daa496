// The sheet's normals and refraction coordinates eight lanes wide, compiled for AVX (x86-64
// only) and chosen at run time where the processor has it. Only always-inlined code and the
// two entry functions are emitted here, so no function built with AVX can stand in for its
// baseline twin elsewhere.
#include "lattice/surface_pass.h"

#ifndef __AVX__
#error "surface_avx.cpp is built with -mavx"
#endif

namespace gloop {
namespace simd {

namespace {
// _mm256_shuffle_ps works within each half: (a[i0], a[i1], b[i2], b[i3]) in both.
template <int i0, int i1, int i2, int i3>
GLOOP_F4 __m256 Shuffle8(__m256 a, __m256 b) {
    return _mm256_shuffle_ps(a, b, _MM_SHUFFLE(i3, i2, i1, i0));
}
GLOOP_F4 __m256 Halves(const float* low, const float* high) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}
}  // namespace

// Points 0-3 in the low halves and 4-7 in the high halves, so splitting and merging are the
// four-wide shuffles in both halves at once.
template <>
struct SurfacePack<Float8> {
    using Reg = Float8;
    static constexpr int kWidth = 8;
    static GLOOP_F4 Float8 Broadcast(float a) { return Splat8(a); }
    static GLOOP_F4 Float8 None() { return Zero8(); }
    static GLOOP_F4 Float8 AllButFirst() { return LoadMask8(kAllButFirst); }
    static GLOOP_F4 Float8 At(const float* p) { return {_mm256_loadu_ps(p)}; }
    static GLOOP_F4 void Put(float* p, Float8 a) { _mm256_storeu_ps(p, a.v); }
    static GLOOP_F4 int Signs(Float8 a) { return _mm256_movemask_ps(a.v); }
    /// mask ? a : b per lane (masks are all ones or all zeros, so the sign bit decides).
    static GLOOP_F4 Float8 Pick(Float8 mask, Float8 a, Float8 b) { return {_mm256_blendv_ps(b.v, a.v, mask.v)}; }
    static GLOOP_F4 void Split(const Vector3* p, Float8& x, Float8& y, Float8& z) {
        const float* f = &p->x;
        SplitHalves(Halves(f, f + 12), Halves(f + 4, f + 16), Halves(f + 8, f + 20), x, y, z);
    }
    /// Split, and the points copied to `to` as they are: whole registers loaded once, their
    /// halves regrouped by blends.
    static GLOOP_F4 void SplitCopy(const Vector3* p, Vector3* to, Float8& x, Float8& y, Float8& z) {
        const float* f = &p->x;
        const __m256 a = _mm256_loadu_ps(f), b = _mm256_loadu_ps(f + 8), c = _mm256_loadu_ps(f + 16);
        float* t = &to->x;
        _mm256_storeu_ps(t, a);
        _mm256_storeu_ps(t + 8, b);
        _mm256_storeu_ps(t + 16, c);
        SplitHalves(_mm256_blend_ps(a, b, 0xF0), _mm256_permute2f128_ps(a, c, 0x21), _mm256_blend_ps(b, c, 0xF0), x, y,
                    z);
    }
    /// Quads a and b (points 0-3 and 4-7).
    static GLOOP_F4 void SplitQuads(const Vector3* a, const Vector3* b, Float8& x, Float8& y, Float8& z) {
        const float *f = &a->x, *g = &b->x;
        SplitHalves(Halves(f, g), Halves(f + 4, g + 4), Halves(f + 8, g + 8), x, y, z);
    }
    static GLOOP_F4 void Merge(Vector3* p, Float8 x, Float8 y, Float8 z) {
        __m256 a, b, c;
        MergeHalves(x, y, z, a, b, c);
        float* f = &p->x;
        _mm256_storeu_ps(f, _mm256_permute2f128_ps(a, b, 0x20));
        _mm256_storeu_ps(f + 8, _mm256_permute2f128_ps(c, a, 0x30));
        _mm256_storeu_ps(f + 16, _mm256_permute2f128_ps(b, c, 0x31));
    }
    static GLOOP_F4 void MergeQuads(Vector3* qa, Vector3* qb, Float8 x, Float8 y, Float8 z) {
        __m256 a, b, c;
        MergeHalves(x, y, z, a, b, c);
        float *f = &qa->x, *g = &qb->x;
        _mm_storeu_ps(f, _mm256_castps256_ps128(a));
        _mm_storeu_ps(f + 4, _mm256_castps256_ps128(b));
        _mm_storeu_ps(f + 8, _mm256_castps256_ps128(c));
        _mm_storeu_ps(g, _mm256_extractf128_ps(a, 1));
        _mm_storeu_ps(g + 4, _mm256_extractf128_ps(b, 1));
        _mm_storeu_ps(g + 8, _mm256_extractf128_ps(c, 1));
    }
    // Each half: the 12 floats of four points, as three registers, to and from x, y, z.
    static GLOOP_F4 void SplitHalves(__m256 a, __m256 b, __m256 c, Float8& x, Float8& y, Float8& z) {
        x.v = Shuffle8<0, 1, 0, 2>(Shuffle8<0, 3, 2, 2>(a, b), Shuffle8<2, 2, 1, 1>(b, c));
        y.v = Shuffle8<0, 2, 0, 2>(Shuffle8<1, 1, 0, 0>(a, b), Shuffle8<3, 3, 2, 2>(b, c));
        z.v = Shuffle8<0, 2, 0, 2>(Shuffle8<2, 2, 1, 1>(a, b), Shuffle8<0, 0, 3, 3>(c, c));
    }
    static GLOOP_F4 void MergeHalves(Float8 x, Float8 y, Float8 z, __m256& a, __m256& b, __m256& c) {
        const __m256 xyLow = _mm256_unpacklo_ps(x.v, y.v), xyHigh = _mm256_unpackhi_ps(x.v, y.v);
        const __m256 zx01 = Shuffle8<0, 0, 1, 1>(z.v, x.v), yz11 = Shuffle8<1, 1, 1, 1>(y.v, z.v);
        const __m256 zx23 = Shuffle8<2, 2, 3, 3>(z.v, x.v), yz33 = Shuffle8<3, 3, 3, 3>(y.v, z.v);
        a = Shuffle8<0, 1, 0, 2>(xyLow, zx01);   // points 0 and 4: x y z x
        b = Shuffle8<0, 2, 0, 1>(yz11, xyHigh);  // y z x y
        c = Shuffle8<0, 2, 0, 2>(zx23, yz33);    // z x y z
    }
    /// (last[7], a[0], ..., a[6]).
    static GLOOP_F4 Float8 ShiftIn(Float8 last, Float8 a) {
        const __m256 t = _mm256_permute2f128_ps(last.v, a.v, 0x21);  // (last high, a low)
        return {Shuffle8<0, 2, 1, 2>(Shuffle8<3, 3, 0, 0>(t, a.v), a.v)};
    }
    static GLOOP_F4 void PutPairs(Vector2* p, Float8 u, Float8 v) {
        const __m256 low = _mm256_unpacklo_ps(u.v, v.v), high = _mm256_unpackhi_ps(u.v, v.v);
        _mm256_storeu_ps(&p->x, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(&p->x + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
};

}  // namespace simd

void NormalsWide(const NormalsView& view) { simd::NormalsPass<simd::Float8>(view); }
void RefractionUvsWide(const UvView& view) { simd::RefractionUvPass<simd::Float8>(view); }

}  // namespace gloop
