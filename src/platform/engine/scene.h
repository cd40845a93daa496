// Scenes and prefabs as JSON: object trees whose components read their fields by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/engine/texture.h"

namespace gloop {

/// Finds an object by "/Root/Child" path, or by plain name anywhere; nullptr if none.
GameObject* FindByPath(const std::string& path);

/// A component's field values from scene data. Every getter leaves the target unchanged
/// when the key is missing or of the wrong kind, so code defaults stay in force.
class Fields {
public:
    explicit Fields(const nlohmann::json& data) : data_(&data) {}

    bool Has(const char* key) const;
    void Get(const char* key, bool& v) const;
    void Get(const char* key, int& v) const;
    void Get(const char* key, float& v) const;
    void Get(const char* key, std::string& v) const;
    void Get(const char* key, Vector2& v) const;
    void Get(const char* key, Vector3& v) const;
    /// Three numbers are Euler degrees; four are a quaternion x, y, z, w.
    void Get(const char* key, Quaternion& v) const;
    /// [r, g, b] or [r, g, b, a] in 0..1.
    void Get(const char* key, Color& v) const;
    void Get(const char* key, std::vector<int>& v) const;
    void Get(const char* key, std::vector<float>& v) const;
    void Get(const char* key, std::vector<std::string>& v) const;
    void Get(const char* key, std::vector<Vector3>& v) const;
    /// Enumerations stored as their number.
    template <typename E>
    void GetEnum(const char* key, E& v) const {
        int n = static_cast<int>(v);
        Get(key, n);
        v = static_cast<E>(n);
    }
    /// An asset by resource path; a missing asset logs a warning naming the field.
    template <typename T>
    void GetAsset(const char* key, std::shared_ptr<T>& v) const {
        std::string path;
        Get(key, path);
        if (path.empty()) return;
        auto loaded = Resources::Load<T>(path);
        if (loaded) v = std::move(loaded);
        else WarnMissing(key, path);
    }
    template <typename T>
    void GetAssets(const char* key, std::vector<std::shared_ptr<T>>& v) const {
        std::vector<std::string> paths;
        Get(key, paths);
        if (!Has(key)) return;
        v.clear();
        for (auto& p : paths) {
            auto loaded = Resources::Load<T>(p);
            if (!loaded) WarnMissing(key, p);
            v.push_back(std::move(loaded));
        }
    }
    /// A reference by object path; resolved once the whole scene exists. A component type
    /// resolves to that component on the object.
    template <typename T>
    void GetRef(const char* key, Ref<T>& v) const {
        std::string path;
        Get(key, path);
        if (path.empty()) return;
        Ref<T>* target = &v;
        DeferResolve(key, path, [target](GameObject* go) {
            if constexpr (std::is_same_v<T, GameObject>) *target = go;
            else *target = go ? go->template GetComponent<T>() : nullptr;
            return static_cast<bool>(*target);
        });
    }
    template <typename T>
    void GetRefs(const char* key, std::vector<Ref<T>>& v) const {
        std::vector<std::string> paths;
        Get(key, paths);
        if (!Has(key)) return;
        v.assign(paths.size(), Ref<T>{});
        for (size_t i = 0; i < paths.size(); ++i) {
            Ref<T>* target = &v[i];
            DeferResolve(key, paths[i], [target](GameObject* go) {
                if constexpr (std::is_same_v<T, GameObject>) *target = go;
                else *target = go ? go->template GetComponent<T>() : nullptr;
                return static_cast<bool>(*target);
            });
        }
    }

    /// The raw JSON, for nested records (preset tables and the like).
    const nlohmann::json& json() const { return *data_; }
    /// Fields of a nested object (an empty one when missing).
    Fields Sub(const char* key) const;

private:
    void WarnMissing(const char* key, const std::string& path) const;
    void DeferResolve(const char* key, const std::string& path, std::function<bool(GameObject*)> assign) const;
    const nlohmann::json* data_;
};

/// Dump fields of a component, written as one JSON object.
class DumpWriter {
public:
    explicit DumpWriter(nlohmann::json& out) : out_(&out) {}
    void Set(const char* key, bool v);
    void Set(const char* key, int v);
    void Set(const char* key, float v);
    void Set(const char* key, double v);
    void Set(const char* key, const std::string& v);
    void Set(const char* key, const char* v) { Set(key, std::string(v)); }
    void Set(const char* key, Vector2 v);
    void Set(const char* key, Vector3 v);
    void Set(const char* key, const Color& v);
    nlohmann::json& json() { return *out_; }

private:
    nlohmann::json* out_;
};

using ComponentFactory = std::function<std::unique_ptr<Component>()>;

namespace ComponentRegistry {
void Register(const std::string& typeName, std::type_index type, ComponentFactory factory);
/// nullptr when the name is unknown.
std::unique_ptr<Component> Create(const std::string& typeName);
/// The registered name of a C++ type, or "" when unregistered.
const std::string& NameOf(std::type_index type);
bool IsRegistered(const std::string& typeName);
}  // namespace ComponentRegistry

template <typename T>
void RegisterComponent(const std::string& typeName) {
    ComponentRegistry::Register(typeName, std::type_index(typeid(T)), [] { return std::make_unique<T>(); });
}

/// Registers the platform's own components (camera, renderers, colliders, cloth, audio).
void RegisterPlatformComponents();

/// Builds one object (and its children) from scene-format JSON. References resolve when
/// `resolveNow` (prefabs) or at the end of the scene load.
GameObject* BuildObject(const nlohmann::json& data, Transform* parent, bool resolveNow = true);
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);

namespace SceneManager {
/// Loads "assets/Scenes/<name>.json" at the end of the frame. An unknown name logs a
/// warning and the current scene stays.
void LoadScene(const std::string& name);
/// The same by position in "assets/Scenes/BuildSettings.json" (the scene list).
void LoadSceneAsync(int buildIndex);
/// Loads at once (the runner's first scene, tests); false when it does not exist or is not a
/// scene, and then `error` (when given) says which, listing the scenes there are.
bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
/// Names of the scene files in "assets/Scenes", sorted (the scene list itself excluded).
std::vector<std::string> sceneNames();
const std::string& activeSceneName();
/// The scene list of BuildSettings.json.
const std::vector<std::string>& buildScenes();
}  // namespace SceneManager

}  // namespace gloop
