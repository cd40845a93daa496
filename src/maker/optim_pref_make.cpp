/*
 * Copies a maker choice from a catalogue record into the Mode4_Button that will carry it, either
 * the one wired in the scene or the one found on the cell. A record of another kind, a missing
 * button or an unknown type leaves the button unchanged.
 */
#include "maker/optim_pref_make.h"

#include "platform/engine/log.h"
#include "platform/engine/scene.h"

namespace gloop {

void OptimPref_Make::ReadFields(const Fields& f) {
    OptimPref_Par::ReadFields(f);
    f.GetRef("mode4Button", mode4Button);
}

void OptimPref_Make::SetAction(const OptimizeItemInfoParms& record) {
    const auto* r = dynamic_cast<const OptimItemInfo_Make*>(&record);
    Mode4_Button* target = mode4Button ? mode4Button.get() : GetComponent<Mode4_Button>();
    if (!r || !target) {
        Log::Warning("OptimPref_Make: " + gameObject()->path() + " cannot take this record");
        return;
    }
    // Tested before the cast, so only 0, 1 and 2 are turned into a Mode4_TypeBtn.
    if (r->type < 0 || r->type > 2) {
        Log::Warning("OptimPref_Make: record type " + std::to_string(r->type) + " is not a maker choice");
        return;
    }
    target->type = static_cast<Mode4_Button::Mode4_TypeBtn>(r->type);
    target->NUM = r->NUM;
    target->settingsNum = r->settingsNum;
    target->isNeedEnableAdditionalSettings = r->isNeedEnableAdditionalSettings;
}

}  // namespace gloop
