// A material as level and decoration records store it: a base material by name, colours,
// texture names and the standard shader's values, captured from a material and applied
// back to one. Textures and materials are resolved by name from fixed resource folders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lattice/serializable.h"

namespace gloop {

class Material;
class Texture2D;

struct MaterialData {
    static constexpr const char* MATERIAL_PATH = "DefaultMaterials/";
    static constexpr const char* TEXTURE_PATH = "DefaultTextures/";
    /// Where texture names are looked up, in order: the level textures, then the
    /// decoration pictures (their numbered variants keep the names records give them).
    static const std::vector<std::string>& TextureFolders();
    /// The main texture name of a picture the player made; its pixels travel in userTexturePng.
    static constexpr const char* kUserTextureName = "__user";
    /// The particle shader whose main colour lives in "_EmisColor".
    static constexpr const char* kParticleShader = "Mobile/Particles/VertexLit Blended";

    std::string name;  ///< base material in DefaultMaterials/; empty: no material
    SerializableColor color;
    std::string mainTx;
    std::string normalTx;
    std::string detailAlbedoTx;
    std::string metallicTx;
    float smoothness = 0;
    float smoothnessMetallic = 0;
    float metallic = 0;
    float normalScale = 0;
    SerializableVector3 txOffset;
    SerializableVector3 txScale;
    SerializableColor emissionColor;
    std::vector<uint8_t> userTexturePng;  ///< PNG of a player-made main texture; used instead of mainTx
    bool isEmission = false;

    MaterialData() = default;
    /// Captures `mat`; every field stays empty when it is null.
    explicit MaterialData(const Material* mat);
    /// Writes the record into `mat` (textures loaded by name); nothing when it is null.
    void Apply(Material* mat) const;
    /// A private copy of the named base material with this record applied; null (and
    /// reported) when the name is empty or the material is missing.
    std::shared_ptr<Material> GetMaterial() const;
    /// The texture of that name; null for an empty name, null and reported when missing.
    static std::shared_ptr<Texture2D> LoadTexture(const std::string& txname);
    /// Switches a keyword, warning when that changes its state.
    static void SetKeyword(Material& mat, const std::string& keyword, bool isEnabled);
};

}  // namespace gloop
