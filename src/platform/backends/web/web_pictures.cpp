/*
 * Passes a finished PNG from the engine to the browser as a named file. Save checks the name, then
 * the page function wraps the bytes in a Blob and either opens the share sheet or clicks a
 * temporary download link, and its result code becomes Save's answer.
 */
#include "platform/backends/web/web_pictures.h"

#include <emscripten.h>

#include <string>
#include <vector>

// clang-format off
// 0: the page could not take it; 1: offered as a download; 2: handed to the share sheet.
EM_JS(int, gloop_page_offer_picture, (const char* name, const unsigned char* bytes, int size), {
    try {
        var fileName = UTF8ToString(name);
        // The bytes are copied out of program memory now, because `download` may run after this
        // call has returned and the caller's vector is gone.
        var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'image/png'});
        var seen = window.gloopPictures || (window.gloopPictures = {count: 0});
        seen.count += 1;
        seen.last = fileName;
        var download = function() {
            var url = URL.createObjectURL(blob);
            var a = document.createElement('a');
            a.href = url;
            a.download = fileName;
            a.style.display = 'none';
            document.body.appendChild(a);
            a.click();
            // The click merely starts the download, so the URL must stay valid for a while
            // afterwards.
            setTimeout(function() { URL.revokeObjectURL(url); a.remove(); }, 1000);
        };
        var file = typeof File === 'function' ? new File([blob], fileName, {type: 'image/png'}) : null;
        // Some browsers share text but not files, so canShare is asked about this very file. The
        // share finishes later; 2 means it was started, not that the player completed it.
        if (file && navigator.canShare && navigator.share && navigator.canShare({files: [file]})) {
            // A refused or cancelled share still leaves the player a copy.
            navigator.share({files: [file], title: fileName}).catch(download);
            return 2;
        }
        download();
        return 1;
    } catch (e) {
        console.warn('picture not offered: ' + e);
        return 0;
    }
});
// clang-format on

namespace gloop::web {
namespace {

class PagePictureSaver : public PictureSaver {
public:
    std::string Where(const std::string&) const override { return "your downloads"; }

    bool Save(const std::string&, const std::string& fileName, const std::vector<uint8_t>& png, std::string& savedAs,
              std::string& error) override {
        if (!Pictures::IsPlainName(fileName) || fileName.empty()) {
            error = "\"" + fileName + "\" is not a plain file name";
            return false;
        }
        const int how = gloop_page_offer_picture(fileName.c_str(), png.data(), static_cast<int>(png.size()));
        if (how == 0) {
            error = "the browser did not take the picture";
            return false;
        }
        // Codes 1 and 2 both count as saved. The browser does not reveal where the file went, so
        // the bare name is reported.
        savedAs = fileName;
        return true;
    }
};

}  // namespace

std::unique_ptr<PictureSaver> MakePagePictureSaver() { return std::make_unique<PagePictureSaver>(); }

}  // namespace gloop::web
