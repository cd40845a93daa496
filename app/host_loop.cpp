#include "app/host_loop.h"

#include <cstring>
#include <ctime>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/pictures.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/texture.h"
#include "platform/engine/time.h"

namespace gloop {

namespace {

double MillisecondsBetween(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// "<product>-YYYYmmdd-HHMMSS.png" in the player's pictures folder.
std::string CaptureName(const std::string& folder) {
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    return folder + "/" + Application::productName() + "-" + stamp + ".png";
}

// The game's own screenshots (the drawing mode's camera button) read this loop's frame.
class LoopScreenReader : public ScreenReader {
public:
    explicit LoopScreenReader(HostLoop& loop) : loop_(loop) {}
    bool ReadScreen(Texture2D& out) override { return loop_.ReadFrame(out); }

private:
    HostLoop& loop_;
};

}  // namespace

HostLoop::HostLoop(PlatformWindow& window, RunOptions options) : window_(window), options_(std::move(options)) {}

HostLoop::~HostLoop() {
    if (booted_) Close();
}

int HostLoop::Boot() {
    std::string why;
    if (!inputs_.Start(options_, true, why)) {
        error_ = "script " + why;
        return inputs_.player().brokenStep() ? 3 : 2;
    }
    EngineConfig config;
    config.assetsRoot = options_.assets;
    config.screenWidth = window_.width();
    config.screenHeight = window_.height();
    config.seed = options_.seed;
    // A script plays the same frames as headless; a person gets the measured frame time.
    config.fixedFrameTime = inputs_.scripted() ? options_.frameTime : 0.0;
    config.persistentDataPath = window_.dataFolder();
    config.store = options_.store.empty() ? window_.OpenStore() : MakeFileStoreBackend(options_.store);
    Engine::Init(std::move(config));
    Log::SetEcho(true);
    // The game's pictures go into the window's pictures folder, staged in its data folder;
    // a device with its own way (the page's download) replaces the saver next.
    Pictures::SetScreenReader(std::make_unique<LoopScreenReader>(*this));
    Pictures::SetSaver(Pictures::MakeFolderSaver(window_.picturesFolder(), window_.dataFolder()));
    window_.InstallDeviceServices();
    RegisterAllComponents();
    booted_ = true;

    if (!renderer_.Init()) {
        error_ = "the renderer could not start (see the log above)";
        Close();
        return 1;
    }
    // Browsers let audio start only inside a gesture; elsewhere it opens now.
    if (window_.audioStartsAtOnce()) audio_.Open();
    window_.onGesture = [this] {
        if (!audio_.open()) audio_.Open();
    };
    window_.onVisibility = [this](bool hidden) {
        if (hidden) Pause();
        else Resume();
    };
    Engine::SetRenderHook([this] { Draw(); });
    if (!SceneManager::LoadSceneNow(StartScene(options_), &why)) {
        error_ = SceneNotLoadedText(options_, why);
        Log::Error(error_);
        Close();
        return 2;
    }
    last_ = Clock::now();
    return 0;
}

// The numbers are the "Host frame" steps of docs/architecture.md.
bool HostLoop::Frame() {
    const Clock::time_point start = Clock::now();
    // 1. The backend's events: this frame's fingers and keys, quit and capture requests.
    WindowEvents events;
    InputFrame input = window_.PollEvents(events);
    if (events.quit || Application::quitRequested()) return false;
    // 2. The screen follows the window's drawing size.
    Engine::SetScreenSize(window_.width(), window_.height());
    Engine::SetScreenDpi(options_.dpi > 0 ? options_.dpi : window_.dpi());
    float insetL, insetB, insetR, insetT;
    window_.safeInsets(insetL, insetB, insetR, insetT);
    Engine::SetSafeInsets(insetL, insetB, insetR, insetT);
    // 3. A script, when there is one, owns the fingers; the person at the window only watches.
    std::string why;
    switch (inputs_.Choose(*this, input, why)) {
        case RunInputs::Next::Play:
            break;
        case RunInputs::Next::Stop:
            return false;
        case RunInputs::Next::Fail:
            error_ = "script " + why;
            code_ = 3;
            return false;
    }
    // 4. The engine's frame (its own numbered steps), drawing in its render step (Draw).
    const float dt = static_cast<float>(MillisecondsBetween(last_, start) / 1000.0);
    last_ = start;
    Engine::Frame(input, dt);
    // 5. Sound follows the frame's audio sources.
    audio_.Update();
    // 6. A capture the player asked for, taken before the swap.
    if (events.screenshot && !window_.picturesFolder().empty()) {
        const std::string file = CaptureName(window_.picturesFolder());
        if (Screenshot(file)) Log::Info("Screenshot saved to " + file);
        else Log::Warning("Screenshot could not be written to " + file);
    }
    // 7. The drawn frame is shown.
    window_.Present();
    ++framesDrawn_;
    ++timedFrames_;
    frameMs_ += MillisecondsBetween(start, Clock::now());
    return true;
}

void HostLoop::Pause() {
    if (paused_ || !booted_) return;
    paused_ = true;
    // A hidden page may never come back (phones kill background tabs): write the store now.
    Store::Save();
    Engine::SetPaused(true);
    audio_.SetSuspended(true);
}

void HostLoop::Resume() {
    if (!paused_ || !booted_) return;
    paused_ = false;
    Engine::SetPaused(false);
    audio_.SetSuspended(false);
    last_ = Clock::now();
}

int HostLoop::Shutdown() {
    if (!booted_) return code_;
    const int code = FinishRun(options_, *this, code_);
    Close();
    return code;
}

void HostLoop::Close() {
    Engine::SetRenderHook(nullptr);
    Pictures::SetScreenReader(nullptr);  // it reads through this loop's renderer
    window_.onGesture = nullptr;
    window_.onVisibility = nullptr;
    Store::Save();
    audio_.Close();
    renderer_.Shutdown();
    Engine::Shutdown();
    booted_ = false;
}

void HostLoop::ResetTimes() {
    frameMs_ = renderMs_ = 0;
    timedFrames_ = 0;
}

void HostLoop::Draw() {
    const Clock::time_point start = Clock::now();
    ui_.Clear();
    BuildUiDrawList(ui_);
    renderer_.DrawFrame(window_.width(), window_.height(), &ui_);
    renderMs_ += MillisecondsBetween(start, Clock::now());
}

bool HostLoop::ReadFrame(Texture2D& out) {
    Draw();
    std::vector<uint8_t> rgba;
    const int w = window_.width(), h = window_.height();
    if (!renderer_.ReadPixels(w, h, rgba)) return false;
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window is opaque
    // glReadPixels rows run bottom-up, as Texture2D's do, so the pixels copy straight in.
    out = Texture2D(w, h);
    std::memcpy(out.data(), rgba.data(), rgba.size());
    return true;
}

bool HostLoop::Screenshot(const std::string& file) {
    Texture2D image;
    return ReadFrame(image) && SavePng(image, file);
}

}  // namespace gloop
