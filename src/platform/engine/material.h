// Materials: a shader name plus named colours, floats, textures and keywords.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/math.h"
#include "platform/engine/texture.h"

namespace gloop {

struct TextureSlot {
    std::shared_ptr<Texture2D> texture;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
};

class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string name;
    std::string shader = "Standard";
    /// -1 means the shader's own queue (2000 for opaque geometry).
    int renderQueue = -1;
    int effectiveRenderQueue() const { return renderQueue < 0 ? 2000 : renderQueue; }

    // Reads take views and the maps compare transparently, so a lookup by a literal builds no
    // std::string: the renderer asks for a dozen properties per draw, every frame.
    bool HasProperty(std::string_view prop) const;
    void SetColor(const std::string& prop, const Color& c) { colors[prop] = c; }
    Color GetColor(std::string_view prop) const;
    void SetFloat(const std::string& prop, float v) { floats[prop] = v; }
    float GetFloat(std::string_view prop) const;
    void SetInt(const std::string& prop, int v) { floats[prop] = static_cast<float>(v); }
    int GetInt(std::string_view prop) const { return SaturateToInt(GetFloat(prop)); }
    void SetTexture(const std::string& prop, std::shared_ptr<Texture2D> tex) {
        textures[prop].texture = std::move(tex);
    }
    std::shared_ptr<Texture2D> GetTexture(std::string_view prop) const;
    void SetTextureOffset(const std::string& prop, Vector2 o) { textures[prop].offset = o; }
    Vector2 GetTextureOffset(std::string_view prop) const;
    void SetTextureScale(const std::string& prop, Vector2 s) { textures[prop].scale = s; }
    Vector2 GetTextureScale(std::string_view prop) const;
    void EnableKeyword(const std::string& k) { keywords.insert(k); }
    void DisableKeyword(const std::string& k) { keywords.erase(k); }
    bool IsKeywordEnabled(std::string_view k) const { return keywords.find(k) != keywords.end(); }

    /// "_Color" and "_MainTex", the names most callers mean.
    Color color() const { return GetColor("_Color"); }
    void SetMainColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

    /// A private copy named "<name> (Instance)".
    std::shared_ptr<Material> Instance() const;

    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, TextureSlot, std::less<>> textures;
    std::set<std::string, std::less<>> keywords;
};

}  // namespace gloop
