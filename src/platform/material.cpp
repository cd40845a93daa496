// Material property lookups with the defaults a missing property reads as.
#include "platform/material.h"

namespace gloop {

// A slot made by setting just an offset or scale counts too, so this can be true while GetTexture
// returns null.
bool Material::HasProperty(const std::string& prop) const {
    return colors.count(prop) != 0 || floats.count(prop) != 0 || textures.count(prop) != 0;
}

Color Material::GetColor(const std::string& prop) const {
    // Uses find, not operator[], so that reading a missing name does not insert it and turn
    // HasProperty true.
    auto it = colors.find(prop);
    return it != colors.end() ? it->second : Color::clear();
}

float Material::GetFloat(const std::string& prop) const {
    auto it = floats.find(prop);
    return it != floats.end() ? it->second : 0.0f;
}

std::shared_ptr<Texture2D> Material::GetTexture(const std::string& prop) const {
    auto it = textures.find(prop);
    return it != textures.end() ? it->second.texture : nullptr;
}

Vector2 Material::GetTextureOffset(const std::string& prop) const {
    auto it = textures.find(prop);
    return it != textures.end() ? it->second.offset : Vector2{0, 0};
}

Vector2 Material::GetTextureScale(const std::string& prop) const {
    auto it = textures.find(prop);
    // The fallback equals the default of a fresh TextureSlot, so a missing slot and an untouched
    // one read alike.
    return it != textures.end() ? it->second.scale : Vector2{1, 1};
}

std::shared_ptr<Material> Material::Instance() const {
    // Textures stay shared: a private material still draws the same images.
    auto copy = std::make_shared<Material>(*this);
    // The suffix is added each time, so an instance of an instance carries it twice.
    copy->name = name + " (Instance)";
    return copy;
}

}  // namespace gloop
