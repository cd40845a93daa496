// Per-point state of the lattice slime and the distance constraints it owns.
#pragma once

#include <vector>

#include "platform/engine/math.h"

namespace gloop {

struct Constraint {
    int i = 0;               ///< index of the other point
    float restDistance = 0;  ///< distance of the two points in the rest shape, local units
    float strength = 1;      ///< 1 for direct neighbours, 0.7 for points two apart
    bool isActive = true;    ///< inactive constraints are skipped
};

struct VectorData {
    VectorData() = default;
    explicit VectorData(bool permanentlyFixed)
        : isPermanentlyFixed(permanentlyFixed), isCurrentlyFixed(permanentlyFixed) {}

    void AddConstraint(int i, float restDistance, float strength) {
        constraints.push_back(Constraint{i, restDistance, strength, true});
    }

    bool isPermanentlyFixed = false;  ///< border point: never moves
    bool isCurrentlyFixed = false;    ///< no velocity or correction this frame
    Vector3 velocity;                 ///< local units per frame
    std::vector<Constraint> constraints;
};

}  // namespace gloop
