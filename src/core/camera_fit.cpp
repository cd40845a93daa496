#include "core/camera_fit.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/mesh.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace {

std::shared_ptr<Mesh> MeshOf(const GameObject* go) {
    if (!go) return nullptr;
    if (auto* skinned = go->GetComponent<SkinnedMeshRenderer>()) return skinned->sharedMesh;
    if (auto* filter = go->GetComponent<MeshFilter>()) return filter->sharedMesh;
    return nullptr;
}

}  // namespace

void CameraFit::ReadFields(const Fields& f) {
    f.GetRef("target", target);
    f.GetRefs("avoid", avoid);
    f.Get("margin", margin);
    f.Get("minFieldOfView", minFieldOfView);
    f.Get("maxFieldOfView", maxFieldOfView);
}

void CameraFit::DumpFields(DumpWriter& out) const {
    const auto* cam = GetComponent<Camera>();
    out.Set("fieldOfView", cam ? cam->fieldOfView : 0.0f);
    out.Set("margin", margin);
}

void CameraFit::Start() { Fit(); }
void CameraFit::OnEnable() { fitFor_[4] = -1; }
void CameraFit::Update() { Fit(); }
void CameraFit::LateUpdate() { Fit(); }

void CameraFit::Fit() {
    Camera* cam = GetComponent<Camera>();
    GameObject* go = target.get();
    const std::shared_ptr<Mesh> mesh = MeshOf(go);
    if (!cam || !go || !mesh || mesh->vertices.empty() || cam->orthographic) return;
    if (!haveHome_) {
        home_ = transform()->position();
        haveHome_ = true;
    }
    const int w = std::max(1, Screen::width()), h = std::max(1, Screen::height());
    // The free band in normalised device units (-1 bottom .. 1 top).
    float bottom = -1, top = 1;
    for (const auto& ref : avoid) {
        Rect r;
        if (!ref || !UiScreenRect(ref.get(), r) || r.height <= 0) continue;
        const float y0 = 2.0f * r.y / h - 1.0f, y1 = 2.0f * (r.y + r.height) / h - 1.0f;
        if (y0 + y1 > 0) top = std::min(top, y0);
        else bottom = std::max(bottom, y1);
    }
    if (top - bottom < 0.2f) bottom = -1, top = 1;  // the widgets leave no room: ignore them
    // The rest shape: the mesh as it was when first seen, so a stretched slime does not make
    // the camera breathe. Its vertices rather than its box: a round slime's box corners
    // would leave it smaller than it can be.
    // A target moved, turned or scaled since (the drawing mode stretches the slime) is seen anew.
    const Matrix4 toWorld = go->transform()->localToWorldMatrix();
    const bool newShape = framed_.lock() != mesh || !std::equal(toWorld.m, toWorld.m + 16, framedPose_.m);
    if (newShape) {
        const Transform* self = transform();
        const Vector3 right = self->right(), up = self->up(), forward = self->forward();
        const size_t n = mesh->vertices.size();
        across_.resize(n);
        upward_.resize(n);
        depth_.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Vector3 rel = toWorld.MultiplyPoint3x4(mesh->vertices[i]) - home_;
            across_[i] = Vector3::Dot(rel, right);
            upward_[i] = Vector3::Dot(rel, up);
            depth_[i] = std::max(Vector3::Dot(rel, forward), 1e-3f);
        }
        framed_ = mesh;
        framedPose_ = toWorld;
    }
    const float key[5] = {static_cast<float>(w), static_cast<float>(h), bottom, top, margin};
    if (!newShape && std::equal(key, key + 5, fitFor_) && cam->fieldOfView == fittedFieldOfView_ &&
        transform()->position() == fittedPosition_)
        return;
    std::copy(key, key + 5, fitFor_);

    const float m = Clamp01(margin);
    const float l = -1 + 2 * m, r = 1 - 2 * m;
    const float b = bottom + (top - bottom) * m, t = top - (top - bottom) * m;
    const float aspect = static_cast<float>(w) / static_cast<float>(h);
    // For a half-height tangent T, a slide s across the view keeps a point at (x, z) within
    // [lo, hi] when x - hi z T a <= s <= x - lo z T a; the smallest T with a slide left for
    // every point on both axes frames the shape as large as it fits. Found by halving.
    const size_t n = across_.size();
    auto slides = [&](float T, const std::vector<float>& x, float lo, float hi, float a, float& s0, float& s1) {
        s0 = -1e30f;
        s1 = 1e30f;
        for (size_t k = 0; k < n; ++k) {
            s0 = std::max(s0, x[k] - hi * depth_[k] * T * a);
            s1 = std::min(s1, x[k] - lo * depth_[k] * T * a);
        }
        return s0 <= s1;
    };
    float lo = std::tan(0.5f * minFieldOfView * kDeg2Rad), hi = std::tan(0.5f * maxFieldOfView * kDeg2Rad);
    float sx0, sx1, sy0, sy1;
    if (!slides(hi, across_, l, r, aspect, sx0, sx1) || !slides(hi, upward_, b, t, 1.0f, sy0, sy1)) return;
    for (int i = 0; i < 30; ++i) {
        const float mid = 0.5f * (lo + hi);
        if (slides(mid, across_, l, r, aspect, sx0, sx1) && slides(mid, upward_, b, t, 1.0f, sy0, sy1)) hi = mid;
        else lo = mid;
    }
    slides(hi, across_, l, r, aspect, sx0, sx1);
    slides(hi, upward_, b, t, 1.0f, sy0, sy1);
    cam->fieldOfView = 2.0f * std::atan(hi) / kDeg2Rad;
    const Transform* self = transform();
    transform()->SetPosition(home_ + self->right() * (0.5f * (sx0 + sx1)) + self->up() * (0.5f * (sy0 + sy1)));
    fittedFieldOfView_ = cam->fieldOfView;
    fittedPosition_ = transform()->position();
}

}  // namespace gloop
