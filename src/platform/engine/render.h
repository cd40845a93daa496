// What the renderer draws: mesh holders, renderers, the camera and lights.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/object.h"

namespace gloop {

class MeshFilter : public Component {
public:
    std::shared_ptr<Mesh> sharedMesh;
    void ReadFields(const Fields& f) override;
};

/// Draws a mesh with materials (one per sub-mesh).
class Renderer : public Behaviour {
public:
    std::vector<std::shared_ptr<Material>> sharedMaterials;

    std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> m);
    /// The renderer's private copy of its first material, made on first use.
    std::shared_ptr<Material> material();
    void SetMaterial(std::shared_ptr<Material> m) {
        SetSharedMaterial(std::move(m));
        instanced_ = true;
    }
    bool isVisible = true;
    void ReadFields(const Fields& f) override;

private:
    bool instanced_ = false;
};

class MeshRenderer : public Renderer {};

/// A renderer owning its mesh (the deformable slime's); the cloth reads its vertices.
class SkinnedMeshRenderer : public Renderer {
public:
    std::shared_ptr<Mesh> sharedMesh;
    void ReadFields(const Fields& f) override;
};

/// A flat picture in the world (decorations, items).
class SpriteRenderer : public Renderer {
public:
    std::shared_ptr<Sprite> sprite;
    Color color = Color::white();
    void ReadFields(const Fields& f) override;
};

struct Ray {
    Vector3 origin;
    Vector3 direction;  ///< unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
public:
    // Every camera is listed from construction to destruction, so finding the main camera
    // (asked once per touch) visits the cameras instead of every object.
    Camera();
    ~Camera() override;

    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    int depth = 0;

    /// The enabled camera tagged "MainCamera" (or the first enabled camera).
    static Camera* main();

    float aspect() const;
    Matrix4 projectionMatrix() const;
    Matrix4 worldToCameraMatrix() const;
    /// Screen point in pixels (origin lower-left) to a ray from the camera.
    Ray ScreenPointToRay(Vector3 screen) const;
    /// Screen point in pixels plus z = distance from the camera along its view axis.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
};

enum class LightType { Directional, Point, Spot };

class Light : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    void ReadFields(const Fields& f) override;
};

namespace RenderSettings {
constexpr Color kDefaultAmbientLight{0.212f, 0.227f, 0.259f, 1.0f};
Color ambientLight();
void SetAmbientLight(const Color& c);
}  // namespace RenderSettings

}  // namespace gloop
