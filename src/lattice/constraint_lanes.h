// The lattice's constraint pass in lanes (private to the lattice): the centre-out order of
// ApplyMaterialStretch regrouped so that several points advance side by side, with the
// layout the lanes read. Results are those of the plain order, bit for bit.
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
    /// False when a point names the same other point twice: its far ends cannot wait until
    /// its group is done, so such a sheet takes the plain pass.
    bool usable() const { return usable_; }

    /// Frame step 8 straight into the lanes' records (the fused path of StepPhysics): the
    /// integration's arithmetic on `from`, velocities from `data`.
    void Integrate(const Vector3* from, const Vector3* rest, const VectorData* data, float keep, float pull);
    /// The records from positions and velocities as they are (for a pass on its own).
    void Load(const Vector3* pos, const VectorData* data);
    /// One pass over the records; strength, stretch and tight as in ApplyMaterialStretch.
    void Solve(float strength, float stretch, float tight);
    /// Positions and velocities back from the records.
    void Store(Vector3* pos, VectorData* data) const;

    /// Constraints visited by one pass, and lane rounds it runs (padding included).
    int constraintCount() const { return constraintCount_; }
    int laneRounds() const;

    static constexpr int kLanes = 8;  // two registers of four lanes per group

    // A point's position and velocity side by side, and whether it may move (1 or 0, beside
    // the position, so a gather of the position brings it along). One more record than there
    // are points: the sink, which empty lanes and padding read and write.
    struct alignas(16) Record {
        float px, py, pz, movable, vx, vy, vz, unused;
    };
    // Four lanes' slots of one round, split by field.
    struct alignas(16) QuadSlots {
        int32_t j[4];
        float restDistance[4];
        float strength[4];
        int32_t active[4];
    };
    // One far end's correction, applied once its group is done.
    struct Pending {
        int j;
        alignas(16) float d[4];
    };

private:
    bool usable_ = false;
    int pointCount_ = 0, constraintCount_ = 0;
    std::vector<int> groups_;        // kLanes points per group, -1 for an empty lane
    std::vector<QuadSlots> stream_;  // per group: its rounds of kLanes slots, padded
    std::vector<int> streamStart_, groupRounds_;
    std::vector<Record> records_;
    std::vector<Pending> pending_;

    friend struct LanePass;
};

}  // namespace gloop
