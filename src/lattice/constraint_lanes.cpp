#include "lattice/constraint_lanes.h"

#include <algorithm>
#include <cstring>

#include "lattice/constraint_pass.h"
#include "lattice/wide_build.h"
#include "platform/engine/float4.h"
#include "platform/engine/math.h"

namespace gloop {

using namespace simd;

void ConstraintLanes::Build(const std::vector<VectorData>& points, const std::vector<int>& order) {
    struct Slot {
        int j;
        float restDistance, strength;
    };
    const int n = static_cast<int>(points.size());
    pointCount_ = n;
    // The constraints that can act, as flat lists: point i's are [start[i], start[i + 1]).
    // One between two border points never moves either, so it is left out.
    std::vector<int> start(n + 1, 0);
    std::vector<Slot> slots;
    for (int i = 0; i < n; ++i) {
        start[i] = static_cast<int>(slots.size());
        for (const Constraint& c : points[i].constraints)
            if (c.isActive && c.i >= 0 && c.i < n && c.i != i &&
                !(points[i].isPermanentlyFixed && points[c.i].isPermanentlyFixed))
                slots.push_back(Slot{c.i, c.restDistance, c.strength});
    }
    start[n] = static_cast<int>(slots.size());
    // The sink, then a drain for each lane of a group.
    const int sink = n, drain = n + 1;
    records_.assign(static_cast<size_t>(n) + 1 + kLanes, Record{});

    usable_ = true;
    for (int i = 0; i < n; ++i)
        for (int a = start[i]; a < start[i + 1]; ++a)
            for (int b = start[i]; b < a; ++b)
                if (slots[a].j == slots[b].j) usable_ = false;

    // List scheduling of the order. Two points that touch a common point (one that can
    // move) keep their order: the later goes into a later group, so the points of one group
    // share none and every point sees its updates in the plain order. Within a group the
    // lanes' chains are independent and overlap in the CPU. Border points never change, so
    // they order nothing. Of the points whose earlier neighbours are all placed, each group
    // takes those with the longest chain of constraints still behind them (then the earlier
    // in the order): the long chains start first, and the last groups stay full.
    auto still = [&](int p) { return points[p].isPermanentlyFixed; };
    std::vector<int> queue;  // the order's visits of points with constraints
    for (int p : order)
        if (start[p] < start[p + 1]) queue.push_back(p);
    const int m = static_cast<int>(queue.size());
    // The points each one must come before: the next point in the order to touch each of its
    // points.
    std::vector<int> waits(static_cast<size_t>(m), 0);
    std::vector<int> afterStart(static_cast<size_t>(m) + 1, 0), afterList;
    {
        std::vector<int> lastUser(static_cast<size_t>(n), -1);
        std::vector<std::vector<int>> next(static_cast<size_t>(m));
        auto touch = [&](int x, int r) {
            if (still(x)) return;
            const int prev = lastUser[x];
            if (prev >= 0 && std::find(next[prev].begin(), next[prev].end(), r) == next[prev].end()) {
                next[prev].push_back(r);
                ++waits[r];
            }
            lastUser[x] = r;
        };
        for (int r = 0; r < m; ++r) {
            const int p = queue[r];
            touch(p, r);
            for (int s = start[p]; s < start[p + 1]; ++s) touch(slots[s].j, r);
        }
        for (int r = 0; r < m; ++r) {
            afterStart[r] = static_cast<int>(afterList.size());
            afterList.insert(afterList.end(), next[r].begin(), next[r].end());
        }
        afterStart[m] = static_cast<int>(afterList.size());
    }
    // Constraints on the longest chain from each point to the end (later points first).
    std::vector<int> height(static_cast<size_t>(m), 0);
    for (int r = m - 1; r >= 0; --r) {
        int h = 0;
        for (int a = afterStart[r]; a < afterStart[r + 1]; ++a) h = std::max(h, height[afterList[a]]);
        height[r] = h + start[queue[r] + 1] - start[queue[r]];
    }
    auto later = [&](int a, int b) { return height[a] != height[b] ? height[a] < height[b] : a > b; };
    std::vector<int> ready, freed;
    for (int r = 0; r < m; ++r)
        if (waits[r] == 0) ready.push_back(r);
    std::make_heap(ready.begin(), ready.end(), later);
    std::vector<int> fill;
    std::vector<int> members;
    while (!ready.empty()) {
        fill.push_back(0);
        members.insert(members.end(), kLanes, sink);
        freed.clear();
        while (!ready.empty() && fill.back() < kLanes) {
            std::pop_heap(ready.begin(), ready.end(), later);
            const int r = ready.back();
            ready.pop_back();
            members[(fill.size() - 1) * kLanes + fill.back()++] = queue[r];
            for (int a = afterStart[r]; a < afterStart[r + 1]; ++a)
                if (--waits[afterList[a]] == 0) freed.push_back(afterList[a]);
        }
        for (int r : freed) {
            ready.push_back(r);
            std::push_heap(ready.begin(), ready.end(), later);
        }
    }

    // Each group's slots round by round, one register's lanes at a time and already split
    // by field, padded with the sink, so the pass reads them in order with no shuffling.
    // Records are addressed by byte offset.
    width_ = LatticeRunsWide() ? 8 : 4;
    const int32_t size = sizeof(Record);
    groups_.clear();
    stream_.clear();
    strengths_.clear();
    restDistances_.clear();
    lanes_.assign(members.size(), sink * size);
    laneWrites_.assign(members.size(), drain * size);
    maxRounds_ = 0;
    for (size_t g = 0; g < fill.size(); ++g) {
        const int* lane = &members[g * kLanes];
        for (int l = 0; l < kLanes; ++l) {
            lanes_[g * kLanes + l] = lane[l] * size;
            laneWrites_[g * kLanes + l] = (lane[l] == sink || still(lane[l]) ? drain : lane[l]) * size;
        }
        Group group{static_cast<int>(stream_.size()), 0, (fill[g] + width_ - 1) / width_};
        for (int l = 0; l < fill[g]; ++l) group.rounds = std::max(group.rounds, start[lane[l] + 1] - start[lane[l]]);
        maxRounds_ = std::max(maxRounds_, group.rounds);
        for (int k = 0; k < group.rounds; ++k)
            for (int s = 0; s < group.sets; ++s) {
                Slots q{};
                for (int l = 0; l < kMaxWidth; ++l) {
                    const int i = l < width_ ? lane[s * width_ + l] : sink;
                    const bool real = i != sink && k < start[i + 1] - start[i];
                    const Slot slot = real ? slots[start[i] + k] : Slot{sink, 0, 0};
                    q.j[l] = slot.j * size;
                    q.write[l] = (real && !still(slot.j) ? slot.j : drain + (l < width_ ? s * width_ + l : 0)) * size;
                    q.active[l] = real ? -1 : 0;
                    strengths_.push_back(slot.strength);
                    restDistances_.push_back(slot.restDistance);
                }
                stream_.push_back(q);
            }
        groups_.push_back(group);
    }
    velocityLog_.assign(static_cast<size_t>(maxRounds_) * kLanes * 3 / 8, Record{});
    factorsValid_ = false;
}

void ConstraintLanes::UpdateFactors(float strength, float stretch, float tight) {
    const float key[3] = {strength, stretch, tight};
    if (factorsValid_ && std::memcmp(key, factorKey_, sizeof key) == 0) return;
    std::memcpy(factorKey_, key, sizeof key);
    factorsValid_ = true;
    // The products ApplyMaterialStretch forms, in its order: (strength * physicsStrength) *
    // stretchFactor, and restDistance * (2 - tightnessFactor).
    // The eight-wide pass takes the factor negated (the sign flipped, exactly).
    const Float4 s = Splat(strength), st = Splat(stretch), t = Splat(tight);
    const Float4 sign = Splat(width_ == 8 ? -0.0f : 0.0f);
    for (size_t q = 0; q < stream_.size(); ++q)
        for (int h = 0; h < kMaxWidth; h += 4) {
            const size_t at = q * kMaxWidth + h;
            simd::Store(stream_[q].factor + h, (LoadUnaligned(&strengths_[at]) * s * st) ^ sign);
            simd::Store(stream_[q].rest + h, LoadUnaligned(&restDistances_[at]) * t);
        }
}

namespace {
// The masks of four flags, lane l set when bit l of the index is. Read from a table: a mask
// put together on the stack from four flags would be one load over several smaller stores,
// which waits until they reach the cache.
struct alignas(16) FourMasks {
    int32_t m[4];
};
constexpr FourMasks MaskRow(int bits) {
    return FourMasks{{-(bits & 1), -((bits >> 1) & 1), -((bits >> 2) & 1), -((bits >> 3) & 1)}};
}
constexpr FourMasks kMasks[16] = {MaskRow(0),  MaskRow(1),  MaskRow(2),  MaskRow(3), MaskRow(4),  MaskRow(5),
                                  MaskRow(6),  MaskRow(7),  MaskRow(8),  MaskRow(9), MaskRow(10), MaskRow(11),
                                  MaskRow(12), MaskRow(13), MaskRow(14), MaskRow(15)};
GLOOP_F4 Float4 MaskOf(bool a, bool b, bool c, bool d) {
    return LoadMask(
        kMasks[static_cast<int>(a) | static_cast<int>(b) << 1 | static_cast<int>(c) << 2 | static_cast<int>(d) << 3].m);
}
}  // namespace

// The integration's arithmetic (LatticeSlime::Integrate) four points at a time, written as
// the records the pass reads: (x, y, z, 1 | vx, vy, vz, 0), or (x, y, z, 0 | 0, 0, 0, 0) for a
// fixed point.
void ConstraintLanes::Integrate(const Vector3* from, const Vector3* rest, const VectorData* data, float keep,
                                float pull, bool ownVelocities) {
    Record* rec = records_.data();
    const int n = pointCount_;
    const Float4 k = Splat(keep), pl = Splat(pull), low = Splat(-6.0f), high = Splat(6.0f), one = Splat(1.0f);
    int i = 0;
    for (; i + 3 < n; i += 4) {
        Float4 px, py, pz, rx, ry, rz;
        Deinterleave(&from[i].x, px, py, pz);
        Deinterleave(&rest[i].x, rx, ry, rz);
        // A velocity's 16 bytes run into its VectorData's next field, which the transpose drops.
        // The records' own velocities are read from the lines this writes anyway.
        const float* v0 = ownVelocities ? &rec[i].vx : &data[i].velocity.x;
        const size_t step = ownVelocities ? sizeof(Record) : sizeof(VectorData);
        auto at = [&](int l) { return reinterpret_cast<const float*>(reinterpret_cast<const char*>(v0) + l * step); };
        Float4 vx = LoadUnaligned(at(0)), vy = LoadUnaligned(at(1));
        Float4 vz = LoadUnaligned(at(2)), unused = LoadUnaligned(at(3));
        Transpose(vx, vy, vz, unused);
        const Float4 fixed = MaskOf(data[i].isCurrentlyFixed, data[i + 1].isCurrentlyFixed,
                                    data[i + 2].isCurrentlyFixed, data[i + 3].isCurrentlyFixed);
        vx = vx * k, vy = vy * k, vz = vz * k;
        Float4 z = pz + (rz - pz) * pl + vz;
        // Clamp(z, -6, 6) with NaN kept: Max(low, z) is z < low ? low : z, Min(high, w) is
        // w > high ? high : w.
        z = Min(high, Max(low, z));
        Float4 a = Select(fixed, px, px + vx), b = Select(fixed, py, py + vy), c = Select(fixed, pz, z);
        Float4 e = AndNot(one, fixed);
        Transpose(a, b, c, e);
        Float4 a2 = AndNot(vx, fixed), b2 = AndNot(vy, fixed), c2 = AndNot(vz, fixed), e2 = Zero();
        Transpose(a2, b2, c2, e2);
        simd::Store(&rec[i].px, a), simd::Store(&rec[i].vx, a2);
        simd::Store(&rec[i + 1].px, b), simd::Store(&rec[i + 1].vx, b2);
        simd::Store(&rec[i + 2].px, c), simd::Store(&rec[i + 2].vx, c2);
        simd::Store(&rec[i + 3].px, e), simd::Store(&rec[i + 3].vx, e2);
    }
    for (; i < n; ++i) {
        const Vector3 p = from[i];
        const VectorData& d = data[i];
        if (d.isCurrentlyFixed) {
            rec[i] = Record{p.x, p.y, p.z, 0, 0, 0, 0, 0};
            continue;
        }
        const Vector3 v = (ownVelocities ? Vector3(rec[i].vx, rec[i].vy, rec[i].vz) : d.velocity) * keep;
        const float z = Clamp(p.z + (rest[i].z - p.z) * pull + v.z, -6.0f, 6.0f);
        rec[i] = Record{p.x + v.x, p.y + v.y, z, 1, v.x, v.y, v.z, 0};
    }
    rec[n] = Record{};
}

void ConstraintLanes::Load(const Vector3* pos, const VectorData* data) {
    Record* rec = records_.data();
    const int n = pointCount_;
    alignas(16) static constexpr int32_t kXyz[4] = {-1, -1, -1, 0};
    const Float4 xyz = LoadMask(kXyz), movable = Set(0, 0, 0, 1.0f);
    // Quads as in Integrate, the last point on its own.
    for (int i = 0; i + 1 < n; ++i) {
        const Float4 flag = data[i].isCurrentlyFixed ? Zero() : movable;
        simd::Store(&rec[i].px, (LoadUnaligned(&pos[i].x) & xyz) | flag);
        simd::Store(&rec[i].vx, LoadUnaligned(&data[i].velocity.x) & xyz);
    }
    for (int i = std::max(0, n - 1); i < n; ++i) {
        const Vector3 p = pos[i], v = data[i].velocity;
        rec[i] = Record{p.x, p.y, p.z, data[i].isCurrentlyFixed ? 0.0f : 1.0f, v.x, v.y, v.z, 0};
    }
    rec[n] = Record{};
}

void ConstraintLanes::Store(Vector3* pos, VectorData* data) const {
    const Record* rec = records_.data();
    const int n = pointCount_;
    // Each position as the record's first 16 bytes: the fourth lands on the next point's x,
    // which the next store writes; the last point is stored as three floats.
    if (pos) {
        for (int i = 0; i + 1 < n; ++i) StoreUnaligned(&pos[i].x, simd::Load(&rec[i].px));
        for (int i = std::max(0, n - 1); i < n; ++i) pos[i] = Vector3(rec[i].px, rec[i].py, rec[i].pz);
    }
    if (data)
        for (int i = 0; i < n; ++i) data[i].velocity = Vector3(rec[i].vx, rec[i].vy, rec[i].vz);
}

void ConstraintLanes::Solve(float strength, float stretch, float tight) {
    UpdateFactors(strength, stretch, tight);
    const LaneView view{reinterpret_cast<char*>(records_.data()),
                        groups_.data(),
                        static_cast<int>(groups_.size()),
                        lanes_.data(),
                        laneWrites_.data(),
                        stream_.data(),
                        &velocityLog_.data()->px};
#if GLOOP_LATTICE_AVX
    if (width_ == 8) {
        SolveWide(view);
        return;
    }
#endif
    LanePass<PackOf<Float4>>::Run(view);
}

}  // namespace gloop
