// The constraint pass eight lanes wide, compiled for AVX (x86-64 only) and chosen at run time
// where the processor has it. Only always-inlined code and SolveWide itself are emitted here,
// so no function built with AVX can stand in for its baseline twin elsewhere.
#include "lattice/constraint_pass.h"

#ifndef __AVX__
#error "constraint_lanes_avx.cpp is built with -mavx"
#endif

namespace gloop {
namespace simd {

template <>
struct PackOf<Float8> {
    using Reg = Float8;
    static constexpr int kWidth = 8;
    static constexpr bool kBlend = true;
    // mask ? a : b, lane by lane, for masks of all ones or all zeros. Written as the
    // instruction itself: GCC takes _mm256_blendv_ps apart into a select on the mask's sign,
    // which without 256-bit integer compares it then does lane by lane with branches.
    static GLOOP_F4 Float8 Blend(Float8 mask, Float8 a, Float8 b) {
        __m256 r;
        asm("vblendvps %3, %2, %1, %0" : "=x"(r) : "x"(b.v), "x"(a.v), "x"(mask.v));
        return {r};
    }
    static GLOOP_F4 Float8 Broadcast(float a) { return Splat8(a); }
    static GLOOP_F4 Float8 None() { return Zero8(); }
    static GLOOP_F4 Float8 LoadField(const float* p) { return Load8(p); }
    static GLOOP_F4 Float8 LoadField(const int32_t* p) { return LoadMask8(p); }
    static GLOOP_F4 void StoreField(float* p, Float8 a) { simd::Store(p, a); }
    static GLOOP_F4 Float8 Row(const char* base, const int32_t* offset, int l, int half) {
        return LoadHalves(reinterpret_cast<const float*>(base + offset[l] + 16 * half),
                          reinterpret_cast<const float*>(base + offset[l + 4] + 16 * half));
    }
    static GLOOP_F4 void StoreRow(char* base, const int32_t* offset, int l, int half, Float8 a) {
        StoreHalves(reinterpret_cast<float*>(base + offset[l] + 16 * half),
                    reinterpret_cast<float*>(base + offset[l + 4] + 16 * half), a);
    }
    // Each record in one 32-byte store: a later 32-byte load of it then takes its bytes from
    // that store, where two 16-byte stores would make it wait until both reach the cache.
    static GLOOP_F4 void StoreRecords(char* base, const int32_t* write, int l, Float8 p, Float8 v) {
        auto record = [base](int32_t offset) { return reinterpret_cast<float*>(base + offset); };
        Store(record(write[l]), Float8{_mm256_permute2f128_ps(p.v, v.v, 0x20)});
        Store(record(write[l + 4]), Float8{_mm256_permute2f128_ps(p.v, v.v, 0x31)});
    }
    // A whole record is one 32-byte register, so each far end takes one load and one store:
    // the record plus (e, e) for the lane's correction e. Row l holds lanes l and l + 4.
    static GLOOP_F4 void AddToRecords(char* base, const int32_t* offset, int l, Float8 e) {
        float* low = reinterpret_cast<float*>(base + offset[l]);
        float* high = reinterpret_cast<float*>(base + offset[l + 4]);
        Store(low, LowTwice(e) + Load8(low));
        Store(high, HighTwice(e) + Load8(high));
    }
};

}  // namespace simd

void SolveWide(const LaneView& view) { simd::LanePass<simd::PackOf<simd::Float8>>::Run(view); }

}  // namespace gloop
