// A four-wide float: SSE, WebAssembly SIMD or four plain floats, chosen here once.
// Every arithmetic operation is the IEEE single-precision operation lane by lane (no fused
// multiply-add, no approximations), so all three give the bits of scalar code doing the same
// steps. Masks are lanes with every bit set (true) or none (false).
#pragma once

#include <cstdint>
#include <cstring>

#if defined(GLOOP_LATTICE_SCALAR)
#define GLOOP_FLOAT4_SCALAR 1
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
#define GLOOP_FLOAT4_WASM 1
#elif defined(__SSE2__)
#include <emmintrin.h>
#define GLOOP_FLOAT4_SSE 1
#else
#define GLOOP_FLOAT4_SCALAR 1
#endif

// Inlined everywhere, also into functions compiled for wider instruction sets.
#define GLOOP_F4 inline __attribute__((always_inline))
#define GLOOP_F4_LAMBDA __attribute__((always_inline))

namespace gloop::simd {

#if GLOOP_FLOAT4_SSE

struct Float4 {
    __m128 v;
};

GLOOP_F4 Float4 Splat(float a) { return {_mm_set1_ps(a)}; }
GLOOP_F4 Float4 Zero() { return {_mm_setzero_ps()}; }
/// (a, b, c, d).
GLOOP_F4 Float4 Set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
/// 16-byte aligned.
GLOOP_F4 Float4 Load(const float* p) { return {_mm_load_ps(p)}; }
GLOOP_F4 Float4 LoadUnaligned(const float* p) { return {_mm_loadu_ps(p)}; }
/// Four 32-bit masks (0 or -1) as mask lanes; 16-byte aligned.
GLOOP_F4 Float4 LoadMask(const int32_t* p) {
    return {_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p)))};
}
GLOOP_F4 void Store(float* p, Float4 a) { _mm_store_ps(p, a.v); }
GLOOP_F4 void StoreUnaligned(float* p, Float4 a) { _mm_storeu_ps(p, a.v); }

GLOOP_F4 Float4 operator+(Float4 a, Float4 b) { return {_mm_add_ps(a.v, b.v)}; }
GLOOP_F4 Float4 operator-(Float4 a, Float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
GLOOP_F4 Float4 operator*(Float4 a, Float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
GLOOP_F4 Float4 operator/(Float4 a, Float4 b) { return {_mm_div_ps(a.v, b.v)}; }
GLOOP_F4 Float4 Sqrt(Float4 a) { return {_mm_sqrt_ps(a.v)}; }
/// a < b ? a : b per lane (b where either is NaN).
GLOOP_F4 Float4 Min(Float4 a, Float4 b) { return {_mm_min_ps(a.v, b.v)}; }
/// a > b ? a : b per lane (b where either is NaN).
GLOOP_F4 Float4 Max(Float4 a, Float4 b) { return {_mm_max_ps(a.v, b.v)}; }

GLOOP_F4 Float4 Greater(Float4 a, Float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
GLOOP_F4 Float4 Less(Float4 a, Float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
/// !(a > b): also true where either is NaN.
GLOOP_F4 Float4 NotGreater(Float4 a, Float4 b) { return {_mm_cmpngt_ps(a.v, b.v)}; }
/// Neither lane is NaN.
GLOOP_F4 Float4 Ordered(Float4 a, Float4 b) { return {_mm_cmpord_ps(a.v, b.v)}; }

GLOOP_F4 Float4 operator&(Float4 a, Float4 b) { return {_mm_and_ps(a.v, b.v)}; }
GLOOP_F4 Float4 operator|(Float4 a, Float4 b) { return {_mm_or_ps(a.v, b.v)}; }
GLOOP_F4 Float4 operator^(Float4 a, Float4 b) { return {_mm_xor_ps(a.v, b.v)}; }
/// a & ~mask.
GLOOP_F4 Float4 AndNot(Float4 a, Float4 mask) { return {_mm_andnot_ps(mask.v, a.v)}; }
/// Bit l set where lane l's sign bit is (for a mask: where it is true).
GLOOP_F4 int MoveMask(Float4 a) { return _mm_movemask_ps(a.v); }
/// Lane l as a float.
template <int l>
GLOOP_F4 float Lane(Float4 a) {
    return _mm_cvtss_f32(_mm_shuffle_ps(a.v, a.v, _MM_SHUFFLE(l, l, l, l)));
}

/// (a[i0], a[i1], b[i2], b[i3]).
template <int i0, int i1, int i2, int i3>
GLOOP_F4 Float4 Shuffle(Float4 a, Float4 b) {
    return {_mm_shuffle_ps(a.v, b.v, _MM_SHUFFLE(i3, i2, i1, i0))};
}
/// (a0, b0, a1, b1) and (a2, b2, a3, b3).
GLOOP_F4 Float4 UnpackLow(Float4 a, Float4 b) { return {_mm_unpacklo_ps(a.v, b.v)}; }
GLOOP_F4 Float4 UnpackHigh(Float4 a, Float4 b) { return {_mm_unpackhi_ps(a.v, b.v)}; }
/// (a0, a1, b0, b1) and (b2, b3, a2, a3).
GLOOP_F4 Float4 MoveLowHigh(Float4 a, Float4 b) { return {_mm_movelh_ps(a.v, b.v)}; }
GLOOP_F4 Float4 MoveHighLow(Float4 a, Float4 b) { return {_mm_movehl_ps(a.v, b.v)}; }

#elif GLOOP_FLOAT4_WASM

struct Float4 {
    v128_t v;
};

GLOOP_F4 Float4 Splat(float a) { return {wasm_f32x4_splat(a)}; }
GLOOP_F4 Float4 Zero() { return {wasm_f32x4_const_splat(0.0f)}; }
GLOOP_F4 Float4 Set(float a, float b, float c, float d) { return {wasm_f32x4_make(a, b, c, d)}; }
GLOOP_F4 Float4 Load(const float* p) { return {wasm_v128_load(p)}; }
GLOOP_F4 Float4 LoadUnaligned(const float* p) { return {wasm_v128_load(p)}; }
GLOOP_F4 Float4 LoadMask(const int32_t* p) { return {wasm_v128_load(p)}; }
GLOOP_F4 void Store(float* p, Float4 a) { wasm_v128_store(p, a.v); }
GLOOP_F4 void StoreUnaligned(float* p, Float4 a) { wasm_v128_store(p, a.v); }

GLOOP_F4 Float4 operator+(Float4 a, Float4 b) { return {wasm_f32x4_add(a.v, b.v)}; }
GLOOP_F4 Float4 operator-(Float4 a, Float4 b) { return {wasm_f32x4_sub(a.v, b.v)}; }
GLOOP_F4 Float4 operator*(Float4 a, Float4 b) { return {wasm_f32x4_mul(a.v, b.v)}; }
GLOOP_F4 Float4 operator/(Float4 a, Float4 b) { return {wasm_f32x4_div(a.v, b.v)}; }
GLOOP_F4 Float4 Sqrt(Float4 a) { return {wasm_f32x4_sqrt(a.v)}; }
// pmin(x, y) is y < x ? y : x, so pmin(b, a) is SSE's a < b ? a : b.
GLOOP_F4 Float4 Min(Float4 a, Float4 b) { return {wasm_f32x4_pmin(b.v, a.v)}; }
GLOOP_F4 Float4 Max(Float4 a, Float4 b) { return {wasm_f32x4_pmax(b.v, a.v)}; }

GLOOP_F4 Float4 Greater(Float4 a, Float4 b) { return {wasm_f32x4_gt(a.v, b.v)}; }
GLOOP_F4 Float4 Less(Float4 a, Float4 b) { return {wasm_f32x4_lt(a.v, b.v)}; }
GLOOP_F4 Float4 NotGreater(Float4 a, Float4 b) { return {wasm_v128_not(wasm_f32x4_gt(a.v, b.v))}; }
GLOOP_F4 Float4 Ordered(Float4 a, Float4 b) {
    return {wasm_v128_and(wasm_f32x4_eq(a.v, a.v), wasm_f32x4_eq(b.v, b.v))};
}

GLOOP_F4 Float4 operator&(Float4 a, Float4 b) { return {wasm_v128_and(a.v, b.v)}; }
GLOOP_F4 Float4 operator|(Float4 a, Float4 b) { return {wasm_v128_or(a.v, b.v)}; }
GLOOP_F4 Float4 operator^(Float4 a, Float4 b) { return {wasm_v128_xor(a.v, b.v)}; }
GLOOP_F4 Float4 AndNot(Float4 a, Float4 mask) { return {wasm_v128_andnot(a.v, mask.v)}; }
GLOOP_F4 int MoveMask(Float4 a) { return static_cast<int>(wasm_i32x4_bitmask(a.v)); }
template <int l>
GLOOP_F4 float Lane(Float4 a) {
    return wasm_f32x4_extract_lane(a.v, l);
}

template <int i0, int i1, int i2, int i3>
GLOOP_F4 Float4 Shuffle(Float4 a, Float4 b) {
    return {wasm_i32x4_shuffle(a.v, b.v, i0, i1, i2 + 4, i3 + 4)};
}
GLOOP_F4 Float4 UnpackLow(Float4 a, Float4 b) { return {wasm_i32x4_shuffle(a.v, b.v, 0, 4, 1, 5)}; }
GLOOP_F4 Float4 UnpackHigh(Float4 a, Float4 b) { return {wasm_i32x4_shuffle(a.v, b.v, 2, 6, 3, 7)}; }
GLOOP_F4 Float4 MoveLowHigh(Float4 a, Float4 b) { return {wasm_i32x4_shuffle(a.v, b.v, 0, 1, 4, 5)}; }
GLOOP_F4 Float4 MoveHighLow(Float4 a, Float4 b) { return {wasm_i32x4_shuffle(a.v, b.v, 6, 7, 2, 3)}; }

#else  // four plain floats

struct alignas(16) Float4 {
    float v[4];
};

namespace float4_detail {
GLOOP_F4 uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
GLOOP_F4 float FromBits(uint32_t u) {
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
GLOOP_F4 float Truth(bool b) { return FromBits(b ? 0xFFFFFFFFu : 0u); }
}  // namespace float4_detail

#define GLOOP_F4_LANES(expr)                     \
    Float4 r;                                    \
    for (int l = 0; l < 4; ++l) r.v[l] = (expr); \
    return r

GLOOP_F4 Float4 Splat(float a) { return {{a, a, a, a}}; }
GLOOP_F4 Float4 Zero() { return {{0.0f, 0.0f, 0.0f, 0.0f}}; }
GLOOP_F4 Float4 Set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
GLOOP_F4 Float4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
GLOOP_F4 Float4 LoadUnaligned(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
GLOOP_F4 Float4 LoadMask(const int32_t* p) {
    Float4 r;
    std::memcpy(r.v, p, sizeof r.v);
    return r;
}
GLOOP_F4 void Store(float* p, Float4 a) { std::memcpy(p, a.v, sizeof a.v); }
GLOOP_F4 void StoreUnaligned(float* p, Float4 a) { std::memcpy(p, a.v, sizeof a.v); }

GLOOP_F4 Float4 operator+(Float4 a, Float4 b) { GLOOP_F4_LANES(a.v[l] + b.v[l]); }
GLOOP_F4 Float4 operator-(Float4 a, Float4 b) { GLOOP_F4_LANES(a.v[l] - b.v[l]); }
GLOOP_F4 Float4 operator*(Float4 a, Float4 b) { GLOOP_F4_LANES(a.v[l] * b.v[l]); }
GLOOP_F4 Float4 operator/(Float4 a, Float4 b) { GLOOP_F4_LANES(a.v[l] / b.v[l]); }
GLOOP_F4 Float4 Sqrt(Float4 a) { GLOOP_F4_LANES(__builtin_sqrtf(a.v[l])); }
GLOOP_F4 Float4 Min(Float4 a, Float4 b) { GLOOP_F4_LANES(a.v[l] < b.v[l] ? a.v[l] : b.v[l]); }
GLOOP_F4 Float4 Max(Float4 a, Float4 b) { GLOOP_F4_LANES(a.v[l] > b.v[l] ? a.v[l] : b.v[l]); }

GLOOP_F4 Float4 Greater(Float4 a, Float4 b) { GLOOP_F4_LANES(float4_detail::Truth(a.v[l] > b.v[l])); }
GLOOP_F4 Float4 Less(Float4 a, Float4 b) { GLOOP_F4_LANES(float4_detail::Truth(a.v[l] < b.v[l])); }
GLOOP_F4 Float4 NotGreater(Float4 a, Float4 b) { GLOOP_F4_LANES(float4_detail::Truth(!(a.v[l] > b.v[l]))); }
GLOOP_F4 Float4 Ordered(Float4 a, Float4 b) {
    GLOOP_F4_LANES(float4_detail::Truth(a.v[l] == a.v[l] && b.v[l] == b.v[l]));
}

GLOOP_F4 Float4 operator&(Float4 a, Float4 b) {
    GLOOP_F4_LANES(float4_detail::FromBits(float4_detail::Bits(a.v[l]) & float4_detail::Bits(b.v[l])));
}
GLOOP_F4 Float4 operator|(Float4 a, Float4 b) {
    GLOOP_F4_LANES(float4_detail::FromBits(float4_detail::Bits(a.v[l]) | float4_detail::Bits(b.v[l])));
}
GLOOP_F4 Float4 operator^(Float4 a, Float4 b) {
    GLOOP_F4_LANES(float4_detail::FromBits(float4_detail::Bits(a.v[l]) ^ float4_detail::Bits(b.v[l])));
}
GLOOP_F4 Float4 AndNot(Float4 a, Float4 mask) {
    GLOOP_F4_LANES(float4_detail::FromBits(float4_detail::Bits(a.v[l]) & ~float4_detail::Bits(mask.v[l])));
}
GLOOP_F4 int MoveMask(Float4 a) {
    int m = 0;
    for (int l = 0; l < 4; ++l) m |= static_cast<int>(float4_detail::Bits(a.v[l]) >> 31) << l;
    return m;
}

template <int l>
GLOOP_F4 float Lane(Float4 a) {
    return a.v[l];
}

template <int i0, int i1, int i2, int i3>
GLOOP_F4 Float4 Shuffle(Float4 a, Float4 b) {
    return {{a.v[i0], a.v[i1], b.v[i2], b.v[i3]}};
}
GLOOP_F4 Float4 UnpackLow(Float4 a, Float4 b) { return {{a.v[0], b.v[0], a.v[1], b.v[1]}}; }
GLOOP_F4 Float4 UnpackHigh(Float4 a, Float4 b) { return {{a.v[2], b.v[2], a.v[3], b.v[3]}}; }
GLOOP_F4 Float4 MoveLowHigh(Float4 a, Float4 b) { return {{a.v[0], a.v[1], b.v[0], b.v[1]}}; }
GLOOP_F4 Float4 MoveHighLow(Float4 a, Float4 b) { return {{b.v[2], b.v[3], a.v[2], a.v[3]}}; }

#undef GLOOP_F4_LANES

#endif

// Built on the operations above, the same for every version.

/// mask ? a : b per lane.
GLOOP_F4 Float4 Select(Float4 mask, Float4 a, Float4 b) { return (a & mask) | AndNot(b, mask); }

/// Rows become columns: (a, b, c, d) as a 4 x 4 matrix, transposed in place.
GLOOP_F4 void Transpose(Float4& a, Float4& b, Float4& c, Float4& d) {
    const Float4 ab0 = UnpackLow(a, b), cd0 = UnpackLow(c, d), ab1 = UnpackHigh(a, b), cd1 = UnpackHigh(c, d);
    a = MoveLowHigh(ab0, cd0);
    b = MoveHighLow(cd0, ab0);
    c = MoveLowHigh(ab1, cd1);
    d = MoveHighLow(cd1, ab1);
}

/// Four xyz triples (12 floats, any alignment) split into their x, y and z.
GLOOP_F4 void Deinterleave(const float* xyz, Float4& x, Float4& y, Float4& z) {
    // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
    const Float4 a = LoadUnaligned(xyz), b = LoadUnaligned(xyz + 4), c = LoadUnaligned(xyz + 8);
    x = Shuffle<0, 1, 0, 2>(Shuffle<0, 3, 2, 2>(a, b), Shuffle<2, 2, 1, 1>(b, c));
    y = Shuffle<0, 2, 0, 2>(Shuffle<1, 1, 0, 0>(a, b), Shuffle<3, 3, 2, 2>(b, c));
    z = Shuffle<0, 2, 0, 2>(Shuffle<2, 2, 1, 1>(a, b), Shuffle<0, 0, 3, 3>(c, c));
}

/// Only the x and y of four xyz triples.
GLOOP_F4 void DeinterleaveXY(const float* xyz, Float4& x, Float4& y) {
    const Float4 a = LoadUnaligned(xyz), b = LoadUnaligned(xyz + 4), c = LoadUnaligned(xyz + 8);
    x = Shuffle<0, 1, 0, 2>(Shuffle<0, 3, 2, 2>(a, b), Shuffle<2, 2, 1, 1>(b, c));
    y = Shuffle<0, 2, 0, 2>(Shuffle<1, 1, 0, 0>(a, b), Shuffle<3, 3, 2, 2>(b, c));
}

/// The inverse of Deinterleave: x, y and z stored back as four triples.
GLOOP_F4 void Interleave(float* xyz, Float4 x, Float4 y, Float4 z) {
    const Float4 xyLow = UnpackLow(x, y), xyHigh = UnpackHigh(x, y);
    const Float4 zx01 = Shuffle<0, 0, 1, 1>(z, x), yz11 = Shuffle<1, 1, 1, 1>(y, z);
    const Float4 zx23 = Shuffle<2, 2, 3, 3>(z, x), yz33 = Shuffle<3, 3, 3, 3>(y, z);
    StoreUnaligned(xyz, Shuffle<0, 1, 0, 2>(xyLow, zx01));
    StoreUnaligned(xyz + 4, Shuffle<0, 2, 0, 1>(yz11, xyHigh));
    StoreUnaligned(xyz + 8, Shuffle<0, 2, 0, 2>(zx23, yz33));
}

}  // namespace gloop::simd

#if defined(__AVX__) && !defined(GLOOP_LATTICE_SCALAR)
// Eight lanes in one AVX register, for code compiled for AVX (the lattice's AVX build of the
// constraint pass, chosen at run time where the processor has it). The same lane-by-lane
// IEEE operations as Float4; shuffles stay within each half, so a Float8 is two Float4s
// side by side.
#include <immintrin.h>

namespace gloop::simd {

struct Float8 {
    __m256 v;
};

GLOOP_F4 Float8 Splat8(float a) { return {_mm256_set1_ps(a)}; }
GLOOP_F4 Float8 Zero8() { return {_mm256_setzero_ps()}; }
/// 32-byte aligned.
GLOOP_F4 Float8 Load8(const float* p) { return {_mm256_load_ps(p)}; }
GLOOP_F4 Float8 LoadMask8(const int32_t* p) { return {_mm256_load_ps(reinterpret_cast<const float*>(p))}; }
/// Two 16-byte aligned quads as the low and high half.
GLOOP_F4 Float8 LoadHalves(const float* low, const float* high) {
    return {_mm256_insertf128_ps(_mm256_castps128_ps256(_mm_load_ps(low)), _mm_load_ps(high), 1)};
}
GLOOP_F4 void Store(float* p, Float8 a) { _mm256_store_ps(p, a.v); }
GLOOP_F4 void StoreHalves(float* low, float* high, Float8 a) {
    _mm_store_ps(low, _mm256_castps256_ps128(a.v));
    _mm_store_ps(high, _mm256_extractf128_ps(a.v, 1));
}

GLOOP_F4 Float8 operator+(Float8 a, Float8 b) { return {_mm256_add_ps(a.v, b.v)}; }
GLOOP_F4 Float8 operator-(Float8 a, Float8 b) { return {_mm256_sub_ps(a.v, b.v)}; }
GLOOP_F4 Float8 operator*(Float8 a, Float8 b) { return {_mm256_mul_ps(a.v, b.v)}; }
GLOOP_F4 Float8 operator/(Float8 a, Float8 b) { return {_mm256_div_ps(a.v, b.v)}; }
GLOOP_F4 Float8 Sqrt(Float8 a) { return {_mm256_sqrt_ps(a.v)}; }
GLOOP_F4 Float8 Greater(Float8 a, Float8 b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
GLOOP_F4 Float8 operator&(Float8 a, Float8 b) { return {_mm256_and_ps(a.v, b.v)}; }
GLOOP_F4 Float8 operator|(Float8 a, Float8 b) { return {_mm256_or_ps(a.v, b.v)}; }
GLOOP_F4 Float8 operator^(Float8 a, Float8 b) { return {_mm256_xor_ps(a.v, b.v)}; }

/// The low half twice, and the high half twice.
GLOOP_F4 Float8 LowTwice(Float8 a) { return {_mm256_permute2f128_ps(a.v, a.v, 0x00)}; }
GLOOP_F4 Float8 HighTwice(Float8 a) { return {_mm256_permute2f128_ps(a.v, a.v, 0x11)}; }

/// Transpose within each half: the low halves of (a, b, c, d) as a 4 x 4 matrix, and the
/// high halves as another.
GLOOP_F4 void Transpose(Float8& a, Float8& b, Float8& c, Float8& d) {
    const __m256 ab0 = _mm256_unpacklo_ps(a.v, b.v), cd0 = _mm256_unpacklo_ps(c.v, d.v);
    const __m256 ab1 = _mm256_unpackhi_ps(a.v, b.v), cd1 = _mm256_unpackhi_ps(c.v, d.v);
    a.v = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
    b.v = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
    c.v = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
    d.v = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
}

}  // namespace gloop::simd
#endif
