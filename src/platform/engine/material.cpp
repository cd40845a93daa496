// Material property lookups with the defaults a missing property reads as.
#include "platform/engine/material.h"

namespace gloop {

// Keywords don't count. A texture slot does, even when only its offset or scale was ever set.
bool Material::HasProperty(std::string_view prop) const {
    return colors.find(prop) != colors.end() || floats.find(prop) != floats.end() ||
           textures.find(prop) != textures.end();
}

Color Material::GetColor(std::string_view prop) const {
    auto it = colors.find(prop);
    // Transparent black, unlike a default Color, whose alpha is 1.
    return it != colors.end() ? it->second : Color::clear();
}

float Material::GetFloat(std::string_view prop) const {
    auto it = floats.find(prop);
    return it != floats.end() ? it->second : 0.0f;
}

std::shared_ptr<Texture2D> Material::GetTexture(std::string_view prop) const {
    auto it = textures.find(prop);
    // Null also comes back for a slot that exists but had no texture set.
    return it != textures.end() ? it->second.texture : nullptr;
}

Vector2 Material::GetTextureOffset(std::string_view prop) const {
    auto it = textures.find(prop);
    return it != textures.end() ? it->second.offset : Vector2{0, 0};
}

Vector2 Material::GetTextureScale(std::string_view prop) const {
    auto it = textures.find(prop);
    // A missing scale reads as 1, the neutral factor, where a missing offset reads as 0.
    return it != textures.end() ? it->second.scale : Vector2{1, 1};
}

std::shared_ptr<Material> Material::Instance() const {
    // Textures stay shared: a private material still draws the same images.
    auto copy = std::make_shared<Material>(*this);
    // Instancing an instance adds the suffix again: "Wood (Instance) (Instance)".
    copy->name = name + " (Instance)";
    return copy;
}

}  // namespace gloop
