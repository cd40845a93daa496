// The lattice's constraint pass in lanes (private to the lattice): the centre-out order of
// ApplyMaterialStretch regrouped so that many points advance side by side, with the layout
// the lanes read. Results are those of the plain order, bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "lattice/vector_data.h"
#include "platform/engine/math.h"

namespace gloop {

class ConstraintLanes {
public:
    /// Lays out the active constraints of `points` for a pass that visits them in `order`.
    void Build(const std::vector<VectorData>& points, const std::vector<int>& order);
    /// False when a point names the same other point twice: its far ends are written as the
    /// pass goes and would be read again, so such a sheet takes the plain pass.
    bool usable() const { return usable_; }

    /// Frame step 8 straight into the lanes' records (the fused path of StepPhysics): the
    /// integration's arithmetic on `from`, velocities from `data`, or with `ownVelocities`
    /// those the records kept from the last Store.
    void Integrate(const Vector3* from, const Vector3* rest, const VectorData* data, float keep, float pull,
                   bool ownVelocities = false);
    /// The records from positions and velocities as they are (for a pass on its own).
    void Load(const Vector3* pos, const VectorData* data);
    /// One pass over the records; strength, stretch and tight as in ApplyMaterialStretch.
    void Solve(float strength, float stretch, float tight);
    /// Positions and velocities back from the records (either left out where null).
    void Store(Vector3* pos, VectorData* data) const;
    /// Point i's velocity as the records hold it.
    Vector3 velocity(int i) const {
        const Record& r = records_[static_cast<size_t>(i)];
        return Vector3(r.vx, r.vy, r.vz);
    }

    /// Lanes per register: 8 where the processor runs the AVX build of the pass, else 4.
    int width() const { return width_; }

    static constexpr int kLanes = 16;  // points per group at most
    static constexpr int kMaxWidth = 8;

    // A point's position and velocity side by side, and whether it may move (1 or 0, beside
    // the position, so a gather of the position brings it along). After the points: the
    // sink, all zero, which empty lanes and padding read and nothing writes, and a drain for
    // each lane of a group, which takes the writes that cannot change anything (padding,
    // border points) and which no gather reads. A write that later reads of the same record
    // would wait for is what they keep out of the pass's chains; one drain per lane keeps
    // the far ends' read-modify-writes of padding from forming one chain.
    struct alignas(32) Record {
        float px, py, pz, movable, vx, vy, vz, zero;
    };
    // One register's slots of one round, split by field: the far end gathered and the record
    // its correction is added to, which is the far end itself or its lane's drain (byte
    // offsets into the records), the constraint's factor strength * physicsStrength *
    // stretchFactor and its rest distance times (2 - tightnessFactor), both as
    // ApplyMaterialStretch rounds them (the factor negated where width() is 8), and whether
    // the slot is a constraint (-1) or padding (0). A register of four uses the first four of
    // each.
    struct alignas(32) Slots {
        int32_t j[kMaxWidth];
        int32_t write[kMaxWidth];
        float factor[kMaxWidth];
        float rest[kMaxWidth];
        int32_t active[kMaxWidth];
    };
    struct Group {
        int slots;   // first Slots of its stream
        int rounds;  // constraints of its busiest lane
        int sets;    // registers in use
    };

private:
    void UpdateFactors(float strength, float stretch, float tight);

    bool usable_ = false;
    int width_ = 4;
    int pointCount_ = 0;
    int maxRounds_ = 0;
    std::vector<Group> groups_;
    std::vector<int32_t> lanes_;       // kLanes byte offsets per group: its points, the sink when empty
    std::vector<int32_t> laneWrites_;  // where each lane is stored back: its point, or the drain
    std::vector<Slots> stream_;
    std::vector<float> strengths_, restDistances_;  // per slot of stream_, for UpdateFactors
    float factorKey_[3] = {};                       // the strength, stretch and tight stream_ holds
    bool factorsValid_ = false;
    std::vector<Record> records_;
    std::vector<Record> velocityLog_;  // a group's own corrections, round by round (as 32-byte blocks)
};

}  // namespace gloop
