/*
 * Turns screen contacts into pushes on the deformable mesh. A contact becomes a ray from the main
 * camera; where it hits a collider, the hit point is lifted and passed to the deformer instance
 * with the finger's id. The per-frame update runs the touch path alone, so the pointer path has to
 * be called separately.
 */
#include "deform/mesh_deformer_input.h"

#include "deform/mesh_deformer.h"
#include "platform/engine/input.h"
#include "platform/engine/physics.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

void MeshDeformerInput::Start() {
    Time::SetTimeScale(1);
    Screen::SetNeverSleep(true);
}

void MeshDeformerInput::ReadFields(const Fields& f) {
    f.Get("maxTouches", maxTouches);
    f.Get("forceOffset", forceOffset);
}

void MeshDeformerInput::TouchInput() {
    const std::vector<Finger>& fingers = Input::fingers();
    const int count = static_cast<int>(fingers.size());
    // A negative maxTouches never equals i and so sets no limit; 0 lets no touch through.
    for (int i = 0; i < count && i != maxTouches; ++i) {
        const Finger& f = fingers[static_cast<size_t>(i)];
        ApplyForceToPoint(Vector3{f.position.x, f.position.y, 0}, f.id);
    }
}

void MeshDeformerInput::HandleInput() {
    if (!Input::pointer().held) return;
    const Vector2 at = Input::pointer().position;
    ApplyForceToPoint(Vector3{at.x, at.y, 0}, 0);
}

void MeshDeformerInput::ApplyForceToPoint(Vector3 point, int finger) {
    Camera* camera = Camera::main();
    MeshDeformer* deformer = MeshDeformer::Instance;
    if (!camera || !deformer) return;
    RaycastHit hit;
    if (!Physics::Raycast(camera->ScreenPointToRay(point), hit)) return;
    deformer->AddDeformingForce(hit.point + Vector3::up() * forceOffset, finger);
}

}  // namespace gloop
