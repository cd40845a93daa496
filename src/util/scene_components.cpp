/*
 * Drives a texture offset and a rotation lock from the frame loop, and dumps step counters. The
 * scroller's Start saves the material's offset, Update overwrites its y, and OnDisable writes the
 * saved value back.
 */
#include "util/scene_components.h"

#include <cmath>

#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

namespace {
std::shared_ptr<Material> SharedMaterialOf(const Component& c) {
    auto* r = c.GetComponent<Renderer>();
    return r ? r->sharedMaterial() : nullptr;
}
}  // namespace

void OffsetScroller::ReadFields(const Fields& f) { f.Get("scrollSpeed", scrollSpeed); }

void OffsetScroller::Start() {
    if (auto m = SharedMaterialOf(*this)) savedOffset = m->GetTextureOffset("_MainTex");
}

void OffsetScroller::Update() {
    auto m = SharedMaterialOf(*this);
    if (!m) return;
    // In double: a float product of a long game time loses the fraction it is after.
    const double t = Time::time() * static_cast<double>(scrollSpeed);
    // Keeping just the fraction wraps y once per texture height: 7 s at speed 0.5 gives 3.5, so
    // 0.5; floor turns -0.25 into 0.75.
    m->SetTextureOffset("_MainTex", {savedOffset.x, static_cast<float>(t - std::floor(t))});
}

void OffsetScroller::OnDisable() {
    if (auto m = SharedMaterialOf(*this)) m->SetTextureOffset("_MainTex", savedOffset);
}

void FrameCounter::DumpFields(DumpWriter& out) const {
    out.Set("frameSteps", frameSteps);
    out.Set("lateSteps", lateSteps);
}

void FreezeRotation::Update() { transform()->SetRotation(Quaternion::identity()); }

}  // namespace gloop
