// What one frame draws, in order: renderers collected from the world, with their blend state,
// sorted by render queue. Holds no GL state, so ordering and blending are testable headless.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/material.h"
#include "platform/engine/math.h"
#include "platform/engine/mesh.h"

namespace gloop {
class Cloth;
class Renderer;
class Sprite;
}  // namespace gloop

namespace gloop::gl {

/// Blend factors as materials store them in "_SrcBlend" / "_DstBlend".
enum class BlendFactor {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    OneMinusDstColor = 4,
    SrcAlpha = 5,
    OneMinusSrcColor = 6,
    DstAlpha = 7,
    OneMinusDstAlpha = 8,
    SrcAlphaSaturate = 9,
    OneMinusSrcAlpha = 10,
};

struct BlendState {
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    bool zWrite = true;
    bool alphaTest = false;
    float cutoff = 0.5f;
    /// Colour is multiplied by alpha before blending; highlights stay at full strength.
    bool premultiply = false;
    bool blending() const { return !(src == BlendFactor::One && dst == BlendFactor::Zero); }
};

/// Render queues from this value up are drawn back to front, after the opaque ones.
constexpr int kTransparentQueue = 2500;

/// The blend state a material asks for. Sprites blend by alpha unless their material says
/// otherwise; an unknown factor number falls back to the opaque factor.
BlendState BlendStateOf(const Material& material, bool sprite);
/// The queue a renderer's material is drawn in (sprites default to the transparent queue).
int QueueOf(const Material* material, bool sprite);

struct DrawItem {
    const Renderer* renderer = nullptr;
    std::shared_ptr<Mesh> mesh;  ///< null for sprites (the renderer builds their quad)
    std::shared_ptr<Sprite> sprite;
    /// A skinned mesh's cloth: when it simulates every vertex, its positions are drawn.
    const Cloth* cloth = nullptr;
    /// The surface bends every frame: normals are rebuilt from the drawn positions.
    bool deforming = false;
    int subMesh = 0;
    const Material* material = nullptr;  ///< may be null: a plain white material is used
    Matrix4 model;
    BlendState blend;
    int queue = 2000;
    float depth = 0;     ///< distance from the camera along its view axis
    uint64_t order = 0;  ///< collection order, to keep equal items stable
};

/// Every visible renderer of the live world, one item per sub-mesh (sprites one item each).
void CollectDrawItems(Vector3 cameraPosition, Vector3 cameraForward, std::vector<DrawItem>& out);
/// Queue order; opaque items keep collection order, transparent ones go back to front.
void SortDrawItems(std::vector<DrawItem>& items);

}  // namespace gloop::gl
