// Colliders and ray casts against them.
#pragma once

#include <memory>

#include "platform/engine/mesh.h"
#include "platform/engine/object.h"
#include "platform/engine/render.h"

namespace gloop {

class Collider;

struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0;
    Collider* collider = nullptr;
    Transform* transform() const;
};

class Collider : public Behaviour {
public:
    bool isTrigger = false;
    /// Nearest hit of the world-space ray within maxDistance, or false.
    virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const = 0;

protected:
    // Every collider is listed from construction to destruction, so a ray cast visits the
    // colliders instead of every component of every object.
    Collider();
    ~Collider() override;
};

class BoxCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    Vector3 size{1, 1, 1};
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void ReadFields(const Fields& f) override;
};

class CapsuleCollider : public Collider {
public:
    Vector3 center{0, 0, 0};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  ///< axis: 0 x, 1 y, 2 z
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void ReadFields(const Fields& f) override;
};

class MeshCollider : public Collider {
public:
    std::shared_ptr<Mesh> sharedMesh;
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    void ReadFields(const Fields& f) override;
};

namespace Physics {
/// Nearest hit over every enabled collider of an active object.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = 1e30f);
}  // namespace Physics

}  // namespace gloop
