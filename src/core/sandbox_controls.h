// The sandbox scene's controls: step through the slime presets and switch to the lattice sheet.
#pragma once

#include <vector>

#include "platform/engine/object.h"

namespace gloop {

/// Keys: Left / Right step the preset, Tab switches between the slime and the lattice sheet.
/// Buttons send the messages "PreviousPreset", "NextPreset" and "ToggleLattice". While the
/// sheet shows, the preset steps do nothing and their buttons are hidden: the slime they
/// would change is out of sight. Each preset wears its own look (a material from `looks`,
/// by preset number, wrapping) and the label names it.
class SandboxControls : public Behaviour {
public:
    static SandboxControls* Instance;

    std::vector<Ref<GameObject>> slimeObjects;    ///< shown while playing with the slime
    std::vector<Ref<GameObject>> latticeObjects;  ///< shown while playing with the lattice sheet
    Ref<GameObject> presetLabel;                  ///< its Label shows the preset's number and name, optional
    Ref<GameObject> slime;                        ///< wears the looks
    std::vector<std::string> looks;               ///< material paths, one per preset number
    std::vector<Ref<GameObject>> presetButtons;   ///< hidden while the sheet shows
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
    void Dress(int preset);
    int dressed_ = -1;  // the preset whose look the slime wears
};

}  // namespace gloop
