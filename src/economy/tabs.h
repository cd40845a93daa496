// Tab buttons of the menus: an on and an off picture, and a tab that changes its look for
// good the first time it is opened.
#pragma once

#include <memory>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class Tab : public Behaviour {
public:
    std::shared_ptr<Sprite> spriteOn;
    std::shared_ptr<Sprite> spriteOff;

    /// Shows the on or off picture on the object's picture widget and makes it the normal
    /// picture of the object's button.
    void TabSetActive(bool isOn);
    void TabSetActive_True() { TabSetActive(true); }
    void TabSetActive_False() { TabSetActive(false); }
    bool isOn() const { return isOn_; }

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    bool isOn_ = false;
};

class TabMode : public Behaviour {
public:
    inline static const std::string kDefaultPrefKeyPrefix = "TabButton_";

    bool useNewSprite = false;
    std::shared_ptr<Sprite> spriteOn;
    std::shared_ptr<Sprite> spriteOff;
    std::shared_ptr<Sprite> newSpriteOn;
    std::shared_ptr<Sprite> newSpriteOff;
    std::string prefKeyPrefix = kDefaultPrefKeyPrefix;
    std::shared_ptr<Sprite> currentSpriteOn;  ///< the pair in use
    std::shared_ptr<Sprite> currentSpriteOff;

    /// prefKeyPrefix + the object's name.
    std::string PrefKey() const;
    void OnClick() { TabSetActive(true); }
    /// Opening a tab with useNewSprite stores its key; once the key exists the new pair is used.
    void TabSetActive(bool isOn);
    bool isOn() const { return isOn_; }

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    bool isOn_ = false;
};

}  // namespace gloop
