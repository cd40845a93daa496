/*
 * Holds one process-wide screen reader and one picture saver, and supplies a saver that writes to
 * folders on disk. A capture asks the installed reader first and paints a flat picture when there
 * is none or it fails. The folder saver checks the names, writes the PNG to a staging folder, then
 * moves it into place, reporting failures through an error string.
 */
#include "platform/engine/pictures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/render.h"
#include "platform/engine/texture.h"
#include "platform/engine/time.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;

struct PicturesState {
    std::unique_ptr<ScreenReader> reader;
    std::unique_ptr<PictureSaver> saver;
};

PicturesState& S() {
    // Built on first use and owns both objects, so a raw pointer from screenReader() or saver()
    // dangles once that object is replaced or Reset() runs.
    static PicturesState s;
    return s;
}

class FolderSaver : public PictureSaver {
public:
    FolderSaver(std::string folder, std::string staging) : folder_(std::move(folder)), staging_(std::move(staging)) {}

    std::string Where(const std::string& subFolder) const override {
        return subFolder.empty() ? folder_ : folder_ + "/" + subFolder;
    }

    bool Save(const std::string& subFolder, const std::string& fileName, const std::vector<uint8_t>& png,
              std::string& savedAs, std::string& error) override {
        // Tested before any path is built: with an empty folder_, Where("Gloop") would give
        // "/Gloop", at the root of the file system.
        if (folder_.empty()) {
            error = "there is no pictures folder";
            return false;
        }
        // IsPlainName accepts an empty string, which suits subFolder but not a file, hence the
        // extra test on fileName.
        if (!Pictures::IsPlainName(subFolder) || !Pictures::IsPlainName(fileName) || fileName.empty()) {
            error = "\"" + subFolder + "/" + fileName + "\" is not a plain file name";
            return false;
        }
        std::error_code ec;
        const fs::path staged = fs::path(staging_.empty() ? "." : staging_) / fileName;
        // The error code is not read here; a staging folder that could not be made shows up as a
        // failed write below.
        fs::create_directories(staged.parent_path(), ec);
        {
            std::ofstream out(staged, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            if (!out) {
                fs::remove(staged, ec);
                error = "cannot write " + staged.string();
                return false;
            }
        }
        const fs::path target = fs::path(Where(subFolder));
        fs::create_directories(target, ec);
        // Asks for the end state, since create_directories also returns false when the folder
        // already exists.
        if (!fs::is_directory(target, ec)) {
            fs::remove(staged, ec);
            error = "cannot create " + target.string();
            return false;
        }
        const fs::path file = target / fileName;
        fs::rename(staged, file, ec);
        if (ec) {
            // Another file system: copy across, then drop the staged copy.
            ec.clear();
            fs::copy_file(staged, file, fs::copy_options::overwrite_existing, ec);
            // A separate code keeps the result of the copy in ec, which the next test still needs.
            std::error_code ignored;
            fs::remove(staged, ignored);
            if (ec) {
                error = "cannot write into " + target.string();
                return false;
            }
        }
        savedAs = file.string();
        return true;
    }

private:
    std::string folder_;
    std::string staging_;
};

}  // namespace

namespace Pictures {

void SetScreenReader(std::unique_ptr<ScreenReader> reader) { S().reader = std::move(reader); }
ScreenReader* screenReader() { return S().reader.get(); }
void SetSaver(std::unique_ptr<PictureSaver> saver) { S().saver = std::move(saver); }
PictureSaver* saver() { return S().saver.get(); }

void CaptureScreen(Texture2D& out) {
    if (ScreenReader* reader = S().reader.get(); reader && reader->ReadScreen(out)) return;
    const Color bg = Camera::main() ? Camera::main()->backgroundColor : Color::black();
    // Each side is at least 1 pixel, and alpha is forced to 1 so the picture is opaque whatever
    // the background's alpha.
    out = Texture2D(Screen::width() > 0 ? Screen::width() : 1, Screen::height() > 0 ? Screen::height() : 1,
                    Color(bg.r, bg.g, bg.b, 1));
}

std::string DefaultFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_PICTURES_DIR"); xdg && *xdg) return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/Pictures";
    return {};
}

bool IsPlainName(const std::string& name) {
    if (name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the set; built from the bare literal, the string
    // would stop before it.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::unique_ptr<PictureSaver> MakeFolderSaver(std::string folder, std::string stagingFolder) {
    return std::make_unique<FolderSaver>(std::move(folder), std::move(stagingFolder));
}

void Reset() {
    S().reader.reset();
    S().saver.reset();
}

}  // namespace Pictures
}  // namespace gloop
