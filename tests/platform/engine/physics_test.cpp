#include <gtest/gtest.h>

#include <functional>

#include "common/engine_fixture.h"
#include "platform/engine/engine.h"
#include "platform/engine/physics.h"

namespace gloop {
namespace {

// Small deterministic generator so the sweeps repeat.
struct Lcg {
    uint32_t s = 12345;
    float Next(float lo, float hi) {
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
    Vector3 InBox(float r) { return {Next(-r, r), Next(-r, r), Next(-r, r)}; }
};

// Reference: march the ray, then bisect the first step that lands inside.
bool MarchFirstInside(const Ray& ray, float maxDistance, const std::function<bool(Vector3)>& inside, float& t) {
    const float step = 0.01f;
    if (inside(ray.origin)) return false;
    for (float a = 0; a < maxDistance; a += step) {
        const float b = a + step;
        if (!inside(ray.GetPoint(b))) continue;
        float lo = a, hi = b;
        for (int i = 0; i < 30; ++i) {
            const float mid = (lo + hi) * 0.5f;
            (inside(ray.GetPoint(mid)) ? hi : lo) = mid;
        }
        t = hi;
        return true;
    }
    return false;
}

class PhysicsTest : public test::EngineTest {
protected:
    GameObject* Place(const char* name, Vector3 pos, Vector3 euler, Vector3 scale, Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        go->transform()->localPosition = pos;
        go->transform()->localRotation = Quaternion::Euler(euler);
        go->transform()->localScale = scale;
        return go;
    }

    // Compares a collider's ray casts with the marching reference over many rays, and checks
    // that each normal points out of the shape at the hit.
    void Sweep(const Collider& col, const Transform& t, const std::function<bool(Vector3)>& insideLocal) {
        auto inside = [&](Vector3 world) { return insideLocal(t.InverseTransformPoint(world)); };
        Lcg rng;
        int hits = 0, disagreements = 0;
        for (int i = 0; i < 300; ++i) {
            Ray ray;
            ray.origin = t.position() + rng.InBox(6);
            ray.direction = (t.position() + rng.InBox(0.5f) - ray.origin).normalized();
            float want = 0;
            const bool expected = MarchFirstInside(ray, 20, inside, want);
            RaycastHit hit;
            const bool got = col.Raycast(ray, 20, hit);
            SCOPED_TRACE(i);
            if (expected != got) {
                // Grazing rays may fall either way within the march step.
                ASSERT_TRUE(!got || hit.distance > 0) << "hit from inside";
                ++disagreements;
                continue;
            }
            if (!got) continue;
            ++hits;
            EXPECT_NEAR(hit.distance, want, 2e-3f);
            EXPECT_NEAR((hit.point - ray.GetPoint(hit.distance)).magnitude(), 0, 1e-4f);
            EXPECT_EQ(hit.collider, &col);
            EXPECT_NEAR(hit.normal.magnitude(), 1, 1e-4f);
            EXPECT_LT(Vector3::Dot(hit.normal, ray.direction), 0);
            EXPECT_TRUE(inside(hit.point - hit.normal * 1e-2f));
            EXPECT_FALSE(inside(hit.point + hit.normal * 1e-2f));
        }
        EXPECT_GT(hits, 150);  // the sweep must mostly hit, or it proves nothing
        EXPECT_LE(disagreements, 3);
    }
};

TEST_F(PhysicsTest, BoxCastMatchesReferenceUnderRotationAndNonUniformScale) {
    struct Row {
        const char* name;
        Vector3 euler, scale, center, size;
    } rows[] = {
        {"rotated", {30, 45, 10}, {1, 1, 1}, {0, 0, 0}, {1, 2, 0.5f}},
        {"stretched", {0, 0, 0}, {3, 0.5f, 1.5f}, {0.2f, 0, 0}, {1, 1, 1}},
        {"stretched and rotated", {-20, 70, 35}, {2, 0.4f, 1.2f}, {0, 0.3f, -0.2f}, {1, 2, 1}},
        {"mirrored", {10, 0, 80}, {-1.5f, 1, 1}, {0, 0, 0}, {1, 1, 1}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        GameObject* go = Place(r.name, {2, -1, 3}, r.euler, r.scale);
        auto* box = go->AddComponent<BoxCollider>();
        box->center = r.center;
        box->size = r.size;
        Sweep(*box, *go->transform(), [&](Vector3 p) {
            const Vector3 d = p - r.center;
            return std::fabs(d.x) <= r.size.x / 2 && std::fabs(d.y) <= r.size.y / 2 && std::fabs(d.z) <= r.size.z / 2;
        });
        DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, CapsuleCastMatchesReferenceOnEveryAxis) {
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(axis);
        GameObject* parent = Place("Parent", {1, 0, 0}, {0, 30, 0}, {1, 2, 1});
        GameObject* go = Place("Capsule", {0, 1, 2}, {15, 0, 40}, {1.2f, 1, 0.8f}, parent->transform());
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->direction = axis;
        cap->radius = 0.4f;
        cap->height = 2.0f;
        cap->center = {0.1f, 0, 0};
        Sweep(*cap, *go->transform(), [&](Vector3 p) {
            Vector3 d = p - cap->center;
            const float along = Clamp(d[axis], -0.6f, 0.6f);
            d[axis] -= along;
            return d.sqrMagnitude() <= 0.16f;
        });
        DestroyImmediate(parent);
    }
}

TEST_F(PhysicsTest, RaycastReturnsTheNearestOfSeveralColliders) {
    // Along +z from the origin: a far box, a rotated stretched box, a capsule and a box
    // behind the ray's start.
    GameObject* far = Place("Far", {0, 0, 10}, {}, {1, 1, 1});
    far->AddComponent<BoxCollider>();
    GameObject* near = Place("Near", {0, 0, 5}, {0, 45, 0}, {2, 1, 1});
    near->AddComponent<BoxCollider>();
    GameObject* capsule = Place("Capsule", {0, 0, 7}, {}, {1, 1, 1});
    capsule->AddComponent<CapsuleCollider>();
    Place("Behind", {0, 0, -3}, {}, {1, 1, 1})->AddComponent<BoxCollider>();

    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), near->transform());
    // The stretched box turned by 45°: its z faces (half depth 0.5) meet the axis at
    // 0.5 / cos 45° from the centre, nearer than its x faces (half width 1).
    EXPECT_NEAR(hit.distance, 5 - 0.5f * std::sqrt(2.0f), 1e-4f);
    EXPECT_NEAR(std::fabs(hit.normal.x), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(hit.normal.z, -std::sqrt(0.5f), 1e-4f);

    // An unnormalised direction still measures in world units.
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 3}}, hit));
    EXPECT_NEAR(hit.distance, 5 - 0.5f * std::sqrt(2.0f), 1e-4f);

    near->GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), capsule->transform());
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);

    capsule->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), far->transform());
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    EXPECT_FALSE(Physics::Raycast(ray, hit, 9.0f));

    // From inside a box the box itself is not hit; the next one along is.
    near->GetComponent<BoxCollider>()->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast({{0, 0, 10}, {0, 0, -1}}, hit));
    EXPECT_EQ(hit.transform(), near->transform());
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 0}}, hit));
}

TEST_F(PhysicsTest, MeshColliderHitsFrontFacesInWorldSpace) {
    auto quad = std::make_shared<Mesh>();
    quad->vertices = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    quad->triangles = {0, 1, 2, 0, 2, 3};
    quad->RecalculateNormals();  // +z: the front looks toward +z
    GameObject* go = Place("Quad", {0, 0, 2}, {0, 0, 30}, {3, 1, 1});
    auto* mc = go->AddComponent<MeshCollider>();
    mc->sharedMesh = quad;

    RaycastHit hit;
    // Local x reaches ±3 after scaling: a point at x = 2.5 along the rotated quad's x axis.
    const Vector3 onQuad = go->transform()->TransformPoint({2.5f / 3, 0.5f, 0});
    ASSERT_TRUE(mc->Raycast({onQuad + Vector3{0, 0, 4}, {0, 0, -1}}, 100, hit));
    EXPECT_NEAR(hit.distance, 4, 1e-4f);
    EXPECT_NEAR(hit.normal.z, 1, 1e-4f);
    EXPECT_FALSE(mc->Raycast({onQuad - Vector3{0, 0, 4}, {0, 0, 1}}, 100, hit));  // back face
    EXPECT_FALSE(mc->Raycast({onQuad + Vector3{0, 0, 4}, {0, 0, -1}}, 3.9f, hit));
    const Vector3 offQuad = go->transform()->TransformPoint({1.1f, 0, 0});
    EXPECT_FALSE(mc->Raycast({offQuad + Vector3{0, 0, 4}, {0, 0, -1}}, 100, hit));
}

}  // namespace
TEST_F(PhysicsTest, DestroyedCollidersAreNoLongerHitAndLeaveNothingBehind) {
    const Ray ray{{0, 0, 0}, {0, 0, 1}};
    GameObject* far = Place("Far", {0, 0, 10}, {}, {1, 1, 1});
    far->AddComponent<BoxCollider>();
    GameObject* nearer = Place("Nearer", {0, 0, 6}, {}, {1, 1, 1});
    nearer->AddComponent<BoxCollider>();
    GameObject* nearest = Place("Nearest", {0, 0, 3}, {}, {1, 1, 1});
    nearest->AddComponent<CapsuleCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), nearest->transform());
    // Marked for the frame's end: already out of the casts.
    Destroy(nearest);
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), nearer->transform());
    Engine::Frames(1);
    // Freed at once, a component alone and then a whole object.
    DestroyImmediate(nearer->GetComponent<BoxCollider>());
    ASSERT_TRUE(Physics::Raycast(ray, hit));
    EXPECT_EQ(hit.transform(), far->transform());
    DestroyImmediate(far);
    EXPECT_FALSE(Physics::Raycast(ray, hit));
}

}  // namespace gloop
