// Assets by path below the root: path checks, file reading, per-type parsing and a cache.
#include "platform/engine/resources.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/engine/json_text.h"
#include "platform/engine/log.h"

namespace gloop {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The root and the cache that every lookup shares. The root stays as it was given and is resolved
// again on each lookup. Each cache entry is one owner of its asset, which UnloadUnusedAssets
// relies on when it counts owners.
struct State {
    std::string root = "assets";
    // Key: type name, '|', normalised path. Values are the typed assets behind a void handle.
    std::map<std::string, std::shared_ptr<void>> cache;
};
// The state is built on the first call, so code that runs during static initialisation can already
// use it, whatever the order of the source files.
State& S() {
    static State s;
    return s;
}

// Files larger than this are not assets of ours; refusing them keeps a stray file from
// eating memory.
constexpr std::uintmax_t kMaxAssetBytes = 64u * 1024u * 1024u;

// Splits on '/' and drops empty and "." segments; false when the path is not a plain relative
// path: absolute, with "..", a backslash, a drive letter or a NUL.
bool SplitSafe(const std::string& path, std::vector<std::string>& parts) {
    // A refused path may leave some parts behind, so callers use them only after a true result. An
    // empty path is accepted and gives no parts: it names the root itself.
    parts.clear();
    if (path.find('\0') != std::string::npos) return false;
    if (!path.empty() && path[0] == '/') return false;
    // Backslashes are separators on Windows; no asset name needs one, so any is refused
    // rather than guessing how a file system would read it.
    if (path.find('\\') != std::string::npos) return false;
    // On Windows, appending a path with another drive replaces the left side, so "D:x" would leave
    // the root at the append in ResolveInsideRoot.
    if (path.size() >= 2 && path[1] == ':') return false;
    size_t start = 0;
    // The bound is <= so that an empty path or a trailing slash gets one last pass with an empty
    // part, which is dropped. "a/./b/" gives "a", ".", "b" and "", of which "a" and "b" are kept.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string part = path.substr(start, end - start);
        // Only a whole ".." segment is refused; a name that merely contains dots, such as "a..b",
        // passes.
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        start = end + 1;
    }
    return true;
}

// The inverse of SplitSafe with one slash between parts, so "a//./b" comes back as "a/b". Load
// builds its cache keys from this form.
std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

// The file or folder `relative` names, or false when it is unsafe or resolves (through a
// link) to somewhere outside the root.
bool ResolveInsideRoot(const std::string& relative, fs::path& out) {
    // Two checks in turn: SplitSafe judges the text of the path, then the resolved path is
    // compared with the resolved root to catch links. The target need not exist, so true does not
    // mean that there is a file.
    std::vector<std::string> parts;
    if (!SplitSafe(relative, parts)) return false;
    std::error_code ec;
    // weakly_canonical follows links in the part of the path that exists and only tidies the rest,
    // so a missing file is no error here. The root is resolved too, since a root that is itself a
    // link would otherwise never match.
    fs::path root = fs::weakly_canonical(fs::path(S().root), ec);
    if (ec) return false;
    fs::path full = root;
    for (const auto& p : parts) full /= p;
    fs::path resolved = fs::weakly_canonical(full, ec);
    if (ec) return false;
    auto rootEnd = root.end();
    // Compares whole path elements, not characters: "/x/assets2/a" shares the text "/x/assets" but
    // differs from it at the element "assets2". The path is inside when the walk uses up every
    // element of the root.
    auto [r, f] = std::mismatch(root.begin(), rootEnd, resolved.begin(), resolved.end());
    // weakly_canonical may leave a trailing empty element on the root ("assets/").
    if (r != rootEnd && !(std::next(r) == rootEnd && r->empty())) return false;
    // Callers open the resolved path, the same one that was compared with the root.
    out = resolved;
    return true;
}

// Reads a whole file or answers false. The size is checked before the buffer is resized, so an
// oversized file costs no memory. After a failed read the buffer can hold partial data and must
// not be used.
bool ReadFile(const fs::path& file, std::vector<uint8_t>& out) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxAssetBytes) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.resize(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with an empty buffer; a file that yields fewer
    // bytes than its size fails.
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size))) return false;
    return true;
}

// The last segment becomes the asset's name: "Sounds/squish" gives "squish", and a path without a
// slash is returned whole.
std::string BaseName(const std::string& normalised) {
    auto slash = normalised.rfind('/');
    return slash == std::string::npos ? normalised : normalised.substr(slash + 1);
}

// Answers null, so a loader can warn and give up in one return.
std::nullptr_t WarnDamaged(const std::string& file, const std::string& why) {
    Log::Warning("Resources: damaged asset \"" + file + "\": " + why);
    return nullptr;
}

// ---- JSON helpers: nothing here throws; a wrong kind is reported as false.

bool ReadNumber(const json& j, float& v) {
    // A number written as a string is refused, not converted, and v keeps its old value on
    // failure. The optional fields of a material rely on this kind of all-or-nothing read.
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d)) return false;
    v = static_cast<float>(d);
    return true;
}

// Reads a flat list whose length must divide by `multiple`: 7 numbers with 3 per entry fail, since
// 7 % 3 is 1. An empty list passes. On failure `out` may hold the numbers read so far.
bool ReadFloats(const json& j, size_t multiple, std::vector<float>& out) {
    out.clear();
    if (!j.is_array() || j.size() % multiple != 0) return false;
    out.reserve(j.size());
    for (const auto& e : j) {
        float v;
        if (!ReadNumber(e, v)) return false;
        out.push_back(v);
    }
    return true;
}

// Indices for triangles, three to each. Everything is checked against the vertex count here, so
// with 4 vertices only 0 to 3 pass and later code can index the vertices without another check.
bool ReadIndices(const json& j, size_t vertexCount, std::vector<int>& out) {
    out.clear();
    if (!j.is_array() || j.size() % 3 != 0) return false;
    out.reserve(j.size());
    for (const auto& e : j) {
        if (!e.is_number_integer()) return false;
        auto v = e.get<long long>();
        // The sign is tested first, because a negative value cast to unsigned would turn into a
        // huge one. The range test also comes before the narrowing to int.
        if (v < 0 || static_cast<unsigned long long>(v) >= vertexCount) return false;
        out.push_back(static_cast<int>(v));
    }
    return true;
}

// Takes three or four numbers; without a fourth, alpha is 1, so [1, 0, 0] is an opaque red.
// Components are not clamped to 0..1, and c is unchanged on failure.
bool ReadColor(const json& j, Color& c) {
    std::vector<float> f;
    if (!j.is_array() || (j.size() != 3 && j.size() != 4) || !ReadFloats(j, 1, f)) return false;
    c = {f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f};
    return true;
}

// The exact size is tested first, because ReadFloats alone would also accept an empty list or one
// of four numbers.
bool ReadVector2(const json& j, Vector2& v) {
    std::vector<float> f;
    if (!j.is_array() || j.size() != 2 || !ReadFloats(j, 2, f)) return false;
    v = {f[0], f[1]};
    return true;
}

// Reads "<file>" as one JSON object: false silently when missing, with a warning when damaged.
bool ReadJsonObject(const std::string& file, json& out, std::vector<uint8_t>& bytes) {
    // The raw bytes go back to the caller together with the parsed value, because the Prefab
    // loader keeps the text itself.
    if (!Resources::ReadBytes(file, bytes)) return false;
    std::string error;
    const char* text = reinterpret_cast<const char*>(bytes.data());
    out = ParseJsonText(text, text + bytes.size(), &error);
    if (out.is_discarded()) {
        WarnDamaged(file, "not JSON (" + error + ")");
        return false;
    }
    if (out.is_object()) return true;
    WarnDamaged(file, "not a JSON object");
    return false;
}

// ---- Per-type loading. Each returns null for a missing file silently and for a damaged
// one with a warning naming the file.

template <typename T>
struct Loader;

// Loaders get the normalised path without extension and add their own. They don't touch the cache
// for their own result; Resources::Load stores what they return.
template <>
struct Loader<Texture2D> {
    static std::shared_ptr<Texture2D> Load(const std::string& path) {
        std::vector<uint8_t> bytes;
        const std::string file = path + ".png";
        if (!Resources::ReadBytes(file, bytes)) return nullptr;
        auto tex = std::make_shared<Texture2D>();
        if (!tex->LoadImage(bytes)) return WarnDamaged(file, "not a readable PNG (" + tex->lastLoadError() + ")");
        tex->name = BaseName(path);
        return tex;
    }
};

// A sprite has no file of its own: it covers the whole picture of the same path. The texture comes
// through Resources::Load, so it is cached under its own key and shared with anyone who loads it
// directly.
template <>
struct Loader<Sprite> {
    static std::shared_ptr<Sprite> Load(const std::string& path) {
        auto tex = Resources::Load<Texture2D>(path);
        if (!tex) return nullptr;
        auto sprite =
            Sprite::Create(tex, Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())});
        if (sprite) sprite->name = BaseName(path);
        return sprite;
    }
};

// Every key is optional and an absent one leaves the Material's default. The first key of a wrong
// kind gives up the whole asset, so a half-filled material is never returned.
template <>
struct Loader<Material> {
    static std::shared_ptr<Material> Load(const std::string& path) {
        std::vector<uint8_t> bytes;
        const std::string file = path + ".json";
        json j;
        if (!ReadJsonObject(file, j, bytes)) return nullptr;
        auto mat = std::make_shared<Material>();
        mat->name = BaseName(path);
        if (auto it = j.find("shader"); it != j.end()) {
            if (!it->is_string()) return WarnDamaged(file, "\"shader\" is not a string");
            mat->shader = it->get<std::string>();
        }
        if (auto it = j.find("renderQueue"); it != j.end()) {
            if (!it->is_number_integer()) return WarnDamaged(file, "\"renderQueue\" is not an integer");
            // -1 keeps the shader's queue; anything beyond the queues a renderer sorts by is
            // clamped so the int conversion cannot overflow.
            mat->renderQueue = static_cast<int>(std::clamp<long long>(it->get<long long>(), -1, 100000));
        }
        if (auto it = j.find("colors"); it != j.end()) {
            if (!it->is_object()) return WarnDamaged(file, "\"colors\" is not an object");
            for (auto& [key, value] : it->items()) {
                Color c;
                if (!ReadColor(value, c)) return WarnDamaged(file, "colour \"" + key + "\" is not [r, g, b(, a)]");
                mat->colors[key] = c;
            }
        }
        if (auto it = j.find("floats"); it != j.end()) {
            if (!it->is_object()) return WarnDamaged(file, "\"floats\" is not an object");
            for (auto& [key, value] : it->items()) {
                float f;
                if (!ReadNumber(value, f)) return WarnDamaged(file, "float \"" + key + "\" is not a number");
                mat->floats[key] = f;
            }
        }
        if (auto it = j.find("textures"); it != j.end()) {
            if (!it->is_object()) return WarnDamaged(file, "\"textures\" is not an object");
            for (auto& [key, value] : it->items()) {
                if (!value.is_object()) return WarnDamaged(file, "texture \"" + key + "\" is not an object");
                TextureSlot slot;
                // An absent offset or scale keeps the slot's default; only one that is present and
                // malformed counts as damage.
                if (auto o = value.find("offset"); o != value.end() && !ReadVector2(*o, slot.offset))
                    return WarnDamaged(file, "texture \"" + key + "\" offset is not [x, y]");
                if (auto s = value.find("scale"); s != value.end() && !ReadVector2(*s, slot.scale))
                    return WarnDamaged(file, "texture \"" + key + "\" scale is not [x, y]");
                // A slot with no path or an empty one is valid and gets no texture, without a
                // warning.
                if (auto p = value.find("path"); p != value.end()) {
                    if (!p->is_string()) return WarnDamaged(file, "texture \"" + key + "\" path is not a string");
                    const std::string texPath = p->get<std::string>();
                    if (!texPath.empty()) {
                        slot.texture = Resources::Load<Texture2D>(texPath);
                        // The material still works without its picture; say which one is missing.
                        if (!slot.texture)
                            Log::Warning("Resources: material \"" + file + "\" texture \"" + texPath + "\" not found");
                    }
                }
                // The slot is stored even when its texture was not found, so its offset and scale
                // are kept.
                mat->textures[key] = std::move(slot);
            }
        }
        if (auto it = j.find("keywords"); it != j.end()) {
            if (!it->is_array()) return WarnDamaged(file, "\"keywords\" is not a list");
            for (const auto& k : *it) {
                if (!k.is_string()) return WarnDamaged(file, "a keyword is not a string");
                mat->keywords.insert(k.get<std::string>());
            }
        }
        return mat;
    }
};

// Reads flat number lists into vectors. The vertices come first because their count n decides the
// length of every other stream and the range of every index.
template <>
struct Loader<Mesh> {
    static std::shared_ptr<Mesh> Load(const std::string& path) {
        std::vector<uint8_t> bytes;
        const std::string file = path + ".json";
        json j;
        if (!ReadJsonObject(file, j, bytes)) return nullptr;
        auto mesh = std::make_shared<Mesh>();
        mesh->name = BaseName(path);
        // One scratch buffer for all streams. It is overwritten by the next one, so each is copied
        // into the mesh before the next is read.
        std::vector<float> f;
        auto vit = j.find("vertices");
        if (vit == j.end() || !ReadFloats(*vit, 3, f))
            return WarnDamaged(file, "\"vertices\" is not a list of x, y, z");
        const size_t n = f.size() / 3;
        mesh->vertices.resize(n);
        for (size_t i = 0; i < n; ++i) mesh->vertices[i] = {f[i * 3], f[i * 3 + 1], f[i * 3 + 2]};

        // Optional per-vertex streams must have one entry per vertex when present.
        auto stream = [&](const char* key, size_t width, std::vector<float>& out) -> int {
            // Answers 0 when the stream is absent or empty, 1 when `out` is filled and -1 when it
            // is damaged. With 4 vertices, normals need 12 numbers, tangents 16 and uv 8. After a
            // 0 the buffer still holds the previous stream, so callers copy only when r > 0.
            auto it = j.find(key);
            if (it == j.end() || (it->is_array() && it->empty())) return 0;
            if (!ReadFloats(*it, width, out) || out.size() != n * width) return -1;
            return 1;
        };
        int r = stream("normals", 3, f);
        if (r < 0) return WarnDamaged(file, "\"normals\" does not match the vertices");
        if (r > 0) {
            mesh->normals.resize(n);
            for (size_t i = 0; i < n; ++i) mesh->normals[i] = {f[i * 3], f[i * 3 + 1], f[i * 3 + 2]};
        }
        if ((r = stream("tangents", 4, f)) < 0) return WarnDamaged(file, "\"tangents\" does not match the vertices");
        if (r > 0) {
            mesh->tangents.resize(n);
            for (size_t i = 0; i < n; ++i) mesh->tangents[i] = {f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]};
        }
        if ((r = stream("uv", 2, f)) < 0) return WarnDamaged(file, "\"uv\" does not match the vertices");
        if (r > 0) {
            mesh->uv.resize(n);
            for (size_t i = 0; i < n; ++i) mesh->uv[i] = {f[i * 2], f[i * 2 + 1]};
        }
        if ((r = stream("colors", 4, f)) < 0) return WarnDamaged(file, "\"colors\" does not match the vertices");
        if (r > 0) {
            mesh->colors.resize(n);
            for (size_t i = 0; i < n; ++i) mesh->colors[i] = {f[i * 4], f[i * 4 + 1], f[i * 4 + 2], f[i * 4 + 3]};
        }
        // Triangles may be missing, but when present each index must name one of the n vertices.
        if (auto it = j.find("triangles"); it != j.end() && !ReadIndices(*it, n, mesh->triangles))
            return WarnDamaged(file, "\"triangles\" is not a list of vertex indices in threes");
        if (auto it = j.find("subMeshes"); it != j.end()) {
            if (!it->is_array()) return WarnDamaged(file, "\"subMeshes\" is not a list");
            for (const auto& sub : *it) {
                // Sub-meshes keep the order of the file, and their indices count from the start of
                // the shared vertex list, not from a start of their own.
                std::vector<int> indices;
                if (!ReadIndices(sub, n, indices))
                    return WarnDamaged(file, "a sub-mesh is not a list of vertex indices in threes");
                mesh->subMeshes.push_back(std::move(indices));
            }
        }
        // Normals from the file win; they are computed only when it has none. Both calls come
        // last, once the vertices and indices are in place.
        if (mesh->normals.empty()) mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        return mesh;
    }
};

// The name is passed in at creation instead of being set afterwards. On failure clip is already
// null, so the result of WarnDamaged is not needed.
template <>
struct Loader<AudioClip> {
    static std::shared_ptr<AudioClip> Load(const std::string& path) {
        std::vector<uint8_t> bytes;
        const std::string file = path + ".wav";
        if (!Resources::ReadBytes(file, bytes)) return nullptr;
        auto clip = AudioClip::FromWav(bytes, BaseName(path));
        if (!clip) WarnDamaged(file, "not a mono or stereo PCM WAV of 8 or 16 bits");
        return clip;
    }
};

// The ".json" file wins over a ".txt" of the same name, which is tried only when the first can't
// be read. The content is not parsed, so broken JSON loads here without a warning.
template <>
struct Loader<TextAsset> {
    static std::shared_ptr<TextAsset> Load(const std::string& path) {
        std::vector<uint8_t> bytes;
        if (!Resources::ReadBytes(path + ".json", bytes) && !Resources::ReadBytes(path + ".txt", bytes)) return nullptr;
        auto text = std::make_shared<TextAsset>();
        text->name = BaseName(path);
        text->text.assign(bytes.begin(), bytes.end());
        return text;
    }
};

// Parsing serves only to check that the file is one JSON object. The prefab keeps the original
// text and the parsed value is thrown away.
template <>
struct Loader<Prefab> {
    static std::shared_ptr<Prefab> Load(const std::string& path) {
        std::vector<uint8_t> bytes;
        const std::string file = path + ".json";
        json j;
        if (!ReadJsonObject(file, j, bytes)) return nullptr;
        auto prefab = std::make_shared<Prefab>();
        prefab->name = BaseName(path);
        prefab->json.assign(bytes.begin(), bytes.end());
        return prefab;
    }
};

// Extensions LoadAll looks for, per type.
template <typename T>
std::vector<std::string> Extensions() {
    // Covers Material, Mesh and Prefab. Each list must match what the type's Loader opens, or
    // LoadAll would find names that Load can't read. The extension doesn't tell these types apart:
    // LoadAll tries every ".json" in the folder as T.
    return {".json"};
}
template <>
std::vector<std::string> Extensions<Texture2D>() {
    return {".png"};
}
// The same as for Texture2D, since a sprite is made from the picture.
template <>
std::vector<std::string> Extensions<Sprite>() {
    return {".png"};
}
template <>
std::vector<std::string> Extensions<AudioClip>() {
    return {".wav"};
}
template <>
std::vector<std::string> Extensions<TextAsset>() {
    return {".json", ".txt"};
}

}  // namespace

namespace Resources {

// Assets still held elsewhere outlive the clearing through their own handles, but the next Load of
// the same path reads the file again and gives a different object.
void SetRoot(const std::string& root) {
    // A new world starts from the files, not from what an earlier one changed in memory.
    S().cache.clear();
    S().root = root;
}

// Refers to the stored string itself, so a later SetRoot changes what the reference shows.
const std::string& root() { return S().root; }

bool IsSafeRelativePath(const std::string& relative) {
    fs::path ignored;
    return ResolveInsideRoot(relative, ignored);
}

// Goes past the cache and reads the disk on each call. It fails without a log entry, which lets
// loaders treat a missing file as normal and the TextAsset loader try a second extension.
bool ReadBytes(const std::string& relativePathWithExtension, std::vector<uint8_t>& out) {
    fs::path file;
    if (!ResolveInsideRoot(relativePathWithExtension, file)) return false;
    return ReadFile(file, out);
}

template <typename T>
std::shared_ptr<T> Load(const std::string& path) {
    std::vector<std::string> parts;
    // This check sees the path without its extension. A link called "squish.wav" only shows up
    // when the loader calls ReadBytes, which checks the full name again.
    if (!SplitSafe(path, parts) || !IsSafeRelativePath(path)) {
        Log::Warning("Resources: refused path \"" + path + "\" (it must stay inside the assets folder)");
        return nullptr;
    }
    // An empty path or "." names the root folder, not an asset, so it gives null without a
    // warning.
    if (parts.empty()) return nullptr;
    const std::string normalised = Join(parts);
    // The type is part of the key because one file can be loaded as several types: the same
    // ".json" as a Material and as a TextAsset makes two entries. It also makes the cast from the
    // void handle below valid.
    const std::string key = std::string(typeid(T).name()) + "|" + normalised;
    auto& cache = S().cache;
    if (auto it = cache.find(key); it != cache.end()) return std::static_pointer_cast<T>(it->second);
    // A loader may call Load again for a texture and add entries meanwhile. The `cache` reference
    // stays good, as it names the map itself.
    auto asset = Loader<T>::Load(normalised);
    // Failures are not cached, so a file added later is found by the next call, and a damaged one
    // warns each time.
    if (asset) cache[key] = asset;
    return asset;
}

template <typename T>
std::vector<std::shared_ptr<T>> LoadAll(const std::string& folder) {
    std::vector<std::shared_ptr<T>> out;
    std::vector<std::string> parts;
    fs::path dir;
    if (!SplitSafe(folder, parts) || !ResolveInsideRoot(folder, dir)) {
        Log::Warning("Resources: refused folder \"" + folder + "\" (it must stay inside the assets folder)");
        return out;
    }
    // The root folder needs an empty prefix: with "/" in front, Load would refuse the names as
    // absolute.
    const std::string prefix = parts.empty() ? std::string() : Join(parts) + "/";
    const auto extensions = Extensions<T>();
    std::vector<std::string> stems;
    std::error_code ec;
    // The error_code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the result is empty or holds what was found so far. Subfolders are not entered.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // The comparison is exact, so ".PNG" is passed over.
        const std::string ext = it->path().extension().string();
        if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
        stems.push_back(it->path().stem().string());
    }
    // Directory order is unspecified; sorting makes the result repeatable and puts equal stems
    // side by side, which std::unique needs.
    std::sort(stems.begin(), stems.end());
    stems.erase(std::unique(stems.begin(), stems.end()), stems.end());  // "a.json" and "a.txt"
    // Goes through Load, so cached assets are reused and new ones stored. Those that fail are left
    // out, so the result can be shorter than the list of files.
    for (const auto& stem : stems)
        if (auto asset = Load<T>(prefix + stem)) out.push_back(std::move(asset));
    return out;
}

void UnloadUnusedAssets() {
    // An asset can hold another (a sprite its texture, a material its textures), so drop in
    // rounds until nothing more is freed.
    auto& cache = S().cache;
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (auto it = cache.begin(); it != cache.end();) {
            // A count of 1 means that the cache is the only owner. If a texture is visited before
            // the sprite that holds it, its count is still 2; erasing the sprite brings it to 1,
            // and the next round drops it.
            if (it->second.use_count() == 1) {
                it = cache.erase(it);
                dropped = true;
            } else {
                ++it;
            }
        }
    }
}

// Counts indirect loads too: one sprite loaded into an empty cache makes two entries, itself and
// its texture.
size_t cachedCount() { return S().cache.size(); }

CacheStats cacheStats() {
    CacheStats stats;
    // The '|' belongs to the prefix so that a type whose name merely begins the same way can't
    // match. A match proves that the void handle holds a Texture2D, which the cast below depends
    // on.
    const std::string texturePrefix = std::string(typeid(Texture2D).name()) + "|";
    for (const auto& [key, asset] : S().cache) {
        ++stats.assets;
        if (key.compare(0, texturePrefix.size(), texturePrefix) != 0) continue;
        const auto* tex = static_cast<const Texture2D*>(asset.get());
        ++stats.textures;
        // Counts four bytes per pixel, so 256 x 128 gives 131072. The sides are widened before
        // multiplying, so the product is not computed in int.
        stats.textureBytes += static_cast<size_t>(tex->width()) * static_cast<size_t>(tex->height()) * 4;
    }
    return stats;
}

}  // namespace Resources

// The template bodies are visible only in this source file, so each type must be instantiated here
// to link elsewhere. A new asset type needs a Loader, a line in both lists here and the matching
// extern lines in the header, plus its own Extensions unless it uses ".json".
template std::shared_ptr<Texture2D> Resources::Load<Texture2D>(const std::string&);
template std::shared_ptr<Sprite> Resources::Load<Sprite>(const std::string&);
template std::shared_ptr<Material> Resources::Load<Material>(const std::string&);
template std::shared_ptr<Mesh> Resources::Load<Mesh>(const std::string&);
template std::shared_ptr<AudioClip> Resources::Load<AudioClip>(const std::string&);
template std::shared_ptr<TextAsset> Resources::Load<TextAsset>(const std::string&);
template std::shared_ptr<Prefab> Resources::Load<Prefab>(const std::string&);
// LoadAll needs its own instantiations; those of Load don't bring it along.
template std::vector<std::shared_ptr<Texture2D>> Resources::LoadAll<Texture2D>(const std::string&);
template std::vector<std::shared_ptr<Sprite>> Resources::LoadAll<Sprite>(const std::string&);
template std::vector<std::shared_ptr<Material>> Resources::LoadAll<Material>(const std::string&);
template std::vector<std::shared_ptr<Mesh>> Resources::LoadAll<Mesh>(const std::string&);
template std::vector<std::shared_ptr<AudioClip>> Resources::LoadAll<AudioClip>(const std::string&);
template std::vector<std::shared_ptr<TextAsset>> Resources::LoadAll<TextAsset>(const std::string&);
template std::vector<std::shared_ptr<Prefab>> Resources::LoadAll<Prefab>(const std::string&);

}  // namespace gloop
