/*
 * Turns a live material into a plain record and back. The capturing constructor reads shader
 * properties and reduces each texture to its name, keeping pixels just for a player-made picture.
 * GetMaterial goes the other way: it loads the base material by name, takes a copy and hands it to
 * Apply, which resolves names through LoadTexture and sets shader keywords to match what was
 * found. A missing texture or base material goes through MissingElementException, which either
 * throws or lets the caller carry on with null.
 */
#include "lattice/material_data.h"

#include "lattice/missing_element_exception.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/resources.h"
#include "platform/engine/texture.h"
#include "util/game_utils.h"

namespace gloop {

namespace {
// An unset slot becomes an empty name, which LoadTexture turns back into null without a report.
std::string TextureName(const Material& mat, const char* prop) {
    std::shared_ptr<Texture2D> t = mat.GetTexture(prop);
    return t ? t->name : std::string();
}
}  // namespace

const std::vector<std::string>& MaterialData::TextureFolders() {
    // LoadTexture ties tiling to index 0, so a folder put in front of TEXTURE_PATH would take over
    // its Repeat wrap mode.
    static const std::vector<std::string> folders{TEXTURE_PATH, "DefaultDecorations/"};
    return folders;
}

MaterialData::MaterialData(const Material* mat) {
    if (!mat) return;
    // A private copy is named "<base> (Instance)"; its record names the base.
    name = GameUtils::CleanObjName(mat->name);
    color = mat->shader == kParticleShader ? mat->GetColor("_EmisColor") : mat->color();
    if (std::shared_ptr<Texture2D> main = mat->mainTexture()) {
        mainTx = main->name;
        // Other pictures can be loaded again by name; this one has no resource behind it, so its
        // pixels go into the record.
        if (mainTx == kUserTextureName) userTexturePng = main->EncodeToPNG();
    }
    normalTx = TextureName(*mat, "_BumpMap");
    detailAlbedoTx = TextureName(*mat, "_DetailAlbedoMap");
    metallicTx = TextureName(*mat, "_MetallicGlossMap");
    metallic = mat->GetFloat("_Metallic");
    // The reverse of the pairing Apply writes: a capture applied elsewhere swaps the two.
    smoothness = mat->GetFloat("_GlossMapScale");
    smoothnessMetallic = mat->GetFloat("_Glossiness");
    normalScale = mat->GetFloat("_BumpScale");
    txOffset = mat->GetTextureOffset("_MainTex");
    txScale = mat->GetTextureScale("_MainTex");
    isEmission = mat->IsKeywordEnabled("_EMISSION");
    emissionColor = mat->GetColor("_EmissionColor");
}

void MaterialData::Apply(Material* mat) const {
    if (!mat) return;
    mat->SetMainColor(color);
    // The record does not say which property the colour was captured from, so both are written.
    mat->SetColor("_EmisColor", color);

    std::shared_ptr<Texture2D> main;
    if (!userTexturePng.empty()) {
        auto made = std::make_shared<Texture2D>(2, 2);
        if (made->LoadImage(userTexturePng)) {
            made->wrapMode = WrapMode::Clamp;
            // Carrying the name over lets a later capture recognise a player's picture and encode
            // its pixels again.
            made->name = mainTx;
            made->Apply();
            main = std::move(made);
        } else {
            // The named texture is the best that is left; the stored bytes stay in the record.
            Log::Warning("MaterialData: the player's texture \"" + mainTx + "\" is not a readable PNG");
            main = LoadTexture(mainTx);
        }
    } else if (!mainTx.empty()) {
        main = LoadTexture(mainTx);
    }
    mat->SetMainTexture(std::move(main));

    mat->SetTexture("_BumpMap", LoadTexture(normalTx));
    std::shared_ptr<Texture2D> detail = LoadTexture(detailAlbedoTx);
    // Taken before the move below, which leaves the pointer empty. The keyword follows the texture
    // actually found, so a name that fails to load switches detail off.
    const bool hasDetail = detail != nullptr;
    mat->SetTexture("_DetailAlbedoMap", std::move(detail));
    SetKeyword(*mat, "_DETAIL_MULX2", hasDetail);
    std::shared_ptr<Texture2D> gloss = LoadTexture(metallicTx);
    const bool hasGloss = gloss != nullptr;
    mat->SetTexture("_MetallicGlossMap", std::move(gloss));
    SetKeyword(*mat, "_METALLICGLOSSMAP", hasGloss);

    mat->SetFloat("_Metallic", metallic);
    mat->SetFloat("_Shininess", smoothness);
    mat->SetFloat("_GlossMapScale", smoothnessMetallic);
    mat->SetFloat("_Glossiness", smoothness);
    mat->SetFloat("_BumpScale", normalScale);
    mat->SetTextureOffset("_MainTex", txOffset);
    mat->SetTextureScale("_MainTex", txScale);

    if (isEmission) mat->EnableKeyword("_EMISSION");
    else mat->DisableKeyword("_EMISSION");
    mat->EnableKeyword("_NORMALMAP");
    mat->SetColor("_EmissionColor", emissionColor);
}

std::shared_ptr<Material> MaterialData::GetMaterial() const {
    // An empty name means a record without a material and returns before anything is reported.
    if (name.empty()) return nullptr;
    std::shared_ptr<Material> base = Resources::Load<Material>(MATERIAL_PATH + name);
    if (!base) {
        // Returns normally while exceptions are switched off, so the lines below still have to
        // hand back null.
        MissingElementException::throwIfEnabled("Missing Material: " + name);
        Log::Warning("Unable to load material: " + std::string(MATERIAL_PATH) + name);
        return nullptr;
    }
    // The cached resource is shared by every level and decoration; only the copy changes.
    std::shared_ptr<Material> copy = base->Instance();
    Apply(copy.get());
    return copy;
}

// The first hit wins: "wood" is tried as DefaultTextures/wood, then as DefaultDecorations/wood, so
// a level texture hides a decoration picture of the same name.
std::shared_ptr<Texture2D> MaterialData::LoadTexture(const std::string& txname) {
    if (txname.empty()) return nullptr;
    const auto& folders = TextureFolders();
    for (size_t i = 0; i < folders.size(); ++i) {
        if (std::shared_ptr<Texture2D> t = Resources::Load<Texture2D>(folders[i] + txname)) {
            // Level textures are made to tile, and levels scale them; decoration pictures
            // have a transparent surround and keep clamping.
            if (i == 0) t->wrapMode = WrapMode::Repeat;
            return t;
        }
    }
    // Reached after both folders have failed; a miss in the first alone is not reported.
    MissingElementException::throwIfEnabled("Missing Texture: " + txname);
    return nullptr;
}

void MaterialData::SetKeyword(Material& mat, const std::string& keyword, bool isEnabled) {
    // Asking for the state the material already has logs nothing.
    if (mat.IsKeywordEnabled(keyword) != isEnabled)
        Log::Warning("Keyword was not previously enabled. This will probably not work on a mobile device");
    if (isEnabled) mat.EnableKeyword(keyword);
    else mat.DisableKeyword(keyword);
}

}  // namespace gloop
