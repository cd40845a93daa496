/*
 * Carries the player from scene to scene, handing the choice over through Store instead of
 * pointers between objects. A choice button stores its target and opens the waiting scene, whose
 * handler reads that target back, checks it and loads it. Waits are written as routines started
 * from Start or by a message, while the loading displays copy progress into their widgets on each
 * Update. Banner and advert requests to the host go through one helper, and the advert counter
 * lives in Store so that it carries over between scenes.
 */
#include "core/scene_flow.h"

#include <cmath>

#include "core/idle_frame_rate.h"
#include "core/slime_select.h"
#include "deform/mesh_deformer.h"
#include "host/external_interface_handler.h"
#include "platform/engine/cloth.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace {

void SendToHost(eEXTERNAL_REQ_TYPE kind) { ExternalInterfaceHandler::Instance()->SendRequest(kind, "", nullptr); }

// Only the result of FileSize matters; the size itself is dropped. The name is checked before it
// becomes part of a path, and a slash is refused, so a stored name can only reach a file directly
// inside Scenes: "A/B" fails without a lookup.
bool SceneExists(const std::string& name) {
    uint64_t size = 0;
    return !name.empty() && Resources::IsSafeRelativePath(name) && name.find('/') == std::string::npos &&
           Resources::FileSize("Scenes/" + name + ".json", size);
}

}  // namespace

// Traced from an empty store: the first call reads 0, stores 1 and returns false; the second reads
// 1, stores 0, asks for the advert and returns true. The count is set but not saved here, so the
// caller has to call Store::Save.
bool PaceFullScreenAdvert() {
    const int count = Store::GetInt(SceneFlowKeys::kFullScreenAdsCount, 0);
    if (count < 1) {
        Store::SetInt(SceneFlowKeys::kFullScreenAdsCount, count + 1);
        return false;
    }
    Store::SetInt(SceneFlowKeys::kFullScreenAdsCount, 0);
    SendToHost(eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads);
    return true;
}

// With length 1, t = 0.25 gives 0.25, t = 1.25 is past the peak and gives 2 - 1.25 = 0.75, and t =
// 2 is back at 0.
float PingPong(float t, float length) {
    // Written as a negated test so that a NaN length also returns 0. A zero length would make the
    // period 0 and fmod return NaN.
    if (!(length > 0)) return 0;
    const float period = 2 * length;
    float x = std::fmod(t, period);
    // fmod keeps the sign of t, so a negative remainder is moved up one period: t = -0.25 with
    // length 1 becomes 1.75 and folds to 0.25.
    if (x < 0) x += period;
    return x <= length ? x : period - x;
}

// ---- SplashScreen -------------------------------------------------------------------------

void SplashScreen::Start() {
    SendToHost(eEXTERNAL_REQ_TYPE::Initialize);
    IdleFrameRate::Ensure();  // watches the whole game from here on
    StartRoutine(this, Steps({
                           [] { return Wait::Seconds(kDelay); },
                           [this] {
                               LoadGame();
                               return Wait::Done();
                           },
                       }));
}

void SplashScreen::LoadGame() {
    // Records that the menu was asked for, not that it has opened; nothing here sets it back.
    loadRequested_ = true;
    SceneManager::LoadScene(SceneNames::kMainMenu);
}

bool SplashScreen::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "LoadGame") return false;
    LoadGame();
    return true;
}

void SplashScreen::DumpFields(DumpWriter& out) const { out.Set("loadRequested", loadRequested_); }

// ---- LoadNextScene ------------------------------------------------------------------------

void LoadNextScene::ButtonClicked(int index) {
    // Both values must be stored before the scene change: WaitingHandler::Start reads the scene
    // name, and SlimeSelect::Start later reads the index to pick its first screen.
    Store::SetInt(SlimeSelect::kLastSelectKey, index);
    Store::SetString(SceneFlowKeys::kLastScene, sceneName);
    Store::Save();
    SceneManager::LoadScene(SceneNames::kWaiting);
    SendToHost(eEXTERNAL_REQ_TYPE::Show_Banner_Bottom_Ads);
}

void LoadNextScene::ReadFields(const Fields& f) { f.Get("sceneName", sceneName); }

void LoadNextScene::DumpFields(DumpWriter& out) const { out.Set("sceneName", sceneName); }

bool LoadNextScene::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name != "ButtonClicked") return false;
    ButtonClicked(arg.AsInt());
    return true;
}

// ---- WaitingHandler -----------------------------------------------------------------------

void WaitingHandler::Start() {
    target_ = Store::GetString(SceneFlowKeys::kLastScene, "");
    if (!SceneExists(target_)) {
        Log::Warning("WaitingHandler: \"LastScene\" names no scene ('" + target_ + "'); opening " +
                     SceneNames::kMainMenu);
        // Replaces the bad name instead of loading the menu separately, so the state dump shows
        // the scene that was really asked for.
        target_ = SceneNames::kMainMenu;
    }
    SceneManager::LoadScene(target_);
}

void WaitingHandler::DumpFields(DumpWriter& out) const { out.Set("target", target_); }

// ---- LoadingHandler -----------------------------------------------------------------------

void LoadingHandler::ReadFields(const Fields& f) {
    f.Get("loadScene", loadScene);
    f.Get("scene", scene);
    f.GetRef("loadingText", loadingText);
    f.GetRef("progressBar", progressBar);
}

void LoadingHandler::Start() {
    SendToHost(eEXTERNAL_REQ_TYPE::Initialize);
    SendToHost(eEXTERNAL_REQ_TYPE::Show_Banner_Top_Ads);
    // Overrides whatever ReadFields put there. Update leaves the label's alpha alone until this is
    // true.
    loadScene = true;
    if (Label* l = loadingText.get()) l->SetText("Loading...");
    if (Image* bar = progressBar.get()) bar->SetFillAmount(0);
    LoadNewScene();
}

// The routine is a small state machine that is called again after each wait. Its stage sits behind
// a shared_ptr because the lambda is not mutable and could not change a captured value. Each call
// makes a fresh stage, so a "LoadNewScene" message starts again from the delay.
RoutineId LoadingHandler::LoadNewScene() {
    enum class Stage { Delay, Begin, Poll };
    auto stage = std::make_shared<Stage>(Stage::Delay);
    return StartRoutine(this, [this, stage]() -> Wait {
        switch (*stage) {
            case Stage::Delay:
                *stage = Stage::Begin;
                // The stage has already moved on, so the call after this wait enters Begin and
                // does not wait twice.
                return Wait::Seconds(kStartDelay);
            case Stage::Begin:
                load_ = SceneManager::LoadSceneAsync(scene);
                if (!load_) return Wait::Done();  // the warning named the index
                *stage = Stage::Poll;
                return Wait::NextFrame();
            case Stage::Poll:
                // Cancellation ends the polling too; otherwise a load that stops without finishing
                // could keep the routine running.
                if (load_->isDone() || load_->cancelled()) return Wait::Done();
                return Wait::NextFrame();
        }
        // The three stages all return above; this gives the lambda a value on every path.
        return Wait::Done();
    });
}

void LoadingHandler::Update() {
    // Until Begin has run there is no load object, and progress keeps its last value, 0 at first.
    if (load_) progress = load_->progress();
    if (Image* bar = progressBar.get()) bar->SetFillAmount(progress);
    if (!loadScene) return;
    // Length 1 makes a two-second pulse: at 2.5 seconds of game time the alpha is 0.5 and rising.
    if (Label* l = loadingText.get()) l->SetAlpha(PingPong(static_cast<float>(Time::time()), 1.0f));
}

bool LoadingHandler::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "LoadNewScene") return false;
    LoadNewScene();
    return true;
}

void LoadingHandler::DumpFields(DumpWriter& out) const {
    out.Set("loadScene", loadScene);
    out.Set("scene", scene);
    out.Set("progress", progress);
    out.Set("labelAlpha", loadingText ? loadingText->alpha() : 0.0f);
}

// ---- LoadProgressBar ----------------------------------------------------------------------

void LoadProgressBar::ReadFields(const Fields& f) {
    f.GetRef("bar", bar);
    f.GetRef("label", label);
}

void LoadProgressBar::Update() {
    // Asks the scene manager instead of holding a load object, so it needs no link to whichever
    // behaviour started the change.
    progress = SceneManager::loadProgress();
    if (Image* b = bar.get()) b->SetFillAmount(progress);
    if (Label* l = label.get()) l->SetAlpha(PingPong(static_cast<float>(Time::time()), 1.0f));
}

void LoadProgressBar::DumpFields(DumpWriter& out) const { out.Set("progress", progress); }

// ---- Menu_ActiveSlimeOnStart --------------------------------------------------------------

void Menu_ActiveSlimeOnStart::ReadFields(const Fields& f) { f.GetRef("slime", slime); }

void Menu_ActiveSlimeOnStart::Start() { SetActiveSlime_Cor(); }

RoutineId Menu_ActiveSlimeOnStart::SetActiveSlime_Cor() {
    // The first step runs up to the first frame end, and each later step starts after the wait
    // before it, so the fourth runs after three frame ends.
    return StartRoutine(this, Steps({
                                  [] { return Wait::EndOfFrame(); },
                                  [] { return Wait::EndOfFrame(); },
                                  [] { return Wait::EndOfFrame(); },
                                  [this] {
                                      // Set before the slime is looked up, so it says that the
                                      // wait is over even when there was nothing to wake.
                                      activated_ = true;
                                      MeshDeformer* d = slime.get();
                                      if (!d) {
                                          Log::Warning("Menu_ActiveSlimeOnStart: no slime to wake");
                                          return Wait::Done();
                                      }
                                      d->SetEnabled(true);
                                      // The cloth is looked for on the deformer's own object and
                                      // may be absent.
                                      if (Cloth* c = d->GetComponent<Cloth>()) c->SetEnabled(true);
                                      return Wait::Done();
                                  },
                              }));
}

bool Menu_ActiveSlimeOnStart::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "SetActiveSlime_Cor") return false;
    SetActiveSlime_Cor();
    return true;
}

void Menu_ActiveSlimeOnStart::DumpFields(DumpWriter& out) const { out.Set("activated", activated_); }

// ---- LoadLevelOnClick ---------------------------------------------------------------------

void LoadLevelOnClick::ReadFields(const Fields& f) { f.Get("levelName", levelName); }

void LoadLevelOnClick::OnClick() {
    // Pacing comes first because it changes the stored count; the save then keeps that count
    // before the scene is left.
    PaceFullScreenAdvert();
    Store::Save();
    if (levelName.empty()) return;
    if (levelName == SceneNames::kMainMenu) SendToHost(eEXTERNAL_REQ_TYPE::Show_Banner_Top_Ads);
    SceneManager::LoadScene(levelName);
}

bool LoadLevelOnClick::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

void LoadLevelOnClick::DumpFields(DumpWriter& out) const { out.Set("levelName", levelName); }

}  // namespace gloop
