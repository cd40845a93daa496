/*
 * Moves a vertex record between its rest position and a pulled position, in steps scaled by frame
 * time so that speed does not depend on frame rate. A delayed switch of canRegenerate is stored
 * here and takes effect when the owner polls it.
 */
#include "deform/mesh_vertex.h"

#include <cmath>

#include "platform/engine/time.h"

namespace gloop {

Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDelta) {
    const Vector3 gap = target - current;
    const float dist = gap.magnitude();
    // Landing exactly on the target prevents overshoot, and the zero test keeps a negative
    // maxDelta from dividing by zero.
    if (dist <= maxDelta || dist == 0) return target;
    return current + gap / dist * maxDelta;
}

bool MeshVertex::InCursorDistance(Vector3 point, float distance) const {
    const float dx = point.x - workPosition.x;
    const float dy = point.y - workPosition.y;
    return std::sqrt(dx * dx + dy * dy) < distance;
}

void MeshVertex::UpdateVertex(Vector3 offset) {
    // Ten times the creep speed: a pull is felt at once, the return is slow.
    workPosition =
        MoveTowards(workPosition, originalPosition + offset * maxOffset, regenerationSpeed * 10.0f * Time::deltaTime());
}

void MeshVertex::RegenerateVertex() {
    workPosition = MoveTowards(workPosition, originalPosition, regenerationSpeed * Time::deltaTime());
}

void MeshVertex::SetRegenerateDelayed(bool value, float time) {
    pendingValue = value;
    // There is one pending slot, so a second call replaces the first.
    pendingDue = Time::realtimeSinceStartup() + time;
}

void MeshVertex::ApplyDelayed(float realTimeNow) {
    if (pendingDue >= 0 && realTimeNow >= pendingDue) {
        canRegenerate = pendingValue;
        pendingDue = -1;
    }
}

}  // namespace gloop
