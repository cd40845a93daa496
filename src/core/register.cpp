/*
 * Ties the core component types to the text names they are registered under.
 */
#include "core/register.h"

#include "core/camera_fit.h"
#include "core/idle_frame_rate.h"
#include "core/menu_settings.h"
#include "core/sandbox_controls.h"
#include "core/scene_flow.h"
#include "core/slime_game.h"
#include "core/slime_select.h"
#include "platform/engine/scene.h"

namespace gloop {

// In each pair the text repeats the type's name. A name changed on one side only would no longer
// match data that uses the old one.
void RegisterCoreComponents() {
    RegisterComponent<CameraFit>("CameraFit");
    RegisterComponent<SandboxControls>("SandboxControls");
    RegisterComponent<SplashScreen>("SplashScreen");
    RegisterComponent<LoadNextScene>("LoadNextScene");
    RegisterComponent<WaitingHandler>("WaitingHandler");
    RegisterComponent<LoadingHandler>("LoadingHandler");
    RegisterComponent<LoadProgressBar>("LoadProgressBar");
    RegisterComponent<Menu_ActiveSlimeOnStart>("Menu_ActiveSlimeOnStart");
    RegisterComponent<LoadLevelOnClick>("LoadLevelOnClick");
    RegisterComponent<MenuSettings>("MenuSettings");
    // IdleFrameRate::Ensure adds this type directly, and its kObjectName, though the same text,
    // names the game object.
    RegisterComponent<IdleFrameRate>("IdleFrameRate");
    RegisterComponent<SlimeGame>("SlimeGame");
    RegisterComponent<SlimeSelect>("SlimeSelect");
}

}  // namespace gloop
