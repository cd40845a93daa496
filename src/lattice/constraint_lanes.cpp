#include "lattice/constraint_lanes.h"

#include <algorithm>

#include "lattice/float4.h"
#include "platform/engine/math.h"

// Where the processor has AVX the pass also runs with the AVX encodings of the same
// instructions (three operands, so fewer register copies); the arithmetic is the same.
#if GLOOP_FLOAT4_SSE && defined(__x86_64__) && !defined(GLOOP_LATTICE_NO_AVX)
#define GLOOP_LANES_AVX 1
#endif

namespace gloop {

void ConstraintLanes::Build(const std::vector<VectorData>& points, const std::vector<int>& order) {
    struct Slot {
        int j;
        float restDistance, strength;
    };
    const int n = static_cast<int>(points.size());
    pointCount_ = n;
    // The active constraints as flat lists: point i's are [start[i], start[i + 1]).
    std::vector<int> start(n + 1, 0);
    std::vector<Slot> slots;
    for (int i = 0; i < n; ++i) {
        start[i] = static_cast<int>(slots.size());
        for (const Constraint& c : points[i].constraints)
            if (c.isActive && c.i >= 0 && c.i < n && c.i != i) slots.push_back(Slot{c.i, c.restDistance, c.strength});
    }
    start[n] = static_cast<int>(slots.size());
    constraintCount_ = start[n];
    records_.assign(n + 1, Record{});

    // Far ends are written after the group; a point that names the same other point twice
    // would read its own first write, so such a sheet takes the plain pass.
    usable_ = true;
    int most = 0;
    for (int i = 0; i < n; ++i) {
        most = std::max(most, start[i + 1] - start[i]);
        for (int a = start[i]; a < start[i + 1]; ++a)
            for (int b = start[i]; b < a; ++b)
                if (slots[a].j == slots[b].j) usable_ = false;
    }
    pending_.assign(static_cast<size_t>(kLanes) * most, Pending{});

    // List scheduling of the order: a point goes into the first group after every group that
    // touched one of its points, so no two points that share a point swap places. Groups run
    // in sequence; within one, the lanes' chains are independent and overlap in the CPU.
    groups_.clear();
    std::vector<int> fill;
    std::vector<int> lastGroup(static_cast<size_t>(n), -1);
    for (int p : order) {
        if (start[p] == start[p + 1]) continue;
        int g = lastGroup[p] + 1;
        for (int s = start[p]; s < start[p + 1]; ++s) g = std::max(g, lastGroup[slots[s].j] + 1);
        while (g < static_cast<int>(fill.size()) && fill[g] == kLanes) ++g;
        if (g == static_cast<int>(fill.size())) {
            fill.push_back(0);
            groups_.insert(groups_.end(), kLanes, -1);
        }
        groups_[static_cast<size_t>(g) * kLanes + fill[g]++] = p;
        lastGroup[p] = g;
        for (int s = start[p]; s < start[p + 1]; ++s) lastGroup[slots[s].j] = g;
    }

    // Each group's slots laid out round by round, four lanes at a time and already split by
    // field, padded with the sink, so the pass reads them in order with no shuffling.
    stream_.clear();
    streamStart_.clear();
    groupRounds_.clear();
    for (size_t g = 0; g < groups_.size() / kLanes; ++g) {
        const int* lane = &groups_[g * kLanes];
        int rounds = 0;
        for (int l = 0; l < kLanes; ++l)
            if (lane[l] >= 0) rounds = std::max(rounds, start[lane[l] + 1] - start[lane[l]]);
        streamStart_.push_back(static_cast<int>(stream_.size()));
        groupRounds_.push_back(rounds);
        for (int k = 0; k < rounds; ++k)
            for (int h = 0; h < kLanes; h += 4) {
                QuadSlots q{};
                for (int l = 0; l < 4; ++l) {
                    const int i = lane[h + l];
                    const bool real = i >= 0 && k < start[i + 1] - start[i];
                    const Slot s = real ? slots[start[i] + k] : Slot{n, 0, 0};
                    q.j[l] = s.j;
                    q.restDistance[l] = s.restDistance;
                    q.strength[l] = s.strength;
                    q.active[l] = real ? -1 : 0;
                }
                stream_.push_back(q);
            }
    }
}

int ConstraintLanes::laneRounds() const {
    int rounds = 0;
    for (int r : groupRounds_) rounds += r;
    return rounds;
}

void ConstraintLanes::Integrate(const Vector3* from, const Vector3* rest, const VectorData* data, float keep,
                                float pull) {
    Record* rec = records_.data();
    const int n = pointCount_;
    for (int i = 0; i < n; ++i) {
        const Vector3 p = from[i];
        const VectorData& d = data[i];
        if (d.isCurrentlyFixed) {
            rec[i] = Record{p.x, p.y, p.z, 0, 0, 0, 0, 0};
            continue;
        }
        const Vector3 v = d.velocity * keep;
        const float z = Clamp(p.z + (rest[i].z - p.z) * pull + v.z, -6.0f, 6.0f);
        rec[i] = Record{p.x + v.x, p.y + v.y, z, 1, v.x, v.y, v.z, 0};
    }
    rec[n] = Record{};
}

void ConstraintLanes::Load(const Vector3* pos, const VectorData* data) {
    Record* rec = records_.data();
    for (int i = 0; i < pointCount_; ++i) {
        const Vector3 p = pos[i], v = data[i].velocity;
        rec[i] = Record{p.x, p.y, p.z, data[i].isCurrentlyFixed ? 0.0f : 1.0f, v.x, v.y, v.z, 0};
    }
    rec[pointCount_] = Record{};
}

void ConstraintLanes::Store(Vector3* pos, VectorData* data) const {
    const Record* rec = records_.data();
    for (int i = 0; i < pointCount_; ++i) {
        const Record& r = rec[i];
        pos[i] = Vector3(r.px, r.py, r.pz);
        data[i].velocity = Vector3(r.vx, r.vy, r.vz);
    }
}

// The arithmetic of ApplyMaterialStretch, point by point in the order, but a group's lanes
// advance one constraint each in turn: their dependency chains are independent, so the
// square root and division of one lane hide behind the others'. Square roots, divisions and
// products are exact per lane, so this is the scalar arithmetic four times at once.
struct LanePass {
    using Record = ConstraintLanes::Record;
    using QuadSlots = ConstraintLanes::QuadSlots;
    using Pending = ConstraintLanes::Pending;
    static constexpr int kLanes = ConstraintLanes::kLanes;
    static_assert(kLanes == 8, "a group is two quads held in registers");

    struct Quad {
        Float4 px, py, pz, movable, vx, vy, vz;
    };

    static GLOOP_F4 void Run(ConstraintLanes& s, float strength, float stretch, float tight) {
        Record* rec = s.records_.data();
        const int n = s.pointCount_;
        const size_t groupCount = s.groups_.size() / kLanes;
        const Float4 vStrength = Splat(strength), vStretch = Splat(stretch), vTight = Splat(tight);
        const Float4 one = Splat(1.0f), zero = Zero(), sign = Splat(-0.0f);
        auto load = [&](Quad& q, const int* point) GLOOP_F4_LAMBDA {
            q.px = Load(&rec[point[0]].px), q.py = Load(&rec[point[1]].px);
            q.pz = Load(&rec[point[2]].px), q.movable = Load(&rec[point[3]].px);
            Transpose(q.px, q.py, q.pz, q.movable);
            q.movable = Greater(q.movable, zero);
            q.vx = Load(&rec[point[0]].vx), q.vy = Load(&rec[point[1]].vx);
            q.vz = Load(&rec[point[2]].vx);
            Float4 spare = Load(&rec[point[3]].vx);
            Transpose(q.vx, q.vy, q.vz, spare);
        };
        auto store = [&](const Quad& q, const int* point) GLOOP_F4_LAMBDA {
            Float4 a = q.px, b = q.py, c = q.pz, e = q.movable & one;
            Transpose(a, b, c, e);
            Float4 a2 = q.vx, b2 = q.vy, c2 = q.vz, e2 = zero;
            Transpose(a2, b2, c2, e2);
            Store(&rec[point[0]].px, a), Store(&rec[point[0]].vx, a2);
            Store(&rec[point[1]].px, b), Store(&rec[point[1]].vx, b2);
            Store(&rec[point[2]].px, c), Store(&rec[point[2]].vx, c2);
            Store(&rec[point[3]].px, e), Store(&rec[point[3]].vx, e2);
        };
        // One constraint for each of four lanes. Written out for both quads of a group so that
        // the lanes' positions stay in registers from round to round.
        auto step = [&](Quad& q, const QuadSlots& row, Pending* pending, int& done) GLOOP_F4_LAMBDA {
            const Float4 rest = Load(row.restDistance), st = Load(row.strength), act = LoadMask(row.active);
            const int j0 = row.j[0], j1 = row.j[1], j2 = row.j[2], j3 = row.j[3];
            Float4 jx = Load(&rec[j0].px), jy = Load(&rec[j1].px), jz = Load(&rec[j2].px), jm = Load(&rec[j3].px);
            Transpose(jx, jy, jz, jm);
            Float4 dx = jx - q.px, dy = jy - q.py, dz = jz - q.pz;
            const Float4 m = Sqrt(dx * dx + dy * dy + dz * dz);
            const Float4 f = st * vStrength * vStretch * (one - rest * vTight / m);
            const Float4 apart = Greater(m, zero);
            dx = apart & (dx * f);
            dy = apart & (dy * f);
            dz = apart & (dz * f);
            // a - (-d) is a + d bit for bit, and a - (+0) leaves a as it is (-0 included), so
            // masking -d keeps fixed and idle lanes unchanged without a blend.
            const Float4 own = q.movable & act;
            const Float4 nx = own & (dx ^ sign), ny = own & (dy ^ sign), nz = own & (dz ^ sign);
            q.px = q.px - nx;
            q.py = q.py - ny;
            q.pz = q.pz - nz;
            q.vx = q.vx - nx;
            q.vy = q.vy - ny;
            q.vz = q.vz - nz;
            // The other ends are written when the group is done: no lane of the group reads them
            // again, and gathers that never wait on this group's stores can run ahead while its
            // chains finish. Only ends that may move get an entry, already in the shape of both
            // halves of their record: (dx, dy, dz, +0).
            const Float4 moves = Greater(jm, zero);
            Float4 d0 = dx, d1 = dy, d2 = dz, d3 = zero;
            Transpose(d0, d1, d2, d3);
            const int live = MoveMask(act & moves);
            pending[done].j = j0;
            Store(pending[done].d, d0);
            done += live & 1;
            pending[done].j = j1;
            Store(pending[done].d, d1);
            done += (live >> 1) & 1;
            pending[done].j = j2;
            Store(pending[done].d, d2);
            done += (live >> 2) & 1;
            pending[done].j = j3;
            Store(pending[done].d, d3);
            done += (live >> 3) & 1;
        };
        for (size_t g = 0; g < groupCount; ++g) {
            const int* lane = &s.groups_[g * kLanes];
            int point[kLanes];
            for (int l = 0; l < kLanes; ++l) point[l] = lane[l] < 0 ? n : lane[l];
            Quad q0, q1;
            load(q0, point);
            load(q1, point + 4);
            const int rounds = s.groupRounds_[g];
            const QuadSlots* stream = s.stream_.data() + s.streamStart_[g];
            Pending* pending = s.pending_.data();
            int done = 0;
            for (int k = 0; k < rounds; ++k) {
                // The two quads are independent: their chains overlap in the CPU.
                step(q0, stream[2 * k], pending, done);
                step(q1, stream[2 * k + 1], pending, done);
            }
            // (px, py, pz, movable) and (vx, vy, vz, unused) both less (dx, dy, dz, 0).
            for (int e = 0; e < done; ++e) {
                Record& r = rec[pending[e].j];
                const Float4 d = Load(pending[e].d);
                Store(&r.px, Load(&r.px) - d);
                Store(&r.vx, Load(&r.vx) - d);
            }
            store(q0, point);
            store(q1, point + 4);
        }
    }
};

#if GLOOP_LANES_AVX
__attribute__((target("avx"))) static void SolveWithAvx(ConstraintLanes& s, float strength, float stretch,
                                                        float tight) {
    LanePass::Run(s, strength, stretch, tight);
}
#endif

void ConstraintLanes::Solve(float strength, float stretch, float tight) {
#if GLOOP_LANES_AVX
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx) {
        SolveWithAvx(*this, strength, stretch, tight);
        return;
    }
#endif
    LanePass::Run(*this, strength, stretch, tight);
}

}  // namespace gloop
