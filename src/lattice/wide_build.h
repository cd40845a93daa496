// Whether the lattice's eight-wide passes run here (private to the lattice): their AVX builds
// (the *_avx.cpp files) exist on x86-64 and run where the processor has AVX.
#pragma once

namespace gloop {

inline bool LatticeRunsWide() {
#if GLOOP_LATTICE_AVX
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
#else
    return false;
#endif
}

}  // namespace gloop
