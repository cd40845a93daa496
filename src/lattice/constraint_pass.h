// The constraint pass's kernel, written once for any register width (private to the
// lattice): constraint_lanes.cpp runs it four lanes wide, constraint_lanes_avx.cpp eight
// wide in the AVX build.
#pragma once

#include <cstdint>

#include "lattice/constraint_lanes.h"
#include "platform/engine/float4.h"

namespace gloop {

// What one pass reads and writes, as plain pointers.
struct LaneView {
    char* records;
    const ConstraintLanes::Group* groups;
    int groupCount;
    const int32_t* lanes;
    const int32_t* laneWrites;
    const ConstraintLanes::Slots* stream;
    float* log;
};

/// The pass eight lanes wide (constraint_lanes_avx.cpp, built for AVX); call only where the
/// processor has AVX.
void SolveWide(const LaneView& view);

namespace simd {

// The arithmetic of ApplyMaterialStretch, point by point in the order, but a group's lanes
// advance one constraint each in turn: their dependency chains are independent, so the
// square root and division of one lane hide behind the others'. Square roots, divisions and
// products are exact per lane, so this is the scalar arithmetic several times at once.
//
// A Pack is the register type with what the pass needs of it: a row is one lane's half
// record (16 bytes), and four rows transposed are x, y, z and the fourth field of a
// register's lanes (for eight lanes, rows l and l + 4 share a register).
template <class V>
struct PackOf;

template <>
struct PackOf<Float4> {
    using Reg = Float4;
    static constexpr int kWidth = 4;
    static constexpr bool kBlend = false;  // a select is three operations
    static GLOOP_F4 Float4 Blend(Float4 mask, Float4 a, Float4 b) { return Select(mask, a, b); }
    static GLOOP_F4 Float4 Broadcast(float a) { return Splat(a); }
    static GLOOP_F4 Float4 None() { return Zero(); }
    static GLOOP_F4 Float4 LoadField(const float* p) { return Load(p); }
    static GLOOP_F4 Float4 LoadField(const int32_t* p) { return LoadMask(p); }
    static GLOOP_F4 void StoreField(float* p, Float4 a) { simd::Store(p, a); }
    static GLOOP_F4 Float4 Row(const char* base, const int32_t* offset, int l, int half) {
        return Load(reinterpret_cast<const float*>(base + offset[l] + 16 * half));
    }
    static GLOOP_F4 void StoreRow(char* base, const int32_t* offset, int l, int half, Float4 a) {
        simd::Store(reinterpret_cast<float*>(base + offset[l] + 16 * half), a);
    }
    // Row l's records whole: positions `p` and velocities `v` as rows.
    static GLOOP_F4 void StoreRecords(char* base, const int32_t* write, int l, Float4 p, Float4 v) {
        StoreRow(base, write, l, 0, p);
        StoreRow(base, write, l, 1, v);
    }
    // Row l's records plus `e` in both halves.
    static GLOOP_F4 void AddToRecords(char* base, const int32_t* offset, int l, Float4 e) {
        StoreRow(base, offset, l, 0, e + Row(base, offset, l, 0));
        StoreRow(base, offset, l, 1, e + Row(base, offset, l, 1));
    }
};

template <class Pack>
struct LanePass {
    using V = typename Pack::Reg;
    using Slots = ConstraintLanes::Slots;
    static constexpr int kWidth = Pack::kWidth;
    static constexpr int kSets = ConstraintLanes::kLanes / kWidth;

    // One register's lanes: their points' positions, and which may move.
    struct Lanes {
        V px, py, pz, movable;
    };

    // The far ends' positions of one round of a register's lanes, gathered as rows.
    struct Rows {
        V r0, r1, r2, r3;
    };
    static GLOOP_F4 Rows Gather(const Slots& slot, const char* base) {
        return Rows{Pack::Row(base, slot.j, 0, 0), Pack::Row(base, slot.j, 1, 0), Pack::Row(base, slot.j, 2, 0),
                    Pack::Row(base, slot.j, 3, 0)};
    }

    // The far ends' corrections of one round of a register's lanes, negated, -0 where an end
    // stays: x + (-d) is x - d bit for bit, and x + (-0) leaves every x as it is (-0 included).
    struct Ends {
        V ex, ey, ez;
    };

    // One constraint for each lane of a register, from its far ends' rows: the lane's own
    // point moves at once (its correction is logged for its velocity, which only the end of
    // the group needs); what the far ends take is returned, for Scatter.
    static GLOOP_F4 Ends Step(Lanes& q, const Slots& slot, const Rows& rows, float* log) {
        const V zero = Pack::None(), one = Pack::Broadcast(1.0f), sign = Pack::Broadcast(-0.0f);
        const V factor = Pack::LoadField(slot.factor), rest = Pack::LoadField(slot.rest);
        const V act = Pack::LoadField(slot.active);
        V jx = rows.r0, jy = rows.r1, jz = rows.r2, jm = rows.r3;
        Transpose(jx, jy, jz, jm);
        V dx = jx - q.px, dy = jy - q.py, dz = jz - q.pz;
        const V m = Sqrt(dx * dx + dy * dy + dz * dz);
        const V f = factor * (one - rest / m);
        const V apart = Greater(m, zero);
        // a - (-d) is a + d bit for bit, and a - (+0) leaves a as it is (-0 included), so
        // masking -d keeps fixed lanes and padding unchanged.
        const V own = q.movable & act;
        // Padding reads the sink, whose flag is 0, so its far end stays without the slot's mark.
        const V far = Greater(jm, zero);
        // The lane's own point takes its negated corrections, which are logged for its velocity.
        auto moveOwn = [&](V nx, V ny, V nz) GLOOP_F4_LAMBDA {
            q.px = q.px - nx;
            q.py = q.py - ny;
            q.pz = q.pz - nz;
            Pack::StoreField(log, nx);
            Pack::StoreField(log + kWidth, ny);
            Pack::StoreField(log + 2 * kWidth, nz);
        };
        if constexpr (Pack::kBlend) {
            // With a blend and the factor negated (-factor * x is -(factor * x) bit for bit,
            // zeros included, and so is dx * -f): each end takes -d where the ends are apart,
            // else -0 (the negated +0) if it moves and +0 if not.
            const V ownApart = own & apart, farApart = far & apart, ownStay = own & sign;
            const V mx = dx * f, my = dy * f, mz = dz * f;
            const V nx = Pack::Blend(ownApart, mx, ownStay), ny = Pack::Blend(ownApart, my, ownStay),
                    nz = Pack::Blend(ownApart, mz, ownStay);
            moveOwn(nx, ny, nz);
            return Ends{Pack::Blend(farApart, mx, sign), Pack::Blend(farApart, my, sign),
                        Pack::Blend(farApart, mz, sign)};
        } else {
            dx = apart & (dx * f);
            dy = apart & (dy * f);
            dz = apart & (dz * f);
            const V nx = own & (dx ^ sign), ny = own & (dy ^ sign), nz = own & (dz ^ sign);
            moveOwn(nx, ny, nz);
            return Ends{(far & dx) ^ sign, (far & dy) ^ sign, (far & dz) ^ sign};
        }
    }

    // The far ends at once: no other lane of the group touches them, and this lane never
    // names one twice. Both halves of a record plus (ex, ey, ez, -0); for padding and border
    // points that is the lane's drain.
    static GLOOP_F4 void Scatter(const Slots& slot, const Ends& e, char* base) {
        V e0 = e.ex, e1 = e.ey, e2 = e.ez, e3 = Pack::Broadcast(-0.0f);
        Transpose(e0, e1, e2, e3);
        Pack::AddToRecords(base, slot.write, 0, e0);
        Pack::AddToRecords(base, slot.write, 1, e1);
        Pack::AddToRecords(base, slot.write, 2, e2);
        Pack::AddToRecords(base, slot.write, 3, e3);
    }

    static GLOOP_F4 void LoadLanes(Lanes& q, const char* base, const int32_t* point) {
        q.px = Pack::Row(base, point, 0, 0), q.py = Pack::Row(base, point, 1, 0);
        q.pz = Pack::Row(base, point, 2, 0), q.movable = Pack::Row(base, point, 3, 0);
        Transpose(q.px, q.py, q.pz, q.movable);
        q.movable = Greater(q.movable, Pack::None());
    }

    // Positions back, and velocities: as loaded, less the logged corrections in order.
    static GLOOP_F4 void StoreLanes(const Lanes& q, char* base, const int32_t* point, const int32_t* write, int rounds,
                                    const float* log) {
        V vx = Pack::Row(base, point, 0, 1), vy = Pack::Row(base, point, 1, 1);
        V vz = Pack::Row(base, point, 2, 1), unused = Pack::Row(base, point, 3, 1);
        Transpose(vx, vy, vz, unused);
        for (int k = 0; k < rounds; ++k, log += ConstraintLanes::kLanes * 3) {
            vx = vx - Pack::LoadField(log);
            vy = vy - Pack::LoadField(log + kWidth);
            vz = vz - Pack::LoadField(log + 2 * kWidth);
        }
        V a = q.px, b = q.py, c = q.pz, e = q.movable & Pack::Broadcast(1.0f);
        Transpose(a, b, c, e);
        V a2 = vx, b2 = vy, c2 = vz, e2 = Pack::None();
        Transpose(a2, b2, c2, e2);
        Pack::StoreRecords(base, write, 0, a, a2);
        Pack::StoreRecords(base, write, 1, b, b2);
        Pack::StoreRecords(base, write, 2, c, c2);
        Pack::StoreRecords(base, write, 3, e, e2);
    }

    template <int kSetCount>
    static GLOOP_F4 void RunGroup(const ConstraintLanes::Group& g, const int32_t* point, const int32_t* write,
                                  const Slots* stream, char* base, float* log) {
        // The lanes stay in registers: every loop over the sets is unrolled, so each set's
        // state is a variable of its own.
        Lanes q[kSetCount];
#pragma GCC unroll 4
        for (int s = 0; s < kSetCount; ++s) LoadLanes(q[s], base, point + s * kWidth);
        // Software pipelined: a round's far ends are written only after the next round's
        // gathers of the same register, just before its constraints. The writes wait on the
        // square roots; kept behind the loads they no longer hold back what comes next, and
        // the constraints that follow them in program order depend only on the lanes' own
        // registers. No lane of the group reads what another writes, and no lane names the
        // same far end twice in a row, so the gathers read what the plain order would.
        Ends ends[kSetCount] = {};
        // Log layout: round k, set s at log + (k * kLanes + s * kWidth) * 3.
        for (int k = 0; k < g.rounds; ++k, stream += kSetCount) {
#pragma GCC unroll 4
            for (int s = 0; s < kSetCount; ++s) {
                const Rows rows = Gather(stream[s], base);
                if (k > 0) Scatter(stream[s - kSetCount], ends[s], base);
                ends[s] = Step(q[s], stream[s], rows, log + (k * ConstraintLanes::kLanes + s * kWidth) * 3);
            }
        }
#pragma GCC unroll 4
        for (int s = 0; s < kSetCount; ++s) Scatter(stream[s - kSetCount], ends[s], base);
#pragma GCC unroll 4
        for (int s = 0; s < kSetCount; ++s)
            StoreLanes(q[s], base, point + s * kWidth, write + s * kWidth, g.rounds, log + s * kWidth * 3);
    }

    template <int kSetCount>
    static GLOOP_F4 void RunGroupsOf(const LaneView& c, int g) {
        const ConstraintLanes::Group& group = c.groups[g];
        RunGroup<kSetCount>(group, c.lanes + g * ConstraintLanes::kLanes, c.laneWrites + g * ConstraintLanes::kLanes,
                            c.stream + group.slots, c.records, c.log);
    }

    static GLOOP_F4 void Run(const LaneView& c) {
        static_assert(kSets == 2 || kSets == 4, "a group is two or four registers");
        for (int g = 0; g < c.groupCount; ++g) {
            switch (c.groups[g].sets) {
                case 1:
                    RunGroupsOf<1>(c, g);
                    break;
                case 2:
                    RunGroupsOf<2>(c, g);
                    break;
                case 3:
                    if constexpr (kSets == 4) RunGroupsOf<3>(c, g);
                    break;
                default:
                    if constexpr (kSets == 4) RunGroupsOf<4>(c, g);
                    break;
            }
        }
    }
};

}  // namespace simd
}  // namespace gloop
