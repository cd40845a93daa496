// Collects and orders the frame's draw items.
#include "platform/backends/gl/draw_list.h"

#include <algorithm>

#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/render.h"
#include "platform/engine/texture.h"

namespace gloop::gl {

namespace {

// Reads a blend factor from a material property; a missing property or a value outside the enum's
// checked range yields the fallback instead of an invalid cast.
BlendFactor FactorOf(const Material& m, const char* prop, BlendFactor fallback) {
    if (!m.HasProperty(prop)) return fallback;
    int v = m.GetInt(prop);
    if (v < 0 || v > static_cast<int>(BlendFactor::OneMinusSrcAlpha)) return fallback;
    return static_cast<BlendFactor>(v);
}

}  // namespace

// Starts from the defaults, or from alpha blending without depth writes for a sprite, then lets
// the material's own properties override them one by one.
BlendState BlendStateOf(const Material& m, bool sprite) {
    BlendState b;
    if (sprite) {
        b.src = BlendFactor::SrcAlpha;
        b.dst = BlendFactor::OneMinusSrcAlpha;
        b.zWrite = false;
    }
    b.src = FactorOf(m, "_SrcBlend", b.src);
    b.dst = FactorOf(m, "_DstBlend", b.dst);
    if (m.HasProperty("_ZWrite")) b.zWrite = m.GetInt("_ZWrite") != 0;
    b.alphaTest = m.IsKeywordEnabled("_ALPHATEST_ON");
    if (m.HasProperty("_Cutoff")) b.cutoff = m.GetFloat("_Cutoff");
    b.premultiply = m.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON");
    return b;
}

int QueueOf(const Material* m, bool sprite) {
    // A negative renderQueue counts as unset, as does a missing material.
    if (m && m->renderQueue >= 0) return m->renderQueue;
    return sprite ? 3000 : 2000;
}

// Makes one item for each part of every visible renderer, in traversal order; SortDrawItems puts
// them in drawing order afterwards.
void CollectDrawItems(Vector3 cameraPosition, Vector3 cameraForward, std::vector<DrawItem>& out) {
    out.clear();
    static const Material kPlain;
    uint64_t order = 0;
    Engine::ForEachObject([&](GameObject& go) {
        if (!go.alive() || !go.activeInHierarchy()) return;
        for (auto& c : go.components()) {
            auto* r = dynamic_cast<Renderer*>(c.get());
            if (!r || !r->alive() || !r->enabled() || !r->isVisible) continue;
            std::shared_ptr<Mesh> mesh;
            std::shared_ptr<Sprite> sprite;
            const Cloth* cloth = nullptr;
            bool deforming = false;
            if (auto* sr = dynamic_cast<SpriteRenderer*>(r)) {
                if (!sr->sprite || !sr->sprite->texture) continue;
                sprite = sr->sprite;
            } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(r)) {
                mesh = sk->sharedMesh;
                deforming = true;
                auto* simulated = go.GetComponent<Cloth>();
                // The simulated vertices replace the mesh's one for one, so a cloth whose count
                // differs is ignored and the mesh is drawn without it.
                if (simulated && simulated->enabled() && mesh && simulated->vertices.size() == mesh->vertices.size())
                    cloth = simulated;
            } else if (auto* mf = go.GetComponent<MeshFilter>()) {
                mesh = mf->sharedMesh;
            }
            if (!sprite && (!mesh || mesh->vertices.empty())) continue;

            Matrix4 model = go.transform()->localToWorldMatrix();
            // A sprite has no mesh bounds here, so its object's origin stands in as the centre.
            Vector3 center = model.MultiplyPoint3x4(mesh ? mesh->bounds.center : Vector3{});
            // Distance along the view direction, not straight-line: from the origin looking along
            // (0, 0, 1), a centre at (3, 0, 10) has depth 10.
            float depth = Vector3::Dot(center - cameraPosition, cameraForward);
            // The main part comes on top of the listed submeshes, so a mesh with two entries gives
            // three items, numbered 0 to 2.
            int parts = sprite ? 1 : 1 + static_cast<int>(mesh->subMeshes.size());
            for (int i = 0; i < parts; ++i) {
                DrawItem item;
                item.renderer = r;
                item.mesh = mesh;
                item.sprite = sprite;
                item.cloth = cloth;
                item.deforming = deforming;
                item.subMesh = i;
                const auto& mats = r->sharedMaterials;
                // Parts beyond the material list reuse its last entry: three parts with two
                // materials take 0, 1, 1.
                if (!mats.empty()) item.material = mats[std::min<size_t>(i, mats.size() - 1)].get();
                item.blend = BlendStateOf(item.material ? *item.material : kPlain, sprite != nullptr);
                item.queue = QueueOf(item.material, sprite != nullptr);
                item.model = model;
                item.depth = depth;
                item.order = order++;
                out.push_back(item);
            }
        }
    });
}

void SortDrawItems(std::vector<DrawItem>& items) {
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        // The queue decides first, so a default mesh at 2000 is drawn before a default sprite at
        // 3000 whatever their depths.
        if (a.queue != b.queue) return a.queue < b.queue;
        // Blended surfaces cannot rely on the depth test among themselves: far ones first.
        if (a.queue >= kTransparentQueue && a.depth != b.depth) return a.depth > b.depth;
        // Equal depths, and items below the transparent queue, keep the order they were collected
        // in, which is stable between frames while the traversal is.
        return a.order < b.order;
    });
}

}  // namespace gloop::gl
