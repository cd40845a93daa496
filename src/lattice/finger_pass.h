// The finger pass's kernel (private to the lattice): the reach tests, the press four points
// at a time, the tile boxes, and one finger's marking press over its tiles. lattice_slime.cpp
// runs it in the baseline build; finger_pass_avx.cpp builds the same code for AVX (three-operand
// encodings), chosen at run time where the processor has it. Everything here has internal
// linkage or is always inlined, so neither build's copy can stand in for the other's.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "lattice/lattice_slime.h"
#include "platform/engine/float4.h"

namespace gloop {

/// One finger's marking press as plain pointers: every sample marks (fixed during the
/// swipe), the samples are finite, the reach is banded and tiles are read four points at a time.
struct FingerJob {
    const LatticeSlime* sheet;  // the finger parameters
    const Vector3* prev;
    Vector3* out;
    VectorData* data;
    int width;
    const LatticeSlime::Window* windows;
    const RowQuads* quads;
    int rowBits;                         // bits per tile row in the tests' masks: 4 or 8
    const ptrdiff_t* offsets;            // per mask bit: its point's index past the tile's first quad
    const float *loX, *hiX, *loY, *hiY;  // tile boxes, `boxes` of them (a multiple of eight)
    int boxes;
    const Vector3* at;  // the samples
    int count;
    Vector3 delta;
    int* tiles;          // room for `boxes`: the tiles visited
    uint8_t* lastMeets;  // room for `boxes`: whether the last sample may reach them
    int* flagged;        // points whose fixed flag was set, from flaggedAt
    int flaggedAt, flaggedRoom;
    bool flagsLost;  // the list ran out of room and started again
    uint8_t* moved;  // per tile: moved since the buffers were last made equal
    int* movedOut;   // room for `boxes`: tiles newly moved
    int movedCount;
};

/// Tile boxes of tiles [first, end) measured on pos (and copied into copy when not null).
struct MeasureJob {
    const LatticeSlime::Window* windows;
    const RowQuads* quads;
    int width;
    const Vector3* pos;
    Vector3* copy;
    float *loX, *hiX, *loY, *hiY;
    const int* list;  // the tiles, or null for first..end
    int first, end;
    // Where every tile is four points wide, first..end all of them: tiles per row of tiles,
    // else 0.
    int tilesX = 0, height = 0;
};

/// The AVX builds (finger_pass_avx.cpp, x86-64 only); call only where the processor has AVX.
void PressTilesWide(FingerJob& job);
void MeasureTilesWide(const MeasureJob& job);

namespace {

using namespace simd;

// The logistic's exponent for a point at p; false when the point is out of reach.
inline bool ReachExponent(const LatticeSlime& s, Vector3 p, Vector3 f, float& a) {
    const float dx = p.x - f.x, dy = p.y - f.y;
    const float q = (dx * dx + dy * dy) / (s.fingerRadius * s.fingerRadius);
    if (q > 1) return false;
    a = -9.0f * ((1.0f - std::sqrt(q)) * (s.fingerStrength + 1.0f) - 0.5f);
    return true;
}

// The weight is at most 0.25 exactly when e^a >= 3 (a >= ln 3 = 1.0986). Exponents well
// clear of that settle the test without the exponential: e^1.1 = 3.004 gives a weight
// below 0.2498 and e^1.09 = 2.974 one above 0.2516, far more than rounding can move.
constexpr float kSurelyOut = 1.1f, kSurelyIn = 1.09f;

inline float WeightOf(float a) {
    if (a > kSurelyOut) return 0;
    // Logistic fall-off: near 1 at the centre, 0.25 at about 0.81 R with fingerStrength 1.
    const float w = 1.0f / (1.0f + std::exp(a));
    return w <= 0.25f ? 0.0f : w;
}

// The sample's weight on a point at p, or 0 when the point is out of its reach.
inline float ReachWeight(const LatticeSlime& s, Vector3 p, Vector3 f) {
    float a;
    return ReachExponent(s, p, f, a) ? WeightOf(a) : 0.0f;
}

// ReachWeight(s, p, f) != 0, mostly without the exponential.
inline bool InReach(const LatticeSlime& s, Vector3 p, Vector3 f) {
    float a;
    if (!ReachExponent(s, p, f, a)) return false;
    if (a < kSurelyIn) return true;
    return WeightOf(a) != 0;
}

// Reach of one sample, four consecutive points at a time: a lane is `sure` when its point is
// surely in reach (weight above a quarter), `maybe` when it may be (the sure ones, the few
// right at the quarter weight, NaNs); a point in neither has weight 0.
//
// Where the radius and sharpness are ordinary, both follow from the squared planar distance
// s alone, with no division or root: the exponent is below kSurelyIn exactly when
// sqrt(q) < uIn = 1 - (0.5 - kSurelyIn / 9) / sharpness, and above kSurelyOut when
// sqrt(q) > uOut, so s < R^2 uIn^2 (1 - 1e-3) is surely in and s > R^2 uOut^2 (1 + 1e-3)
// surely out. The margin of 1e-3 in s moves the exponent by 9 sharpness uIn 5e-4, far
// more than the float rounding of the exact formula can; points between the two bounds
// take that formula. Otherwise the test is the exponent lane for lane.
struct ReachQuad {
    Float4 ax, ay, r2, sharp, one, nine, half, in, out;
    bool banded = false;
    Float4 sIn = Zero(), sOut = Zero();
    ReachQuad(Vector3 at, float radius2, float sharpness)
        : ax(Splat(at.x)),
          ay(Splat(at.y)),
          r2(Splat(radius2)),
          sharp(Splat(sharpness)),
          one(Splat(1.0f)),
          nine(Splat(-9.0f)),
          half(Splat(0.5f)),
          in(Splat(kSurelyIn)),
          out(Splat(kSurelyOut)) {
        const double uIn = 1.0 - (0.5 - kSurelyIn / 9.0) / sharpness;
        const double uOut = std::min(1.0, 1.0 - (0.5 - kSurelyOut / 9.0) / static_cast<double>(sharpness));
        banded =
            std::isfinite(radius2) && radius2 > 1e-20f && radius2 < 1e20f && std::isfinite(sharpness) && uIn > 0.05;
        if (banded) {
            sIn = Splat(static_cast<float>(radius2 * uIn * uIn * (1 - 1e-3)));
            sOut = Splat(static_cast<float>(radius2 * uOut * uOut * (1 + 1e-3)));
        }
    }
    /// Only the lanes that may be in reach.
    int Maybe(const Vector3* p) const {
        Float4 xs, ys;
        DeinterleaveXY(&p->x, xs, ys);
        const Float4 dx = xs - ax, dy = ys - ay;
        const Float4 s = dx * dx + dy * dy;
        if (banded) return MoveMask(NotGreater(s, sOut));
        const Float4 q = s / r2;
        const Float4 a = nine * ((one - Sqrt(q)) * sharp - half);
        return MoveMask(NotGreater(q, one) & NotGreater(a, out));
    }
    /// Accumulate where the test is banded.
    void AccumulateBanded(Float4 xs, Float4 ys, Float4& sure, Float4& maybe) const {
        const Float4 dx = xs - ax, dy = ys - ay;
        const Float4 s = dx * dx + dy * dy;
        sure = sure | Less(s, sIn);
        maybe = maybe | NotGreater(s, sOut);
    }
    /// Test as lane masks, or-ed into sure and maybe.
    void Accumulate(Float4 xs, Float4 ys, Float4& sure, Float4& maybe) const {
        const Float4 dx = xs - ax, dy = ys - ay;
        const Float4 s = dx * dx + dy * dy;
        if (banded) {
            sure = sure | Less(s, sIn);
            maybe = maybe | NotGreater(s, sOut);
            return;
        }
        const Float4 q = s / r2;
        const Float4 a = nine * ((one - Sqrt(q)) * sharp - half);
        const Float4 reach = NotGreater(q, one);
        sure = sure | (reach & Less(a, in));
        maybe = maybe | (reach & NotGreater(a, out));
    }
};

// Lane masks for the four bits of a lane set.
alignas(16) constexpr int32_t kLaneMasks[16][4] = {{0, 0, 0, 0},   {-1, 0, 0, 0},   {0, -1, 0, 0},   {-1, -1, 0, 0},
                                                   {0, 0, -1, 0},  {-1, 0, -1, 0},  {0, -1, -1, 0},  {-1, -1, -1, 0},
                                                   {0, 0, 0, -1},  {-1, 0, 0, -1},  {0, -1, 0, -1},  {-1, -1, 0, -1},
                                                   {0, 0, -1, -1}, {-1, 0, -1, -1}, {0, -1, -1, -1}, {-1, -1, -1, -1}};
inline Float4 LaneMask(int bits) { return LoadMask(kLaneMasks[bits & 0xF]); }

// One sample on four consecutive interior points of a row, lane for lane the arithmetic of
// ReachWeight and of TouchWeighted's press without flip protection: the exponential only
// for the lanes the scalar code takes it for, the rest in four lanes.
struct PressQuad {
    Float4 ax, ay, r2, sharp, one, nine, half, out, quarter, zero;
    Float4 ddx, ddy, limX, limY, pressure, c05, c34, c07, six, ten;
    bool down;  // pressure > 0: the depth is capped from above
    PressQuad(const LatticeSlime& s, Vector3 at, Vector3 delta)
        : ax(Splat(at.x)),
          ay(Splat(at.y)),
          r2(Splat(s.fingerRadius * s.fingerRadius)),
          sharp(Splat(s.fingerStrength + 1.0f)),
          one(Splat(1.0f)),
          nine(Splat(-9.0f)),
          half(Splat(0.5f)),
          out(Splat(kSurelyOut)),
          quarter(Splat(0.25f)),
          zero(Zero()),
          ddx(Splat(delta.x)),
          ddy(Splat(delta.y)),
          limX(Splat(s.relativeMovementConstraint * s.xSize)),
          limY(Splat(s.relativeMovementConstraint * s.ySize)),
          pressure(Splat(s.fingerPressStrength)),
          c05(Splat(0.5f)),
          c34(Splat(3.4f)),
          c07(Splat(0.7f)),
          six(Splat(6.0f)),
          ten(Splat(10.0f)),
          down(s.fingerPressStrength > 0) {}

    /// Weights of the points (xs, ys); lanes outside `maybe` are known to be 0.
    Float4 Weights(Float4 xs, Float4 ys, int maybe) const {
        const Float4 dx = xs - ax, dy = ys - ay;
        const Float4 q = (dx * dx + dy * dy) / r2;
        const Float4 a = nine * ((one - Sqrt(q)) * sharp - half);
        const int need = MoveMask(NotGreater(q, one) & NotGreater(a, out)) & maybe;
        alignas(16) float av[4], ev[4] = {0, 0, 0, 0};
        Store(av, a);
        for (int m = need; m != 0; m &= m - 1) {
            const int l = __builtin_ctz(static_cast<unsigned>(m));
            ev[l] = std::exp(av[l]);
        }
        const Float4 w = LaneMask(need) & (one / (one + Load(ev)));
        // At most a quarter is nothing; NaNs stay.
        return AndNot(w, NotGreater(w, quarter) & Ordered(w, w));
    }
    /// Lanes whose weight is not 0.
    int Active(Float4 w) const { return ~MoveMask(NotGreater(w, zero) & Ordered(w, w)) & 0xF; }

    /// The pressed positions of points p from their weights and their neighbours to the
    /// right, left, up and down.
    GLOOP_F4 void Moved(Float4 w, Float4 px, Float4 py, Float4 pz, Float4 rx, Float4 ry, Float4 rz, Float4 lx,
                        Float4 ly, Float4 lz, Float4 ux, Float4 uy, Float4 uz, Float4 dx, Float4 dy, Float4 dz,
                        Float4& outX, Float4& outY, Float4& outZ) const {
        Float4 cx = px + w * ddx, cy = py + w * ddy;
        auto apart = [&](Float4 nx, Float4 ny) GLOOP_F4_LAMBDA {
            const Float4 ex = cx - nx, ey = cy - ny;
            return Sqrt(ex * ex + ey * ey);
        };
        const Float4 far = Greater(apart(rx, ry), limX) | Greater(apart(lx, ly), limX) | Greater(apart(ux, uy), limY) |
                           Greater(apart(dx, dy), limY);
        cx = Select(far, px, cx);
        cy = Select(far, py, cy);
        const Float4 a = (c05 * w + c05) * c34 * pressure;
        const Float4 b = pz + w * pressure;
        // std::min(a, b) is b < a ? b : a, and std::max(a, b) is a < b ? b : a.
        const Float4 z1 = down ? Min(b, a) : Max(b, a);
        const Float4 z2 = z1 + (pz - z1) * c07;
        outZ = (six * z2 + rz + lz + uz + dz) / ten;
        outX = cx;
        outY = cy;
    }
    /// The press on points i..i+3 (lanes `active`, weights w) from prev into next.
    /// Returns `flagged` past the indices of the points it pressed (as many as lanes).
    GLOOP_F4 int* Press(const LatticeSlime& s, VectorData* data, int i, int width, Float4 w, int active, bool partial,
                        const Vector3* prev, Vector3* next, int* flagged, bool flag = true) const {
        Float4 px, py, pz, rx, ry, rz, lx, ly, lz, ux, uy, uz, dx, dy, dz;
        Deinterleave(&prev[i].x, px, py, pz);
        Deinterleave(&prev[i + 1].x, rx, ry, rz);
        Deinterleave(&prev[i - 1].x, lx, ly, lz);
        Deinterleave(&prev[i + width].x, ux, uy, uz);
        Deinterleave(&prev[i - width].x, dx, dy, dz);
        Float4 cx, cy, cz;
        Moved(w, px, py, pz, rx, ry, rz, lx, ly, lz, ux, uy, uz, dx, dy, dz, cx, cy, cz);
        const Float4 on = LaneMask(active);
        // A quad overlapping the previous one keeps what newPos holds in its other lanes:
        // the previous quad may have pressed them.
        if (partial) Deinterleave(&next[i].x, px, py, pz);
        Interleave(&next[i].x, Select(on, cx, px), Select(on, cy, py), Select(on, cz, pz));
        if (!flag) return flagged;
        for (int m = active; m != 0; m &= m - 1) {
            const int j = i + __builtin_ctz(static_cast<unsigned>(m));
            data[j].isCurrentlyFixed = data[j].isPermanentlyFixed || s.isFixedDuringSwipe;
            *flagged++ = j;
        }
        return flagged;
    }
};

// Four points' x, y and z from wherever they lie: one unaligned load each (a point's
// successor's x comes along and is dropped), then a transpose.
GLOOP_F4 void Gather(const Vector3* p, const int* i, int offset, Float4& x, Float4& y, Float4& z) {
    const Float4 a = LoadUnaligned(&p[i[0] + offset].x), b = LoadUnaligned(&p[i[1] + offset].x);
    const Float4 c = LoadUnaligned(&p[i[2] + offset].x), d = LoadUnaligned(&p[i[3] + offset].x);
    const Float4 ab0 = UnpackLow(a, b), cd0 = UnpackLow(c, d), ab1 = UnpackHigh(a, b), cd1 = UnpackHigh(c, d);
    x = MoveLowHigh(ab0, cd0);
    y = MoveHighLow(cd0, ab0);
    z = MoveLowHigh(ab1, cd1);
}

// The last sample's press on a list of interior points, four at a time whatever tiles and
// rows they come from: their exponents first, then every exponential in one tight loop (no
// vector state lives across the calls), then weights and presses, lane for lane the
// arithmetic of PressQuad::Weights and PressQuad::Press. The list's tail is padded with
// copies of its last point, whose lanes take no part.
struct PointPress {
    static constexpr int kRoom = 128;  // points per batch
    alignas(16) int index[kRoom + 4];
    alignas(16) float exponent[kRoom + 4], power[kRoom + 4];
    uint8_t need[kRoom / 4 + 1];
    int n = 0;

    /// Presses the batch (lanes with a weight, not those at or below a quarter) into out, or
    /// hands each point and its weight to touch where not Lanes.
    template <bool Lanes, class Touch>
    GLOOP_F4 void Run(const PressQuad& pq, int width, const Vector3* prev, Vector3* out, Touch&& touch) {
        if (n == 0) return;
        const int groups = (n + 3) / 4;
        for (int k = n; k < 4 * groups; ++k) index[k] = index[n - 1];
        for (int g = 0; g < groups; ++g) {
            const int* i = index + 4 * g;
            Float4 xs, ys, zs;
            Gather(prev, i, 0, xs, ys, zs);
            const Float4 dx = xs - pq.ax, dy = ys - pq.ay;
            const Float4 q = (dx * dx + dy * dy) / pq.r2;
            const Float4 a = pq.nine * ((pq.one - Sqrt(q)) * pq.sharp - pq.half);
            const int valid = g + 1 < groups ? 0xF : 0xF >> (4 * groups - n);
            need[g] = static_cast<uint8_t>(MoveMask(NotGreater(q, pq.one) & NotGreater(a, pq.out)) & valid);
            Store(exponent + 4 * g, a);
        }
        for (int g = 0; g < groups; ++g) {
            float* e = power + 4 * g;
            e[0] = e[1] = e[2] = e[3] = 0;
            for (int m = need[g]; m != 0; m &= m - 1) {
                const int l = __builtin_ctz(static_cast<unsigned>(m));
                e[l] = std::exp(exponent[4 * g + l]);
            }
        }
        for (int g = 0; g < groups; ++g) {
            const int* i = index + 4 * g;
            const Float4 w0 = LaneMask(need[g]) & (pq.one / (pq.one + Load(power + 4 * g)));
            const Float4 w = AndNot(w0, NotGreater(w0, pq.quarter) & Ordered(w0, w0));
            const int active = pq.Active(w);
            if (active == 0) continue;
            if (!Lanes) {
                alignas(16) float wv[4];
                Store(wv, w);
                for (int m = active; m != 0; m &= m - 1) {
                    const int l = __builtin_ctz(static_cast<unsigned>(m));
                    touch(i[l], wv[l]);
                }
                continue;
            }
            Float4 px, py, pz, rx, ry, rz, lx, ly, lz, ux, uy, uz, dx, dy, dz;
            Gather(prev, i, 0, px, py, pz);
            Gather(prev, i, 1, rx, ry, rz);
            Gather(prev, i, -1, lx, ly, lz);
            Gather(prev, i, width, ux, uy, uz);
            Gather(prev, i, -width, dx, dy, dz);
            // Back to one (x, y, z, -) row per point, each written as its three floats.
            Float4 cx, cy, cz, spare = pz;
            pq.Moved(w, px, py, pz, rx, ry, rz, lx, ly, lz, ux, uy, uz, dx, dy, dz, cx, cy, cz);
            Transpose(cx, cy, cz, spare);
            alignas(16) float rows[16];
            Store(rows, cx), Store(rows + 4, cy), Store(rows + 8, cz), Store(rows + 12, spare);
            if (active == 0xF) {
                std::memcpy(&out[i[0]].x, rows, sizeof(Vector3));
                std::memcpy(&out[i[1]].x, rows + 4, sizeof(Vector3));
                std::memcpy(&out[i[2]].x, rows + 8, sizeof(Vector3));
                std::memcpy(&out[i[3]].x, rows + 12, sizeof(Vector3));
                continue;
            }
            for (int m = active; m != 0; m &= m - 1) {
                const int l = __builtin_ctz(static_cast<unsigned>(m));
                std::memcpy(&out[i[l]].x, rows + 4 * l, sizeof(Vector3));
            }
        }
        n = 0;
    }
};

// Tile t's box on pos (copied into copy when not null): three registers per quad reduced,
// their x and y lanes folded once at the end; lanes of other tiles only widen the box. A
// sum of the coordinates is NaN or infinite when one is not finite (or when it overflows,
// which only makes the box larger), and then the box is the whole plane.
GLOOP_F4 void StoreBox(const MeasureJob& job, int t, Float4 sum, Float4 loA, Float4 loB, Float4 loC, Float4 hiA,
                       Float4 hiB, Float4 hiC) {
    if (MoveMask(Ordered(sum - sum, sum - sum)) != 0xF) {
        job.loX[t] = job.loY[t] = -INFINITY;
        job.hiX[t] = job.hiY[t] = INFINITY;
        return;
    }
    // x in lanes a0 a3 b2 c1, y in a1 b0 b3 c2: (x, y, x, y) three times, then halved.
    auto fold = [](Float4 a, Float4 b, Float4 c, auto op) GLOOP_F4_LAMBDA {
        const Float4 s = Shuffle<3, 3, 0, 0>(a, b);
        const Float4 m = op(op(Shuffle<0, 1, 2, 3>(a, b), Shuffle<1, 2, 1, 2>(c, c)), Shuffle<0, 2, 0, 2>(s, s));
        return op(m, Shuffle<2, 3, 2, 3>(m, m));
    };
    const Float4 lo = fold(loA, loB, loC, [](Float4 a, Float4 b) GLOOP_F4_LAMBDA { return Min(a, b); });
    const Float4 hi = fold(hiA, hiB, hiC, [](Float4 a, Float4 b) GLOOP_F4_LAMBDA { return Max(a, b); });
    job.loX[t] = Lane<0>(lo), job.loY[t] = Lane<1>(lo);
    job.hiX[t] = Lane<0>(hi), job.hiY[t] = Lane<1>(hi);
}

inline void MeasureQuadTile(const MeasureJob& job, int t) {
    const LatticeSlime::Window& w = job.windows[t];
    const RowQuads& q = job.quads[t];
    const Vector3* pos = job.pos;
    Vector3* copy = job.copy;
    Float4 sum = Zero();
    Float4 loA = Splat(INFINITY), loB = loA, loC = loA, hiA = Splat(-INFINITY), hiB = hiA, hiC = hiA;
    auto take = [&](size_t at) GLOOP_F4_LAMBDA {
        const float* f = &pos[at].x;
        const Float4 a = LoadUnaligned(f), b = LoadUnaligned(f + 4), c = LoadUnaligned(f + 8);
        if (copy) {
            float* to = &copy[at].x;
            StoreUnaligned(to, a), StoreUnaligned(to + 4, b), StoreUnaligned(to + 8, c);
        }
        sum = sum + a + b + c;
        loA = Min(loA, a), loB = Min(loB, b), loC = Min(loC, c);
        hiA = Max(hiA, a), hiB = Max(hiB, b), hiC = Max(hiC, c);
    };
    const size_t width = static_cast<size_t>(job.width), first = static_cast<size_t>(w.y0) * width;
    if (q.n == 1 && w.y1 - w.y0 == 3) {
        // The usual tile of four by four points.
        const size_t at = first + static_cast<size_t>(q.x[0]);
        take(at), take(at + width), take(at + 2 * width), take(at + 3 * width);
    } else {
        for (size_t row = first, end = static_cast<size_t>(w.y1) * width; row <= end; row += width)
            for (int k = 0; k < q.n; ++k) take(row + static_cast<size_t>(q.x[k]));
    }
    StoreBox(job, t, sum, loA, loB, loC, hiA, hiB, hiC);
}

inline void MeasureQuadTiles(const MeasureJob& job) {
    if (job.list)
        for (int k = job.first; k < job.end; ++k) MeasureQuadTile(job, job.list[k]);
    else
        for (int t = job.first; t < job.end; ++t) MeasureQuadTile(job, t);
}

// The reach tests of one tile four points at a time. Bit rowBits r + c of sure, maybe and hit
// stands for the point c places right of the tile's first quad in its row r (so lane l of quad
// k is bit rowBits r + x[k] - x[0] + l; lanes of other tiles are clear): 4 bits a row where
// tiles are four points wide, else 8. sure and maybe are for the least squared distance to
// the five samples, hit for the last sample's alone.
struct QuadTester {
    const Float4 *ax, *ay;
    Float4 sIn, sOut;
    int rowBits;
    /// The tiles whose box comes within the surely-out distance of a sample, among those that
    /// meet the square (l, r, b, t), into job.tiles (and job.lastMeets: whether the last
    /// sample's reach meets them), four boxes at a time; returns how many.
    GLOOP_F4 int Scan(FingerJob& job, Float4 l, Float4 r, Float4 b, Float4 t) const {
        int visits = 0;
        const Float4 zero = Zero();
        for (int g = 0; g < job.boxes; g += 4) {
            const Float4 loX = LoadUnaligned(job.loX + g), hiX = LoadUnaligned(job.hiX + g);
            const Float4 loY = LoadUnaligned(job.loY + g), hiY = LoadUnaligned(job.hiY + g);
            if (MoveMask(Less(hiX, l) | Greater(loX, r) | Less(hiY, b) | Greater(loY, t)) == 0xF) continue;
            auto meets = [&](int s) GLOOP_F4_LAMBDA {
                const Float4 dx = Max(Max(loX - ax[s], ax[s] - hiX), zero);
                const Float4 dy = Max(Max(loY - ay[s], ay[s] - hiY), zero);
                return NotGreater(dx * dx + dy * dy, sOut);
            };
            const Float4 last = meets(4);
            const int any = MoveMask(meets(0) | meets(1) | meets(2) | meets(3) | last);
            const int lastBits = MoveMask(last);
            for (int m = any; m != 0; m &= m - 1) {
                const int k = __builtin_ctz(static_cast<unsigned>(m));
                job.tiles[visits] = g + k;
                job.lastMeets[visits++] = static_cast<uint8_t>((lastBits >> k) & 1);
            }
        }
        return visits;
    }
    GLOOP_F4 void Test(const Vector3* prev, const LatticeSlime::Window& w, const RowQuads& q, int width, uint64_t& sure,
                       uint64_t& maybe, uint64_t& hit) const {
        for (int y = w.y0, row = 0; y <= w.y1; ++y, ++row)
            for (int k = 0; k < q.n; ++k) {
                Float4 xs, ys;
                DeinterleaveXY(&prev[q.x[k] + y * width].x, xs, ys);
                auto apart = [&](int s) GLOOP_F4_LAMBDA {
                    const Float4 dx = xs - ax[s], dy = ys - ay[s];
                    return dx * dx + dy * dy;
                };
                // With finite samples a distance is NaN only for a point that is not finite,
                // and then all five are: the first one's NaN stays.
                const Float4 d = apart(4);
                const Float4 least = Min(apart(3), Min(apart(2), Min(apart(1), Min(apart(0), d))));
                const int shift = rowBits * row + q.x[k] - q.x[0], mask = q.mask[k];
                sure |= static_cast<uint64_t>(MoveMask(Less(least, sIn)) & mask) << shift;
                maybe |= static_cast<uint64_t>(MoveMask(NotGreater(least, sOut)) & mask) << shift;
                hit |= static_cast<uint64_t>(MoveMask(NotGreater(d, sOut)) & mask) << shift;
            }
    }
};

// One finger's marking press. The tiles whose box comes within the surely-out distance of a
// sample are visited (a point's squared distance to a sample, rounded, is never less than its
// box's: rounding keeps the order of differences, squares and sums; boxes with a point that
// is not finite span the plane, padding boxes are empty). Every point in reach of any sample
// is marked, from the least squared distance to the samples; the last sample presses the
// points in its reach, four lanes at a time where Lanes, else through touch(i, w).
template <bool Lanes, class Tester, class Touch>
inline void PressTiles(FingerJob& job, Touch&& touch) {
    const LatticeSlime& sheet = *job.sheet;
    const Vector3* prev = job.prev;
    Vector3* out = job.out;
    VectorData* data = job.data;
    const int width = job.width, count = job.count;
    const Vector3* at = job.at;
    const Vector3 f = at[count - 1];
    const ReachQuad reach(f, sheet.fingerRadius * sheet.fingerRadius, sheet.fingerStrength + 1.0f);
    const PressQuad press(sheet, f, job.delta);
    // Five samples always, the last repeated where there are fewer: a repeat changes no least
    // distance.
    Float4 ax[5], ay[5];
    for (int s = 0; s < 5; ++s) {
        const Vector3 a = at[s < count ? s : count - 1];
        ax[s] = Splat(a.x), ay[s] = Splat(a.y);
    }
    // First the square around all samples (half side the surely-out distance, rounded up
    // generously): a box that misses it is farther than that from every sample.
    float left = at[0].x, right = left, bottom = at[0].y, top = bottom;
    for (int s = 1; s < count; ++s) {
        left = std::min(left, at[s].x), right = std::max(right, at[s].x);
        bottom = std::min(bottom, at[s].y), top = std::max(top, at[s].y);
    }
    const float by = std::sqrt(Lane<0>(reach.sOut)) * 1.001f +
                     1e-6f * (std::fabs(left) + std::fabs(right) + std::fabs(bottom) + std::fabs(top));
    const Float4 l4 = Splat(left - by), r4 = Splat(right + by), b4 = Splat(bottom - by), t4 = Splat(top + by);
    const Tester tester{ax, ay, reach.sIn, reach.sOut, job.rowBits};
    const int visits = tester.Scan(job, l4, r4, b4, t4);
    auto exact = [&](int i) {
        for (int s = 0; s < count; ++s)
            if (InReach(sheet, prev[i], at[s])) return true;
        return false;
    };
    // The last sample's points are listed as their tiles are tested and pressed a batch at a
    // time.
    PointPress batch;
    for (int c = 0; c < visits; ++c) {
        const int t = job.tiles[c];
        const LatticeSlime::Window& w = job.windows[t];
        const RowQuads& q = job.quads[t];
        uint64_t sure = 0, maybe = 0, hit = 0;
        tester.Test(prev, w, q, width, sure, maybe, hit);
        if (maybe == 0) continue;
        // Marks: the sure ones, and the few right at the quarter weight after the exact test.
        if (job.flaggedAt + 64 > job.flaggedRoom) job.flagsLost = true, job.flaggedAt = 0;
        int* room = job.flagged + job.flaggedAt;
        int n = 0;
        const ptrdiff_t base = static_cast<ptrdiff_t>(w.y0) * width + q.x[0];
        const ptrdiff_t* offsets = job.offsets;
        auto index = [&](int b) { return base + offsets[b]; };
        for (uint64_t m = sure; m != 0; m &= m - 1) {
            const ptrdiff_t i = index(__builtin_ctzll(m));
            data[i].isCurrentlyFixed = true;
            room[n++] = static_cast<int>(i);
        }
        for (uint64_t m = maybe & ~sure; m != 0; m &= m - 1) {
            const int i = static_cast<int>(index(__builtin_ctzll(m)));
            if (!exact(i)) continue;
            data[i].isCurrentlyFixed = true;
            room[n++] = i;
        }
        job.flaggedAt += n;
        if (hit == 0 || job.lastMeets[c] == 0) continue;
        // A tile whose points all end with a weight of at most a quarter is still counted as
        // moved: the next finger only copies and measures it again.
        if (batch.n + 64 > PointPress::kRoom) batch.Run<Lanes>(press, width, prev, out, touch);
        for (uint64_t m = hit; m != 0; m &= m - 1) batch.index[batch.n++] = static_cast<int>(index(__builtin_ctzll(m)));
        if (!job.moved[t]) {
            job.moved[t] = 1;
            job.movedOut[job.movedCount++] = t;
        }
    }
    batch.Run<Lanes>(press, width, prev, out, touch);
}

}  // namespace
}  // namespace gloop
