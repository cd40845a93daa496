// The scripted-run contract shared by the headless runner and the window builds:
// command line, script steps and the state dump.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/input.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

struct RunOptions {
    std::string scene;       ///< empty: the first scene of BuildSettings.json
    std::string script;      ///< file, optional
    std::string dump;        ///< file written when the run ends, optional
    std::string screenshot;  ///< file written when the run ends, optional
    std::string store;       ///< store file; memory store when empty
    int frames = 0;          ///< frames to run after the script (or alone)
    uint32_t seed = 1;
    double frameTime = 1.0 / 60.0;  ///< seconds a headless or scripted frame advances the clocks
    int screenWidth = 720;
    int screenHeight = 1280;
    float dpi = 0;  ///< screen pixels per inch; 0: what the platform says (headless 320)
    bool headless = false;
    bool help = false;              ///< --help: print the usage and stop
    std::string assets = "assets";  ///< --assets, or the first folder FindAssetsFolder finds
    std::string assetsSearched;     ///< where the folder was looked for when --assets was not given
};

/// Parses argv; on a bad argument fills `error` and returns nullopt. Without --assets the
/// folder is looked for (see FindAssetsFolder).
std::optional<RunOptions> ParseRunOptions(int argc, char** argv, std::string& error);
/// The usage text, for --help and after a bad argument.
const char* UsageText();
/// The assets folder when none is given: "assets" in the working folder, beside the
/// executable, then the installed data folder; `searched` lists where it looked. Returns
/// "assets" when none of them holds scenes.
std::string FindAssetsFolder(std::string& searched);
/// Checks one script step's shape and value types (not whether its objects exist); on a
/// fault fills `why` and returns false.
bool CheckStep(const nlohmann::json& step, std::string& why);

/// The scene a run opens: --scene, or else the first of the scene list (the game's splash).
/// Call once the engine knows its assets folder.
std::string StartScene(const RunOptions& options);

/// Registers every subsystem's components with the scene registry.
void RegisterAllComponents();

/// What a frame-driving backend must provide to the script player.
struct RunHost {
    virtual ~RunHost() = default;
    /// Captures the screen to a PNG; false if it could not.
    virtual bool Screenshot(const std::string& file) = 0;
};

/// Plays a script one frame at a time. The backend calls NextFrame before each engine
/// frame and uses the returned input; after the last step done() is true.
class ScriptPlayer {
public:
    /// Loads and checks the script, every step before any is played; on failure `error`
    /// says why (with the parser's position, or the step index), and brokenStep() tells a
    /// broken step from a file that is not a script.
    bool Load(const std::string& file, std::string& error);
    bool LoadText(const std::string& text, std::string& error);
    bool brokenStep() const { return brokenStep_; }
    bool done() const;
    /// Runs the immediate steps (store, message, scene, dump, screenshot, saveTexture) that
    /// come before the next frame, then returns that frame's input. Sets `error` and returns
    /// false on a step that fails.
    bool NextFrame(RunHost& host, InputFrame& input, std::string& error);
    /// False when the last NextFrame ran out of steps instead of playing one.
    bool producedFrame() const { return producedFrame_; }
    /// Where the file a dump, screenshot or saveTexture step names is written; unset, the
    /// name as it is. A harness playing untrusted scripts keeps every write in one folder.
    std::function<std::string(const std::string&)> outputPath;

private:
    bool RunImmediate(const nlohmann::json& step, RunHost& host, std::string& error);
    nlohmann::json steps_;
    size_t next_ = 0;
    int framesLeft_ = 0;     // of the current frames/drag/tap step
    nlohmann::json active_;  // the step being played over several frames
    int activeFrame_ = 0;
    InputFrame held_;  // fingers and pointer held between steps
    bool producedFrame_ = false;
    bool brokenStep_ = false;
};

/// Picks each frame's input for a run: the script's while it lasts, then --frames more
/// frames with what it left held. Without a script a live run (a window) plays its own
/// input, for --frames frames when given, else until it is closed; a headless one plays
/// --frames frames of no input.
class RunInputs {
public:
    enum class Next { Play, Stop, Fail };
    /// Loads --script when given; false with `error` set when it cannot be read.
    bool Start(const RunOptions& options, bool live, std::string& error);
    /// Replaces `input` (the live input) with the frame's input, or says the run is over
    /// (Stop) or a script step failed (Fail, `error` names the step).
    Next Choose(RunHost& host, InputFrame& input, std::string& error);
    bool scripted() const { return scripted_; }
    /// The script, for saying why it could not be loaded.
    const ScriptPlayer& player() const { return player_; }

private:
    ScriptPlayer player_;
    bool scripted_ = false;
    bool live_ = false;
    bool counted_ = false;  // --frames given
    int framesLeft_ = 0;    // of --frames
};

/// The state dump: scene, frame, time, store, objects, state and log.
nlohmann::json BuildDump();
bool WriteDump(const std::string& file, std::string& error);

/// Lets the widget layer say where a widget's centre is on screen (the `tap` step).
void SetWidgetCentreHook(std::function<bool(GameObject*, Vector2&)> hook);
/// Lets components that own a canvas hand it to the `saveTexture` step.
void SetCanvasHook(std::function<std::shared_ptr<Texture2D>(GameObject*)> hook);

/// Writes the run's final --dump and --screenshot; returns `code`, or 4 if either failed
/// while the run had succeeded. The store is saved first, so that a store that cannot be
/// written shows in the dump's log; then a run with --store returns 5.
int FinishRun(const RunOptions& options, RunHost& host, int code);

/// Say why the run could not start and return its exit code (2 for the scene, 2 or 3 for
/// the script: 3 when a step is broken).
std::string SceneNotLoadedText(const RunOptions& options, const std::string& why);
int ReportSceneNotLoaded(const RunOptions& options, const std::string& why);
int ReportScriptNotLoaded(const ScriptPlayer& player, const std::string& error);

/// Writes the texture as a PNG file; false if it could not be written.
bool SavePng(const Texture2D& texture, const std::string& file);

/// Plays a whole run headless; returns the process exit code.
int RunHeadless(const RunOptions& options);

}  // namespace gloop
