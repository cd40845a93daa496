#include "core/sandbox_controls.h"

#include "deform/slime_settings.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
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
    f.Get("latticeShown", latticeShown);
}

void SandboxControls::Start() {
    ShowLattice(latticeShown);
    ShowPresetNumber();
}

void SandboxControls::Update() {
    if (Input::GetKeyDown(KeyCode::Left)) StepPreset(-1);
    if (Input::GetKeyDown(KeyCode::Right)) StepPreset(1);
    if (Input::GetKeyDown(KeyCode::Tab)) ShowLattice(!latticeShown);
}

void SandboxControls::StepPreset(int step) {
    SlimeSettings* settings = SlimeSettings::Instance;
    if (!settings || settings->slimeSettings.empty()) {
        Log::Warning("Sandbox: no slime presets to step through");
        return;
    }
    const int count = static_cast<int>(settings->slimeSettings.size());
    const int from = settings->currentSettingsIndex < 0 ? 0 : settings->currentSettingsIndex;
    settings->SetSettings(((from + step) % count + count) % count);
    ShowPresetNumber();
}

void SandboxControls::ShowLattice(bool on) {
    latticeShown = on;
    // Hide first, then show, so that only one main camera is ever active.
    for (auto& go : on ? slimeObjects : latticeObjects)
        if (go) go->SetActive(false);
    for (auto& go : on ? latticeObjects : slimeObjects)
        if (go) go->SetActive(true);
}

void SandboxControls::ShowPresetNumber() {
    if (!presetLabel || !SlimeSettings::Instance) return;
    if (auto* label = presetLabel->GetComponent<Label>())
        label->text = "Preset " + std::to_string(SlimeSettings::Instance->currentSettingsIndex);
}

bool SandboxControls::DumpState(DumpWriter& out) const {
    out.Set("latticeShown", latticeShown);
    out.Set("preset", SlimeSettings::Instance ? SlimeSettings::Instance->currentSettingsIndex : -1);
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
