/*
 * Turns clicks on the maker's buttons into calls on the scene's SlimeMaker and its neighbours. A
 * tab's click only asks the maker to change tab; TabSetActive is what shows the page and has it
 * filled. A choice button hands its number to the maker and starts the progress, and a texture
 * choice also applies a preset, swaps the spring force and wakes the cloth. The collection's entry
 * checks at intervals whether another slime may be made, dims itself by the answer, and asks again
 * when clicked.
 */
#include "maker/maker_buttons.h"

#include "deform/additional_settings.h"
#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "maker/play_link.h"
#include "maker/slime_maker.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace {

const char* TabTypeName(MakeTab::TypeMakeTab t) {
    switch (t) {
        case MakeTab::TypeMakeTab::textures:
            return "textures";
        case MakeTab::TypeMakeTab::colors:
            return "colors";
        case MakeTab::TypeMakeTab::items:
            return "items";
    }
    return "unknown";
}

const char* ButtonTypeName(Mode4_Button::Mode4_TypeBtn t) {
    switch (t) {
        case Mode4_Button::Mode4_TypeBtn::Texture:
            return "Texture";
        case Mode4_Button::Mode4_TypeBtn::Color:
            return "Color";
        case Mode4_Button::Mode4_TypeBtn::Item_2d:
            return "Item_2d";
    }
    return "unknown";
}

}  // namespace

// --- MakeTab --------------------------------------------------------------------------------

void MakeTab::ReadFields(const Fields& f) {
    f.Get("tabIndex", tabIndex);
    // "tabType": the component record's own "type" is its type name. A name or a number.
    std::string name;
    f.Get("tabType", name);
    // A value that matches none of the three names is left to GetEnum, which reads the same field
    // again.
    if (name == "textures") type = TypeMakeTab::textures;
    else if (name == "colors") type = TypeMakeTab::colors;
    else if (name == "items") type = TypeMakeTab::items;
    else f.GetEnum("tabType", type);
    f.GetRef("container", container);
    f.GetRef("optim_Make", optim_Make);
}

void MakeTab::OnClick() {
    SlimeMaker* maker = SlimeMaker::Instance;
    if (!maker) return;
    switch (type) {
        case TypeMakeTab::textures:
            maker->ChangeTab_Textures(tabIndex);
            break;
        case TypeMakeTab::colors:
            maker->ChangeTab_Colors(tabIndex);
            break;
        case TypeMakeTab::items:
            maker->ChangeTab_Items(tabIndex);
            break;
    }
}

void MakeTab::TabSetActive(bool isOn) {
    // Kept for DumpFields alone; the page's own active flag does the showing.
    isOn_ = isOn;
    if (GameObject* page = container.get()) page->SetActive(isOn);
    if (isOn)
        if (GameObject* loader = optim_Make.get()) loader->SendMessage("Load");
    // A tab without a TabLook still switches its page and just shows no state of its own.
    if (auto* look = GetComponent<TabLook>()) look->SetOn(isOn);
}

void MakeTab::DumpFields(DumpWriter& out) const {
    out.Set("tabIndex", tabIndex);
    out.Set("type", TabTypeName(type));
    out.Set("isOn", isOn_);
}

bool MakeTab::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "OnClick") OnClick();
    else if (name == "TabSetActive") TabSetActive(arg.AsInt() != 0);
    else return false;
    return true;
}

// --- Mode4_Button ---------------------------------------------------------------------------

void Mode4_Button::ReadFields(const Fields& f) {
    // "buttonType", as "tabType" above: a name or a number.
    std::string name;
    f.Get("buttonType", name);
    if (name == "Texture") type = Mode4_TypeBtn::Texture;
    else if (name == "Color") type = Mode4_TypeBtn::Color;
    else if (name == "Item_2d") type = Mode4_TypeBtn::Item_2d;
    else f.GetEnum("buttonType", type);
    f.Get("NUM", NUM);
    f.Get("settingsNum", settingsNum);
    f.Get("isNeedEnableAdditionalSettings", isNeedEnableAdditionalSettings);
}

void Mode4_Button::OnClick() {
    SlimeMaker* maker = SlimeMaker::Instance;
    if (!maker) {
        Log::Warning("Mode4_Button: no slime maker in the scene");
        return;
    }
    switch (type) {
        case Mode4_TypeBtn::Item_2d:
            maker->ChangeItems(NUM, true);
            break;
        case Mode4_TypeBtn::Color:
            maker->ChangeColor(NUM);
            break;
        case Mode4_TypeBtn::Texture: {
            maker->ChangeTexture(NUM);
            maker->currentSetting = settingsNum;
            // Applied before the spring force is read below, so the force saved is the one in
            // effect after the preset.
            if (SlimeSettings::Instance) SlimeSettings::Instance->SetSettings(settingsNum);
            else Log::Warning("Mode4_Button: no slime presets in the scene");
            if (MeshDeformer* d = MeshDeformer::Instance) {
                // The current force is saved in the maker before the starting force replaces it;
                // in the other order the saved value would be lost.
                maker->endSpringForce = d->springForce;
                d->springForce = maker->startSpringForce;
                // Comes after SetSettings, so additional settings present at that point are
                // dropped unless this choice asks for them.
                if (!isNeedEnableAdditionalSettings) d->adds = nullptr;
            }
            // Without a play controller or an active slime this step is left out, and the rest of
            // the choice still applies.
            GameObject* slime = PlayControllerLink::Instance ? PlayControllerLink::Instance->ActiveSlime() : nullptr;
            if (slime) {
                slime->SetActive(true);
                if (Grid* grid = slime->GetComponent<Grid>()) grid->ClothActivate_Cor();
            }
            if (GameObject* hint = maker->finger.get()) hint->SetActive(true);
            break;
        }
    }
    // Reached by all three types, even when a texture choice found no presets or deformer.
    maker->StartProgress();
}

void Mode4_Button::DumpFields(DumpWriter& out) const {
    out.Set("type", ButtonTypeName(type));
    out.Set("NUM", NUM);
    out.Set("settingsNum", settingsNum);
}

bool Mode4_Button::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

// --- BtnMakeNewSlime ------------------------------------------------------------------------

void BtnMakeNewSlime::ReadFields(const Fields& f) {
    f.Get("timeCheck", timeCheck);
    f.Get("timerCheck", timerCheck);
    f.GetRef("parentSprite", parentSprite);
}

void BtnMakeNewSlime::Check() {
    // No maker in the scene counts as not being able to make a slime, so the entry is dimmed.
    const bool can = SlimeMaker::Instance && SlimeMaker::Instance->IsCanMakeNewSlimes();
    if (Graphic* g = parentSprite.get()) g->SetAlpha(can ? kFullAlpha : kFullCollectionAlpha);
}

// Sets the alpha at once, so the entry does not start with the look it was authored with.
void BtnMakeNewSlime::Start() { Check(); }

void BtnMakeNewSlime::Update() {
    // The countdown restarts from the full timeCheck and drops any overshoot: with a timeCheck of
    // 1 and frames of 0.4 seconds, it checks every third frame, or every 1.2 seconds. A timeCheck
    // of 0 checks every frame.
    timerCheck -= Time::deltaTime();
    if (timerCheck > 0) return;
    Check();
    timerCheck = timeCheck;
}

void BtnMakeNewSlime::OnClick() {
    // Asked afresh, because the alpha shown may be up to one interval out of date.
    if (!SlimeMaker::Instance || !SlimeMaker::Instance->IsCanMakeNewSlimes()) return;
    if (ModeLoaderLink::Instance) ModeLoaderLink::Instance->OpenMaker();
}

void BtnMakeNewSlime::DumpFields(DumpWriter& out) const {
    out.Set("alpha", parentSprite ? parentSprite->alpha() : 1.0f);
    out.Set("timerCheck", timerCheck);
}

bool BtnMakeNewSlime::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

}  // namespace gloop
