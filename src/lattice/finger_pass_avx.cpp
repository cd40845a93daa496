// The finger pass's kernel compiled for AVX (x86-64 only) and chosen at run time where the
// processor has it: the same four-lane arithmetic in three-operand encodings. Only
// always-inlined code, code of internal linkage and the two entry points are emitted here.
#include "lattice/finger_pass.h"

#ifndef __AVX__
#error "finger_pass_avx.cpp is built with -mavx"
#endif

namespace gloop {

void PressTilesWide(FingerJob& job) {
    PressTiles<true>(job, [](int, float) {});
}

void MeasureTilesWide(const MeasureJob& job) { MeasureQuadTiles(job); }

}  // namespace gloop
