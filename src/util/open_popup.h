// Shows a popup when its button is clicked (the other half of ClosePopup).
#pragma once

#include "platform/engine/object.h"

namespace gloop {

class OpenPopup : public Behaviour {
public:
    Ref<GameObject> popup;

    void OnClick();

    void ReadFields(const Fields& f) override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
