// Materials: a shader name plus named colours, floats, textures and keywords.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/math.h"
#include "platform/texture.h"

namespace gloop {

// The defaults let the texture, offset and scale be set in whatever order: the first setter
// creates the slot and the others fill it in.
struct TextureSlot {
    std::shared_ptr<Texture2D> texture;
    Vector2 offset{0, 0};
    Vector2 scale{1, 1};
};

// Values are kept in one map per kind, so the same name may hold a colour, a float and a texture
// at once. Setters insert or overwrite; getters fall back to a default without inserting.
class Material {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    std::string name;
    std::string shader = "Standard";
    /// -1 means the shader's own queue (2000 for opaque geometry).
    int renderQueue = -1;
    // Every negative queue, not just -1, reads as 2000, whatever the shader name is.
    int effectiveRenderQueue() const { return renderQueue < 0 ? 2000 : renderQueue; }

    bool HasProperty(const std::string& prop) const;
    void SetColor(const std::string& prop, const Color& c) { colors[prop] = c; }
    Color GetColor(const std::string& prop) const;
    void SetFloat(const std::string& prop, float v) { floats[prop] = v; }
    float GetFloat(const std::string& prop) const;
    // Ints share the float map, so SetInt and SetFloat on one name overwrite each other. Whole
    // numbers are exact only up to 16777216; 16777217 reads back as 16777216.
    void SetInt(const std::string& prop, int v) { floats[prop] = static_cast<float>(v); }
    // The cast cuts toward zero: 2.9 gives 2 and -2.9 gives -2. A missing name gives 0.
    int GetInt(const std::string& prop) const { return static_cast<int>(GetFloat(prop)); }
    // Leaves the slot's offset and scale as they were. Setting null keeps the slot, so HasProperty
    // stays true.
    void SetTexture(const std::string& prop, std::shared_ptr<Texture2D> tex) { textures[prop].texture = std::move(tex); }
    std::shared_ptr<Texture2D> GetTexture(const std::string& prop) const;
    void SetTextureOffset(const std::string& prop, Vector2 o) { textures[prop].offset = o; }
    Vector2 GetTextureOffset(const std::string& prop) const;
    void SetTextureScale(const std::string& prop, Vector2 s) { textures[prop].scale = s; }
    Vector2 GetTextureScale(const std::string& prop) const;
    // Keywords form a set: enabling one twice is the same as once, and a single disable removes
    // it.
    void EnableKeyword(const std::string& k) { keywords.insert(k); }
    void DisableKeyword(const std::string& k) { keywords.erase(k); }
    bool IsKeywordEnabled(const std::string& k) const { return keywords.count(k) != 0; }

    /// "_Color" and "_MainTex", the names most callers mean.
    Color color() const { return GetColor("_Color"); }
    void SetMainColor(const Color& c) { SetColor("_Color", c); }
    std::shared_ptr<Texture2D> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture2D> t) { SetTexture("_MainTex", std::move(t)); }

    /// A private copy named "<name> (Instance)".
    std::shared_ptr<Material> Instance() const;

    std::map<std::string, Color> colors;
    std::map<std::string, float> floats;
    std::map<std::string, TextureSlot> textures;
    std::set<std::string> keywords;
};

}  // namespace gloop
