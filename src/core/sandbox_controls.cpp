/*
 * Switches the sandbox between the slime and the lattice sheet, steps through the slime presets
 * and keeps the slime's material and the label in line with the current one. Keys and messages
 * lead to the same two methods, StepPreset and ShowLattice. The preset index lives in
 * SlimeSettings, and Update compares it with dressed_ to notice a change from any source.
 */
#include "core/sandbox_controls.h"

#include "deform/slime_settings.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"

namespace gloop {

SandboxControls* SandboxControls::Instance = nullptr;

void SandboxControls::Awake() { Instance = this; }

void SandboxControls::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SandboxControls::ReadFields(const Fields& f) {
    f.GetRefs("slimeObjects", slimeObjects);
    f.GetRefs("latticeObjects", latticeObjects);
    f.GetRef("presetLabel", presetLabel);
    f.GetRef("slime", slime);
    f.Get("looks", looks);
    f.GetRefs("presetButtons", presetButtons);
    f.Get("latticeShown", latticeShown);
}

void SandboxControls::Start() {
    // Applies the flag read from the scene, so the objects match it whatever their authored active
    // state.
    ShowLattice(latticeShown);
    ShowPresetNumber();
}

void SandboxControls::Update() {
    // Keys are handled before the index check below, so an index they change is dressed in the
    // same Update.
    if (Input::GetKeyDown(KeyCode::Left)) StepPreset(-1);
    if (Input::GetKeyDown(KeyCode::Right)) StepPreset(1);
    if (Input::GetKeyDown(KeyCode::Tab)) ShowLattice(!latticeShown);
    // Whoever applied the preset (a button, a key, a message to the table), it gets its look.
    const int current = SlimeSettings::Instance ? SlimeSettings::Instance->currentSettingsIndex : -1;
    if (current != dressed_) {
        Dress(current);
        ShowPresetNumber();
    }
}

void SandboxControls::Dress(int preset) {
    // Recorded before the early returns, so a missing look is tried and warned about once per
    // preset change and not on every frame.
    dressed_ = preset;
    if (preset < 0 || looks.empty() || !slime) return;
    auto* renderer = slime->GetComponent<SkinnedMeshRenderer>();
    if (!renderer) return;
    // Looks repeat when there are fewer of them than presets: with 3 looks, preset 7 takes look 1.
    const std::string& path = looks[static_cast<size_t>(preset) % looks.size()];
    auto material = Resources::Load<Material>(path);
    if (!material) {
        Log::Warning("Sandbox: look not found: " + path);
        return;
    }
    renderer->SetSharedMaterial(material);
}

void SandboxControls::StepPreset(int step) {
    if (latticeShown) return;  // the slime is hidden; its preset stays as the player left it
    SlimeSettings* settings = SlimeSettings::Instance;
    if (!settings || settings->slimeSettings.empty()) {
        Log::Warning("Sandbox: no slime presets to step through");
        return;
    }
    const int count = static_cast<int>(settings->slimeSettings.size());
    // A negative index counts as 0, so the first step forward from it gives preset 1 when there
    // are at least two.
    const int from = settings->currentSettingsIndex < 0 ? 0 : settings->currentSettingsIndex;
    // Adding count before the second remainder wraps negative results, since % keeps the sign in
    // C++. With 5 presets, stepping back from 0 gives -1, then 4.
    settings->SetSettings(((from + step) % count + count) % count);
    ShowPresetNumber();
}

void SandboxControls::ShowLattice(bool on) {
    // Set first because ShowPresetNumber, called at the end, reads it to choose the label's text.
    latticeShown = on;
    // Hide first, then show, so that only one main camera is ever active.
    for (auto& go : on ? slimeObjects : latticeObjects)
        if (go) go->SetActive(false);
    for (auto& go : on ? latticeObjects : slimeObjects)
        if (go) go->SetActive(true);
    // The preset buttons go with the slime, as StepPreset does nothing while the lattice is shown.
    for (auto& go : presetButtons)
        if (go) go->SetActive(!on);
    ShowPresetNumber();
}

void SandboxControls::ShowPresetNumber() {
    if (!presetLabel || !SlimeSettings::Instance) return;
    auto* label = presetLabel->GetComponent<Label>();
    if (!label) return;
    if (latticeShown) {
        label->text = "Lattice sheet";
        return;
    }
    const SlimeSettings& table = *SlimeSettings::Instance;
    const int n = table.currentSettingsIndex;
    label->text = std::to_string(n);
    // The index is checked against the table before it is used, so one out of range shows as a
    // bare number, as does a preset without a name.
    if (n >= 0 && n < static_cast<int>(table.slimeSettings.size()) && !table.slimeSettings[n].name.empty())
        label->text += " \u00b7 " + table.slimeSettings[n].name;
}

bool SandboxControls::DumpState(DumpWriter& out) const {
    out.Set("latticeShown", latticeShown);
    out.Set("preset", SlimeSettings::Instance ? SlimeSettings::Instance->currentSettingsIndex : -1);
    // Uses the same wrapping as Dress. This is the look chosen for the preset, even if its
    // material failed to load.
    out.Set("look", dressed_ >= 0 && !looks.empty() ? looks[static_cast<size_t>(dressed_) % looks.size()] : "");
    return true;
}

bool SandboxControls::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "NextPreset") StepPreset(1);
    else if (name == "PreviousPreset") StepPreset(-1);
    else if (name == "ToggleLattice") ShowLattice(!latticeShown);
    else return false;
    return true;
}

}  // namespace gloop
