#include "platform/backends/web/web_assets.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/engine/log.h"

// clang-format off
EM_JS(int, gloop_page_has_downloader, (), {
    return typeof window.gloopAssets === 'object' && window.gloopAssets !== null ? 1 : 0;
});
EM_JS(double, gloop_page_bytes, (int which), {
    var a = window.gloopAssets;
    if (!a) return 0;
    return which === 0 ? a.present() : a.expected();
});
EM_JS(int, gloop_page_scene_ready, (const char* scene), {
    var a = window.gloopAssets;
    return !a || a.sceneReady(UTF8ToString(scene)) ? 1 : 0;
});
// 0: the download started; 1: it could not.
EM_JS(int, gloop_page_save_file, (const char* name, const char* text), {
    try {
        var blob = new Blob([UTF8ToString(text)], {type: 'application/json'});
        var link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = UTF8ToString(name);
        document.body.appendChild(link);
        link.click();
        setTimeout(function () { URL.revokeObjectURL(link.href); link.remove(); }, 1000);
        return 0;
    } catch (e) {
        console.warn('saving ' + UTF8ToString(name) + ' failed: ' + e);
        return 1;
    }
});
// The picked file's text comes back through gloop_player_file; at most `limit` bytes are
// read, so a huge file costs nothing and still reads as too large.
EM_JS(int, gloop_page_pick_file, (int limit), {
    try {
        var input = document.createElement('input');
        input.type = 'file';
        input.accept = '.json,application/json';
        input.style.display = 'none';
        input.addEventListener('change', function () {
            var file = input.files && input.files[0];
            input.remove();
            if (!file) return;
            file.slice(0, limit).text().then(function (text) {
                Module.ccall('gloop_player_file', 'number', ['string'], [text]);
            });
        });
        document.body.appendChild(input);
        input.click();
        return 0;
    } catch (e) {
        console.warn('the file picker failed: ' + e);
        return 1;
    }
});
// clang-format on

namespace gloop::web {
namespace {

class PageArrivals : public Resources::AssetArrivals {
public:
    void Bytes(uint64_t& present, uint64_t& expected) const override {
        present = static_cast<uint64_t>(gloop_page_bytes(0));
        expected = static_cast<uint64_t>(gloop_page_bytes(1));
    }
    bool SceneReady(const std::string& scene) const override { return gloop_page_scene_ready(scene.c_str()) != 0; }
};

// The one pick the game is waiting for; the page's answer goes there and nowhere else.
struct PendingPick {
    std::string object, message;
    bool waiting = false;
};
PendingPick& Pending() {
    static PendingPick p;
    return p;
}

class PagePlayerFiles : public PlayerFiles {
public:
    bool Save(const std::string& name, const std::string& text, std::string& where) override {
        if (gloop_page_save_file(name.c_str(), text.c_str()) != 0) return false;
        where = "downloaded as " + name;
        return true;
    }
    bool Pick(const std::string& objectName, const std::string& message) override {
        // One byte past the largest backup: enough to tell that a file is too large.
        constexpr int kReadLimit = (1 << 20) + 1;
        if (gloop_page_pick_file(kReadLimit) != 0) return false;
        Pending() = {objectName, message, true};
        return true;
    }
};

}  // namespace

std::unique_ptr<Resources::AssetArrivals> MakePageArrivals() {
    if (!gloop_page_has_downloader()) return nullptr;
    return std::make_unique<PageArrivals>();
}

std::unique_ptr<PlayerFiles> MakePagePlayerFiles() { return std::make_unique<PagePlayerFiles>(); }

}  // namespace gloop::web

extern "C" {
/// The page's answer to a file pick: delivered once, to what the game asked for.
EMSCRIPTEN_KEEPALIVE int gloop_player_file(const char* text) {
    auto& pending = gloop::web::Pending();
    if (!pending.waiting || !text) return 0;
    pending.waiting = false;
    gloop::Device::PostMessage(pending.object, pending.message, text);
    return 1;
}
}
