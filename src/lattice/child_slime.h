// One decoration copy pinned inside a lattice triangle: it sits on the deformed sheet a
// little in front of it and tilts with the sheet's slope.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {

class MeshBatch;

class ChildSlime {
public:
    /// The copy: a placement in the kind's batch (every copy of a kind is drawn by one
    /// object, see MeshBatch), which stands for the copy's own object.
    Ref<MeshBatch> go;
    int copy = -1;
    int v = 0;                                 ///< lattice point at the lower-left corner of the copy's cell
    float rPart1 = 1, rPart2 = 0, rPart3 = 0;  ///< barycentric weights, summing to 1
    float zdelta = 0;                          ///< depth offset from the sheet
    float baseZRotation = 0;                   ///< own spin about the viewing axis, degrees
    int p2IndexDelta = 1;                      ///< to the second corner: 1 (right) or xmax (up)
    int p3IndexDelta = 0;                      ///< to the third corner: xmax + 1 (up-right)

    /// Scales the copy, draws its place in the triangle (two uniform floats) and the
    /// triangle (one integer draw). With randomizeScale one more float, before the others.
    void Init(MeshBatch* batch, int copyId, int xmax, float scale, bool randomizeScale);
    /// Places and tilts the copy on `verts` (the sheet's current points). A copy whose
    /// triangle is not inside `verts` is left where it is.
    void Update(const std::vector<Vector3>& verts);
    /// Removes the copy and forgets it.
    void Destroy();

    /// Where Update puts the copy: its place in the triangle, in front of the sheet.
    static Vector3 Position(Vector3 a, Vector3 b, Vector3 c, float r1, float r2, float r3, float zdelta) {
        return {r1 * a.x + r2 * b.x + r3 * c.x, r1 * a.y + r2 * b.y + r3 * c.y,
                zdelta + (r1 * a.z + r2 * b.z + r3 * c.z) - 0.005f};
    }
    /// Its turn in Euler degrees: tilted with the slope toward the second and third corner.
    static Vector3 Tilt(Vector3 a, Vector3 b, Vector3 c, float baseZRotation) {
        return {std::clamp((b.z - a.z) * 200, -20.0f, 20.0f), std::clamp((c.z - a.z) * 200, -20.0f, 20.0f),
                baseZRotation};
    }
    /// Quaternion::Euler(tiltX, tiltY, spin) for tilts within 20 degrees (clamped), with the
    /// spin's half-angle sine and cosine given.
    static Quaternion TiltRotation(float tiltX, float tiltY, float spinSin, float spinCos);

private:
    // The spin never changes: its half-angle sine and cosine are taken once, not every frame.
    float spinSin_ = 0, spinCos_ = 1;
    float spinFor_ = 0;  // the baseZRotation they belong to
    bool spinReady_ = false;
};

}  // namespace gloop
