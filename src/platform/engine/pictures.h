// Screenshots: reading the drawn frame and putting a picture where the player keeps
// pictures. Only a backend knows how to do either; it installs them here and game code asks
// here, so no game code includes a backend.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gloop {

class Texture2D;

class ScreenReader {
public:
    virtual ~ScreenReader() = default;
    /// The frame as drawn now, resized to the drawing size, opaque, row 0 at the bottom;
    /// false when it cannot be read.
    virtual bool ReadScreen(Texture2D& out) = 0;
};

class PictureSaver {
public:
    virtual ~PictureSaver() = default;
    /// Where pictures of `subFolder` go, as the player is told ("/home/a/Pictures/Gloop",
    /// "your downloads").
    virtual std::string Where(const std::string& subFolder) const = 0;
    /// Saves PNG bytes as `fileName` in `subFolder` ("" for the pictures folder itself),
    /// replacing a file of that name. On success `savedAs` names the picture; on failure
    /// `error` says why in words a player understands.
    virtual bool Save(const std::string& subFolder, const std::string& fileName, const std::vector<uint8_t>& png,
                      std::string& savedAs, std::string& error) = 0;
};

namespace Pictures {
/// nullptr removes it. Engine::Init removes both, so one test cannot leak into the next.
void SetScreenReader(std::unique_ptr<ScreenReader> reader);
ScreenReader* screenReader();
void SetSaver(std::unique_ptr<PictureSaver> saver);
PictureSaver* saver();

/// The current frame through the screen reader; without one (headless) a plain picture of
/// the main camera's background colour at the screen's size.
void CaptureScreen(Texture2D& out);
/// $XDG_PICTURES_DIR, else $HOME/Pictures; "" when neither is set.
std::string DefaultFolder();
/// A name that stays inside its folder: no path separator, NUL, "." or "..". Empty is
/// plain (it names the folder itself).
bool IsPlainName(const std::string& name);
/// Saves into `folder`: the PNG is written into `stagingFolder` first and then moved in, so
/// a half-written file never shows among the player's pictures. Names that are not plain
/// are refused.
std::unique_ptr<PictureSaver> MakeFolderSaver(std::string folder, std::string stagingFolder);
/// Engine side: forgets the reader and the saver.
void Reset();
}  // namespace Pictures

}  // namespace gloop
