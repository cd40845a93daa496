#include "economy/register.h"

#include "economy/lock_item.h"
#include "economy/rewarded_video_controller.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterEconomyComponents() {
    RegisterComponent<RewardedVideoController>("RewardedVideoController");
    RegisterComponent<RewardManager>("RewardManager");
    RegisterComponent<LockItem>("LockItem");
    RegisterComponent<CustomCurrencyLI>("CustomCurrencyLI");
}

}  // namespace gloop
