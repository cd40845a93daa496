/*
 * Turns the command line into RunOptions, plays a JSON script as one InputFrame per engine frame,
 * runs the game without a window, and writes the results at the end. A script passes CheckStep as
 * a whole while loading, so playing it reads values without testing them again. For each frame the
 * host asks RunInputs::Choose, which takes the input from ScriptPlayer::NextFrame when there is a
 * script, and then runs the engine. Fingers, pointer and keys live in `held_` between frames, and
 * AgeInput moves them on after each copy. The window's host loop shares Choose and FinishRun with
 * RunHeadless, and FinishRun must come before the engine shuts down.
 */
#include "app/runner.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/engine.h"
#include "platform/engine/json_text.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/pictures.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"

namespace gloop {

using json = nlohmann::json;

namespace {

// ---- step checks: every value a step reads is checked here first, so reading it later
// cannot throw (a wrong JSON type) or convert out of range (undefined behaviour).

bool IsInt(const json& j) {
    // Unsigned values are compared as unsigned first: one above the long long range would turn
    // negative in the signed read below. 2147483647 passes and 2147483648 does not. A value
    // written as 3.0 is a float to the JSON library and fails here.
    if (j.is_number_unsigned()) return j.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
    if (!j.is_number_integer()) return false;
    const long long v = j.get<long long>();
    return v >= INT_MIN && v <= INT_MAX;
}
// Whole numbers pass too, since is_number covers them. The limit is FLT_MAX because the steps read
// these values as float, so 1e39 is turned down although a double holds it.
bool IsFloat(const json& j) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    return std::isfinite(d) && std::fabs(d) <= FLT_MAX;
}
// The size is tested before j[0] and j[1] are read, so a short array is rejected without indexing
// past its end.
bool IsPoint(const json& j) { return j.is_array() && j.size() == 2 && IsFloat(j[0]) && IsFloat(j[1]); }

// These must stay the same words that ParsePhase knows: CheckStep accepts a touch by this list and
// RunImmediate then ignores ParsePhase's result.
const char* kPhases[] = {"began", "moved", "stationary", "ended", "canceled"};

// A missing id is accepted, because touch and drag both read it as finger 0.
bool CheckFinger(const json& arg, const char* step, std::string& why) {
    if (arg.contains("id") && !IsInt(arg["id"])) {
        why = std::string(step) + ": id must be a whole number (a 32-bit int), not " + arg["id"].dump();
        return false;
    }
    return true;
}

bool CheckDrag(const json& d, std::string& why) {
    if (!d.is_object() || !CheckFinger(d, "drag", why)) {
        // An empty `why` means the value was not an object at all; otherwise CheckFinger has
        // already given the more exact reason. This relies on CheckStep clearing `why` at its
        // start.
        if (why.empty()) why = "drag needs an object {id, from, to, frames, release}";
        return false;
    }
    if (!d.contains("from") || !IsPoint(d["from"]) || !d.contains("to") || !IsPoint(d["to"])) {
        why = "drag needs from [x, y] and to [x, y] (numbers)";
        return false;
    }
    // The upper limit leaves room for the frames NextFrame adds: one to put the finger down and
    // one to lift it, at most 100000002, still an int.
    if (!d.contains("frames") || !IsInt(d["frames"]) || d["frames"].get<int>() < 1 ||
        d["frames"].get<int>() > 100000000) {
        why = "drag needs frames >= 1";
        return false;
    }
    if (d.contains("release") && !d["release"].is_boolean()) {
        why = "drag: release must be true or false, not " + d["release"].dump();
        return false;
    }
    return true;
}

bool CheckMessageArg(const json& a, std::string& why) {
    // Whole numbers are settled before the general number test, which they would pass as well. One
    // too big for an int is therefore an error and is not quietly sent as a rounded float.
    if (a.is_number_integer()) {
        if (IsInt(a)) return true;
        why = "message: arg " + a.dump() + " does not fit a 32-bit int";
        return false;
    }
    if (a.is_number()) {
        if (IsFloat(a)) return true;
        why = "message: arg " + a.dump() + " does not fit a float";
        return false;
    }
    if (a.is_string()) return true;
    if (a.is_array() && (a.size() == 3 || a.size() == 4) && std::all_of(a.begin(), a.end(), IsFloat)) return true;
    why = "message: arg must be a number, a string or a colour [r, g, b(, a)] of numbers, not " + a.dump();
    return false;
}

bool ParseInt(const char* s, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    // The whole text must be a number: for "12x" `end` stops at the x and the value is refused.
    // Numbers too big for a long come back from strtol as its limits, which the range test also
    // refuses.
    if (!end || *end || v < 0 || v > 100000000) return false;
    out = static_cast<int>(v);
    return true;
}

// Hooks that later subsystems provide (widget centres, canvases of components that own
// their texture); empty until registered.
std::function<bool(GameObject*, Vector2&)>& WidgetCentreHook() {
    // A static inside the function exists from the first call on, so a hook can be set from any
    // file without depending on the order in which globals are built. The setter and the readers
    // share this one object through the reference.
    static std::function<bool(GameObject*, Vector2&)> hook;
    return hook;
}
std::function<std::shared_ptr<Texture2D>(GameObject*)>& CanvasHook() {
    static std::function<std::shared_ptr<Texture2D>(GameObject*)> hook;
    return hook;
}

// Script coordinates are fractions of the screen: x = 0.5 on a screen 800 wide is pixel 400. The
// size is read at the moment of the call, so one script fits different screens. Values outside 0
// to 1 are not clamped.
Vector2 ToPixels(float x, float y) {
    return {x * static_cast<float>(Screen::width()), y * static_cast<float>(Screen::height())};
}

bool ReadPoint(const json& j, Vector2& out) {
    // On false `out` is left as it was. NextFrame does not look at the result, since CheckDrag has
    // already proved both points.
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
    // A known id keeps its lastPosition, which AgeInput set to the place of the previous frame, so
    // the difference is this frame's movement. Two touch steps for one id with no frame between
    // them leave just the later phase, so "began" and "ended" need a frames step between them to
    // be seen.
    for (Finger& f : in.fingers)
        if (f.id == id) {
            f.position = pos;
            f.phase = phase;
            return;
        }
    Finger f;
    f.id = id;
    // A new finger starts with both positions equal, so its first frame shows no movement.
    f.position = f.lastPosition = pos;
    f.phase = phase;
    in.fingers.push_back(f);
}

// After a frame has used the input: began/moved become stationary, lifted fingers go,
// pointer edges clear, a pressed key is released.
void AgeInput(InputFrame& in) {
    // Lifted fingers have to go before the loop below, which overwrites the phase that marks them
    // as lifted.
    in.fingers.erase(std::remove_if(in.fingers.begin(), in.fingers.end(), [](const Finger& f) { return !f.down(); }),
                     in.fingers.end());
    for (Finger& f : in.fingers) {
        f.phase = TouchPhase::Stationary;
        f.lastPosition = f.position;
    }
    // `up` is read here before the next line clears it. A pointer that went down without going up
    // stays held in the following frames.
    if (in.pointer.up) in.pointer.held = false;
    in.pointer.down = in.pointer.up = false;
    in.keysDown.clear();
}

std::shared_ptr<Texture2D> MainTextureOf(GameObject* go) {
    // The hook comes first because some components paint into a texture of their own. When it is
    // not set or returns null, the material of the object's renderer is tried, and null at the end
    // means there is no texture.
    if (auto& hook = CanvasHook())
        if (auto tex = hook(go)) return tex;
    if (auto* r = go->GetComponent<Renderer>())
        if (auto m = r->sharedMaterial()) return m->mainTexture();
    return nullptr;
}

bool WriteFile(const std::string& file, const char* data, size_t size) {
    // Binary mode keeps PNG bytes unchanged on any platform. A stream that failed to open ignores
    // the write and stays failed, so the test on return covers the opening too.
    std::ofstream out(file, std::ios::binary);
    out.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace

// Checks the shape of a step, not whether it can succeed: objects, widgets and scene names are
// looked up when the step is played, because earlier steps may change what exists. A new kind of
// step needs a branch here and one in RunImmediate or NextFrame.
bool CheckStep(const json& step, std::string& why) {
    why.clear();
    if (!step.is_object() || step.size() != 1) {
        why = "each step is an object with one key, not " + step.dump();
        return false;
    }
    const std::string key = step.begin().key();
    const json& arg = step.begin().value();
    // Returns false so that a branch can set the reason and leave in one statement.
    auto fail = [&](const std::string& text) {
        why = text;
        return false;
    };
    auto isPhase = [](const json& p, std::initializer_list<const char*> allowed) {
        if (!p.is_string()) return false;
        for (const char* a : allowed)
            if (p == a) return true;
        return false;
    };
    if (key == "frames") {
        // Zero is allowed: NextFrame then has no frame to give for the step and goes straight on
        // to the next one.
        if (!IsInt(arg) || arg.get<int>() < 0) return fail("frames needs a count (a whole number >= 0)");
    } else if (key == "touch") {
        if (!arg.is_object()) return fail("touch needs {id, phase, x, y}");
        if (!CheckFinger(arg, "touch", why)) return false;
        if (!arg.contains("phase") ||
            !isPhase(arg["phase"], {kPhases[0], kPhases[1], kPhases[2], kPhases[3], kPhases[4]}))
            return fail("touch needs id, phase (began/moved/stationary/ended) and x, y");
        if (!arg.contains("x") || !IsFloat(arg["x"]) || !arg.contains("y") || !IsFloat(arg["y"]))
            return fail("touch needs numbers x and y");
    } else if (key == "drag") {
        // An empty list would leave NextFrame with n = -1 and so 0 frames, a drag that silently
        // does nothing.
        if (arg.is_array() && arg.empty()) return fail("drag needs at least one finger");
        // A single object is wrapped into a list of one, so one finger and several fingers go
        // through the same checks. NextFrame wraps it the same way.
        for (const json& d : arg.is_array() ? arg : json::array({arg}))
            if (!CheckDrag(d, why)) return false;
    } else if (key == "pointer") {
        if (!arg.is_object() || !arg.contains("phase") || !isPhase(arg["phase"], {"down", "held", "up"}) ||
            !arg.contains("x") || !IsFloat(arg["x"]) || !arg.contains("y") || !IsFloat(arg["y"]))
            return fail("pointer needs phase (down/held/up) and numbers x, y");
    } else if (key == "key") {
        if (arg != "back") return fail("only the key \"back\" is known");
    } else if (key == "tap") {
        if (!arg.is_string() || arg.get<std::string>().empty()) return fail("tap needs the path of a widget");
    } else if (key == "message") {
        if (!arg.is_object() || !arg.contains("object") || !arg["object"].is_string() || !arg.contains("name") ||
            !arg["name"].is_string())
            return fail("message needs object (a path) and name (a message name)");
        if (arg.contains("arg") && !CheckMessageArg(arg["arg"], why)) return false;
    } else if (key == "store") {
        if (!arg.is_object()) return fail("store needs an object of keys");
        for (auto& [k, v] : arg.items()) {
            // Whole numbers and fractions are tested apart because RunImmediate stores them by
            // different calls, SetInt and SetFloat. Booleans, null, lists and objects have no such
            // call and are refused below.
            if (v.is_number_integer() && !IsInt(v))
                return fail("store: " + k + " = " + v.dump() + " does not fit a 32-bit int");
            if (v.is_number() && !v.is_number_integer() && !IsFloat(v))
                return fail("store: " + k + " = " + v.dump() + " does not fit a float");
            if (!v.is_number() && !v.is_string()) return fail("store: " + k + " must be a number or a string");
        }
    } else if (key == "scene") {
        if (!arg.is_string() || arg.get<std::string>().empty()) return fail("scene needs the name of a scene");
    } else if (key == "dump" || key == "screenshot") {
        if (!arg.is_string() || arg.get<std::string>().empty()) return fail(key + " needs a file name");
    } else if (key == "saveTexture") {
        if (!arg.is_object() || !arg.contains("object") || !arg["object"].is_string() || !arg.contains("file") ||
            !arg["file"].is_string() || arg["file"].get<std::string>().empty())
            return fail("saveTexture needs object (a path) and file (a file name)");
    } else {
        return fail("unknown step '" + key + "'");
    }
    return true;
}

const char* UsageText() {
    // The exit codes listed here are set in several places: FinishRun gives 4 and 5, the two
    // Report functions 2 and 3, and the host loop and main repeat some of them. A change to one
    // has to be carried through to the others and to this text.
    return "usage: gloop [--headless] [--scene NAME] [--script FILE] [--dump FILE] [--screenshot FILE]\n"
           "             [--frames N] [--frame-time S] [--seed N] [--store FILE] [--screen WxH] [--dpi N]\n"
           "             [--assets DIR]\n"
           "       gloop --help\n"
           "Without --scene the game starts at its first scene (the splash). Without --headless a\n"
           "window opens; --assets defaults to the first of ./assets, the folder\n"
           "beside the program and the installed data folder that holds scenes.\n"
           "Headless and scripted runs step 1/60 s a frame, or --frame-time seconds (0.001 to 1; the\n"
           "engine caps a frame at 1/3 s), as a slow phone would.\n"
           "Exit codes: 0 done, 1 no display or renderer, 2 bad arguments or scene, 3 broken script step,\n"
           "4 dump or screenshot not written, 5 the --store file not written.\n";
}

std::string FindAssetsFolder(std::string& searched) {
    namespace fs = std::filesystem;
    // The order is the priority, and the first folder that has a Scenes folder inside wins. A
    // plain "assets" folder without scenes is passed over.
    std::vector<fs::path> candidates{"assets"};
    std::error_code ec;
    // The error_code form reports failure without throwing, so where this link cannot be read the
    // search goes on without the two folders that depend on it. For /usr/bin/gloop they are
    // /usr/bin/assets and /usr/share/gloop/assets.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        candidates.push_back(exe.parent_path() / "assets");
        candidates.push_back(exe.parent_path().parent_path() / "share" / "gloop" / "assets");
    }
#ifdef GLOOP_INSTALLED_ASSETS
    candidates.push_back(GLOOP_INSTALLED_ASSETS);
#endif
    searched.clear();
    for (const fs::path& c : candidates) {
        // The list is filled even when the search succeeds, up to and including the folder that
        // was chosen. A non-empty list therefore does not mean that nothing was found.
        searched += (searched.empty() ? "" : ", ") + c.string();
        if (fs::is_directory(c / "Scenes", ec)) return c.string();
    }
    // The fallback gives the later scene loading a path to fail on, so the user gets the message
    // with the searched folders.
    return "assets";
}

bool SavePng(const Texture2D& texture, const std::string& file) {
    const std::vector<uint8_t> png = texture.EncodeToPNG();
    return WriteFile(file, reinterpret_cast<const char*>(png.data()), png.size());
}

// Both setters replace the earlier hook. RegisterAllComponents calls them, so it has to run before
// a script reaches a tap or saveTexture step.
void SetWidgetCentreHook(std::function<bool(GameObject*, Vector2&)> hook) { WidgetCentreHook() = std::move(hook); }
void SetCanvasHook(std::function<std::shared_ptr<Texture2D>(GameObject*)> hook) { CanvasHook() = std::move(hook); }

// Returns nothing, with `error` set, at the first bad argument. When an option is repeated the
// last value counts.
std::optional<RunOptions> ParseRunOptions(int argc, char** argv, std::string& error) {
    RunOptions o;
    bool assetsGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next word and moves `i` past it, so the loop does not read it as an option.
        // The word is not examined: "--scene --headless" asks for a scene called "--headless".
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            // Leaves at once: later arguments are not checked and the assets folder is not
            // searched for.
            o.help = true;
            return o;
        }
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
            assetsGiven = true;
        } else if (a == "--frames") {
            if (!value(v) || !ParseInt(v.c_str(), o.frames)) {
                // Replaces the text that `value` may have set, so a missing number and a bad one
                // give the same message.
                error = "--frames needs a count";
                return std::nullopt;
            }
        } else if (a == "--frame-time") {
            char* end = nullptr;
            const double t = value(v) ? std::strtod(v.c_str(), &end) : 0.0;
            // `end` is still null when the value was missing, which makes that case fail here too.
            // The range is written as a negated test so that "nan", which compares false with
            // everything, is refused.
            if (!end || *end || !(t >= 0.001 && t <= 1.0)) {
                error = "--frame-time needs seconds (0.001 to 1)";
                return std::nullopt;
            }
            o.frameTime = t;
        } else if (a == "--seed") {
            int seed = 0;
            if (!value(v) || !ParseInt(v.c_str(), seed)) {
                error = "--seed needs a number";
                return std::nullopt;
            }
            // ParseInt lets through 0 to 100000000, so the cast to unsigned changes no value.
            o.seed = static_cast<uint32_t>(seed);
        } else if (a == "--dpi") {
            int dpi = 0;
            if (!value(v) || !ParseInt(v.c_str(), dpi) || dpi < 20 || dpi > 2000) {
                error = "--dpi needs pixels per inch (20 to 2000)";
                return std::nullopt;
            }
            o.dpi = static_cast<float>(dpi);
        } else if (a == "--screen") {
            // The numbers go straight into `o`, which does no harm on failure because `o` is then
            // dropped. "1080x1920" gives a width of 1080 and a height of 1920.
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
    // With --assets the list of searched folders stays empty, and SceneNotLoadedText uses that to
    // leave out its hint about the search.
    if (!assetsGiven) o.assets = FindAssetsFolder(o.assetsSearched);
    return o;  // no --scene: the game's first scene (StartScene)
}

std::string StartScene(const RunOptions& options) {
    if (!options.scene.empty()) return options.scene;
    const auto& list = SceneManager::buildScenes();
    // The test keeps front() from being called on an empty list; the caller then gets an empty
    // name.
    return list.empty() ? std::string() : list.front();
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

// Checks all steps before any is played, so a mistake in step 10 stops the run before step 0 has
// had an effect. brokenStep() tells the two kinds of failure apart: true for a bad step (exit code
// 3), false for text that is not a script (exit code 2).
bool ScriptPlayer::LoadText(const std::string& text, std::string& error) {
    brokenStep_ = false;
    std::string parseError;
    json doc = ParseJsonText(text, &parseError);
    if (doc.is_discarded()) {
        error = "script is not JSON: " + parseError;
        return false;
    }
    if (!doc.is_object() || !doc.contains("steps") || !doc["steps"].is_array()) {
        error = "script is not {\"steps\": [...]}";
        return false;
    }
    steps_ = doc["steps"];
    next_ = 0;
    framesLeft_ = 0;
    active_ = nullptr;
    for (size_t i = 0; i < steps_.size(); ++i) {
        std::string why;
        if (!CheckStep(steps_[i], why)) {
            error = "step " + std::to_string(i) + ": " + why;
            brokenStep_ = true;
            // The steps before the bad one are dropped too, so done() is true and none of them can
            // be played.
            steps_ = json::array();
            return false;
        }
    }
    return true;
}

// Both parts are needed: a last step of {"frames": 2} moves `next_` to the end while its frames
// are still to come, and a last dump step has no frames but must still be reached.
bool ScriptPlayer::done() const { return framesLeft_ == 0 && next_ >= steps_.size(); }

// Runs a step that takes no frame. Input steps only change `held_`, which the game sees with the
// next frame that is produced. The error carries no step number; NextFrame puts it in front.
bool ScriptPlayer::RunImmediate(const json& step, RunHost& host, std::string& error) {
    const std::string key = step.begin().key();
    const json& arg = step.begin().value();
    // A host may set `outputPath` to send the script's files elsewhere; without it the name is
    // used as written.
    auto output = [&](const json& name) {
        return outputPath ? outputPath(name.get<std::string>()) : name.get<std::string>();
    };
    // CheckStep has vouched for every type and range read below.
    if (key == "touch") {
        const int id = arg.contains("id") ? arg["id"].get<int>() : 0;
        // The start value never reaches the game, since CheckStep lets through only phases that
        // ParsePhase knows.
        TouchPhase phase = TouchPhase::Began;
        ParsePhase(arg["phase"].get<std::string>(), phase);
        SetTouch(held_, id, phase, ToPixels(arg["x"].get<float>(), arg["y"].get<float>()));
    } else if (key == "pointer") {
        const std::string phase = arg["phase"].get<std::string>();
        held_.pointer.position = ToPixels(arg["x"].get<float>(), arg["y"].get<float>());
        // "down" sets both `down` and `held`, "held" only `held`, and "up" only `up`. AgeInput
        // clears the two edges after one frame.
        held_.pointer.down = phase == "down";
        held_.pointer.up = phase == "up";
        held_.pointer.held = phase != "up";
    } else if (key == "key") {
        // No test of the value is needed, as CheckStep accepts only "back". The key is down for
        // one frame, because AgeInput empties the list.
        held_.keysDown.push_back(KeyCode::Escape);
    } else if (key == "message") {
        GameObject* go = FindByPath(arg["object"].get<std::string>());
        if (!go) {
            error = "message: no object " + arg["object"].dump();
            return false;
        }
        MessageArg m;
        if (arg.contains("arg")) {
            const json& a = arg["arg"];
            // The integer test must come first, since is_number is true for whole numbers as well.
            // An arg of 3 is sent as an int and 3.0 as a float, so the way a script writes a
            // number chooses the type the receiver gets.
            if (a.is_number_integer()) m = MessageArg(a.get<int>());
            else if (a.is_number()) m = MessageArg(a.get<float>());
            else if (a.is_string()) m = MessageArg(a.get<std::string>());
            else if (a.is_array() && (a.size() == 3 || a.size() == 4)) {
                // A colour of three numbers is opaque: [1, 0, 0] becomes (1, 0, 0, 1).
                Color c{a[0].get<float>(), a[1].get<float>(), a[2].get<float>(),
                        a.size() == 4 ? a[3].get<float>() : 1.0f};
                m = MessageArg(c);
            }
        }
        go->SendMessage(arg["name"].get<std::string>(), m);
    } else if (key == "store") {
        for (auto& [k, v] : arg.items()) {
            if (v.is_number_integer()) Store::SetInt(k, v.get<int>());
            else if (v.is_number()) Store::SetFloat(k, v.get<float>());
            else Store::SetString(k, v.get<std::string>());
        }
    } else if (key == "scene") {
        // The game only warns about an unknown scene; a script naming one is broken.
        const auto names = SceneManager::sceneNames();
        const std::string name = arg.get<std::string>();
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            std::string list;
            for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
            error = "scene: there is no scene '" + name + "' (scenes: " + list + ")";
            return false;
        }
        SceneManager::LoadScene(name);
    } else if (key == "dump") {
        if (!WriteDump(output(arg), error)) return false;
    } else if (key == "screenshot") {
        if (!host.Screenshot(output(arg))) {
            error = "screenshot could not be written to " + arg.get<std::string>();
            return false;
        }
    } else if (key == "saveTexture") {
        GameObject* go = FindByPath(arg["object"].get<std::string>());
        // A missing object and an object without a texture both end as null and share one message.
        auto tex = go ? MainTextureOf(go) : nullptr;
        if (!tex) {
            error = "saveTexture: no texture on " + arg["object"].dump();
            return false;
        }
        if (!SavePng(*tex, output(arg["file"]))) {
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
        // `next_` has already moved past the step, so one is taken off. The number counts from 0,
        // as it does in LoadText's messages.
        error = "step " + std::to_string(next_ - 1) + ": " + why;
        return false;
    };
    // Goes through the steps until one of them asks for frames, so several touch steps in a row
    // all land in the same frame, as fingers acting together.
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
            framesLeft_ = arg.get<int>();
            // This object is neither a list nor has "tapAt", so both branches after the loop pass
            // it by and the held input simply goes on.
            active_ = step;
        } else if (key == "drag") {
            json drags = arg.is_array() ? arg : json::array({arg});
            int n = -1;
            // The longest finger decides the length. One finger with frames 5 and release, and one
            // with frames 10 and no release, give n = max(6, 10) = 10 and so 11 frames: the first
            // lifts in frame 6, the second reaches its end in frame 10 and stays down.
            for (auto& d : drags) n = std::max(n, d["frames"].get<int>() + (d.value("release", false) ? 1 : 0));
            // Frame 0 puts the finger down at `from`, frames 1..N move it to `to`, and a
            // released drag lifts it in one more frame.
            framesLeft_ = n + 1;
            active_ = drags;
            activeFrame_ = 0;
        } else if (key == "tap") {
            // The widget is looked up once, when the tap begins. Both frames of the tap use that
            // centre even if the widget moves in between.
            GameObject* go = FindByPath(arg.get<std::string>());
            Vector2 centre;
            if (!go) return fail("tap: no object " + arg.dump());
            if (!WidgetCentreHook()) return fail("tap: not available yet (no widget layer)");
            if (!WidgetCentreHook()(go, centre)) return fail("tap: " + arg.dump() + " is not a widget on screen");
            // One frame presses and one releases, so the game sees the two edges in separate
            // frames.
            framesLeft_ = 2;
            // The centre goes to the pointer as the hook gave it, without ToPixels, so the hook
            // has to answer in pixels.
            active_ = json{{"tapAt", {centre.x, centre.y}}};
            activeFrame_ = 0;
        } else if (!RunImmediate(step, host, error)) {
            // Inside `fail`, `why` now refers to `error` itself. That works because the new text
            // is put together in full before it is assigned.
            return fail(error);
        }
    }
    // Counted down before the frame is played, so the steps after this one run at the next call,
    // when the engine has finished the last frame. A dump after {"frames": 5} therefore shows the
    // state after all five.
    --framesLeft_;
    producedFrame_ = true;
    if (active_.is_array()) {
        for (auto& d : active_) {
            // Fingers without an id are all finger 0 and would overwrite one another in SetTouch,
            // so fingers that drag together need different ids.
            int id = d.value("id", 0), n = d["frames"].get<int>();
            Vector2 a, b;
            ReadPoint(d["from"], a);
            ReadPoint(d["to"], b);
            // Each position is worked out from the two ends, not added up, so rounding does not
            // build up and frame n lands on `to`. From x = 100 to x = 300 in 4 frames gives 100,
            // then 150, 200, 250 and 300.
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
    // The copy is taken before ageing: the game sees "began" or a pointer edge in this frame, and
    // `held_` is ready for the next.
    input = held_;
    AgeInput(held_);
    return true;
}

// ---- run inputs --------------------------------------------------------------------------

bool RunInputs::Start(const RunOptions& options, bool live, std::string& error) {
    scripted_ = !options.script.empty();
    live_ = live;
    framesLeft_ = options.frames;
    // A count of 0 means no limit in a window, but no frames at all in a headless run without a
    // script.
    counted_ = options.frames > 0;
    return !scripted_ || player_.Load(options.script, error);
}

// Called once before each engine frame. With a script, --frames counts extra frames after its end;
// without one it is the length of the run.
RunInputs::Next RunInputs::Choose(RunHost& host, InputFrame& input, std::string& error) {
    if (scripted_) {
        if (!player_.done()) {
            // Replaces whatever input the host had gathered, so real fingers and keys do not
            // disturb a script.
            if (!player_.NextFrame(host, input, error)) return Next::Fail;
            if (player_.producedFrame()) return Next::Play;
            // It ended with steps that take no frame: the extra frames follow at once.
        }
        // Tests the old value and then lowers it: a count of 2 lets two calls play and stops at
        // the third.
        if (framesLeft_-- <= 0) return Next::Stop;
        player_.NextFrame(host, input, error);  // out of steps: only the held input
        return Next::Play;
    }
    // The input stays as the window polled it, and the run goes on until the host ends it.
    if (live_ && !counted_) return Next::Play;
    if (framesLeft_-- <= 0) return Next::Stop;
    // A headless run has no devices, so each frame gets an empty input.
    if (!live_) input = InputFrame{};
    return Next::Play;
}

// ---- dump --------------------------------------------------------------------------------

json BuildDump() {
    json dump;
    dump["scene"] = SceneManager::activeSceneName();
    dump["frame"] = Time::frameCount();
    dump["time"] = Time::time();
    // Parsing without exceptions turns bad text into a discarded value, for which `contains` is
    // false, so the dump then has an empty store and is still written.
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
            // Components that are no longer alive may still be in the list and are not part of the
            // state.
            if (!c->alive()) continue;
            json fields = json::object();
            DumpWriter w(fields);
            c->DumpFields(w);
            // Set after DumpFields, so the real flag wins over a field that happens to have the
            // same name.
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) fields["enabled"] = b->enabled();
            comps[c->typeName()] = fields;
            json st = json::object();
            DumpWriter sw(st);
            // The state is stored once per type, and the first component that reports one keeps
            // the place. DumpState is still called on the others, as it stands before the test.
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
    // The JSON library keeps object keys sorted, so two dumps can be compared line by line.
    const std::string text = BuildDump().dump(1) + "\n";
    if (!WriteFile(file, text.data(), text.size())) {
        error = "cannot write dump " + file;
        return false;
    }
    return true;
}

// Called by both hosts, also after a failed script step, so the dump and screenshot of a broken
// run are still made. An earlier code is kept: a run that ended with 3 and cannot write its dump
// still returns 3.
int FinishRun(const RunOptions& options, RunHost& host, int code) {
    std::string error;
    // Saved before the dump, so a store that cannot be written is in the dump's log too.
    Store::Save();
    // A store that is still dirty right after Save has not been written. This counts as a failure
    // only when the user named the file with --store.
    const bool storeLost = !options.store.empty() && Store::dirty();
    if (storeLost) {
        const std::string why = Store::readOnlyReason().empty() ? "the write failed" : Store::readOnlyReason();
        Log::Error("Store " + options.store + " was not written at the end of the run (" + why + ")");
    }
    if (!options.dump.empty() && !WriteDump(options.dump, error)) {
        std::fprintf(stderr, "gloop: %s\n", error.c_str());
        code = code ? code : 4;
    }
    if (!options.screenshot.empty() && !host.Screenshot(options.screenshot)) {
        std::fprintf(stderr, "gloop: cannot write %s\n", options.screenshot.c_str());
        code = code ? code : 4;
    }
    if (storeLost) {
        std::fprintf(stderr, "gloop: the store %s was not written; its changes are lost\n", options.store.c_str());
        code = code ? code : 5;
    }
    return code;
}

std::string SceneNotLoadedText(const RunOptions& options, const std::string& why) {
    std::string text = "scene '" + options.scene + "' could not be loaded from " + options.assets + "/Scenes: " + why;
    // The folder is tested again because the searched list is also filled when the search
    // succeeded. The hint appears only if there is really no Scenes folder, not when a scene file
    // inside it is bad.
    if (!options.assetsSearched.empty() && !std::filesystem::is_directory(options.assets + "/Scenes"))
        text += "\nno assets folder found (looked in " + options.assetsSearched + "); give one with --assets DIR";
    return text;
}

int ReportSceneNotLoaded(const RunOptions& options, const std::string& why) {
    std::fprintf(stderr, "gloop: %s\n", SceneNotLoadedText(options, why).c_str());
    return 2;
}

int ReportScriptNotLoaded(const ScriptPlayer& player, const std::string& error) {
    std::fprintf(stderr, "gloop: script %s\n", error.c_str());
    // 3 means that a step is wrong, 2 that the file could not be read or is not a script. The host
    // loop's Boot makes the same choice.
    return player.brokenStep() ? 3 : 2;
}

// ---- headless run ------------------------------------------------------------------------

namespace {
// Headless has no picture: a screenshot is the camera's background colour, so that the
// step behaves the same as on a real backend.
struct HeadlessHost : RunHost {
    bool Screenshot(const std::string& file) override {
        Color bg = Camera::main() ? Camera::main()->backgroundColor : Color::black();
        // A quarter of the screen each way, so 1080 x 1920 gives 270 x 480. The lower limit of 1
        // keeps a screen under 4 pixels from giving an empty image.
        Texture2D img(std::max(1, Screen::width() / 4), std::max(1, Screen::height() / 4), bg);
        return SavePng(img, file);
    }
};
}  // namespace

// The order matters: the engine is started first, and the components are registered before the
// scene that names them is loaded. The script is read after the scene, so when both are bad the
// scene is the one reported.
int RunHeadless(const RunOptions& options) {
    EngineConfig config;
    config.assetsRoot = options.assets;
    config.screenWidth = options.screenWidth;
    config.screenHeight = options.screenHeight;
    config.seed = options.seed;
    // Each frame advances by the same time however long it takes to compute, which keeps runs
    // repeatable.
    config.fixedFrameTime = options.frameTime;
    if (!options.store.empty()) config.store = MakeFileStoreBackend(options.store);
    Engine::Init(std::move(config));
    Engine::SetScreenDpi(options.dpi);
    // The game's screenshots go where the window build puts them; the frame is a plain picture.
    Pictures::SetSaver(Pictures::MakeFolderSaver(Pictures::DefaultFolder(), Application::persistentDataPath()));
    RegisterAllComponents();
    std::string error;
    if (!SceneManager::LoadSceneNow(StartScene(options), &error)) return ReportSceneNotLoaded(options, error);
    HeadlessHost host;
    RunInputs inputs;
    if (!inputs.Start(options, false, error)) return ReportScriptNotLoaded(inputs.player(), error);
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
    // Has to come before Engine::Shutdown, since the dump and the screenshot read the live
    // objects, the store and the camera.
    code = FinishRun(options, host, code);
    Engine::Shutdown();
    return code;
}

}  // namespace gloop
