/*
 * Switches menu tab pictures between on and off, driven by direct calls or by messages that arrive
 * by name. Both tab kinds record the state, choose a sprite and hand it to one shared helper that
 * updates the widgets. Reading the fields draws nothing, so a look appears only once a tab is set
 * active or inactive.
 */
#include "economy/tabs.h"

#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace {

// Either widget may be absent and is then skipped; a null look is passed on unchanged.
void ShowLook(Behaviour& tab, const std::shared_ptr<Sprite>& look) {
    if (auto* picture = tab.GetComponent<Image>()) picture->sprite = look;
    if (auto* button = tab.GetComponent<Button>()) button->SetNormalSprite(look);
}

std::string SpriteName(const std::shared_ptr<Sprite>& s) { return s ? s->name : std::string(); }

}  // namespace

// --- Tab ------------------------------------------------------------------------------------

void Tab::TabSetActive(bool isOn) {
    isOn_ = isOn;
    ShowLook(*this, isOn ? spriteOn : spriteOff);
}

void Tab::ReadFields(const Fields& f) {
    f.GetAsset("spriteOn", spriteOn);
    f.GetAsset("spriteOff", spriteOff);
}

void Tab::DumpFields(DumpWriter& out) const { out.Set("isOn", isOn_); }

bool Tab::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "TabSetActive") TabSetActive(arg.AsInt() != 0);
    else if (name == "TabSetActive_True") TabSetActive_True();
    else if (name == "TabSetActive_False") TabSetActive_False();
    else return false;
    return true;
}

// --- TabMode --------------------------------------------------------------------------------

std::string TabMode::PrefKey() const { return prefKeyPrefix + gameObject()->name; }

void TabMode::TabSetActive(bool isOn) {
    isOn_ = isOn;
    const std::string key = PrefKey();
    // Written before the lookup below, so the first opening already shows the new pair. With the
    // default prefix, an object named Shop uses the key TabButton_Shop; tabs with equal prefix and
    // name share it.
    if (isOn && useNewSprite) Store::SetInt(key, 1);
    // Only the key's presence counts, not its value, and useNewSprite is not consulted here.
    const bool opened = Store::HasKey(key);
    currentSpriteOn = opened ? newSpriteOn : spriteOn;
    currentSpriteOff = opened ? newSpriteOff : spriteOff;
    ShowLook(*this, isOn ? currentSpriteOn : currentSpriteOff);
}

void TabMode::ReadFields(const Fields& f) {
    f.Get("useNewSprite", useNewSprite);
    f.GetAsset("spriteOn", spriteOn);
    f.GetAsset("spriteOff", spriteOff);
    f.GetAsset("newSpriteOn", newSpriteOn);
    f.GetAsset("newSpriteOff", newSpriteOff);
    f.Get("prefKeyPrefix", prefKeyPrefix);
}

void TabMode::DumpFields(DumpWriter& out) const {
    out.Set("isOn", isOn_);
    // Empty until the first TabSetActive, which fills the current pair.
    out.Set("sprite", SpriteName(isOn_ ? currentSpriteOn : currentSpriteOff));
}

bool TabMode::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "OnClick") OnClick();
    else if (name == "TabSetActive") TabSetActive(arg.AsInt() != 0);
    else return false;
    return true;
}

}  // namespace gloop
