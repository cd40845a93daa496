#include "app/runner.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"

namespace gloop {

using json = nlohmann::json;

namespace {

bool ParseInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Hooks that later subsystems provide (widget centres, canvases of components that own
// their texture); empty until registered.
std::function<bool(GameObject*, Vector2&)>& WidgetCentreHook() {
    static std::function<bool(GameObject*, Vector2&)> hook;
    return hook;
}
std::function<std::shared_ptr<Texture2D>(GameObject*)>& CanvasHook() {
    static std::function<std::shared_ptr<Texture2D>(GameObject*)> hook;
    return hook;
}

Vector2 ToPixels(float x, float y) {
    return {x * static_cast<float>(Screen::width()), y * static_cast<float>(Screen::height())};
}

bool ReadPoint(const json& j, Vector2& out) {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
    out = ToPixels(j[0].get<float>(), j[1].get<float>());
    return true;
}

bool ParsePhase(const std::string& s, TouchPhase& phase) {
    if (s == "began") phase = TouchPhase::Began;
    else if (s == "moved") phase = TouchPhase::Moved;
    else if (s == "stationary") phase = TouchPhase::Stationary;
    else if (s == "ended") phase = TouchPhase::Ended;
    else if (s == "canceled") phase = TouchPhase::Canceled;
    else return false;
    return true;
}

// The script is the event layer of a scripted run: it makes the same finger records as the
// touch tracker, with the ids the script names.
void SetTouch(InputFrame& in, int id, TouchPhase phase, Vector2 pos) {
    for (Finger& f : in.fingers)
        if (f.id == id) {
            f.position = pos;
            f.phase = phase;
            return;
        }
    Finger f;
    f.id = id;
    f.position = f.lastPosition = pos;
    f.phase = phase;
    in.fingers.push_back(f);
}

// After a frame has used the input: began/moved become stationary, lifted fingers go,
// pointer edges clear, a pressed key is released.
void AgeInput(InputFrame& in) {
    in.fingers.erase(std::remove_if(in.fingers.begin(), in.fingers.end(), [](const Finger& f) { return !f.down(); }),
                     in.fingers.end());
    for (Finger& f : in.fingers) {
        f.phase = TouchPhase::Stationary;
        f.lastPosition = f.position;
    }
    if (in.pointer.up) in.pointer.held = false;
    in.pointer.down = in.pointer.up = false;
    in.keysDown.clear();
}

std::shared_ptr<Texture2D> MainTextureOf(GameObject* go) {
    if (auto& hook = CanvasHook())
        if (auto tex = hook(go)) return tex;
    if (auto* r = go->GetComponent<Renderer>())
        if (auto m = r->sharedMaterial()) return m->mainTexture();
    return nullptr;
}

bool WriteFile(const std::string& file, const char* data, size_t size) {
    std::ofstream out(file, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

bool SavePng(const Texture2D& texture, const std::string& file) {
    const std::vector<uint8_t> png = texture.EncodeToPNG();
    return WriteFile(file, reinterpret_cast<const char*>(png.data()), png.size());
}

void SetWidgetCentreHook(std::function<bool(GameObject*, Vector2&)> hook) { WidgetCentreHook() = std::move(hook); }
void SetCanvasHook(std::function<std::shared_ptr<Texture2D>(GameObject*)> hook) { CanvasHook() = std::move(hook); }

std::optional<RunOptions> ParseRunOptions(int argc, char** argv, std::string& error) {
    RunOptions o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") o.headless = true;
        else if (a == "--scene") {
            if (!value(o.scene)) return std::nullopt;
        } else if (a == "--script") {
            if (!value(o.script)) return std::nullopt;
        } else if (a == "--dump") {
            if (!value(o.dump)) return std::nullopt;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return std::nullopt;
        } else if (a == "--store") {
            if (!value(o.store)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assets)) return std::nullopt;
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v.c_str(), o.frames)) {
                error = "--frames needs a count";
                return std::nullopt;
            }
        } else if (a == "--seed") {
            int seed = 0;
            if (!value(v) || !ParseInt(v.c_str(), seed)) {
                error = "--seed needs a number";
                return std::nullopt;
            }
            o.seed = static_cast<uint32_t>(seed);
        } else if (a == "--dpi") {
            int dpi = 0;
            if (!value(v) || !ParseInt(v.c_str(), dpi) || dpi < 20 || dpi > 2000) {
                error = "--dpi needs pixels per inch (20 to 2000)";
                return std::nullopt;
            }
            o.dpi = static_cast<float>(dpi);
        } else if (a == "--screen") {
            if (!value(v) || std::sscanf(v.c_str(), "%dx%d", &o.screenWidth, &o.screenHeight) != 2 ||
                o.screenWidth <= 0 || o.screenHeight <= 0 || o.screenWidth > 16384 || o.screenHeight > 16384) {
                error = "--screen needs WxH";
                return std::nullopt;
            }
        } else {
            error = "unknown argument " + a;
            return std::nullopt;
        }
    }
    if (o.scene.empty()) {
        error = "--scene NAME is required";
        return std::nullopt;
    }
    return o;
}

// ---- script ------------------------------------------------------------------------------

bool ScriptPlayer::Load(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read script " + file;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return LoadText(ss.str(), error);
}

bool ScriptPlayer::LoadText(const std::string& text, std::string& error) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        error = "script is not {\"steps\": [...]}";
        return false;
    }
    steps_ = doc["steps"];
    next_ = 0;
    framesLeft_ = 0;
    active_ = nullptr;
    for (size_t i = 0; i < steps_.size(); ++i)
        if (!steps_[i].is_object() || steps_[i].size() != 1) {
            error = "step " + std::to_string(i) + ": each step is an object with one key";
            return false;
        }
    return true;
}

bool ScriptPlayer::done() const { return framesLeft_ == 0 && next_ >= steps_.size(); }

bool ScriptPlayer::RunImmediate(const json& step, RunHost& host, std::string& error) {
    const std::string key = step.begin().key();
    const json& arg = step.begin().value();
    if (key == "touch") {
        int id = arg.value("id", 0);
        TouchPhase phase;
        if (!arg.is_object() || !ParsePhase(arg.value("phase", ""), phase) || !arg.contains("x") ||
            !arg.contains("y") || !arg["x"].is_number() || !arg["y"].is_number()) {
            error = "touch needs id, phase (began/moved/stationary/ended) and x, y";
            return false;
        }
        SetTouch(held_, id, phase, ToPixels(arg["x"].get<float>(), arg["y"].get<float>()));
    } else if (key == "pointer") {
        std::string phase = arg.is_object() ? arg.value("phase", "") : "";
        if (!arg.is_object() || !arg.contains("x") || !arg.contains("y") || !arg["x"].is_number() ||
            !arg["y"].is_number() || (phase != "down" && phase != "held" && phase != "up")) {
            error = "pointer needs phase (down/held/up) and x, y";
            return false;
        }
        held_.pointer.position = ToPixels(arg["x"].get<float>(), arg["y"].get<float>());
        held_.pointer.down = phase == "down";
        held_.pointer.up = phase == "up";
        held_.pointer.held = phase != "up";
    } else if (key == "key") {
        if (arg != "back") {
            error = "only the key \"back\" is known";
            return false;
        }
        held_.keysDown.push_back(KeyCode::Escape);
    } else if (key == "message") {
        if (!arg.is_object() || !arg.contains("object") || !arg.contains("name")) {
            error = "message needs object and name";
            return false;
        }
        GameObject* go = FindByPath(arg["object"].get<std::string>());
        if (!go) {
            error = "message: no object " + arg["object"].dump();
            return false;
        }
        MessageArg m;
        if (arg.contains("arg")) {
            const json& a = arg["arg"];
            if (a.is_number_integer()) m = MessageArg(a.get<int>());
            else if (a.is_number()) m = MessageArg(a.get<float>());
            else if (a.is_string()) m = MessageArg(a.get<std::string>());
            else if (a.is_array() && (a.size() == 3 || a.size() == 4)) {
                Color c{a[0].get<float>(), a[1].get<float>(), a[2].get<float>(),
                        a.size() == 4 ? a[3].get<float>() : 1.0f};
                m = MessageArg(c);
            }
        }
        go->SendMessage(arg["name"].get<std::string>(), m);
    } else if (key == "store") {
        if (!arg.is_object()) {
            error = "store needs an object of keys";
            return false;
        }
        for (auto& [k, v] : arg.items()) {
            if (v.is_number_integer()) Store::SetInt(k, v.get<int>());
            else if (v.is_number()) Store::SetFloat(k, v.get<float>());
            else if (v.is_string()) Store::SetString(k, v.get<std::string>());
            else {
                error = "store: " + k + " must be a number or a string";
                return false;
            }
        }
    } else if (key == "scene") {
        if (!arg.is_string()) {
            error = "scene needs a name";
            return false;
        }
        SceneManager::LoadScene(arg.get<std::string>());
    } else if (key == "dump") {
        if (!arg.is_string() || !WriteDump(arg.get<std::string>(), error)) {
            if (error.empty()) error = "dump needs a file";
            return false;
        }
    } else if (key == "screenshot") {
        if (!arg.is_string() || !host.Screenshot(arg.get<std::string>())) {
            error = "screenshot could not be written";
            return false;
        }
    } else if (key == "saveTexture") {
        if (!arg.is_object() || !arg.contains("object") || !arg.contains("file")) {
            error = "saveTexture needs object and file";
            return false;
        }
        GameObject* go = FindByPath(arg["object"].get<std::string>());
        auto tex = go ? MainTextureOf(go) : nullptr;
        if (!tex) {
            error = "saveTexture: no texture on " + arg["object"].dump();
            return false;
        }
        if (!SavePng(*tex, arg["file"].get<std::string>())) {
            error = "saveTexture: cannot write " + arg["file"].get<std::string>();
            return false;
        }
    } else {
        error = "unknown step '" + key + "'";
        return false;
    }
    return true;
}

// Steps that take frames (frames, drag, tap) become `active_`; the others run at once
// before the frame that follows them.
bool ScriptPlayer::NextFrame(RunHost& host, InputFrame& input, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = "step " + std::to_string(next_ - 1) + ": " + why;
        return false;
    };
    while (framesLeft_ == 0) {
        if (next_ >= steps_.size()) {
            // Out of steps: the input stays held for frames the caller runs on its own.
            producedFrame_ = false;
            input = held_;
            AgeInput(held_);
            return true;
        }
        const json& step = steps_[next_++];
        const std::string key = step.begin().key();
        const json& arg = step.begin().value();
        if (key == "frames") {
            if (!arg.is_number_integer() || arg.get<int>() < 0) return fail("frames needs a count");
            framesLeft_ = arg.get<int>();
            active_ = step;
        } else if (key == "drag") {
            json drags = arg.is_array() ? arg : json::array({arg});
            int n = -1;
            for (auto& d : drags) {
                Vector2 a, b;
                if (!d.is_object() || !ReadPoint(d.value("from", json()), a) || !ReadPoint(d.value("to", json()), b) ||
                    !d.contains("frames") || !d["frames"].is_number_integer() || d["frames"].get<int>() < 1)
                    return fail("drag needs id, from [x, y], to [x, y] and frames >= 1");
                n = std::max(n, d["frames"].get<int>() + (d.value("release", false) ? 1 : 0));
            }
            // Frame 0 puts the finger down at `from`, frames 1..N move it to `to`, and a
            // released drag lifts it in one more frame.
            framesLeft_ = n + 1;
            active_ = drags;
            activeFrame_ = 0;
        } else if (key == "tap") {
            GameObject* go = arg.is_string() ? FindByPath(arg.get<std::string>()) : nullptr;
            Vector2 centre;
            if (!go) return fail("tap: no object " + arg.dump());
            if (!WidgetCentreHook()) return fail("tap: not available yet (no widget layer)");
            if (!WidgetCentreHook()(go, centre)) return fail("tap: " + arg.dump() + " is not a widget on screen");
            framesLeft_ = 2;
            active_ = json{{"tapAt", {centre.x, centre.y}}};
            activeFrame_ = 0;
        } else if (!RunImmediate(step, host, error)) {
            return fail(error);
        }
    }
    --framesLeft_;
    producedFrame_ = true;
    if (active_.is_array()) {
        for (auto& d : active_) {
            int id = d.value("id", 0), n = d["frames"].get<int>();
            Vector2 a, b;
            ReadPoint(d["from"], a);
            ReadPoint(d["to"], b);
            if (activeFrame_ == 0) SetTouch(held_, id, TouchPhase::Began, a);
            else if (activeFrame_ <= n) SetTouch(held_, id, TouchPhase::Moved, a + (b - a) * (float(activeFrame_) / n));
            else if (activeFrame_ == n + 1 && d.value("release", false)) SetTouch(held_, id, TouchPhase::Ended, b);
        }
    } else if (active_.is_object() && active_.contains("tapAt")) {
        Vector2 at{active_["tapAt"][0].get<float>(), active_["tapAt"][1].get<float>()};
        held_.pointer.position = at;
        held_.pointer.down = activeFrame_ == 0;
        held_.pointer.held = activeFrame_ == 0;
        held_.pointer.up = activeFrame_ == 1;
    }
    ++activeFrame_;
    input = held_;
    AgeInput(held_);
    return true;
}

// ---- run inputs --------------------------------------------------------------------------

bool RunInputs::Start(const RunOptions& options, bool live, std::string& error) {
    scripted_ = !options.script.empty();
    live_ = live;
    framesLeft_ = options.frames;
    counted_ = options.frames > 0;
    return !scripted_ || player_.Load(options.script, error);
}

RunInputs::Next RunInputs::Choose(RunHost& host, InputFrame& input, std::string& error) {
    if (scripted_) {
        if (!player_.done()) {
            if (!player_.NextFrame(host, input, error)) return Next::Fail;
            if (player_.producedFrame()) return Next::Play;
            // It ended with steps that take no frame: the extra frames follow at once.
        }
        if (framesLeft_-- <= 0) return Next::Stop;
        player_.NextFrame(host, input, error);  // out of steps: only the held input
        return Next::Play;
    }
    if (live_ && !counted_) return Next::Play;
    if (framesLeft_-- <= 0) return Next::Stop;
    if (!live_) input = InputFrame{};
    return Next::Play;
}

// ---- dump --------------------------------------------------------------------------------

json BuildDump() {
    json dump;
    dump["scene"] = SceneManager::activeSceneName();
    dump["frame"] = Time::frameCount();
    dump["time"] = Time::time();
    json store = json::parse(Store::ToJson(), nullptr, false);
    json flat = json::object();
    for (const char* section : {"ints", "floats", "strings"})
        if (store.contains(section))
            for (auto& [k, v] : store[section].items()) flat[k] = v;
    dump["store"] = flat;
    json objects = json::array();
    json state = json::object();
    Engine::ForEachObject([&](GameObject& go) {
        json o;
        o["path"] = go.path();
        o["active"] = go.activeInHierarchy();
        json comps = json::object();
        for (auto& c : go.components()) {
            if (!c->alive()) continue;
            json fields = json::object();
            DumpWriter w(fields);
            c->DumpFields(w);
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) fields["enabled"] = b->enabled();
            comps[c->typeName()] = fields;
            json st = json::object();
            DumpWriter sw(st);
            if (c->DumpState(sw) && !state.contains(c->typeName())) state[c->typeName()] = st;
        }
        o["components"] = comps;
        objects.push_back(o);
    });
    dump["objects"] = objects;
    dump["state"] = state;
    dump["log"] = {{"warnings", Log::Warnings()}, {"errors", Log::Errors()}};
    return dump;
}

bool WriteDump(const std::string& file, std::string& error) {
    const std::string text = BuildDump().dump(1) + "\n";
    if (!WriteFile(file, text.data(), text.size())) {
        error = "cannot write dump " + file;
        return false;
    }
    return true;
}

int FinishRun(const RunOptions& options, RunHost& host, int code) {
    std::string error;
    if (!options.dump.empty() && !WriteDump(options.dump, error)) {
        std::fprintf(stderr, "gloop: %s\n", error.c_str());
        code = code ? code : 4;
    }
    if (!options.screenshot.empty() && !host.Screenshot(options.screenshot)) {
        std::fprintf(stderr, "gloop: cannot write %s\n", options.screenshot.c_str());
        code = code ? code : 4;
    }
    return code;
}

// ---- headless run ------------------------------------------------------------------------

namespace {
// Headless has no picture: a screenshot is the camera's background colour, so that the
// step behaves the same as on a real backend.
struct HeadlessHost : RunHost {
    bool Screenshot(const std::string& file) override {
        Color bg = Camera::main() ? Camera::main()->backgroundColor : Color::black();
        Texture2D img(std::max(1, Screen::width() / 4), std::max(1, Screen::height() / 4), bg);
        return SavePng(img, file);
    }
};
}  // namespace

int RunHeadless(const RunOptions& options) {
    EngineConfig config;
    config.assetsRoot = options.assets;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.seed = options.seed;
    if (!options.store.empty()) config.store = MakeFileStoreBackend(options.store);
    Engine::Init(std::move(config));
    Engine::SetScreenDpi(options.dpi);
    RegisterAllComponents();
    if (!SceneManager::LoadSceneNow(options.scene)) {
        std::fprintf(stderr, "gloop: scene '%s' not found under %s/Scenes\n", options.scene.c_str(),
                     options.assets.c_str());
        return 2;
    }
    HeadlessHost host;
    RunInputs inputs;
    std::string error;
    if (!inputs.Start(options, false, error)) {
        std::fprintf(stderr, "gloop: %s\n", error.c_str());
        return 2;
    }
    InputFrame input;
    int code = 0;
    while (true) {
        const RunInputs::Next next = inputs.Choose(host, input, error);
        if (next == RunInputs::Next::Stop) break;
        if (next == RunInputs::Next::Fail) {
            std::fprintf(stderr, "gloop: script %s\n", error.c_str());
            code = 3;
            break;
        }
        Engine::Frame(input);
    }
    code = FinishRun(options, host, code);
    Engine::Shutdown();
    return code;
}

}  // namespace gloop
