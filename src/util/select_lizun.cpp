/*
 * Passes a click on a catalogue button to the registered mode loader, together with the four
 * numbers read from the button's scene fields.
 */
#include "util/select_lizun.h"

#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace gloop {

// Null until a loader registers itself, so OnClick tests it first and a click without one only
// logs a warning.
ModeSelectLink* ModeSelectLink::Instance = nullptr;

void SelectLizun::OnClick() {
    if (!ModeSelectLink::Instance) {
        Log::Warning("SelectLizun: no mode loader in the scene");
        return;
    }
    ModeSelectLink::Instance->LoadGame(mode, NUM, settingsNum, itemsNum);
}

void SelectLizun::ReadFields(const Fields& f) {
    f.Get("mode", mode);
    f.Get("NUM", NUM);
    f.Get("settingsNum", settingsNum);
    f.Get("itemsNum", itemsNum);
}

void SelectLizun::DumpFields(DumpWriter& out) const {
    out.Set("mode", mode);
    out.Set("NUM", NUM);
    out.Set("settingsNum", settingsNum);
    out.Set("itemsNum", itemsNum);
}

bool SelectLizun::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

}  // namespace gloop
