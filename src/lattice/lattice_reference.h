// The lattice frame written point by point in its defining order, with no windows, lanes or
// fused passes: what LatticeSlime's fast paths must reproduce bit for bit. Tests and the
// benchmark compare against it; the game never runs it.
#pragma once

#include <vector>

#include "lattice/lattice_slime.h"

namespace gloop {

class LatticeReference {
public:
    /// Swap, then every interior point for every sample, rows and columns in the finger's
    /// direction, through CalculateFingerTouch.
    static void PressFinger(LatticeSlime& s, const Finger& finger, Vector3 last, Vector3 current);
    /// The centre-out visiting order of the constraint pass.
    static std::vector<int> CentreOutOrder(const LatticeSlime& s);
    /// Swap, copy, integrate, then ApplyMaterialStretch point by point in `order`.
    static void StepPhysics(LatticeSlime& s, const std::vector<int>& order);
    /// Normals as a general mesh recomputation makes them (every triangle's cross product on
    /// its three corners, in triangle order), then turned toward the camera.
    static std::vector<Vector3> Normals(const LatticeSlime& s);
    /// Refraction coordinates of the current shape point by point (what UpdateRefractionUvs
    /// writes while refraction is on or being restored).
    static std::vector<Vector2> RefractionUvs(const LatticeSlime& s);
};

}  // namespace gloop
