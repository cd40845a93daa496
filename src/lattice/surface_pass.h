// The sheet's surface passes, normals and refraction coordinates, written once for any
// register width (private to the lattice): lattice_slime.cpp runs them four lanes wide,
// surface_avx.cpp eight wide in the AVX build. Everything here is inlined into its caller,
// so no function built for AVX can stand in for a baseline one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>

#include "platform/engine/float4.h"
#include "platform/engine/math.h"

namespace gloop {

// What the normals read and write, as plain pointers.
struct NormalsView {
    const Vector3* points;
    Vector3* normals;
    Vector3* copy;  // where the points are copied as they are read, or null
    int width, height;
    float* rows;  // 33 rows of `stride` floats, stride at least width + 12, zero at first: the
                  // zero row and the slots left of the first cells are never written
    size_t stride;
    uintptr_t* groups;  // room for 2 * height * (width / 4 + 2) entries: the groups, then the
                        // quads to turn
    Vector2* uvs;       // where the refraction coordinates go as the rows are read, or null
                        // (rows of at least four points)
    float refraction, xSize, ySize;
};

// What the refraction coordinates read and write.
struct UvView {
    const Vector3* points;
    Vector2* uvs;
    int width, height;
    float* below;  // a row of width + 8 floats
    float refraction, xSize, ySize;
};

/// The passes eight lanes wide (surface_avx.cpp, built for AVX); call only where the
/// processor has AVX and rows have at least eight points.
void NormalsWide(const NormalsView& view);
void RefractionUvsWide(const UvView& view);

namespace simd {

/// Lane 0 false, the others true.
alignas(32) inline constexpr int32_t kAllButFirst[8] = {0, -1, -1, -1, -1, -1, -1, -1};

// A register type with what the passes need of it: unaligned loads and stores, W points
// split into x, y and z and merged back, W (u, v) pairs stored.
template <class V>
struct SurfacePack;

template <>
struct SurfacePack<Float4> {
    using Reg = Float4;
    static constexpr int kWidth = 4;
    static GLOOP_F4 Float4 Broadcast(float a) { return Splat(a); }
    static GLOOP_F4 Float4 None() { return Zero(); }
    static GLOOP_F4 Float4 AllButFirst() { return LoadMask(kAllButFirst); }
    static GLOOP_F4 Float4 At(const float* p) { return LoadUnaligned(p); }
    static GLOOP_F4 void Put(float* p, Float4 a) { StoreUnaligned(p, a); }
    static GLOOP_F4 int Signs(Float4 a) { return MoveMask(a); }
    /// mask ? a : b per lane.
    static GLOOP_F4 Float4 Pick(Float4 mask, Float4 a, Float4 b) { return Select(mask, a, b); }
    static GLOOP_F4 void Split(const Vector3* p, Float4& x, Float4& y, Float4& z) { Deinterleave(&p->x, x, y, z); }
    /// Split, and the points copied to `to` as they are.
    static GLOOP_F4 void SplitCopy(const Vector3* p, Vector3* to, Float4& x, Float4& y, Float4& z) {
        Deinterleave(&p->x, x, y, z);
        for (int k = 0; k < 12; k += 4) StoreUnaligned(&to->x + k, LoadUnaligned(&p->x + k));
    }
    static GLOOP_F4 void Merge(Vector3* p, Float4 x, Float4 y, Float4 z) { Interleave(&p->x, x, y, z); }
    /// (last[3], a[0], a[1], a[2]): each lane's left neighbour.
    static GLOOP_F4 Float4 ShiftIn(Float4 last, Float4 a) {
        return Shuffle<0, 2, 1, 2>(Shuffle<3, 3, 0, 0>(last, a), a);
    }
    static GLOOP_F4 void PutPairs(Vector2* p, Float4 u, Float4 v) {
        StoreUnaligned(&p->x, UnpackLow(u, v));
        StoreUnaligned(&p->x + 4, UnpackHigh(u, v));
    }
};

// Vector3::normalized lane for lane: divided by the length above 1e-5, else zero.
template <class Reg>
GLOOP_F4 void Normalise(Reg& a, Reg& b, Reg& c, Reg tiny) {
    const Reg m = Sqrt(a * a + b * b + c * c);
    const Reg big = Greater(m, tiny);
    a = big & (a / m);
    b = big & (b / m);
    c = big & (c / m);
}

// W normals that face away (a folded sheet) get z negated by its sign bit, as the scalar -z
// does, and are normalised again; lanes that face the camera keep their bits, so turning a
// normal twice is the same as once.
template <class Reg>
GLOOP_F4 void TurnLanes(Reg& nx, Reg& ny, Reg& nz) {
    using P = SurfacePack<Reg>;
    const Reg flip = Greater(nz, P::None());
    Reg mx = nx, my = ny, mz = nz ^ P::Broadcast(-0.0f);
    Normalise(mx, my, mz, P::Broadcast(1e-5f));
    // flip ? m : n as bit operations (a blend on this mask came out lane by lane with branches).
    nx = ((mx ^ nx) & flip) ^ nx, ny = ((my ^ ny) & flip) ^ ny, nz = ((mz ^ nz) & flip) ^ nz;
}
template <class Reg>
GLOOP_F4 void TurnGroup(Vector3* out) {
    using P = SurfacePack<Reg>;
    Reg nx, ny, nz;
    P::Split(out, nx, ny, nz);
    TurnLanes(nx, ny, nz);
    P::Merge(out, nx, ny, nz);
}
// Two quads anywhere at once, in a pack that splits and merges them (eight wide).
template <class Reg>
GLOOP_F4 void TurnQuads(Vector3* a, Vector3* b) {
    using P = SurfacePack<Reg>;
    Reg nx, ny, nz;
    P::SplitQuads(a, b, nx, ny, nz);
    TurnLanes(nx, ny, nz);
    P::MergeQuads(a, b, nx, ny, nz);
}

// Same sums as a loop over the triangle list that adds each face's cross product to its
// three corners: vertex (x, y) collects, in triangle order, the lower and upper face of cell
// (x-1, y-1), the lower face of (x, y-1), the upper face of (x-1, y) and both faces of
// (x, y). Rows of faces are padded with a zero cell at either end and a zero row above and
// below, so every vertex takes the same six terms: a sum that starts from +0 can never be
// -0, so adding a zero leaves its bits alone.
//
// One pass over the rows: each row of points is split into x, y and z once, each row of
// cells' faces is formed W cells at a time from the two rows of points it spans, and each
// row of vertices is summed and normalised W at a time from the two rows of faces around it.
// Rows need at least W points, or (four wide) go through a scratch quad.
template <class Reg>
GLOOP_F4 void NormalsPass(const NormalsView& view) {
    using P = SurfacePack<Reg>;
    constexpr int W = P::kWidth;
    const Vector3* p = view.points;
    const int w = view.width, h = view.height, cw = w - 1, ch = h - 1;
    const size_t stride = view.stride;
    // Rows: point rows 0 to 2 (x, y, z each), face rows 0 to 2 (lower x, y, z, upper x, y, z
    // each), and a row of zero faces.
    float* pts[3][3];
    float* faces[4][6];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) pts[r][c] = view.rows + (r * 3 + c) * stride;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) faces[r][c] = view.rows + (9 + r * 6 + c) * stride;
    float* const* zeroRow = faces[3];

    // The copy of the points (for a mesh) and the refraction coordinates are made here, where
    // each row is read anyway. The coordinates: the same expressions as RefractionUvPass lane
    // by lane, the depths below from the row split before.
    Vector3* const copy = view.copy;
    Vector2* const uvs = view.uvs;
    const float refraction = view.refraction, xSize = view.xSize, ySize = view.ySize;
    const float halfX = xSize * 0.5f, halfY = ySize * 0.5f;
    auto split = [&](int y, float* const* out, const float* belowZ) GLOOP_F4_LAMBDA {
        const Vector3* row = p + static_cast<size_t>(y) * w;
        Vector3* const copyRow = copy ? copy + static_cast<size_t>(y) * w : nullptr;
        Vector2* const uvRow = uvs ? uvs + static_cast<size_t>(y) * w : nullptr;
        // Q: the register pack, P or (for a short tail) four wide; `left` the depths one point
        // to the left.
        auto uvGroup = [&](auto pack, int x, auto px, auto py, auto pz, auto left) GLOOP_F4_LAMBDA {
            using Q = decltype(pack);
            using R = typename Q::Reg;
            const R r = Q::Broadcast(refraction);
            R cx = (pz - left) * r, cy = Q::None();
            if (x == 0) cx = cx & Q::AllButFirst();
            if (belowZ) cy = (pz - Q::At(belowZ + x)) * r;
            Q::PutPairs(uvRow + x, (px + Q::Broadcast(halfX)) / Q::Broadcast(xSize) - cx,
                        (py + Q::Broadcast(halfY)) / Q::Broadcast(ySize) - cy);
        };
        auto group = [&](auto pack, int x) GLOOP_F4_LAMBDA {
            using Q = decltype(pack);
            typename Q::Reg a, b, c;
            if (copyRow) Q::SplitCopy(row + x, copyRow + x, a, b, c);
            else Q::Split(row + x, a, b, c);
            Q::Put(out[0] + x, a);
            Q::Put(out[1] + x, b);
            Q::Put(out[2] + x, c);
            return std::make_tuple(a, b, c);
        };
        // A tail group overlapping the last full one, with its own left neighbours.
        auto tail = [&](auto pack, int x) GLOOP_F4_LAMBDA {
            using Q = decltype(pack);
            const auto [a, b, c] = group(pack, x);
            if (uvRow) {
                typename Q::Reg lx, ly, lz;
                Q::Split(row + x - 1, lx, ly, lz);
                uvGroup(pack, x, a, b, c, lz);
            }
        };
        int x = 0;
        Reg last = P::None();  // the previous group's depths
        for (; x + W - 1 < w; x += W) {
            const auto [a, b, c] = group(P{}, x);
            if (uvRow) uvGroup(P{}, x, a, b, c, P::ShiftIn(last, c));
            last = c;
        }
        if (x < w) {
            if (W == 8 && w - x <= 4) {
                tail(SurfacePack<Float4>{}, w - 4);  // the last four again, overlapping
            } else if (w >= W) {
                tail(P{}, w - W);  // the last W again, overlapping
            } else {
                for (; x < w; ++x) out[0][x] = row[x].x, out[1][x] = row[x].y, out[2][x] = row[x].z;
                if (copy) std::memcpy(copyRow, row, sizeof(Vector3) * static_cast<size_t>(w));
            }
        }
    };
    // Faces of cell row j (points in `lo` and `hi`) into `out`, cell k at slot k + 1.
    auto faceRow = [&](float* const* lo, float* const* hi, float* const* out) GLOOP_F4_LAMBDA {
        for (int k = 0; k < cw; k += W) {
            auto at = [&](const float* row, int o) GLOOP_F4_LAMBDA { return P::At(row + k + o); };
            const Reg x0 = at(lo[0], 0), y0 = at(lo[1], 0), z0 = at(lo[2], 0);
            const Reg x1 = at(hi[0], 0), y1 = at(hi[1], 0), z1 = at(hi[2], 0);
            const Reg x2 = at(hi[0], 1), y2 = at(hi[1], 1), z2 = at(hi[2], 1);
            const Reg x3 = at(lo[0], 1), y3 = at(lo[1], 1), z3 = at(lo[2], 1);
            auto cross = [&](Reg ax, Reg ay, Reg az, Reg bx, Reg by, Reg bz, int o) GLOOP_F4_LAMBDA {
                P::Put(out[o] + k + 1, ay * bz - az * by);
                P::Put(out[o + 1] + k + 1, az * bx - ax * bz);
                P::Put(out[o + 2] + k + 1, ax * by - ay * bx);
            };
            cross(x1 - x0, y1 - y0, z1 - z0, x2 - x0, y2 - y0, z2 - z0, 0);
            cross(x3 - x2, y3 - y2, z3 - z2, x0 - x2, y0 - y2, z0 - z2, 3);
        }
        // The overrun past the last cell, and the slot after it, back to zero faces.
        for (int c = 0; c < 6; ++c) P::Put(out[c] + cw + 1, P::None());
    };
    // Every group is listed with a bit per quad that has a normal to turn, and turned after
    // the pass: that keeps an unpredictable branch and a second division chain out of the
    // summing loop. The list is written at fixed places: a store whose address waited on
    // the group's result would hold the next groups' loads back behind it.
    uintptr_t* groups = view.groups;
    int groupCount = 0;
    // Q: the register pack, P or (for a short tail) four wide.
    auto vertexGroup = [&](auto pack, float* const* below, float* const* above, int x, Vector3* out) GLOOP_F4_LAMBDA {
        using Q = decltype(pack);
        using R = typename Q::Reg;
        const R none = Q::None();
        auto sum = [&](int f, int g) GLOOP_F4_LAMBDA {
            R s = none;
            s = s + Q::At(below[f] + x);
            s = s + Q::At(below[g] + x);
            s = s + Q::At(below[f] + x + 1);
            s = s + Q::At(above[g] + x);
            s = s + Q::At(above[f] + x + 1);
            return s + Q::At(above[g] + x + 1);
        };
        R nx = sum(0, 3), ny = sum(1, 4), nz = sum(2, 5);
        Normalise(nx, ny, nz, Q::Broadcast(1e-5f));
        Q::Merge(out, nx, ny, nz);
        const int away = Q::Signs(Greater(nz, none));
        uintptr_t bits = 0;
        for (int q = 0; q < Q::kWidth / 4; ++q) bits |= static_cast<uintptr_t>((away >> (4 * q)) & 0xF ? 1 : 0) << q;
        groups[groupCount++] = reinterpret_cast<uintptr_t>(out) | bits;
    };

    // Each row is read back a row after it was written, so that its stores have reached the
    // cache: loads one slot off the stores' alignment would otherwise wait for them. Step y
    // splits point row y + 2, forms face row y (point rows y and y + 1) and sums vertex row
    // y - 1 (face rows y - 2 and y - 1).
    split(0, pts[0], nullptr);
    if (h > 1) split(1, pts[1], pts[0][2]);
    for (int y = 0; y <= h; ++y) {
        if (y + 2 < h) split(y + 2, pts[(y + 2) % 3], pts[(y + 1) % 3][2]);
        if (y < ch) faceRow(pts[y % 3], pts[(y + 1) % 3], faces[y % 3]);
        if (y == 0) continue;
        const int v = y - 1;
        float* const* below = v > 0 ? faces[(v - 1) % 3] : zeroRow;
        float* const* above = v < ch ? faces[v % 3] : zeroRow;
        Vector3* out = view.normals + static_cast<size_t>(v) * w;
        int x = 0;
        for (; x + W - 1 < w; x += W) vertexGroup(P{}, below, above, x, out + x);
        if (x < w) {
            // The row's last vertices: the last four or W again where the row is long enough
            // (the same bits twice), otherwise through a scratch quad.
            if (W == 8 && w - x <= 4) {
                vertexGroup(SurfacePack<Float4>{}, below, above, w - 4, out + w - 4);
            } else if (w >= W) {
                vertexGroup(P{}, below, above, w - W, out + w - W);
            } else {
                Vector3 tail[W];
                vertexGroup(P{}, below, above, 0, tail);
                TurnGroup<Reg>(tail);
                --groupCount;
                for (int k = 0; k < w; ++k) out[k] = tail[k];
            }
        }
    }
    // The marked quads listed without a branch (which quads face away is anyone's guess, and
    // each wrong guess would restart a turn's chain of a root and a division), then turned
    // two quads at a time where registers hold eight. (Turning whole groups of eight, or
    // only the marked normals gathered eight at a time, came out slower.)
    Vector3** turn = reinterpret_cast<Vector3**>(groups + groupCount);
    int turns = 0;
    for (int g = 0; g < groupCount; ++g) {
        const uintptr_t entry = groups[g];
        Vector3* out = reinterpret_cast<Vector3*>(entry & ~static_cast<uintptr_t>(3));
        for (int q = 0; q < W / 4; ++q) {
            turn[turns] = out + 4 * q;
            turns += static_cast<int>((entry >> q) & 1);
        }
    }
    int t = 0;
    if constexpr (W == 8)
        for (; t + 1 < turns; t += 2) TurnQuads<Reg>(turn[t], turn[t + 1]);
    for (; t < turns; ++t) TurnGroup<Float4>(turn[t]);
}

// The refraction coordinates W points of a row at a time, the same expressions lane by
// lane; the depths to the left come from the previous group, those below from the previous
// row's depths. A missing neighbour's difference is +0, and a - (+0) is a, bit for bit.
// Rows need at least W points.
template <class Reg>
GLOOP_F4 void RefractionUvPass(const UvView& view) {
    using P = SurfacePack<Reg>;
    constexpr int W = P::kWidth;
    const int width = view.width;
    const Reg vr = P::Broadcast(view.refraction), vxs = P::Broadcast(view.xSize), vys = P::Broadcast(view.ySize);
    const Reg vhx = P::Broadcast(view.xSize * 0.5f), vhy = P::Broadcast(view.ySize * 0.5f);
    const Reg notFirst = P::AllButFirst();
    float* below = view.below;
    auto group = [&](int x, int y, Reg px, Reg py, Reg pz, Reg left) GLOOP_F4_LAMBDA {
        const int i = x + y * width;
        Reg cx = (pz - left) * vr, cy = P::None();
        if (x == 0) cx = cx & notFirst;
        if (y != 0) cy = (pz - P::At(below + x)) * vr;
        P::PutPairs(view.uvs + i, (px + vhx) / vxs - cx, (py + vhy) / vys - cy);
    };
    for (int y = 0; y < view.height; ++y) {
        const Vector3* row = view.points + static_cast<size_t>(y) * width;
        Reg last = P::None();  // the previous group's depths, stored for the next row after
                               // this row's last group has read the row below
        int x = 0;
        for (; x + W - 1 < width; x += W) {
            Reg px, py, pz;
            P::Split(row + x, px, py, pz);
            group(x, y, px, py, pz, P::ShiftIn(last, pz));
            if (x > 0) P::Put(below + x - W, last);
            last = pz;
        }
        if (x < width) {
            // The last W again, overlapping, with their own left neighbours.
            const int at = width - W;
            Reg px, py, pz, lx, ly, lz;
            P::Split(row + at, px, py, pz);
            P::Split(row + at - 1, lx, ly, lz);
            group(at, y, px, py, pz, lz);
            P::Put(below + x - W, last);
            P::Put(below + at, pz);
        } else {
            P::Put(below + x - W, last);
        }
    }
}

}  // namespace simd
}  // namespace gloop
