// Loading assets by path from the assets root, cached until unused.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio.h"
#include "platform/engine/material.h"
#include "platform/engine/mesh.h"
#include "platform/engine/texture.h"

namespace gloop {

/// A JSON or text file loaded as it is (level records, catalogues, preset tables).
class TextAsset {
public:
    std::string name;
    std::string text;
};

/// An object tree in scene format, to instantiate (see scene.h).
class Prefab {
public:
    std::string name;
    std::string json;  ///< one object in scene format
};

namespace Resources {
/// Folder that holds assets/; paths below are relative to it.
void SetRoot(const std::string& root);
const std::string& root();

/// Path without extension ("Sounds/squish"); empty result when missing, unreadable or when
/// the path tries to leave the root. The caller decides what to report.
template <typename T>
std::shared_ptr<T> Load(const std::string& path);
/// Every asset of type T directly inside folder, sorted by name.
template <typename T>
std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder);
/// Drops cached assets nobody else holds.
void UnloadUnusedAssets();
/// Number of cached assets (for tests of unloading).
size_t cachedCount();
/// What the cache holds: every asset, and its textures with their pixel bytes.
struct CacheStats {
    size_t assets = 0;
    size_t textures = 0;
    size_t textureBytes = 0;
};
CacheStats cacheStats();

/// Raw bytes of a file under the root (any extension given in full); false when missing or
/// outside the root.
bool ReadBytes(const std::string& relativePathWithExtension, std::vector<uint8_t>& out);
/// True when `relative` is a plain relative path (no "..", no leading "/" or drive, no
/// backslash, no NUL) that stays inside the root, symbolic links included.
bool IsSafeRelativePath(const std::string& relative);
}  // namespace Resources

extern template std::shared_ptr<Texture2D> Resources::Load<Texture2D>(const std::string&);
extern template std::shared_ptr<Sprite> Resources::Load<Sprite>(const std::string&);
extern template std::shared_ptr<Material> Resources::Load<Material>(const std::string&);
extern template std::shared_ptr<Mesh> Resources::Load<Mesh>(const std::string&);
extern template std::shared_ptr<AudioClip> Resources::Load<AudioClip>(const std::string&);
extern template std::shared_ptr<TextAsset> Resources::Load<TextAsset>(const std::string&);
extern template std::shared_ptr<Prefab> Resources::Load<Prefab>(const std::string&);
extern template std::vector<std::shared_ptr<Texture2D>> Resources::LoadAll<Texture2D>(const std::string&);
extern template std::vector<std::shared_ptr<Sprite>> Resources::LoadAll<Sprite>(const std::string&);
extern template std::vector<std::shared_ptr<Material>> Resources::LoadAll<Material>(const std::string&);
extern template std::vector<std::shared_ptr<Mesh>> Resources::LoadAll<Mesh>(const std::string&);
extern template std::vector<std::shared_ptr<AudioClip>> Resources::LoadAll<AudioClip>(const std::string&);
extern template std::vector<std::shared_ptr<TextAsset>> Resources::LoadAll<TextAsset>(const std::string&);
extern template std::vector<std::shared_ptr<Prefab>> Resources::LoadAll<Prefab>(const std::string&);

}  // namespace gloop
