// The sandbox scene's controls: step through the slime presets and switch to the lattice sheet.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace gloop {

/// Keys: Left / Right step the preset, Tab switches between the slime and the lattice sheet.
/// Buttons send the messages "PreviousPreset", "NextPreset" and "ToggleLattice".
class SandboxControls : public Behaviour {
public:
    static SandboxControls* Instance;

    std::vector<Ref<GameObject>> slimeObjects;    ///< shown while playing with the slime
    std::vector<Ref<GameObject>> latticeObjects;  ///< shown while playing with the lattice sheet
    Ref<GameObject> presetLabel;                  ///< its Label shows the preset number, optional
    bool latticeShown = false;

    /// Applies the preset `step` places away, wrapping around the table.
    void StepPreset(int step);
    void ShowLattice(bool on);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    void ShowPresetNumber();
};

}  // namespace gloop
