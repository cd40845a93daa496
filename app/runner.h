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
    std::string scene;
    std::string script;      ///< file, optional
    std::string dump;        ///< file written when the run ends, optional
    std::string screenshot;  ///< file written when the run ends, optional
    std::string store;       ///< store file; memory store when empty
    int frames = 0;          ///< frames to run after the script (or alone)
    uint32_t seed = 1;
    int screenWidth = 720;
    int screenHeight = 1280;
    float dpi = 0;  ///< screen pixels per inch; 0: what the platform says (headless 320)
    bool headless = false;
    std::string assets = "assets";
};

/// Parses argv; on a bad argument fills `error` and returns nullopt.
std::optional<RunOptions> ParseRunOptions(int argc, char** argv, std::string& error);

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
    /// Loads and checks the script; on failure `error` names the step index.
    bool Load(const std::string& file, std::string& error);
    bool LoadText(const std::string& text, std::string& error);
    bool done() const;
    /// Runs the immediate steps (store, message, scene, dump, screenshot, saveTexture) that
    /// come before the next frame, then returns that frame's input. Sets `error` and returns
    /// false on a step that fails.
    bool NextFrame(RunHost& host, InputFrame& input, std::string& error);
    /// False when the last NextFrame ran out of steps instead of playing one.
    bool producedFrame() const { return producedFrame_; }

private:
    bool RunImmediate(const nlohmann::json& step, RunHost& host, std::string& error);
    nlohmann::json steps_;
    size_t next_ = 0;
    int framesLeft_ = 0;     // of the current frames/drag/tap step
    nlohmann::json active_;  // the step being played over several frames
    int activeFrame_ = 0;
    InputFrame held_;  // fingers and pointer held between steps
    bool producedFrame_ = false;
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
/// while the run had succeeded.
int FinishRun(const RunOptions& options, RunHost& host, int code);

/// Writes the texture as a PNG file; false if it could not be written.
bool SavePng(const Texture2D& texture, const std::string& file);

/// Plays a whole run headless; returns the process exit code.
int RunHeadless(const RunOptions& options);

}  // namespace gloop
