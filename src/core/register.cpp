#include "core/register.h"

#include "core/scene_flow.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterCoreComponents() {
    RegisterComponent<SplashScreen>("SplashScreen");
    RegisterComponent<LoadNextScene>("LoadNextScene");
    RegisterComponent<WaitingHandler>("WaitingHandler");
    RegisterComponent<LoadingHandler>("LoadingHandler");
    RegisterComponent<LoadProgressBar>("LoadProgressBar");
    RegisterComponent<Menu_ActiveSlimeOnStart>("Menu_ActiveSlimeOnStart");
    RegisterComponent<LoadLevelOnClick>("LoadLevelOnClick");
}

}  // namespace gloop
