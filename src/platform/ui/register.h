// Registers the widget components with the scene registry and installs UI hit testing.
#pragma once

namespace gloop {

/// Registers "UiCanvas", "UiRect", "Image", "UiSprite", "Label", "Button", "FadeGroup",
/// "AlphaTween", "UiGrid", "ScrollView", "TabLook", and makes the finger list ask the widgets
/// whether a finger started over UI.
void RegisterUiComponents();

}  // namespace gloop
