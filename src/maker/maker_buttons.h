// The maker's small button components: a tab of a choice panel, one choice, and the
// collection's entry that starts a new slime.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/object.h"

namespace gloop {

class Graphic;

class MakeTab : public Behaviour {
public:
    enum class TypeMakeTab : int32_t { textures = 0, colors = 1, items = 2 };

    int tabIndex = 0;  ///< its position in its panel's tab array
    TypeMakeTab type = TypeMakeTab::textures;
    Ref<GameObject> container;  ///< the tab's page; may be absent
    /// The grid loader that fills the page: it is sent "Load" each time the tab opens. May
    /// be absent.
    Ref<GameObject> optim_Make;

    void OnClick();
    /// Shows or hides the page; opening also refills it. A TabLook on the tab shows the state.
    void TabSetActive(bool isOn);

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    bool isOn_ = false;
};

class Mode4_Button : public Behaviour {
public:
    enum class Mode4_TypeBtn : int32_t { Texture = 0, Color = 1, Item_2d = 2 };

    Mode4_TypeBtn type = Mode4_TypeBtn::Texture;
    int NUM = 0;          ///< texture index, colour index or item number, by type
    int settingsNum = 0;  ///< the preset applied with a texture
    bool isNeedEnableAdditionalSettings = false;

    void OnClick();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

class BtnMakeNewSlime : public Behaviour {
public:
    float timeCheck = 1;        ///< seconds between re-checks
    float timerCheck = 0;       ///< countdown to the next re-check
    Ref<Graphic> parentSprite;  ///< alpha 1 while a new slime may be made, else 0.45

    static constexpr float kFullAlpha = 1.0f;
    static constexpr float kFullCollectionAlpha = 0.45f;

    void OnClick();
    void Check();

    void Start() override;
    void Update() override;
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
