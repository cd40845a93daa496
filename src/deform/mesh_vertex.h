// One vertex of the simple pointer deformers: rest and current position, creeping back.
#pragma once

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

struct MeshVertex {
    int index = 0;
    Ref<GameObject> selfObject;  ///< MeshDeform's marker sphere
    float maxOffset = 1;         ///< scale of a pull offset
    Vector3 originalPosition;    ///< rest, mesh space
    Vector3 workPosition;
    bool canRegenerate = true;
    float regenerationSpeed = 0;  ///< creep speed, units per second

    /// Planar (x, y) distance from point to the current position is below distance.
    bool InCursorDistance(Vector3 point, float distance) const;
    /// Moves toward rest + offset × maxOffset by at most regenerationSpeed × 10 × frame time.
    void UpdateVertex(Vector3 offset);
    /// Moves toward rest by at most regenerationSpeed × frame time.
    void RegenerateVertex();
    Vector3 CurrentPosition() const { return workPosition; }
    bool CanRegenerate() const { return canRegenerate; }
    void SetRegenerate(bool value) {
        canRegenerate = value;
        pendingDue = -1;
    }
    /// Sets canRegenerate to value after `time` seconds of real time; the owner's frame
    /// step applies it (ApplyDelayed).
    void SetRegenerateDelayed(bool value, float time);
    void ApplyDelayed(float realTimeNow);

    bool pendingValue = false;
    float pendingDue = -1;  ///< real time at which pendingValue applies; -1 none
};

/// Moves current toward target by at most maxDelta along the straight line.
Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta);

}  // namespace gloop
