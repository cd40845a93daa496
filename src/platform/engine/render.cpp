// Renderers' scene fields, the camera's projections and the ambient light.
#include "platform/engine/render.h"

#include <algorithm>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

namespace {
// Scenes may name a mesh "mesh" or "sharedMesh"; the latter wins when both are given.
void ReadMesh(const Fields& f, std::shared_ptr<Mesh>& mesh) {
    f.GetAsset("mesh", mesh);
    f.GetAsset("sharedMesh", mesh);
}
}  // namespace

void MeshFilter::ReadFields(const Fields& f) { ReadMesh(f, sharedMesh); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
    else sharedMaterials[0] = std::move(m);
    instanced_ = false;
}

std::shared_ptr<Material> Renderer::material() {
    if (instanced_ && !sharedMaterials.empty() && sharedMaterials[0]) return sharedMaterials[0];
    // A renderer without a material still answers with one, so colour writes have a target.
    std::shared_ptr<Material> source = sharedMaterial();
    if (!source) {
        source = std::make_shared<Material>();
        source->name = "Default-Material";
    }
    auto copy = source->Instance();
    SetMaterial(copy);
    return copy;
}

void Renderer::ReadFields(const Fields& f) {
    f.GetAssets("materials", sharedMaterials);
    if (f.Has("material")) {
        std::shared_ptr<Material> m;
        f.GetAsset("material", m);
        if (m) SetSharedMaterial(std::move(m));
    }
    f.Get("isVisible", isVisible);
    instanced_ = false;
}

void SkinnedMeshRenderer::ReadFields(const Fields& f) {
    Renderer::ReadFields(f);
    ReadMesh(f, sharedMesh);
}

void SpriteRenderer::ReadFields(const Fields& f) {
    Renderer::ReadFields(f);
    f.GetAsset("sprite", sprite);
    f.Get("color", color);
}

namespace {

std::vector<Camera*>& AllCameras() {
    // Never destroyed: objects the world still holds at exit unregister from it after the
    // other statics are gone.
    static auto* cameras = new std::vector<Camera*>();
    return *cameras;
}

}  // namespace

Camera::Camera() { AllCameras().push_back(this); }

Camera::~Camera() {
    auto& all = AllCameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Camera::main() {
    // In creation order, which for scene objects is scene order.
    Camera* first = nullptr;
    for (Camera* cam : AllCameras()) {
        const GameObject* go = cam->gameObject();
        if (!go || !cam->alive() || !cam->enabled() || !go->activeInHierarchy()) continue;
        if (go->tag == "MainCamera") return cam;
        if (!first) first = cam;
    }
    return first;
}

float Camera::aspect() const {
    const int w = Screen::width(), h = Screen::height();
    return (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

Matrix4 Camera::projectionMatrix() const {
    const float a = aspect();
    if (orthographic)
        return Matrix4::Orthographic(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                     nearClipPlane, farClipPlane);
    return Matrix4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Matrix4 Camera::worldToCameraMatrix() const {
    // The camera looks along its +z; view space (GL) looks down -z, hence the flip. Scale
    // of the camera object does not change what it sees.
    const Transform* t = transform();
    Matrix4 camToWorld = t ? Matrix4::TRS(t->position(), t->rotation(), Vector3::one()) : Matrix4{};
    Matrix4 flip;
    flip.at(2, 2) = -1;
    return flip * camToWorld.Inverse();
}

namespace {
// Half extents of the view at distance 1 (perspective) or in world units (orthographic).
Vector2 ViewHalfExtents(const Camera& cam) {
    const float a = cam.aspect();
    if (cam.orthographic) return {cam.orthographicSize * a, cam.orthographicSize};
    const float tanHalf = std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    return {tanHalf * a, tanHalf};
}

// At least one pixel each way, so the conversions below never divide by zero.
Vector2 ScreenSize() {
    return {static_cast<float>(std::max(Screen::width(), 1)), static_cast<float>(std::max(Screen::height(), 1))};
}

// Pixels (origin lower-left) to -1..1 across the screen.
Vector2 ScreenToNdc(Vector3 screen) {
    const Vector2 size = ScreenSize();
    return {screen.x / size.x * 2.0f - 1.0f, screen.y / size.y * 2.0f - 1.0f};
}

// A camera without a transform sits at the origin looking down +z.
struct Pose {
    Vector3 position;
    Quaternion rotation;
};
Pose PoseOf(const Camera& cam) {
    const Transform* t = cam.transform();
    return t ? Pose{t->position(), t->rotation()} : Pose{Vector3::zero(), Quaternion::identity()};
}
}  // namespace

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const auto [pos, rot] = PoseOf(*this);
    const Vector2 ndc = ScreenToNdc(screen);
    const Vector2 half = ViewHalfExtents(*this);
    Ray ray;
    if (orthographic) {
        ray.origin = pos + rot * Vector3{ndc.x * half.x, ndc.y * half.y, nearClipPlane};
        ray.direction = rot * Vector3::forward();
    } else {
        // The ray starts on the near plane, where the first visible point along it lies.
        const Vector3 local{ndc.x * half.x, ndc.y * half.y, 1.0f};
        ray.origin = pos + rot * (local * nearClipPlane);
        ray.direction = (rot * local).normalized();
    }
    return ray;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const auto [pos, rot] = PoseOf(*this);
    const Vector2 ndc = ScreenToNdc(screen);
    const Vector2 half = ViewHalfExtents(*this);
    const float z = screen.z;
    const Vector3 local =
        orthographic ? Vector3{ndc.x * half.x, ndc.y * half.y, z} : Vector3{ndc.x * half.x * z, ndc.y * half.y * z, z};
    return pos + rot * local;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const auto [pos, rot] = PoseOf(*this);
    const Vector3 local = rot.Inverse() * (world - pos);
    const Vector2 half = ViewHalfExtents(*this);
    Vector2 ndc;
    if (orthographic) {
        ndc = {local.x / half.x, local.y / half.y};
    } else {
        // A point in the camera's own plane has no projection; nudge it off so the answer
        // stays finite (it lands far off screen, as it should).
        float z = local.z;
        if (std::fabs(z) < 1e-6f) z = z < 0 ? -1e-6f : 1e-6f;
        ndc = {local.x / (z * half.x), local.y / (z * half.y)};
    }
    const Vector2 size = ScreenSize();
    return {(ndc.x + 1.0f) * 0.5f * size.x, (ndc.y + 1.0f) * 0.5f * size.y, local.z};
}

void Camera::ReadFields(const Fields& f) {
    f.Get("fieldOfView", fieldOfView);
    f.Get("nearClipPlane", nearClipPlane);
    f.Get("farClipPlane", farClipPlane);
    f.Get("orthographic", orthographic);
    f.Get("orthographicSize", orthographicSize);
    f.Get("backgroundColor", backgroundColor);
    f.Get("depth", depth);
    fieldOfView = Clamp(fieldOfView, 1.0f, 179.0f);
    if (!(nearClipPlane > 0)) nearClipPlane = 0.01f;
    if (!(farClipPlane > nearClipPlane)) farClipPlane = nearClipPlane + 1000.0f;
}

void Camera::DumpFields(DumpWriter& out) const {
    out.Set("fieldOfView", fieldOfView);
    out.Set("orthographic", orthographic);
    out.Set("orthographicSize", orthographicSize);
    out.Set("backgroundColor", backgroundColor);
}

void Light::ReadFields(const Fields& f) {
    // "lightType" (the component record's "type" is its type name): "Directional", "Point",
    // "Spot" or the number.
    std::string typeName;
    f.Get("lightType", typeName);
    if (typeName == "Directional") type = LightType::Directional;
    else if (typeName == "Point") type = LightType::Point;
    else if (typeName == "Spot") type = LightType::Spot;
    else {
        int n = static_cast<int>(type);
        f.Get("lightType", n);
        if (n >= 0 && n <= 2) type = static_cast<LightType>(n);
    }
    f.Get("color", color);
    f.Get("intensity", intensity);
    f.Get("range", range);
    f.Get("spotAngle", spotAngle);
}

namespace RenderSettings {
namespace {
Color ambient = kDefaultAmbientLight;
}
Color ambientLight() { return ambient; }
void SetAmbientLight(const Color& c) { ambient = c; }
}  // namespace RenderSettings

}  // namespace gloop
