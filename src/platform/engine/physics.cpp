// Ray casts against boxes, capsules and meshes, done in each collider's local space.
#include "platform/engine/physics.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/scene.h"

namespace gloop {

Transform* RaycastHit::transform() const { return collider ? collider->transform() : nullptr; }

namespace {

// The world ray expressed in the collider's local space. The map is affine, so the ray
// parameter t names the same point in both spaces: with a unit world direction, t is the
// world distance even under rotation and non-uniform scale.
struct LocalRay {
    Vector3 origin;
    Vector3 direction;  // not unit length under scale
    Matrix4 worldToLocal;
    Matrix4 localToWorld;
};

bool ToLocal(const Component& c, const Ray& ray, LocalRay& out) {
    const Transform* t = c.transform();
    if (!t) return false;
    out.localToWorld = t->localToWorldMatrix();
    out.worldToLocal = out.localToWorld.Inverse();
    out.origin = out.worldToLocal.MultiplyPoint3x4(ray.origin);
    out.direction = out.worldToLocal.MultiplyVector(ray.direction);
    // A zero scale flattens the collider to nothing; it cannot be hit.
    return out.direction.sqrMagnitude() > 0 && std::isfinite(out.direction.x) && std::isfinite(out.origin.x);
}

// Normals go through the inverse transpose of the local-to-world map.
Vector3 NormalToWorld(const LocalRay& lr, Vector3 localNormal) {
    const Matrix4& m = lr.worldToLocal;
    Vector3 n{m.at(0, 0) * localNormal.x + m.at(1, 0) * localNormal.y + m.at(2, 0) * localNormal.z,
              m.at(0, 1) * localNormal.x + m.at(1, 1) * localNormal.y + m.at(2, 1) * localNormal.z,
              m.at(0, 2) * localNormal.x + m.at(1, 2) * localNormal.y + m.at(2, 2) * localNormal.z};
    return n.normalized();
}

bool Finish(const Collider* self, const Ray& ray, const LocalRay& lr, float t, Vector3 localNormal, float maxDistance,
            RaycastHit& hit) {
    if (!(t >= 0) || t > maxDistance) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = NormalToWorld(lr, localNormal);
    hit.collider = const_cast<Collider*>(self);
    return true;
}

// Smallest t >= 0 with |o + t d - c| = r, for a ray starting outside the sphere.
bool RaySphere(Vector3 o, Vector3 d, Vector3 c, float r, float& t) {
    const Vector3 oc = o - c;
    const float a = Vector3::Dot(d, d);
    const float b = Vector3::Dot(oc, d);
    const float cc = Vector3::Dot(oc, oc) - r * r;
    const float disc = b * b - a * cc;
    if (disc < 0 || a <= 0) return false;
    t = (-b - std::sqrt(disc)) / a;
    return t >= 0;
}

}  // namespace

namespace {

std::vector<Collider*>& AllColliders() {
    // Never destroyed: objects the world still holds at exit unregister from it after the
    // other statics are gone.
    static auto* colliders = new std::vector<Collider*>();
    return *colliders;
}

}  // namespace

Collider::Collider() { AllColliders().push_back(this); }

Collider::~Collider() {
    auto& all = AllColliders();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    LocalRay lr;
    if (!ToLocal(*this, ray, lr)) return false;
    const Vector3 half = Vector3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)} * 0.5f;
    const Vector3 lo = center - half, hi = center + half;
    // Slab test: the entry point is the last of the three entries, the exit the first exit.
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int axis = -1;
    float sign = 0;
    for (int i = 0; i < 3; ++i) {
        const float o = lr.origin[i], d = lr.direction[i];
        if (d == 0) {
            if (o < lo[i] || o > hi[i]) return false;
            continue;
        }
        float t0 = (lo[i] - o) / d, t1 = (hi[i] - o) / d;
        float s = -1;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        if (t0 > tNear) {
            tNear = t0;
            axis = i;
            sign = s;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    // A ray that starts inside the box does not hit it, as with one-sided surfaces.
    if (axis < 0 || tNear < 0) return false;
    Vector3 n;
    n[axis] = sign;
    return Finish(this, ray, lr, tNear, n, maxDistance, hit);
}

void BoxCollider::ReadFields(const Fields& f) {
    f.Get("center", center);
    f.Get("size", size);
    f.Get("isTrigger", isTrigger);
}

bool CapsuleCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    LocalRay lr;
    if (!ToLocal(*this, ray, lr)) return false;
    const int ax = Clamp(direction, 0, 2);
    const float r = std::fabs(radius);
    if (r <= 0) return false;
    // The core segment runs between the two cap centres; a height below 2r leaves a sphere.
    const float halfCore = std::max(std::fabs(height) * 0.5f - r, 0.0f);
    Vector3 axisDir;
    axisDir[ax] = 1;
    const Vector3 a = center - axisDir * halfCore, b = center + axisDir * halfCore;
    const Vector3 o = lr.origin, d = lr.direction;

    auto closestOnCore = [&](Vector3 p) {
        const float s = Clamp(p[ax] - a[ax], 0.0f, 2 * halfCore);
        return a + axisDir * s;
    };
    if ((o - closestOnCore(o)).sqrMagnitude() <= r * r) return false;  // starts inside

    float best = std::numeric_limits<float>::infinity();
    // Side of the cylinder: drop the axis component and solve the circle in the other two.
    if (halfCore > 0) {
        Vector3 oc = o - a, dd = d;
        oc[ax] = 0;
        dd[ax] = 0;
        const float qa = Vector3::Dot(dd, dd);
        if (qa > 0) {
            const float qb = Vector3::Dot(oc, dd);
            const float qc = Vector3::Dot(oc, oc) - r * r;
            const float disc = qb * qb - qa * qc;
            if (disc >= 0) {
                const float t = (-qb - std::sqrt(disc)) / qa;
                const float along = o[ax] + d[ax] * t - a[ax];
                if (t >= 0 && along >= 0 && along <= 2 * halfCore) best = t;
            }
        }
    }
    float t;
    if (RaySphere(o, d, a, r, t)) best = std::min(best, t);
    if (halfCore > 0 && RaySphere(o, d, b, r, t)) best = std::min(best, t);
    if (!std::isfinite(best)) return false;
    const Vector3 p = o + d * best;
    return Finish(this, ray, lr, best, p - closestOnCore(p), maxDistance, hit);
}

void CapsuleCollider::ReadFields(const Fields& f) {
    f.Get("center", center);
    f.Get("radius", radius);
    f.Get("height", height);
    f.Get("direction", direction);
    f.Get("isTrigger", isTrigger);
    direction = Clamp(direction, 0, 2);
}

bool MeshCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const {
    const Mesh* mesh = sharedMesh.get();
    if (!mesh)
        if (auto* mf = GetComponent<MeshFilter>()) mesh = mf->sharedMesh.get();
    if (!mesh || mesh->vertices.empty()) return false;
    LocalRay lr;
    if (!ToLocal(*this, ray, lr)) return false;
    const auto& v = mesh->vertices;
    const size_t n = v.size();
    float best = std::numeric_limits<float>::infinity();
    Vector3 bestNormal;
    // Front faces only: the side that RecalculateNormals' cross(b - a, c - a) points to,
    // as one-sided surfaces are drawn. Möller–Trumbore; the local direction need not be
    // unit length.
    auto test = [&](const std::vector<int>& idx) {
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            const int i0 = idx[i], i1 = idx[i + 1], i2 = idx[i + 2];
            if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= n || static_cast<size_t>(i1) >= n ||
                static_cast<size_t>(i2) >= n)
                continue;
            const Vector3 e1 = v[i1] - v[i0], e2 = v[i2] - v[i0];
            const Vector3 p = Vector3::Cross(lr.direction, e2);
            const float det = Vector3::Dot(e1, p);
            // det = -dot(d, cross(e1, e2)): positive when the ray meets the front.
            if (det <= 1e-12f) continue;
            const float inv = 1.0f / det;
            const Vector3 s = lr.origin - v[i0];
            const float bu = Vector3::Dot(s, p) * inv;
            if (bu < 0 || bu > 1) continue;
            const Vector3 q = Vector3::Cross(s, e1);
            const float bv = Vector3::Dot(lr.direction, q) * inv;
            if (bv < 0 || bu + bv > 1) continue;
            const float t = Vector3::Dot(e2, q) * inv;
            if (t >= 0 && t < best) {
                best = t;
                bestNormal = Vector3::Cross(e1, e2);
            }
        }
    };
    test(mesh->triangles);
    for (const auto& sub : mesh->subMeshes) test(sub);
    if (!std::isfinite(best)) return false;
    return Finish(this, ray, lr, best, bestNormal, maxDistance, hit);
}

void MeshCollider::ReadFields(const Fields& f) {
    f.GetAsset("mesh", sharedMesh);
    f.GetAsset("sharedMesh", sharedMesh);
    f.Get("isTrigger", isTrigger);
}

namespace Physics {
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) {
    Ray unit = ray;
    unit.direction = ray.direction.normalized();
    if (unit.direction.sqrMagnitude() == 0 || !(maxDistance >= 0)) return false;
    bool found = false;
    RaycastHit candidate;
    // In creation order. A scene with hundreds of picture objects (items on the slime) has
    // only a few colliders: walking every component of every object and asking each for its
    // type cost more than all the touches' physics.
    for (const Collider* col : AllColliders()) {
        const GameObject* go = col->gameObject();
        if (!go || !col->alive() || !col->enabled() || !go->activeInHierarchy()) continue;
        // Each later hit must be nearer than the best so far.
        const float limit = found ? hit.distance : maxDistance;
        if (col->Raycast(unit, limit, candidate)) {
            hit = candidate;
            found = true;
        }
    }
    return found;
}
}  // namespace Physics

}  // namespace gloop
