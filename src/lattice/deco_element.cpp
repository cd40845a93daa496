/*
 * Resolves a stored decoration record into drawable parts. The constructor first has LoadTemplate
 * read the named prefab's JSON for a mesh, material and scale, then derives one material per
 * stored variant from the template's material, so the template has to be resolved before the
 * variants.
 */
#include "lattice/deco_element.h"

#include <nlohmann/json.hpp>

#include "lattice/missing_element_exception.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"

namespace gloop {

using nlohmann::json;

std::optional<DecoTemplate> DecoElement::LoadTemplate(const std::string& name) {
    std::shared_ptr<Prefab> prefab = Resources::Load<Prefab>(MESH_PATH + name);
    if (!prefab) {
        MissingElementException::throwIfEnabled("Missing SceneObject: " + name);
        return std::nullopt;
    }
    // The prefab is read, not built: copies never become objects of their own, so only the
    // mesh, the material and the scale are needed.
    const json root = json::parse(prefab->json, nullptr, false);
    DecoTemplate t;
    t.name = name;
    Fields fields(root);
    fields.Get("scale", t.scale);
    // Malformed JSON parses to a discarded value instead of throwing. That is no object, so the
    // loop is skipped and the missing mesh ends the load below.
    if (root.is_object() && root.contains("components") && root["components"].is_array()) {
        for (const json& c : root["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) continue;
            const std::string type = c["type"].get<std::string>();
            Fields cf(c);
            if (type == "MeshFilter") {
                cf.GetAsset("mesh", t.mesh);
                // Both keys fill the same slot, and sharedMesh is read last.
                cf.GetAsset("sharedMesh", t.mesh);
            } else if (type == "MeshRenderer") {
                cf.GetAsset("material", t.material);
            }
        }
    }
    if (!t.mesh) {
        Log::Warning("Decoration template \"" + std::string(MESH_PATH) + name + "\" has no mesh; nothing is placed");
        return std::nullopt;
    }
    return t;
}

DecoElement::DecoElement(const DecoElementData& src) : decoName(src.decoName), childCount(src.childCount) {
    if (!src.childObject.empty()) childObject = LoadTemplate(src.childObject);
    // Sized up front so that slot i stays with stored variant i; an empty variant leaves a null
    // instead of shifting the later ones.
    childMaterials.resize(src.childMaterials.size());
    for (size_t i = 0; i < src.childMaterials.size(); ++i) {
        if (!src.childMaterials[i]) continue;
        // Each variant is the template's own material with the kind's numbered picture:
        // variant i shows "<mainTx><i + 1>".
        MaterialData variant(childObject ? childObject->material.get() : nullptr);
        // The number follows the slot, not the count of filled variants: with slot 1 empty, slots
        // 0 and 2 get the suffixes 1 and 3.
        variant.mainTx = src.childMaterials[i]->mainTx + std::to_string(i + 1);
        variant.smoothness = src.childMaterials[i]->smoothness;
        childMaterials[i] = variant.GetMaterial();
    }
}

}  // namespace gloop
