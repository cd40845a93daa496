/*
 * Registers the economy's components under string names, each spelled exactly like its class.
 */
#include "economy/register.h"

#include "economy/lock_item.h"
#include "economy/optimization_parms.h"
#include "economy/rewarded_video_controller.h"
#include "economy/tabs.h"
#include "platform/engine/scene.h"

namespace gloop {

void RegisterEconomyComponents() {
    RegisterComponent<RewardedVideoController>("RewardedVideoController");
    RegisterComponent<RewardManager>("RewardManager");
    RegisterComponent<LockItem>("LockItem");
    RegisterComponent<CustomCurrencyLI>("CustomCurrencyLI");
    // The bases OptimPref_Par and OptimizationParms are left out because they have pure virtual
    // methods and cannot be created; a new concrete cell or loader needs its own line here.
    RegisterComponent<OptimPref_Select>("OptimPref_Select");
    RegisterComponent<Optim_Select>("Optim_Select");
    RegisterComponent<OptimizationMake>("OptimizationMake");
    RegisterComponent<OptimizationMixingColors>("OptimizationMixingColors");
    RegisterComponent<OptimHelper>("OptimHelper");
    RegisterComponent<Tab>("Tab");
    RegisterComponent<TabMode>("TabMode");
}

}  // namespace gloop
