#include "lattice/lattice_slime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "lattice/constraint_lanes.h"
#include "lattice/finger_pass.h"
#include "lattice/surface_pass.h"
#include "lattice/wide_build.h"
#include "platform/engine/float4.h"
#include "platform/engine/log.h"
#include "util/game_utils.h"

namespace gloop {

using namespace simd;

namespace {

// Neighbours of an interior point that share a triangle edge with it, read from prevPos.
struct Ring {
    Vector3 rt, lt, up, dn, ur, dl;
};

inline float PlanarDistance(Vector3 a, Vector3 b) {
    float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The centre-out visiting order of the constraint pass: rows ymid, ymid - 1, ..., 0, then
// ymid + 1, ..., and the same for the columns within each row.
template <class Visit>
void ForEachCentreOut(int width, int height, Visit&& visit) {
    const int xmid = width / 2, ymid = height / 2;
    for (int a = 0; a < height; ++a) {
        const int y = ymid - a >= 0 ? ymid - a : a;
        for (int b = 0; b < width; ++b) visit((xmid - b >= 0 ? xmid - b : b) + y * width);
    }
}

std::vector<int> CentreOut(int width, int height) {
    std::vector<int> order;
    order.reserve(static_cast<size_t>(width) * height);
    ForEachCentreOut(width, height, [&](int i) { order.push_back(i); });
    return order;
}

}  // namespace

LatticeSlime::LatticeSlime() = default;
LatticeSlime::~LatticeSlime() = default;
LatticeSlime::LatticeSlime(LatticeSlime&&) noexcept = default;
LatticeSlime& LatticeSlime::operator=(LatticeSlime&&) noexcept = default;

void LatticeSlime::BuildSheet() {
    if (xmax < 2 || ymax < 2 || xmax > 4096 || ymax > 4096) {
        Log::Warning("Lattice size " + std::to_string(xmax) + " x " + std::to_string(ymax) +
                     " is outside 2..4096 points; the sheet is not built");
        vecData_.clear();
        velocitiesInLanes_ = false;
        width_ = height_ = 0;
        return;
    }
    width_ = xmax;
    height_ = ymax;
    velocitiesInLanes_ = false;  // the old sheet's
    const int n = width_ * height_;
    origPos_.assign(n, Vector3{});
    colors_.assign(n, Color(0, 0, 1, 1));
    uvs_.assign(n, Vector2{});
    startUvs_.assign(n, Vector2{});
    normals_.assign(n, Vector3{});
    tris_.assign(static_cast<size_t>(6 * ymax - 6) * (xmax - 1), 0);
    soa_.assign(static_cast<size_t>(33) * (xmax + 12), 0.0f);
    normalGroups_.assign(static_cast<size_t>(2 * ymax) * (xmax / 4 + 2), 0);
    const int xm = xmid(), ym = ymid();

    // A shallow dome whose rim is a circle of 0.6 * xmax points around the centre point.
    const float rim = 0.6f * xmax;
    for (int i = 0; i < ymax; ++i) {
        for (int j = 0; j < xmax; ++j) {
            const int index = j + i * xmax;
            const float x = xSize * j / (xmax - 1) - xSize * 0.5f;
            const float y = ySize * i / (ymax - 1) - ySize * 0.5f;
            const float dj = static_cast<float>(j - xm), di = static_cast<float>(i - ym);
            const float z = -0.01f * xSize * std::sqrt(std::max(0.0f, rim * rim - dj * dj - di * di)) / xmax;
            origPos_[index] = Vector3(x, y, z);
            startUvs_[index] = Vector2(static_cast<float>(j) / (xmax - 1), static_cast<float>(i) / (ymax - 1));
        }
    }

    // Every cell is split along its lower-left to upper-right diagonal.
    size_t t = 0;
    for (int j = 0; j < ymax - 1; ++j) {
        for (int k = 0; k < xmax - 1; ++k) {
            const int a = k + j * xmax;
            tris_[t++] = a;
            tris_[t++] = a + xmax;
            tris_[t++] = a + xmax + 1;
            tris_[t++] = a + xmax + 1;
            tris_[t++] = a + 1;
            tris_[t++] = a;
        }
    }

    // Each pair is stored once, on its lower-left point.
    vecData_.clear();
    vecData_.reserve(n);
    for (int y = 0; y < ymax; ++y) {
        for (int x = 0; x < xmax; ++x) {
            vecData_.emplace_back(x == 0 || y == 0 || x == xmax - 1 || y == ymax - 1);
            vecData_.back().constraints.reserve(6);
            AddConstraint(x, y, x + 1, y, 1.0f);
            AddConstraint(x, y, x, y + 1, 1.0f);
            AddConstraint(x, y, x + 1, y + 1, 1.0f);
            AddConstraint(x, y, x + 2, y, 0.7f);
            AddConstraint(x, y, x, y + 2, 0.7f);
            AddConstraint(x, y, x + 2, y + 2, 0.7f);
        }
    }

    buffers_[0] = origPos_;
    buffers_[1] = origPos_;
    current_ = 0;
    SetUpTiles();
    RebuildConstraintSchedule();
    ComputeNormals();
    isRefractionChanged = false;
    UpdateRefractionUvs();
}

void LatticeSlime::AddConstraint(int x1, int y1, int x2, int y2, float strength) {
    if (x2 < 0 || y2 < 0 || x2 >= width_ || y2 >= height_) return;
    const int a = vi(x1, y1), b = vi(x2, y2);
    if (a < 0 || a >= static_cast<int>(vecData_.size())) return;
    vecData_[a].AddConstraint(b, Vector3::Distance(origPos_[a], origPos_[b]), strength);
    scheduleStale_ = true;
}

void LatticeSlime::SetPosition(int i, Vector3 p) {
    if (i >= 0 && i < pointCount()) next()[i] = p;
}

void LatticeSlime::SetVelocity(int i, Vector3 v) {
    SyncVelocities();
    if (i >= 0 && i < pointCount()) vecData_[i].velocity = v;
}

void LatticeSlime::AddVelocity(int i, Vector3 dv) {
    SyncVelocities();
    if (i >= 0 && i < pointCount()) vecData_[i].velocity += dv;
}

void LatticeSlime::SetConstraints(int i, std::vector<Constraint> constraints) {
    if (i < 0 || i >= pointCount()) return;
    vecData_[i].constraints = std::move(constraints);
    scheduleStale_ = true;
}

void LatticeSlime::SyncVelocities() const {
    if (!velocitiesInLanes_) return;
    velocitiesInLanes_ = false;
    if (lanes_) lanes_->Store(nullptr, vecData_.data());
}

void LatticeSlime::RebuildConstraintSchedule() {
    SyncVelocities();  // the records are laid out again
    if (!lanes_) lanes_ = std::make_unique<ConstraintLanes>();
    lanes_->Build(vecData_, CentreOut(width_, height_));
    scheduleStale_ = false;
}

void LatticeSlime::ResetFixedFlags() {
    // The finger pass lists the points where it set flags (some more than once); the others
    // are still reset.
    if (flagsUnknown_) {
        for (VectorData& d : vecData_) d.isCurrentlyFixed = d.isPermanentlyFixed;
    } else {
        for (int k = 0; k < flagged_; ++k) {
            VectorData& d = vecData_[flaggedPoints_[k]];
            d.isCurrentlyFixed = d.isPermanentlyFixed;
        }
    }
    flagged_ = 0;
    flagsUnknown_ = false;
}

int LatticeSlime::FingerSampleCount(float movement) {
    if (!(movement > 0.4f)) return 1;
    if (movement > 2.0f) return 5;
    return Clamp(static_cast<int>(std::ceil(movement / 0.4f)), 1, 5);
}

namespace {

// One sample on one point (TouchPoint; TouchWeighted is all of it once the weight w, not 0,
// is known). Reads only prevPos and writes only point i, so the order in which points are
// visited within one finger does not change the result.
//
//   down now  down before   what the points under the sample do
//   yes       no            pressed (the first frame; GameManager also sets the volume to 1)
//   yes       yes           pressed and dragged by the frame's movement
//   no        yes           released: stickiness pull and poke kick, positions kept
//   no        no            pressed (a finger the package lists without either flag)
inline void TouchWeighted(const LatticeSlime& s, VectorData& data, bool release, int i, Vector3 p, float w,
                          Vector3 delta, const Vector3* prev, Vector3* next) {
    if (release) {
        next[i] = p;
        const float z = p.z;
        float k = s.materialStickiness, kick = 0;
        if (z > 0) {
            if (w > 0.7f && s.pokeEffect > 0.01f) {
                kick = s.pokeEffect * z * 0.65f;
                k = k - s.pokeEffect;
            }
            k = k + k * z * 0.15f;
        }
        data.velocity += Vector3(0, kick, -2.0f * s.currentPhysicsSpeed * k);
        return;
    }

    data.isCurrentlyFixed = data.isPermanentlyFixed || s.isFixedDuringSwipe;
    const int xmax = s.columns();
    const Ring n{prev[i + 1], prev[i - 1], prev[i + xmax], prev[i - xmax], prev[i + xmax + 1], prev[i - xmax - 1]};
    Vector3 c(p.x + w * delta.x, p.y + w * delta.y, p.z);

    const float r = s.relativeMovementConstraint;
    if (PlanarDistance(c, n.rt) > r * s.xSize || PlanarDistance(c, n.lt) > r * s.xSize ||
        PlanarDistance(c, n.up) > r * s.ySize || PlanarDistance(c, n.dn) > r * s.ySize)
        c = p;

    // The target depth is capped and approached by at most w * P per sample; only 30 % of the
    // step is taken and the result is smoothed with the four direct neighbours.
    const float pressure = s.fingerPressStrength;
    const float a = (0.5f * w + 0.5f) * 3.4f * pressure;
    const float b = p.z + w * pressure;
    const float z1 = pressure > 0 ? std::min(a, b) : std::max(a, b);
    const float z2 = z1 + (p.z - z1) * 0.7f;
    c.z = (6.0f * z2 + n.rt.z + n.lt.z + n.up.z + n.dn.z) / 10.0f;

    const int level = static_cast<int>(s.flipProtectionLevel);
    if (level >= 50) {
        // Clockwise ring Rt, Dn, DL, Lt, Up, UR; each pair spans one of the point's triangles.
        const Vector3 ring[7] = {n.rt, n.dn, n.dl, n.lt, n.up, n.ur, n.rt};
        if (level <= 75)
            for (int k = 0; k < 6; ++k) c = LatticeSlime::HandleTriangleFlip(p, c, ring[k], ring[k + 1]);
        if (level >= 75)
            for (int k = 0; k < 6; ++k)
                if (LatticeSlime::IsFlip(ring[k] - c, ring[k + 1] - c)) {
                    c = p;
                    break;
                }
    }
    next[i] = c;
}

inline void TouchPoint(const LatticeSlime& s, VectorData& data, bool release, int i, Vector3 p, Vector3 f,
                       Vector3 delta, const Vector3* prev, Vector3* next) {
    const float w = ReachWeight(s, p, f);
    if (w == 0) {
        next[i] = p;
        return;
    }
    TouchWeighted(s, data, release, i, p, w, delta, prev, next);
}

}  // namespace

void LatticeSlime::CalculateFingerTouch(const Finger& finger, int i, Vector3 pos, Vector3 fingerPos,
                                        Vector3 fingerDistance) {
    if (i < 0 || i >= pointCount()) return;
    flagsUnknown_ = true;
    if (!finger.down() && finger.wasDown()) SyncVelocities();  // a release adds to velocities
    TouchPoint(*this, vecData_[i], !finger.down() && finger.wasDown(), i, pos, fingerPos, fingerDistance,
               prevPos().data(), next().data());
}

// The finger pass works on tiles of the interior, each with a bounding box of its points'
// x and y in prevPos; a sample visits only the tiles whose box meets its reach. The first
// finger of a frame copies prevPos into newPos whole and measures every tile; a later finger
// finds the two buffers equal except in the tiles the previous finger moved, so it copies and
// measures only those. A box may be larger than its tile's points need (it only decides
// which tiles are visited), so rows are read four points at a time, the last four of a row
// overlapping the previous ones.

void LatticeSlime::SetUpTiles() {
    // About half the finger's reach per tile side: few tiles per sample, few points per tile.
    const float spacing = std::fabs(xSize) / std::max(width_ - 1, 1);
    const float perReach = spacing > 0 ? std::fabs(fingerRadius) / spacing : 0.0f;
    tileSide_ = perReach >= 8 ? 8 : 4;
    tilesX_ = (width_ - 2 + tileSide_ - 1) / tileSide_;
    tilesY_ = (height_ - 2 + tileSide_ - 1) / tileSide_;
    const size_t padded = (static_cast<size_t>(tilesX_) * tilesY_ + 7) / 8 * 8;
    // A padding tile's box is empty: never met.
    tileLoX_.assign(padded, INFINITY);
    tileLoY_.assign(padded, INFINITY);
    tileHiX_.assign(padded, -INFINITY);
    tileHiY_.assign(padded, -INFINITY);
    tileMoved_.assign(padded, 0);
    tileWindows_.clear();
    for (int ty = 0; ty < tilesY_; ++ty)
        for (int tx = 0; tx < tilesX_; ++tx) {
            const int x0 = 1 + tx * tileSide_, y0 = 1 + ty * tileSide_;
            tileWindows_.push_back(
                Window{x0, std::min(x0 + tileSide_, width_ - 1) - 1, y0, std::min(y0 + tileSide_, height_ - 1) - 1});
        }
    // Rows of four points and more are read four at a time; a tile row that does not
    // divide by four ends with a quad overlapping the one before (or the tile to the left),
    // its lanes outside the tile masked off.
    quadTiles_ = width_ >= 6;
    rowBits_ = tileSide_ <= 4 ? 4 : 8;
    bitOffsets_.resize(64);
    for (int b = 0; b < 64; ++b) bitOffsets_[b] = static_cast<ptrdiff_t>(b / rowBits_) * width_ + b % rowBits_;
    tileQuads_.clear();
    for (const Window& w : tileWindows_) {
        RowQuads q{};
        int x = w.x0;
        for (; x + 3 <= w.x1; x += 4) q.x[q.n] = x, q.mask[q.n++] = 0xF;
        if (x <= w.x1) {
            const int start = w.x1 - 3;
            q.x[q.n] = start, q.mask[q.n++] = (0xF << (x - start)) & 0xF;
        }
        tileQuads_.push_back(q);
    }
    movedTiles_.clear();
    hitTiles_.clear();
    markTiles_.clear();
    // Room for every point flagged a few times over.
    flaggedPoints_.assign(4 * static_cast<size_t>(width_) * height_ + 16, 0);
    flagged_ = 0;
    hitTiles_.reserve(padded);
    markTiles_.reserve(padded);
    movedTiles_.reserve(padded);
    candidates_.reserve(padded);
    candidateMarks_.reserve(padded);
    otherValid_ = false;
    flagsUnknown_ = false;
}

// The box of tile t's x and y in `pos`; a tile with a point whose x or y is not finite gets
// the whole plane, so every sample visits it (as visiting every point would).
void LatticeSlime::MeasureTile(int t, const Vector3* pos, Vector3* copy) {
    if (quadTiles_) {
        MeasureQuadTile(MeasureOn(pos, copy), t);
        return;
    }
    const Window& w = tileWindows_[t];
    Float4 sum = Zero();  // NaN or infinite when a coordinate is not finite
    float loX = INFINITY, hiX = -INFINITY, loY = INFINITY, hiY = -INFINITY;
    for (int y = w.y0; y <= w.y1; ++y)
        for (int x = w.x0; x <= w.x1; ++x) {
            const Vector3 v = pos[x + y * width_];
            sum = sum + Splat(v.x) + Splat(v.y);
            loX = std::min(loX, v.x), hiX = std::max(hiX, v.x);
            loY = std::min(loY, v.y), hiY = std::max(hiY, v.y);
        }
    const bool finite = MoveMask(Ordered(sum - sum, sum - sum)) == 0xF;
    tileLoX_[t] = finite ? loX : -INFINITY;
    tileHiX_[t] = finite ? hiX : INFINITY;
    tileLoY_[t] = finite ? loY : -INFINITY;
    tileHiY_[t] = finite ? hiY : INFINITY;
}

MeasureJob LatticeSlime::MeasureOn(const Vector3* pos, Vector3* copy) {
    return MeasureJob{tileWindows_.data(), tileQuads_.data(), width_,          pos,     copy, tileLoX_.data(),
                      tileHiX_.data(),     tileLoY_.data(),   tileHiY_.data(), nullptr, 0,    0};
}

// newPos made equal to prevPos, and the tiles measured on prevPos.
void LatticeSlime::RestoreOtherBuffer() {
    const Vector3* prev = prevPos().data();
    Vector3* out = buffers_[current_].data();
    const int tiles = tilesX_ * tilesY_;
    if (!otherValid_ && !quadTiles_) {
        std::memcpy(out, prev, sizeof(Vector3) * static_cast<size_t>(pointCount()));
        for (int t = 0; t < tiles; ++t) MeasureTile(t, prev);
    } else if (!otherValid_) {
        // Each tile copied as it is measured, then the border.
        MeasureJob job = MeasureOn(prev, out);
        job.end = tiles;
        if (tileSide_ == 4) job.tilesX = tilesX_, job.height = height_;
        if (LatticeRunsWide()) MeasureTilesWide(job);
        else MeasureQuadTiles(job);
        const size_t w = static_cast<size_t>(width_), top = static_cast<size_t>(height_ - 1) * w;
        std::memcpy(out, prev, sizeof(Vector3) * w);
        std::memcpy(out + top, prev + top, sizeof(Vector3) * w);
        for (size_t i = w; i < top; i += w) out[i] = prev[i], out[i + w - 1] = prev[i + w - 1];
    } else if (quadTiles_) {
        // The moved tiles copied as they are measured; a quad overlapping the previous one or
        // the neighbouring tile copies points that already agree.
        MeasureJob job = MeasureOn(prev, out);
        job.list = movedTiles_.data();
        job.end = static_cast<int>(movedTiles_.size());
        if (LatticeRunsWide()) MeasureTilesWide(job);
        else MeasureQuadTiles(job);
    } else {
        for (int t : movedTiles_) {
            const Window& w = tileWindows_[t];
            for (int y = w.y0; y <= w.y1; ++y) {
                const size_t row = static_cast<size_t>(y) * width_;
                std::copy(prev + row + w.x0, prev + row + w.x1 + 1, out + row + w.x0);
            }
            MeasureTile(t, prev);
        }
    }
    for (int t : movedTiles_) tileMoved_[t] = 0;
    movedTiles_.clear();
    otherValid_ = true;
}

// The tiles whose box meets [left, right] x [bottom, top], four boxes at a time, into
// candidates_.
void LatticeSlime::TilesMeeting(float left, float right, float bottom, float top) {
    candidates_.clear();
    const Float4 l = Splat(left), r = Splat(right), b = Splat(bottom), t = Splat(top);
    for (size_t q = 0; q < tileLoX_.size(); q += 4) {
        // A box meets when it is neither wholly left, right, below nor above; NaN bounds meet.
        const Float4 apart = Less(LoadUnaligned(&tileHiX_[q]), l) | Greater(LoadUnaligned(&tileLoX_[q]), r) |
                             Less(LoadUnaligned(&tileHiY_[q]), b) | Greater(LoadUnaligned(&tileLoY_[q]), t);
        for (int m = ~MoveMask(apart) & 0xF; m != 0; m &= m - 1)
            candidates_.push_back(static_cast<int>(q) + __builtin_ctz(static_cast<unsigned>(m)));
    }
    // Padding tiles have empty boxes and never meet, except that a NaN bound meets anything.
    while (!candidates_.empty() && candidates_.back() >= tilesX_ * tilesY_) candidates_.pop_back();
}

void LatticeSlime::AllTiles() {
    candidates_.clear();
    for (int t = 0; t < tilesX_ * tilesY_; ++t) candidates_.push_back(t);
}

void LatticeSlime::Flag(int i) {
    vecData_[i].isCurrentlyFixed = true;
    *RoomToFlag(1) = i;
    ++flagged_;
}

// Where the next n flagged points go. Without a reset between frames the list would only
// grow: when it is full, the next reset goes over every point instead and the list starts
// again.
int* LatticeSlime::RoomToFlag(int n) {
    if (flagged_ + n > static_cast<int>(flaggedPoints_.size())) {
        flagsUnknown_ = true;
        flagged_ = 0;
    }
    return flaggedPoints_.data() + flagged_;
}

// Every quad of a tile is tested before any flag or position of the tile is written: a store
// whose value waits on a square root holds back the processor's later loads, so the tests of
// one tile run side by side and the writes follow. Bit 4k + l of the result stands for lane l
// of the k-th quad, quads row by row (two per row at most); lanes of other tiles are clear.
template <class Test>
inline uint64_t TestTileQuads(const LatticeSlime::Window& w, const RowQuads& q, int width, Test&& test) {
    uint64_t maybe = 0;
    for (int y = w.y0, row = 0; y <= w.y1; ++y, ++row)
        for (int k = 0; k < q.n; ++k)
            maybe |= static_cast<uint64_t>(test(q.x[k] + y * width) & q.mask[k]) << (4 * (2 * row + k));
    return maybe;
}

// The samples before the last one leave only their fixed marks (the last sample's positions
// are the ones that remain), so they are marked together: one visit of every tile any of them
// meets, each quad loaded once and tested against the samples that meet its tile. Marks
// without branches on the reach: the tests decide all but the few points right at the quarter
// weight (and NaNs), which take the exact exponent.
void LatticeSlime::MarkPressed(const Vector3* at, int count) {
    const Vector3* prev = prevPos().data();
    const float r2 = fingerRadius * fingerRadius, sharp = fingerStrength + 1.0f;
    const ReachQuad quad[4] = {ReachQuad(at[0], r2, sharp), ReachQuad(at[count > 1 ? 1 : 0], r2, sharp),
                               ReachQuad(at[count > 2 ? 2 : 0], r2, sharp),
                               ReachQuad(at[count > 3 ? 3 : 0], r2, sharp)};
    auto exact = [&](int i) {
        for (int s = 0; s < count; ++s)
            if (InReach(*this, prev[i], at[s])) return true;
        return false;
    };
    const bool banded = quad[0].banded;  // the same for all: one radius and sharpness
    for (size_t c = 0; c < markTiles_.size(); ++c) {
        const int t = markTiles_[c];
        const unsigned samples = candidateMarks_[c];
        const Window& w = tileWindows_[t];
        if (!quadTiles_) {
            for (int y = w.y0; y <= w.y1; ++y)
                for (int x = w.x0; x <= w.x1; ++x)
                    if (exact(x + y * width_)) Flag(x + y * width_);
            continue;
        }
        const RowQuads& q = tileQuads_[t];
        for (int y = w.y0; y <= w.y1; ++y)
            for (int k = 0; k < q.n; ++k) {
                const int i = q.x[k] + y * width_;
                Float4 xs, ys, sureLanes = Zero(), maybeLanes = Zero();
                DeinterleaveXY(&prev[i].x, xs, ys);
                if (banded) {
                    // All four, without branches: a sample that cannot reach the tile (or a
                    // repeat of the first) finds nothing or the same.
                    for (const ReachQuad& r : quad) r.AccumulateBanded(xs, ys, sureLanes, maybeLanes);
                } else {
                    for (unsigned m = samples; m != 0; m &= m - 1)
                        quad[__builtin_ctz(m)].Accumulate(xs, ys, sureLanes, maybeLanes);
                }
                const int maybe = MoveMask(maybeLanes) & q.mask[k];
                if (maybe == 0) continue;
                const int sure = MoveMask(sureLanes) & maybe;
                for (int m = sure; m != 0; m &= m - 1) Flag(i + __builtin_ctz(static_cast<unsigned>(m)));
                for (int m = maybe & ~sure; m != 0; m &= m - 1) {
                    const int l = __builtin_ctz(static_cast<unsigned>(m));
                    if (exact(i + l)) Flag(i + l);
                }
            }
    }
}

// The last sample, or any sample of a release: the full touch on every point that may be in
// reach. A point out of reach keeps its copied position and takes nothing; a pressed tile is
// remembered as moved (a release moves no point, it only pulls velocities).
void LatticeSlime::TouchSample(bool release, Vector3 at, Vector3 delta) {
    const Vector3* prev = prevPos().data();
    Vector3* out = buffers_[current_].data();
    const ReachQuad quad(at, fingerRadius * fingerRadius, fingerStrength + 1.0f);
    const PressQuad press(*this, at, delta);
    // Flip protection and releases take the scalar steps after the weights.
    const bool lanes = !release && static_cast<int>(flipProtectionLevel) < 50;
    auto test = [&](int i) { return quad.Maybe(prev + i); };
    for (int t : hitTiles_) {
        const Window& w = tileWindows_[t];
        bool touched = false;
        if (!quadTiles_) {
            for (int y = w.y0; y <= w.y1; ++y)
                for (int x = w.x0; x <= w.x1; ++x) {
                    const int i = x + y * width_;
                    TouchPoint(*this, vecData_[i], release, i, prev[i], at, delta, prev, out);
                    if (!release) *RoomToFlag(1) = i, ++flagged_;
                }
            touched = true;
        } else {
            const RowQuads& q = tileQuads_[t];
            const uint64_t maybe = TestTileQuads(w, q, width_, test);
            for (int y = w.y0, row = 0; maybe != 0 && y <= w.y1; ++y, ++row)
                for (int k = 0; k < q.n; ++k) {
                    const int bits = static_cast<int>((maybe >> (4 * (2 * row + k))) & 0xF);
                    if (bits == 0) continue;
                    const int i = q.x[k] + y * width_;
                    Float4 xs, ys;
                    DeinterleaveXY(&prev[i].x, xs, ys);
                    const Float4 weights = press.Weights(xs, ys, bits);
                    const int active = press.Active(weights);
                    if (active == 0) continue;
                    touched = true;
                    if (lanes) {
                        int* room = RoomToFlag(4);
                        flagged_ = static_cast<int>(press.Press(*this, vecData_.data(), i, width_, weights, active,
                                                                q.mask[k] != 0xF, prev, out, room) -
                                                    flaggedPoints_.data());
                        continue;
                    }
                    alignas(16) float wv[4];
                    Store(wv, weights);
                    for (int m = active; m != 0; m &= m - 1) {
                        const int l = __builtin_ctz(static_cast<unsigned>(m));
                        TouchWeighted(*this, vecData_[i + l], release, i + l, prev[i + l], wv[l], delta, prev, out);
                        if (!release) *RoomToFlag(1) = i + l, ++flagged_;
                    }
                }
        }
        if (!touched || release) continue;
        if (!tileMoved_[t]) {
            tileMoved_[t] = 1;
            movedTiles_.push_back(t);
        }
    }
}

// A press whose samples all mark (fixed during the swipe), finite, on tiles read four points at
// a time, with the reach banded: one visit of the tiles any sample may reach. Every point in
// reach of any sample is marked, from the least squared distance to the samples; the last
// sample presses the points in its reach.
void LatticeSlime::PressSamples(const Vector3* at, int count, Vector3 delta) {
    const size_t boxes = tileLoX_.size();
    markTiles_.resize(boxes);
    candidateMarks_.resize(boxes);
    hitTiles_.resize(boxes);
    FingerJob job{this,
                  prevPos().data(),
                  buffers_[current_].data(),
                  vecData_.data(),
                  width_,
                  tileWindows_.data(),
                  tileQuads_.data(),
                  rowBits_,
                  bitOffsets_.data(),
                  tileLoX_.data(),
                  tileHiX_.data(),
                  tileLoY_.data(),
                  tileHiY_.data(),
                  static_cast<int>(boxes),
                  at,
                  count,
                  delta,
                  markTiles_.data(),
                  candidateMarks_.data(),
                  flaggedPoints_.data(),
                  flagged_,
                  static_cast<int>(flaggedPoints_.size()),
                  false,
                  tileMoved_.data(),
                  hitTiles_.data(),
                  0};
    const bool lanes = static_cast<int>(flipProtectionLevel) < 50;
    if (lanes && LatticeRunsWide()) {
        PressTilesWide(job);
    } else if (lanes) {
        PressTiles<true, QuadTester>(job, [](int, float) {});
    } else {
        const Vector3* prev = job.prev;
        Vector3* out = job.out;
        PressTiles<false, QuadTester>(
            job, [&](int i, float w) { TouchWeighted(*this, vecData_[i], false, i, prev[i], w, delta, prev, out); });
    }
    flagged_ = job.flaggedAt;
    if (job.flagsLost) flagsUnknown_ = true;
    movedTiles_.insert(movedTiles_.end(), hitTiles_.begin(), hitTiles_.begin() + job.movedCount);
}

void LatticeSlime::PressFinger(const Finger& finger, Vector3 last, Vector3 current) {
    if (!built()) return;
    if (!finger.down() && finger.wasDown()) SyncVelocities();  // a release adds to velocities
    SwapBuffers();
    RestoreOtherBuffer();

    const Vector3 delta = current - last;
    const int samples = FingerSampleCount(delta.magnitude());

    // q <= 1 needs |dx| and |dy| within R (a hair more for rounding); anything unusual (no
    // radius, a sample that is not finite) visits every tile, which is what visiting every
    // point does.
    const float radius = std::fabs(fingerRadius);
    const float slack = 1e-6f * (std::fabs(xSize) + std::fabs(ySize));
    const float reach = radius * 1.001f + slack;
    const bool finite = std::isfinite(last.x + last.y + current.x + current.y);
    const bool windowed = finite && radius > 0 && std::isfinite(reach);
    // Past sqrt(q) = 1 - 0.37 / sharp + 0.01 the exponent exceeds 1.17, surely out, so marks
    // need only that much of the reach (with the same rounding allowance).
    const float sharp = fingerStrength + 1.0f;
    const float bound = sharp > 0 && std::isfinite(sharp) ? 1.0f - 0.37f / sharp + 0.01f : 1.0f;
    const float near = bound > 0 && bound < 1 ? radius * bound * 1.001f + slack : reach;

    // Each sample rewrites newPos from prevPos, so only the last one's positions remain;
    // earlier press samples leave just their fixed marks. Release pulls add up over all.
    const bool release = !finger.down() && finger.wasDown();
    Vector3 at[5];
    for (int s = 0; s < samples; ++s) at[s] = last + delta * (static_cast<float>(s) / samples);
    // Every sample marking, the common case, takes one visit of the tiles for all of them.
    if (!release && isFixedDuringSwipe && windowed && quadTiles_ &&
        ReachQuad(at[0], fingerRadius * fingerRadius, sharp).banded) {
        PressSamples(at, samples, delta);
        return;
    }
    const int marks = !release && isFixedDuringSwipe && samples > 1 ? samples - 1 : 0;
    // One scan of the boxes for all the finger's samples, then each sample's own tiles among
    // those.
    if (windowed) {
        float left = at[0].x, right = at[0].x, bottom = at[0].y, top = at[0].y;
        for (int s = 1; s < samples; ++s) {
            left = std::min(left, at[s].x), right = std::max(right, at[s].x);
            bottom = std::min(bottom, at[s].y), top = std::max(top, at[s].y);
        }
        TilesMeeting(left - reach, right + reach, bottom - reach, top + reach);
    } else {
        AllTiles();
    }
    // The candidates' boxes side by side, four at a time: lower x, upper x, lower y, upper y.
    const int count = static_cast<int>(candidates_.size()), groups = (count + 3) / 4;
    candidateBoxes_.resize(static_cast<size_t>(groups) * 16);
    for (int c = 0; c < groups * 4; ++c) {
        float* box = &candidateBoxes_[static_cast<size_t>(c / 4) * 16 + c % 4];
        const int t = c < count ? candidates_[c] : -1;
        box[0] = t >= 0 ? tileLoX_[t] : INFINITY;
        box[4] = t >= 0 ? tileHiX_[t] : -INFINITY;
        box[8] = t >= 0 ? tileLoY_[t] : INFINITY;
        box[12] = t >= 0 ? tileHiY_[t] : -INFINITY;
    }
    // Per group, the candidates whose box meets sample s's square of half side `by` (all of
    // them when the samples are not windowed); NaN bounds meet.
    meetBits_.resize(static_cast<size_t>(groups) * 5);
    auto meeting = [&](int s, float by, uint8_t* bits) {
        for (int g = 0; g < groups; ++g) {
            const int valid = g + 1 < groups ? 0xF : 0xF >> (4 * groups - count);
            if (!windowed) {
                bits[g] = static_cast<uint8_t>(valid);
                continue;
            }
            const float* box = &candidateBoxes_[static_cast<size_t>(g) * 16];
            const Float4 apart = Less(LoadUnaligned(box + 4), Splat(at[s].x - by)) |
                                 Greater(LoadUnaligned(box), Splat(at[s].x + by)) |
                                 Less(LoadUnaligned(box + 12), Splat(at[s].y - by)) |
                                 Greater(LoadUnaligned(box + 8), Splat(at[s].y + by));
            bits[g] = static_cast<uint8_t>(~MoveMask(apart) & valid);
        }
    };
    if (marks > 0) {
        for (int s = 0; s < marks; ++s) meeting(s, near, &meetBits_[static_cast<size_t>(s) * groups]);
        markTiles_.clear();
        candidateMarks_.clear();
        for (int g = 0; g < groups; ++g) {
            // Sample s's four bits at bits 4s..4s+3; lane l's samples are then every fourth
            // bit from l, gathered into four.
            unsigned all = 0;
            for (int s = 0; s < marks; ++s)
                all |= static_cast<unsigned>(meetBits_[static_cast<size_t>(s) * groups + g]) << (4 * s);
            for (unsigned lanes = (all | all >> 4 | all >> 8 | all >> 12) & 0xF; lanes != 0; lanes &= lanes - 1) {
                const int l = __builtin_ctz(lanes);
                unsigned m = (all >> l) & 0x1111u;
                m = ((m | m >> 3) & 0x3u) | ((m >> 6 | m >> 9) & 0xCu);
                markTiles_.push_back(candidates_[4 * g + l]);
                candidateMarks_.push_back(static_cast<uint8_t>(m));
            }
        }
        MarkPressed(at, marks);
    }
    for (int s = release ? 0 : samples - 1; s < samples; ++s) {
        meeting(s, reach, meetBits_.data());
        hitTiles_.clear();
        for (int g = 0; g < groups; ++g)
            for (unsigned m = meetBits_[g]; m != 0; m &= m - 1)
                hitTiles_.push_back(candidates_[4 * g + __builtin_ctz(m)]);
        TouchSample(release, at[s], delta);
    }
}

Vector3 LatticeSlime::HandleTriangleFlip(Vector3 a1, Vector3 a2, Vector3 b1, Vector3 b2) {
    const float x1 = a1.x, y1 = a1.y, x2 = a2.x, y2 = a2.y;
    const float x3 = b1.x, y3 = b1.y, x4 = b2.x, y4 = b2.y;
    const float d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0) return a2;
    const float a = x1 * y2 - y1 * x2, b = x3 * y4 - y3 * x4;
    const float ix = (a * (x3 - x4) - (x1 - x2) * b) / d;
    const float iy = (a * (y3 - y4) - (y1 - y2) * b) / d;
    bool crosses;
    if (x1 < x2) crosses = x1 <= ix && ix < x2;
    else if (x1 > x2) crosses = x2 < ix && ix <= x1;
    else if (y1 < y2) crosses = y1 <= iy && iy < y2;
    else if (y1 > y2) crosses = y2 < iy && iy <= y1;
    else {
        Log::Error("points are identical. This should never happen");
        return a2;
    }
    if (!crosses) return a2;
    return Vector3(x1 + (ix - x1) * 0.9f, y1 + (iy - y1) * 0.9f, a2.z);
}

namespace {
float DecayOf(const LatticeSlime& s) { return s.currentPhysicsSpeed > 1.1f * s.physicsSpeed ? 0.3f : s.velocityDecay; }
float StrengthOf(const LatticeSlime& s) {
    const float c = s.currentPhysicsSpeed;
    return c * c * c * c;
}
// Only depth is drawn back toward the rest shape; x and y return through the constraints.
float PullOf(const LatticeSlime& s) { return std::min(1.0f, 0.02f * (s.physicsSpeed * s.physicsSpeed)); }
}  // namespace

void LatticeSlime::StepPhysics() {
    if (!built()) return;
    if (scheduleStale_) RebuildConstraintSchedule();
    if (!lanes_->usable()) {
        Integrate();
        ApplyConstraints();
        return;
    }
    // The copy of prevPos into newPos, the integration and filling the lanes' records are one
    // pass; the lanes write the positions back and keep the velocities for the next frame
    // (vecData_ gets them when anything asks: most frames nothing does).
    SwapBuffers();
    const float keep = 1 - DecayOf(*this);
    physicsStrength = StrengthOf(*this);
    lanes_->Integrate(prevPos().data(), origPos_.data(), vecData_.data(), keep, PullOf(*this), velocitiesInLanes_);
    lanes_->Solve(physicsStrength, stretchFactor, 2 - tightnessFactor);
    lanes_->Store(next().data(), nullptr);
    velocitiesInLanes_ = true;
}

void LatticeSlime::Integrate() {
    if (!built()) return;
    SyncVelocities();
    SwapBuffers();
    const float keep = 1 - DecayOf(*this), pull = PullOf(*this);
    physicsStrength = StrengthOf(*this);
    const Vector3* from = prevPos().data();
    Vector3* to = next().data();
    for (int i = 0; i < pointCount(); ++i) {
        const Vector3 p = from[i];
        VectorData& d = vecData_[i];
        if (d.isCurrentlyFixed) {
            d.velocity = Vector3{};
            to[i] = p;
            continue;
        }
        d.velocity = d.velocity * keep;
        const float z = Clamp(p.z + (origPos_[i].z - p.z) * pull + d.velocity.z, -6.0f, 6.0f);
        to[i] = Vector3(p.x + d.velocity.x, p.y + d.velocity.y, z);
    }
}

void LatticeSlime::ApplyConstraints() {
    if (!built()) return;
    if (scheduleStale_) RebuildConstraintSchedule();
    SyncVelocities();
    if (lanes_->usable()) {
        lanes_->Load(next().data(), vecData_.data());
        lanes_->Solve(physicsStrength, stretchFactor, 2 - tightnessFactor);
        lanes_->Store(next().data(), vecData_.data());
        return;
    }
    ForEachCentreOut(width_, height_, [this](int i) { ApplyMaterialStretch(i); });
}

void LatticeSlime::ApplyMaterialStretch(int i) {
    if (i < 0 || i >= pointCount()) return;
    SyncVelocities();
    Vector3* p = next().data();
    VectorData& a = vecData_[i];
    const size_t count = a.constraints.size();
    for (size_t c = 0; c < count; ++c) {
        const Constraint& k = a.constraints[c];
        if (!k.isActive) continue;
        const int j = k.i;
        if (j < 0 || j >= pointCount() || j == i) continue;  // as the lanes skip them
        Vector3 d = p[j] - p[i];
        const float m = d.magnitude();
        if (m > 0)
            d = d * (k.strength * physicsStrength * stretchFactor * (1 - k.restDistance * (2 - tightnessFactor) / m));
        else d = Vector3{};
        if (!a.isCurrentlyFixed) {
            a.velocity += d;
            p[i] += d;
        }
        VectorData& b = vecData_[j];
        if (!b.isCurrentlyFixed) {
            b.velocity -= d;
            p[j] -= d;
        }
    }
}

void LatticeSlime::EasePhysicsSpeed(float dt) {
    // Keeps 80 % of the gap per frame at the reference rate of 60 fps, at any frame rate.
    const float f = GameUtils::LerpTimeFactor(0.8f, -1.0f, dt);
    currentPhysicsSpeed = physicsSpeed + (currentPhysicsSpeed - physicsSpeed) * f;
}

void LatticeSlime::ComputeNormals() {
    if (built()) NormalsInto(normals_.data(), nullptr, nullptr);
}

void LatticeSlime::ComputeNormals(std::vector<Vector3>& normals, std::vector<Vector3>& positions) {
    if (!built()) return;
    normals.resize(static_cast<size_t>(pointCount()));
    positions.resize(static_cast<size_t>(pointCount()));
    NormalsInto(normals.data(), positions.data(), nullptr);
}

bool LatticeSlime::ComputeNormals(std::vector<Vector3>& normals, std::vector<Vector3>& positions,
                                  std::vector<Vector2>& uvs) {
    if (!built()) return false;
    // Rows shorter than four points take the coordinates' own loop.
    if ((refractionLevel == 0 && !isRefractionChanged) || width_ < 4) {
        ComputeNormals(normals, positions);
        return UpdateRefractionUvs(uvs);
    }
    isRefractionChanged = refractionLevel != 0;
    normals.resize(static_cast<size_t>(pointCount()));
    positions.resize(static_cast<size_t>(pointCount()));
    uvs.resize(static_cast<size_t>(pointCount()));
    NormalsInto(normals.data(), positions.data(), uvs.data());
    return true;
}

void LatticeSlime::NormalsInto(Vector3* normals, Vector3* copy, Vector2* uvs) {
    const NormalsView view{newPos().data(),
                           normals,
                           copy,
                           width_,
                           height_,
                           soa_.data(),
                           static_cast<size_t>(width_) + 12,
                           normalGroups_.data(),
                           uvs,
                           refractionLevel,
                           xSize,
                           ySize};
#if GLOOP_LATTICE_AVX
    if (LatticeRunsWide() && width_ >= 8) {
        NormalsWide(view);
        return;
    }
#endif
    NormalsPass<Float4>(view);
}

bool LatticeSlime::UpdateRefractionUvs() { return UvsInto(uvs_.data()); }

bool LatticeSlime::UpdateRefractionUvs(std::vector<Vector2>& uvs) {
    if (!built() || (refractionLevel == 0 && !isRefractionChanged)) return false;
    uvs.resize(static_cast<size_t>(pointCount()));
    return UvsInto(uvs.data());
}

bool LatticeSlime::UvsInto(Vector2* uvs) {
    if (!built()) return false;
    if (refractionLevel == 0 && !isRefractionChanged) return false;
    isRefractionChanged = refractionLevel != 0;
    if (width_ < 4) {
        const Vector3* p = newPos().data();
        const float r = refractionLevel, hx = xSize * 0.5f, hy = ySize * 0.5f;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                const int i = x + y * width_;
                const float cx = x != 0 ? (p[i].z - p[i - 1].z) * r : 0.0f;
                const float cy = y != 0 ? (p[i].z - p[i - width_].z) * r : 0.0f;
                uvs[i] = Vector2((p[i].x + hx) / xSize - cx, (p[i].y + hy) / ySize - cy);
            }
        return true;
    }
    // The normals' rows are free here: the first holds the depths of the row below.
    const UvView view{newPos().data(), uvs, width_, height_, soa_.data(), refractionLevel, xSize, ySize};
#if GLOOP_LATTICE_AVX
    if (LatticeRunsWide() && width_ >= 8) {
        RefractionUvsWide(view);
        return true;
    }
#endif
    RefractionUvPass<Float4>(view);
    return true;
}

std::vector<Vector3> LatticeSlime::GetPixelHSVs(const std::vector<Color>& pixels) {
    std::vector<Vector3> hsv(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) Color::RGBToHSV(pixels[i], hsv[i].x, hsv[i].y, hsv[i].z);
    return hsv;
}
float LatticeSlime::GetAverageHue(const std::vector<Color>& pixels) {
    if (pixels.empty()) return 0;
    float r = 0, g = 0, b = 0;
    for (const Color& c : pixels) {
        r += c.r;
        g += c.g;
        b += c.b;
    }
    const float n = static_cast<float>(pixels.size());
    float h, s, v;
    Color::RGBToHSV(Color(r / n, g / n, b / n, 1), h, s, v);
    return h;
}

bool LatticeSlime::ChangeArrayHueSaturation(std::vector<Color>& pixels, float hue, float saturation,
                                            float value) const {
    if (pixels.size() != defaultHSVs.size()) {
        Log::Error("pixels array size differs from defaultHSVs (" + std::to_string(pixels.size()) +
                   " != " + std::to_string(defaultHSVs.size()) + ")");
        return false;
    }
    // Every pixel turns by the same amount, which moves the average hue onto the target and
    // keeps each pixel's own variation; results always start from the loaded table.
    float shift = hue - defaultTextureHue;
    if (shift > 1) shift -= 1;
    else if (shift < 0) shift += 1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        float h = defaultHSVs[i].x, s = defaultHSVs[i].y, v = defaultHSVs[i].z;
        if (hue != -1) h = std::fmod(shift + h, 1.0f);
        if (saturation != 0) s = Clamp01(s + saturation);
        if (value != 0) v = Clamp01(v + value);
        Color c = Color::HSVToRGB(h, s, v);
        c.a = 1;
        pixels[i] = c;
    }
    return true;
}

float LatticeSlime::CentreDepth() const {
    if (!built()) return 0;
    const int c = vi(xmid(), ymid());
    return newPos()[c].z - origPos_[c].z;
}

float LatticeSlime::MaxDepth() const {
    if (!built()) return 0;
    float best = -INFINITY;
    for (int i = 0; i < pointCount(); ++i) best = std::max(best, newPos()[i].z - origPos_[i].z);
    return best;
}

float LatticeSlime::BorderMaxOffset() const {
    if (!built()) return 0;
    float best = 0;
    for (int i = 0; i < pointCount(); ++i)
        if (vecData_[i].isPermanentlyFixed) best = std::max(best, Vector3::Distance(newPos()[i], origPos_[i]));
    return best;
}

float LatticeSlime::MeanPointSpeed() const {
    double sum = 0;
    int count = 0;
    // Read where the velocities are, so that asking every frame costs no write-back.
    for (int i = 0; i < pointCount(); ++i) {
        const VectorData& d = vecData_[i];
        if (d.isCurrentlyFixed) continue;
        sum += (velocitiesInLanes_ ? lanes_->velocity(i) : d.velocity).magnitude();
        ++count;
    }
    return count > 0 ? static_cast<float>(sum / count) : 0.0f;
}

int LatticeSlime::FixedCount() const {
    int n = 0;
    for (const VectorData& d : vecData_) n += d.isCurrentlyFixed ? 1 : 0;
    return n;
}

}  // namespace gloop
