// A decoration kind: its stored record copied out, and resolved into a template mesh and
// one material per variant.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lattice/level_records.h"
#include "lattice/material_data.h"
#include "platform/engine/math.h"

namespace gloop {

class Material;
class Mesh;

/// Plain copy of a stored kind.
struct DecoElementData {
    std::string decoName;
    std::string childObject;
    std::vector<std::optional<MaterialData>> childMaterials;
    int childCount = 1000;

    DecoElementData() = default;
    explicit DecoElementData(const ChildElementScriptableData& stored)
        : decoName(stored.decoName),
          childObject(stored.childObject),
          childMaterials(stored.childMaterials),
          childCount(stored.childCount) {}
};

/// What a decoration template is made of: a prefab in DefaultMeshes/ whose object carries a
/// MeshFilter and a MeshRenderer. Copies are drawn by the kind's batch, not as objects.
struct DecoTemplate {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;  ///< the renderer's shared material; may be null
    Vector3 scale{1, 1, 1};              ///< the template object's own scale
};

class DecoElement {
public:
    static constexpr const char* MESH_PATH = "DefaultMeshes/";

    std::string decoName;
    /// Null when the record names none or it could not be loaded (reported).
    std::optional<DecoTemplate> childObject;
    /// One slot per stored variant; null where the variant was empty or its material failed.
    std::vector<std::shared_ptr<Material>> childMaterials;
    int childCount = 0;

    explicit DecoElement(const DecoElementData& src);

    /// The template's mesh and material from the prefab at DefaultMeshes/ + name; reports
    /// "Missing SceneObject: " + name when there is none, and warns when it has no mesh.
    static std::optional<DecoTemplate> LoadTemplate(const std::string& name);
};

}  // namespace gloop
