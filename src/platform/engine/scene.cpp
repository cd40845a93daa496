/*
 * Turns scene and prefab JSON into live object trees, and live objects back into JSON for cloning.
 * A build runs inside a BuildScope: objects and components are created first, the object
 * references they read are queued, and only when the tree stands are those looked up by path and
 * the roots woken. Progress is kept in one static BuildState that nested builds share and restore;
 * it has no lock, so two threads must not build at once. Scene changes read and check the file
 * before the current scene is touched, then either queue the name or load straight away.
 */
#include "platform/engine/scene.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cxxabi.h>
#include <filesystem>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/engine/detail/world.h"
#include "platform/engine/json_text.h"
#include "platform/engine/log.h"

namespace gloop {

using json = nlohmann::json;
using detail::World;

namespace {

// A reference that could not be looked up when it was read, because its target may come later in
// the file. `assign` writes through a raw pointer into the component, so the component must stay
// where it is until ResolvePending has run.
struct PendingRef {
    std::string owner;  // "Object.Type.field", for the warning
    std::string path;
    std::function<bool(GameObject*)> assign;
    // Stored per reference because a scene has many roots, and the current root has moved on by
    // the time references are resolved.
    GameObject* root;  // relative paths start here
};

struct BuildState {
    std::vector<PendingRef> refs;
    // First object made in the current tree; null until that object exists.
    GameObject* root = nullptr;
    std::string context;                   // owner description for refs being read
    std::vector<std::string> prefabChain;  // prefabs being built, outermost first
    int depth = 0;                         // objects being built, one per level
};

// Deeper than any scene of ours by far; a tree this deep (or a prefab that includes itself)
// would otherwise recurse until the stack runs out.
constexpr int kMaxObjectDepth = 100;

// Built on first use and shared by the whole file, which is how Fields can name the component
// being read without being handed it.
BuildState& Build() {
    static BuildState b;
    return b;
}

// Numbers from a file become floats and ints only when they fit: converting one that does
// not (1e10 to an int, 1e39 to a float) is undefined behaviour, not a clamp.
bool FitsFloat(const json& j) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}

// Unsigned values are compared first, since one above the signed 64-bit range would turn negative
// if read as long long and could then pass.
bool FitsInt(const json& j) {
    if (j.is_number_unsigned()) return j.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
    if (j.is_number_integer()) {
        const long long n = j.get<long long>();
        return n >= INT_MIN && n <= INT_MAX;
    }
    if (!j.is_number()) return false;
    const double d = j.get<double>();  // a float in an int field is truncated, as before
    // The bounds are one wider and strict because the fraction is dropped: 2147483647.9 becomes
    // 2147483647 and fits, while 2147483648.0 does not.
    return std::isfinite(d) && d > static_cast<double>(INT_MIN) - 1.0 && d < static_cast<double>(INT_MAX) + 1.0;
}

// Call only after FitsInt has accepted the value. Whole numbers go through long long; others are
// truncated toward zero, so 2.7 gives 2 and -2.7 gives -2.
int ToInt(const json& j) {
    return j.is_number_integer() ? static_cast<int>(j.get<long long>()) : static_cast<int>(j.get<double>());
}

void WarnOutOfRange(const char* key, const json& j, const char* kind) {
    Log::Warning("Scene field " + std::string(key) + " of " + Build().context + ": " + j.dump() + " does not fit " +
                 kind + "; kept its default");
}

// Succeeds only for an array of exactly `n` numbers that fit a float. Callers use the length check
// to tell forms apart, such as three or four numbers.
bool ReadVec(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    // All elements are checked before any is written, so `out` keeps its old content on failure;
    // the list of Vector3 relies on this for its zero default.
    for (size_t i = 0; i < n; ++i) {
        if (!FitsFloat(j[i])) return false;
    }
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<float>(j[i].get<double>());
    return true;
}

}  // namespace

// ---- registry ---------------------------------------------------------------------------

namespace {
// Holds both directions: name to factory for loading, C++ type to name for writing. Registering a
// name again replaces its factory. Registering one type under two names lets both create it, but
// NameOf then reports the later name.
struct Registry {
    std::map<std::string, ComponentFactory> factories;
    std::unordered_map<std::type_index, std::string> names;
};
// A function-local static exists from its first use, so registration works even from static
// initialisers that run before this file's own.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

namespace ComponentRegistry {
void Register(const std::string& typeName, std::type_index type, ComponentFactory factory) {
    Reg().factories[typeName] = std::move(factory);
    Reg().names[type] = typeName;
}
std::unique_ptr<Component> Create(const std::string& typeName) {
    auto it = Reg().factories.find(typeName);
    return it == Reg().factories.end() ? nullptr : it->second();
}
const std::string& NameOf(std::type_index type) {
    // Static because a reference to it is returned; a local string would be gone by the time the
    // caller reads it.
    static const std::string kNone;
    auto it = Reg().names.find(type);
    return it == Reg().names.end() ? kNone : it->second;
}
bool IsRegistered(const std::string& typeName) { return Reg().factories.count(typeName) != 0; }
}  // namespace ComponentRegistry

// Prefers the registered name. For other types it demangles the C++ name and keeps what follows
// the last "::", so "gloop::Door" becomes "Door". If demangling fails, the raw type name is used.
std::string detail::ComponentTypeName(const Component& c) {
    const std::string& registered = ComponentRegistry::NameOf(std::type_index(typeid(c)));
    if (!registered.empty()) return registered;
    int status = 0;
    char* demangled = abi::__cxa_demangle(typeid(c).name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : typeid(c).name();
    // __cxa_demangle allocates its result with malloc, so it is released with free, after the text
    // has been copied; free accepts the null left by a failure.
    std::free(demangled);
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

// ---- fields -----------------------------------------------------------------------------

bool Fields::Has(const char* key) const { return data_->is_object() && data_->contains(key); }

namespace {
// Gives a pointer into the JSON itself, without a copy, so it is good only while that JSON lives
// and is not changed. A value that is not an object has no fields, which spares the getters a
// check of their own.
const json* FieldOf(const json* data, const char* key) {
    if (!data->is_object()) return nullptr;
    auto it = data->find(key);
    return it == data->end() ? nullptr : &*it;
}
}  // namespace

// Numbers count too: 0 is false and anything else true. Strings such as "true" are ignored and
// leave the default.
void Fields::Get(const char* key, bool& v) const {
    if (const nlohmann::json* j = FieldOf(data_, key)) {
        if (j->is_boolean()) v = j->get<bool>();
        else if (j->is_number()) v = j->get<double>() != 0;
    }
}
void Fields::Get(const char* key, int& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    if (!j || !j->is_number()) return;
    if (FitsInt(*j)) v = ToInt(*j);
    else WarnOutOfRange(key, *j, "a 32-bit int");
}
void Fields::Get(const char* key, float& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    if (!j || !j->is_number()) return;
    if (FitsFloat(*j)) v = static_cast<float>(j->get<double>());
    else WarnOutOfRange(key, *j, "a float");
}
void Fields::Get(const char* key, std::string& v) const {
    if (const nlohmann::json* j = FieldOf(data_, key); j && j->is_string()) v = j->get<std::string>();
}
void Fields::Get(const char* key, Vector2& v) const {
    float t[2];
    if (const nlohmann::json* j = FieldOf(data_, key); j && ReadVec(*j, t, 2)) v = {t[0], t[1]};
}
void Fields::Get(const char* key, Vector3& v) const {
    float t[3];
    if (const nlohmann::json* j = FieldOf(data_, key); j && ReadVec(*j, t, 3)) v = {t[0], t[1], t[2]};
}
// The array length picks the form. Four numbers are normalised, so [0, 0, 0, 2] is read as [0, 0,
// 0, 1]; any other length leaves the target alone.
void Fields::Get(const char* key, Quaternion& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    float t[4];
    if (!j) return;
    if (ReadVec(*j, t, 3)) v = Quaternion::Euler(t[0], t[1], t[2]);
    else if (ReadVec(*j, t, 4)) v = Quaternion{t[0], t[1], t[2], t[3]}.Normalized();
}
void Fields::Get(const char* key, Color& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    float t[4] = {0, 0, 0, 1};
    if (!j) return;
    // Without a fourth number the colour is opaque. Components are not clamped here, so values
    // above 1 pass through.
    if (ReadVec(*j, t, 3)) v = {t[0], t[1], t[2], 1};
    else if (ReadVec(*j, t, 4)) v = {t[0], t[1], t[2], t[3]};
}
// One number out of range rejects the whole list and keeps the old one, which is why the check
// runs before the clear. Entries that are not numbers become 0 so the rest keep their positions:
// [1, "x", 3] gives 1, 0, 3, but [1, 1e10] changes nothing.
void Fields::Get(const char* key, std::vector<int>& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    if (!j || !j->is_array()) return;
    for (auto& e : *j)
        if (e.is_number() && !FitsInt(e)) return WarnOutOfRange(key, e, "a 32-bit int");
    v.clear();
    for (auto& e : *j) v.push_back(e.is_number() ? ToInt(e) : 0);
}
void Fields::Get(const char* key, std::vector<float>& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    if (!j || !j->is_array()) return;
    for (auto& e : *j)
        if (e.is_number() && !FitsFloat(e)) return WarnOutOfRange(key, e, "a float");
    v.clear();
    for (auto& e : *j) v.push_back(e.is_number() ? static_cast<float>(e.get<double>()) : 0.0f);
}
void Fields::Get(const char* key, std::vector<std::string>& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    if (!j || !j->is_array()) return;
    v.clear();
    // An entry of another kind becomes an empty string instead of being dropped, so indexes still
    // match the file.
    for (auto& e : *j) v.push_back(e.is_string() ? e.get<std::string>() : "");
}
void Fields::Get(const char* key, std::vector<Vector3>& v) const {
    const nlohmann::json* j = FieldOf(data_, key);
    if (!j || !j->is_array()) return;
    v.clear();
    for (auto& e : *j) {
        float t[3] = {0, 0, 0};
        // The result is ignored on purpose: a malformed entry leaves `t` at zero and still takes
        // its place in the list.
        ReadVec(e, t, 3);
        v.push_back({t[0], t[1], t[2]});
    }
}

Fields Fields::Sub(const char* key) const {
    // Fields keeps only a pointer to its JSON, so the empty object must outlive the call.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    if (Has(key) && (*data_)[key].is_object()) return Fields((*data_)[key]);
    return Fields(kEmpty);
}

void Fields::WarnMissing(const char* key, const std::string& path) const {
    Log::Warning("Missing resource " + path + " for field " + key + " of " + Build().context);
}

// Takes the owner text and root as they are now, since both will have changed by the time the
// reference is resolved. With context "/Door.Hinge" and key "target", the owner reads
// "/Door.Hinge.target".
void Fields::DeferResolve(const char* key, const std::string& path, std::function<bool(GameObject*)> assign) const {
    auto& b = Build();
    b.refs.push_back({b.context + "." + key, path, std::move(assign), b.root});
}

// ---- dump writer ------------------------------------------------------------------------

void DumpWriter::Set(const char* key, bool v) { (*out_)[key] = v; }
void DumpWriter::Set(const char* key, int v) { (*out_)[key] = v; }
void DumpWriter::Set(const char* key, float v) { (*out_)[key] = v; }
void DumpWriter::Set(const char* key, double v) { (*out_)[key] = v; }
void DumpWriter::Set(const char* key, const std::string& v) { (*out_)[key] = v; }
// A braced list of numbers becomes a JSON array, here [x, y]; the vector and colour overloads
// below use the same form.
void DumpWriter::Set(const char* key, Vector2 v) { (*out_)[key] = {v.x, v.y}; }
void DumpWriter::Set(const char* key, Vector3 v) { (*out_)[key] = {v.x, v.y, v.z}; }
void DumpWriter::Set(const char* key, const Color& v) { (*out_)[key] = {v.r, v.g, v.b, v.a}; }

// ---- building ---------------------------------------------------------------------------

GameObject* FindByPath(const std::string& path) {
    // Order of search: a leading '/' is absolute. Otherwise the tree being built comes first, so
    // two copies of a prefab each find their own parts. After that a path with a slash is tried
    // from the top, and a plain name matches the first living object in the world's list.
    if (path.empty()) return nullptr;
    if (path[0] == '/') return GameObject::Find(path);
    if (GameObject* root = Build().root) {
        if (root->name == path) return root;
        if (Transform* t = root->transform()->Find(path)) return t->gameObject();
    }
    if (path.find('/') != std::string::npos) return GameObject::Find("/" + path);
    for (auto& go : World().objects)
        if (go->alive() && go->name == path) return go.get();
    return nullptr;
}

namespace {

// Resolves only the references queued from index `from` on. A nested build therefore settles its
// own and leaves those of the build around it, whose tree is not finished yet.
void ResolvePending(size_t from) {
    auto& b = Build();
    for (size_t i = from; i < b.refs.size(); ++i) {
        PendingRef& r = b.refs[i];
        GameObject* saved = b.root;
        // FindByPath reads the root from the shared state, so each reference's own root is put
        // there for the lookup and the previous one restored.
        b.root = r.root;
        GameObject* target = FindByPath(r.path);
        b.root = saved;
        // Called even with a null target, so that the field is cleared; it returns false then, and
        // also when the object lacks the wanted component.
        if (!r.assign(target)) Log::Warning("Missing reference " + r.path + " for " + r.owner);
    }
    b.refs.resize(from);
}

GameObject* BuildTree(const json& data, Transform* parent);

// Spells out the cycle for the warning: a chain of A, B with last A gives "A -> B -> A".
std::string ChainText(const std::vector<std::string>& chain, const std::string& last) {
    std::string text;
    for (const auto& p : chain) text += p + " -> ";
    return text + last;
}

GameObject* BuildFromPrefabKey(const json& data, Transform* parent) {
    std::string path = data["prefab"].is_string() ? data["prefab"].get<std::string>() : "";
    auto& chain = Build().prefabChain;
    // Only prefabs still under construction are in the chain, so using one prefab many times side
    // by side is fine; only nesting it inside itself is refused.
    if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
        Log::Warning("Prefab " + path + " includes itself (" + ChainText(chain, path) + "); the inner copy is skipped");
        return nullptr;
    }
    auto prefab = Resources::Load<Prefab>(path);
    if (!prefab) {
        Log::Warning("Missing prefab " + path);
        return nullptr;
    }
    json inner = ParseJsonText(prefab->json);
    if (inner.is_discarded() || !inner.is_object()) {
        Log::Warning("Damaged prefab " + path);
        return nullptr;
    }
    // The scene's own keys override the prefab's (name, placement, activity).
    for (auto& [k, v] : data.items())
        if (k != "prefab") inner[k] = v;
    // Overrides may name a prefab again; the chain catches that too.
    chain.push_back(path);
    GameObject* go = BuildTree(inner, parent);
    chain.pop_back();
    return go;
}

GameObject* BuildObjectRecord(const json& data, Transform* parent);

GameObject* BuildTree(const json& data, Transform* parent) {
    auto& b = Build();
    // Checked before the count goes up, so 100 levels are built and the 101st is refused. An
    // object made from a prefab uses two levels, because its merged record passes through here
    // again.
    if (b.depth >= kMaxObjectDepth) {
        Log::Warning("Scene objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels under " +
                     (parent ? parent->gameObject()->path() : std::string("the scene")) + "; the rest is skipped");
        return nullptr;
    }
    ++b.depth;
    GameObject* go = BuildObjectRecord(data, parent);
    --b.depth;
    return go;
}

// Builds one object in a fixed order: object, placement, components, then children. Bad parts are
// skipped with a warning and the rest still gets built; null is returned only when the record
// itself yields no object.
GameObject* BuildObjectRecord(const json& data, Transform* parent) {
    if (!data.is_object()) {
        Log::Warning("Scene object is not an object record; skipped");
        return nullptr;
    }
    if (data.contains("prefab")) return BuildFromPrefabKey(data, parent);
    Fields f(data);
    std::string name = "GameObject";
    f.Get("name", name);
    GameObject* go = GameObject::Create(name);
    f.Get("tag", go->tag);
    f.Get("layer", go->layer);
    bool active = true;
    f.Get("active", active);
    // Set directly on the field, as nothing may wake yet; BuildScope::Finish looks at the activity
    // later.
    go->activeSelf_ = active;
    if (parent) go->transform()->SetParent(parent, false);
    auto* tr = go->transform();
    // Read after parenting, so the file's local values are the ones that stand.
    f.Get("position", tr->localPosition);
    f.Get("rotation", tr->localRotation);
    f.Get("scale", tr->localScale);
    auto& b = Build();
    // The first object created becomes the root for relative paths; its descendants find it
    // already set.
    if (!b.root) b.root = go;
    if (data.contains("components") && data["components"].is_array()) {
        for (const json& cd : data["components"]) {
            std::string type =
                cd.is_object() && cd.contains("type") && cd["type"].is_string() ? cd["type"].get<std::string>() : "";
            auto comp = ComponentRegistry::Create(type);
            if (!comp) {
                Log::Warning("Unknown component type '" + type + "' on " + go->path());
                continue;
            }
            // The component keeps its own copy of the record. The Fields passed to it points into
            // that copy, and SerializeObject later writes it out again for clones.
            comp->data_ = std::make_shared<json>(cd);
            Component* c = go->AddComponent(std::move(comp), type);
            // Must be set before ReadFields, because warnings and queued references take their
            // owner's name from it.
            b.context = go->path() + "." + type;
            c->ReadFields(Fields(*c->data_));
            if (auto* beh = dynamic_cast<Behaviour*>(c)) {
                bool enabled = true;
                Fields(cd).Get("enabled", enabled);
                beh->enabled_ = enabled;
            }
        }
    }
    // A child that fails returns null and is simply left out; its siblings are still built.
    if (data.contains("children") && data["children"].is_array())
        for (const json& child : data["children"]) BuildTree(child, go->transform());
    return go;
}

// Lifecycle waits while a tree is built, so Awake sees resolved references.
struct BuildScope {
    size_t refsFrom;
    GameObject* savedRoot;
    // Remembers where this build's references begin and which root was current, then clears the
    // root so the first object built here takes that role. The raised buildDepth marks a build in
    // progress until Finish lowers it.
    BuildScope() : refsFrom(Build().refs.size()), savedRoot(Build().root) {
        ++World().buildDepth;
        Build().root = nullptr;
    }
    // The order matters: references first, then the saved state, then waking. Only the outermost
    // build wakes anything, so no Awake runs while an enclosing tree is half built. Null roots,
    // from records that failed, and inactive ones are passed over.
    void Finish(const std::vector<GameObject*>& roots) {
        ResolvePending(refsFrom);
        Build().root = savedRoot;
        --World().buildDepth;
        if (World().buildDepth == 0)
            for (GameObject* go : roots)
                if (go && go->activeInHierarchy()) detail::AwakeAndEnable(*go);
    }
};

// Writes the format that BuildObjectRecord reads. Name, tag, layer, activity, transform and
// enabled state are current, but component fields come from the stored record, so values changed
// since loading are not carried over. Dead components and children are left out.
json SerializeObject(const GameObject& go) {
    json j;
    j["name"] = go.name;
    j["tag"] = go.tag;
    j["layer"] = go.layer;
    j["active"] = go.activeSelf();
    const Transform* t = go.transform();
    j["position"] = {t->localPosition.x, t->localPosition.y, t->localPosition.z};
    j["rotation"] = {t->localRotation.x, t->localRotation.y, t->localRotation.z, t->localRotation.w};
    j["scale"] = {t->localScale.x, t->localScale.y, t->localScale.z};
    json comps = json::array();
    for (auto& c : go.components()) {
        if (!c->alive()) continue;
        json cd = c->data_ ? *c->data_ : json::object();
        cd["type"] = c->typeName();
        if (auto* b = dynamic_cast<const Behaviour*>(c.get())) cd["enabled"] = b->enabled();
        comps.push_back(cd);
    }
    j["components"] = comps;
    json children = json::array();
    for (Transform* ch : t->children())
        if (ch->gameObject()->alive()) children.push_back(SerializeObject(*ch->gameObject()));
    j["children"] = children;
    return j;
}

}  // namespace

GameObject* BuildObject(const json& data, Transform* parent, bool resolveNow) {
    BuildScope scope;
    GameObject* go = BuildTree(data, parent);
    if (resolveNow) scope.Finish({go});
    else {
        // Undoes the scope by hand without resolving or waking. The references stay queued, and an
        // enclosing build picks them up because its own start index lies before them.
        --World().buildDepth;
        Build().root = scope.savedRoot;
    }
    return go;
}

GameObject* Instantiate(const Prefab& prefab, Transform* parent) {
    json data = ParseJsonText(prefab.json);
    if (data.is_discarded()) {
        Log::Warning("Damaged prefab " + prefab.name);
        return nullptr;
    }
    return BuildObject(data, parent);
}

// Copies by writing the original to JSON and building from that. The clone goes under `parent`, or
// to the top level when that is null, not under the original's parent, and keeps the original's
// local placement.
GameObject* Instantiate(const GameObject* original, Transform* parent) {
    if (!original) return nullptr;
    json data = SerializeObject(*original);
    data["name"] = original->name + "(Clone)";
    GameObject* go = BuildObject(data, parent);
    // Components added in code have no scene data; they start from their defaults.
    return go;
}

// ---- scenes -----------------------------------------------------------------------------

namespace {

constexpr const char* kSceneList = "BuildSettings";

// Scene names are plain file names inside Scenes/: no folders, no way out of the root, and
// not the scene list that lives beside them.
bool IsSceneName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos &&
           name.find('\0') == std::string::npos && name != kSceneList;
}

// Gives "A, B" for two names and "none" for an empty list, so the error text always has something
// to show.
std::string JoinNames(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text.empty() ? "none" : text;
}

// A scene is a JSON object with an "objects" list; on failure `why` says what is wrong.
bool ReadSceneJson(const std::string& name, json& out, std::string& why) {
    std::vector<uint8_t> bytes;
    if (!IsSceneName(name) || !Resources::ReadBytes("Scenes/" + name + ".json", bytes)) {
        why = "there is no such scene (scenes: " + JoinNames(SceneManager::sceneNames()) + ")";
        return false;
    }
    std::string error;
    out = ParseJsonText(reinterpret_cast<const char*>(bytes.data()),
                        reinterpret_cast<const char*>(bytes.data()) + bytes.size(), &error);
    if (out.is_discarded()) {
        why = "the file is damaged (" + error + ")";
        return false;
    }
    if (!out.is_object() || !out.contains("objects") || !out["objects"].is_array()) {
        why = "the file is not a scene (no \"objects\" list)";
        return false;
    }
    return true;
}

// Expects a scene that ReadSceneJson has accepted, since the old one is torn down before anything
// new is built and there is no way back.
void LoadSceneData(const std::string& name, const json& scene) {
    auto& w = World();
    // Everything but the persistent roots goes, with its destroy hooks.
    for (auto& go : w.objects) {
        GameObject* root = go.get();
        while (root->transform()->parent()) root = root->transform()->parent()->gameObject();
        // The root alone decides: everything under a persistent root survives, and the flag on a
        // child of an ordinary root has no effect.
        if (!root->persistent_) Destroy(go.get());
    }
    detail::DestroyNow(nullptr);
    // Changed between teardown and build, so destroy hooks still read the old name from
    // activeSceneName while new components read the new one.
    ++w.sceneGeneration;
    w.sceneName = name;
    BuildScope scope;
    std::vector<GameObject*> roots;
    if (scene.contains("objects") && scene["objects"].is_array())
        for (const json& o : scene["objects"]) {
            // Each top-level entry is a tree of its own, so relative paths in one do not start
            // from the root of the one before.
            Build().root = nullptr;
            roots.push_back(BuildTree(o, nullptr));
        }
    scope.Finish(roots);
}

}  // namespace

void detail::SwitchPendingScene() {
    auto& w = World();
    if (w.pendingScene.empty()) return;
    std::string name = std::move(w.pendingScene);
    // Emptied before the load, so a LoadScene call made by the new scene's Awake is kept for the
    // next switch and not wiped afterwards.
    w.pendingScene.clear();
    json scene;
    std::string why;
    // The file is read again because LoadScene kept only the name. If it has become unreadable
    // since, the current scene simply stays.
    if (!ReadSceneJson(name, scene, why)) {
        Log::Warning("Scene '" + name + "' could not be loaded: " + why);
        return;
    }
    LoadSceneData(name, scene);
}

namespace SceneManager {

// Reads the whole file just to check it, so a bad name is reported at the call and leaves an
// earlier request in place. The parsed data is dropped; when several calls succeed before the
// switch, the last one wins.
void LoadScene(const std::string& name) {
    json scene;
    std::string why;
    if (!ReadSceneJson(name, scene, why)) {
        Log::Warning("Scene '" + name + "' could not be loaded: " + why);
        return;
    }
    World().pendingScene = name;
}

std::vector<std::string> sceneNames() {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(Resources::root()) / "Scenes";
    // The error-code forms do not throw on file system errors, so a missing folder gives an empty
    // list. Directory order is unspecified, hence the sort below.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() == ".json" && IsSceneName(p.stem().string())) names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string>& buildScenes() {
    auto& w = World();
    if (!w.buildScenesLoaded) {
        // Set before reading, so a missing or damaged list is not tried again on each call; it
        // just stays empty.
        w.buildScenesLoaded = true;
        w.buildScenes.clear();
        std::vector<uint8_t> bytes;
        if (Resources::ReadBytes("Scenes/BuildSettings.json", bytes)) {
            json j = json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (!j.is_discarded() && j.contains("scenes") && j["scenes"].is_array())
                for (auto& s : j["scenes"])
                    if (s.is_string()) w.buildScenes.push_back(s.get<std::string>());
        }
    }
    return w.buildScenes;
}

void LoadSceneAsync(int buildIndex) {
    const auto& list = buildScenes();
    // With three scenes listed, 0 to 2 are accepted. The negative test comes first so the cast to
    // size_t below cannot wrap.
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) {
        Log::Warning("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
        return;
    }
    LoadScene(list[static_cast<size_t>(buildIndex)]);
}

bool LoadSceneNow(const std::string& name, std::string* error) {
    json scene;
    std::string why;
    if (!ReadSceneJson(name, scene, why)) {
        Log::Warning("Scene '" + name + "' could not be loaded: " + why);
        if (error) *error = why;
        return false;
    }
    // Drops an older queued request, which would otherwise replace this scene at the next switch.
    // This happens only after the read succeeded, so a failed call leaves both the queue and the
    // current scene as they were.
    World().pendingScene.clear();
    LoadSceneData(name, scene);
    return true;
}

const std::string& activeSceneName() { return World().sceneName; }

}  // namespace SceneManager
}  // namespace gloop
