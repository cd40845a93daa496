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
    Screen::SetSleepTimeout(-1);
}

void MeshDeformerInput::ReadFields(const Fields& f) {
    f.Get("maxTouches", maxTouches);
    f.Get("forceOffset", forceOffset);
}

void MeshDeformerInput::TouchInput() {
    const int count = Input::touchCount();
    for (int i = 0; i < count && i != maxTouches; ++i) {
        const Touch& t = Input::GetTouch(i);
        ApplyForceToPoint(Vector3{t.position.x, t.position.y, 0}, t.fingerId);
    }
}

void MeshDeformerInput::HandleInput() {
    if (Input::GetMouseButton(0)) ApplyForceToPoint(Input::mousePosition(), 0);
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
