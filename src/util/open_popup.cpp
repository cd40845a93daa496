/*
 * Turns an "OnClick" message into activating the popup object; with no popup set, the message
 * still counts as handled.
 */
#include "util/open_popup.h"

#include "platform/engine/scene.h"

namespace gloop {

void OpenPopup::OnClick() {
    if (GameObject* p = popup.get()) p->SetActive(true);
}

void OpenPopup::ReadFields(const Fields& f) { f.GetRef("popup", popup); }

bool OpenPopup::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "OnClick") return false;
    OnClick();
    return true;
}

}  // namespace gloop
