/*
 * Gathers the asset files a scene's JSON mentions, then decodes them a slice per call so the scene
 * can be switched in without one long stall. Step moves through three phases: waiting for
 * arrivals, one call that scans, then calls that decode until the list is used up and it returns
 * true. The scan fills a Collector by walking JSON strings, and the resulting file list drives
 * both the byte budget and the progress value.
 */
#include "platform/engine/scene_load.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/audio.h"
#include "platform/engine/resources.h"
#include "platform/engine/texture.h"

namespace gloop {

using json = nlohmann::json;

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    // The length test must come first: with a shorter s, s.size() - n would wrap around.
    const size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Scene strings are mostly object paths ("/Canvas/Play"), texts and names; only plain
// relative paths can name assets, and none is long.
bool MayNameAsset(const std::string& s) {
    return !s.empty() && s.size() < 256 && s[0] != '/' && s.find('\n') == std::string::npos &&
           Resources::IsSafeRelativePath(s);
}

struct Collector {
    std::set<std::string> seen;  // files and folders looked at
    std::vector<SceneLoad::File> files;
    std::vector<std::string> jsonToScan;

    void AddFile(const std::string& path) {
        // A path is marked as seen before its size is asked for, so a missing file is not looked
        // up again.
        if (files.size() >= detail::kMaxSceneFiles || !seen.insert(path).second) return;
        uint64_t size = 0;
        if (!Resources::FileSize(path, size)) return;
        files.push_back({path, size});
        if (EndsWith(path, ".json")) jsonToScan.push_back(path);
    }

    void AddString(const std::string& s) {
        // The "?" prefix keeps tried strings apart from added paths in the one set; without it,
        // "a.png" would be marked here and AddFile would then refuse it.
        if (!MayNameAsset(s) || !seen.insert("?" + s).second) return;
        uint64_t size = 0;
        if (Resources::FileSize(s, size)) AddFile(s);
        for (const char* ext : {".png", ".wav", ".json", ".txt"})
            if (Resources::FileSize(s + ext, size)) AddFile(s + ext);
        for (const std::string& name : Resources::ListFiles(s)) AddFile(s + "/" + name);
    }

    void Walk(const json& j) {
        if (j.is_string()) AddString(j.get_ref<const std::string&>());
        else if (j.is_array() || j.is_object())
            for (const json& e : j) Walk(e);
    }
};

}  // namespace

std::vector<SceneLoad::File> detail::SceneAssetFiles(const json& scene) {
    Collector c;
    c.Walk(scene);
    // Files found inside files: a material's textures, a prefab's sprites, a record's meshes.
    for (size_t i = 0; i < c.jsonToScan.size(); ++i) {
        std::vector<uint8_t> bytes;
        if (!Resources::ReadBytes(c.jsonToScan[i], bytes)) continue;
        json inner = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!inner.is_discarded()) c.Walk(inner);
    }
    std::sort(c.files.begin(), c.files.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return c.files;
}

bool SceneLoad::Step() {
    if (done_ || cancelled_) return false;
    if (auto* arrivals = Resources::arrivals(); arrivals && !arrivals->SceneReady(name_)) {
        waitedForArrivals_ = true;
        uint64_t present = 0, expected = 0;
        arrivals->Bytes(present, expected);
        const float share = expected > 0 ? static_cast<float>(static_cast<double>(present) / expected) : 0.0f;
        // Never moves backwards, even if the expected total grows: 50 of 200 bytes gives 0.25 *
        // 0.8 = 0.2.
        progress_ = std::max(progress_, kArrivalShare * std::min(share, 1.0f));
        return false;
    }
    const float base = waitedForArrivals_ ? kArrivalShare : 0.0f;
    if (!scanned_) {
        scanned_ = true;
        std::vector<uint8_t> bytes;
        json scene;
        if (Resources::ReadBytes("Scenes/" + name_ + ".json", bytes))
            scene = json::parse(bytes.begin(), bytes.end(), nullptr, false);
        if (!scene.is_discarded()) files_ = detail::SceneAssetFiles(scene);
        for (const File& f : files_) bytesTotal_ += f.bytes;
        progress_ = base;
        return false;  // the scan read every JSON file: that is this frame's work
    }
    uint64_t budget = 0;
    // A zero budget admits a file of any size, so an oversized one cannot stall the load. With
    // files of 300, 200 and 100 KiB, the first two fit in 512 and the third waits for the next
    // call.
    while (next_ < files_.size() && (budget == 0 || budget + files_[next_].bytes <= kDecodeBytesPerFrame)) {
        const File& f = files_[next_++];
        budget += f.bytes;
        bytesDecoded_ += f.bytes;
        // Pictures and sounds are what takes time to decode; the JSON was read by the scan.
        const std::string stem = f.path.substr(0, f.path.rfind('.'));
        if (EndsWith(f.path, ".png")) {
            if (auto t = Resources::Load<Texture2D>(stem)) held_.push_back(std::move(t));
        } else if (EndsWith(f.path, ".wav")) {
            if (auto a = Resources::Load<AudioClip>(stem)) held_.push_back(std::move(a));
        }
    }
    const float decoded = bytesTotal_ > 0 ? static_cast<float>(static_cast<double>(bytesDecoded_) / bytesTotal_) : 1.0f;
    // After a wait, half the bytes decoded gives 0.8 + 0.2 * 0.5 = 0.9; without one, 0.5.
    progress_ = std::min(1.0f, base + (1.0f - base) * decoded);
    return next_ >= files_.size();
}

void SceneLoad::Finish() {
    done_ = true;
    progress_ = 1;
    held_.clear();
}

void SceneLoad::Cancel() {
    cancelled_ = true;
    held_.clear();
}

}  // namespace gloop
