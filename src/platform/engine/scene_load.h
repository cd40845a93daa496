// A scene loading in the background: its asset files are decoded into the resource cache a
// slice per frame (after they have arrived, on a page that fetches them), then the scene
// replaces the current one at a frame's end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace gloop {

class SceneLoad {
public:
    const std::string& sceneName() const { return name_; }
    /// 0..1: the share of the scene's asset bytes arrived (while a page still fetches them,
    /// the first 80 %) and decoded (the rest, or all of it when nothing had to arrive).
    float progress() const { return progress_; }
    /// The scene has replaced the old one.
    bool isDone() const { return done_; }
    /// It will not happen: the scene could not be read, or a later load replaced it.
    bool cancelled() const { return cancelled_; }
    /// Asset files found for the scene and how many of their bytes are decoded so far.
    int fileCount() const { return static_cast<int>(files_.size()); }
    uint64_t bytesTotal() const { return bytesTotal_; }
    uint64_t bytesDecoded() const { return bytesDecoded_; }

    /// Bytes decoded per frame at most (one file at least), so the loading screen keeps moving.
    static constexpr uint64_t kDecodeBytesPerFrame = 512u << 10;
    /// Share of the progress bar that downloading takes when files must arrive first.
    static constexpr float kArrivalShare = 0.8f;

public:  // engine bookkeeping, touched only by platform/
    struct File {
        std::string path;  ///< relative, with extension
        uint64_t bytes = 0;
    };
    explicit SceneLoad(std::string name) : name_(std::move(name)) {}
    /// One frame's work; true when the scene is ready to be switched in.
    bool Step();
    void Finish();
    void Cancel();

private:
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool cancelled_ = false;
    bool scanned_ = false;
    bool waitedForArrivals_ = false;
    std::vector<File> files_;
    size_t next_ = 0;
    uint64_t bytesTotal_ = 0;
    uint64_t bytesDecoded_ = 0;
    std::vector<std::shared_ptr<void>> held_;  // decoded assets, kept until the scene holds them
};

namespace detail {
/// Every asset file the scene data may name: strings that are a file under the assets root
/// (with or without the extension), or a folder (its files, as a LoadAll reads them), and the
/// same again inside each JSON file found, so materials, prefabs and records bring theirs.
/// Sorted by path; at most kMaxSceneFiles.
std::vector<SceneLoad::File> SceneAssetFiles(const nlohmann::json& scene);
constexpr size_t kMaxSceneFiles = 4096;
}  // namespace detail

}  // namespace gloop
