/*
 * Ties the widget classes to names written as literals, so renaming a class leaves its registered
 * name alone. The same call hands Input a function to ask about UI hits, which is stored here and
 * not run.
 */
#include "platform/ui/register.h"

#include "platform/engine/input.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"

namespace gloop {

void RegisterUiComponents() {
    RegisterComponent<UiCanvas>("UiCanvas");
    RegisterComponent<UiRect>("UiRect");
    RegisterComponent<Image>("Image");
    RegisterComponent<UiSprite>("UiSprite");
    RegisterComponent<Label>("Label");
    RegisterComponent<Button>("Button");
    RegisterComponent<FadeGroup>("FadeGroup");
    RegisterComponent<AlphaTween>("AlphaTween");
    RegisterComponent<UiGrid>("UiGrid");
    RegisterComponent<ScrollView>("ScrollView");
    RegisterComponent<TabLook>("TabLook");
    Input::SetOverUiQuery(IsPointOverUi);
}

}  // namespace gloop
