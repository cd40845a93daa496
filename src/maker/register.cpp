/*
 * Registers the maker's component classes, each under a string equal to its class name.
 */
#include "maker/register.h"

#include "maker/child_objects_controller.h"
#include "maker/maker_buttons.h"
#include "maker/optim_pref_make.h"
#include "maker/slime_maker.h"
#include "maker/user_slime.h"
#include "platform/engine/scene.h"

namespace gloop {

// Scene data refers to a component by the string given here, so renaming a class must leave its
// string alone or existing scenes no longer find it.
void RegisterMakerComponents() {
    RegisterComponent<ChildObjectsController>("ChildObjectsController");
    RegisterComponent<ChildObject>("ChildObject");
    RegisterComponent<Coin>("Coin");
    RegisterComponent<SlimeMaker>("SlimeMaker");
    RegisterComponent<MakeTab>("MakeTab");
    RegisterComponent<Mode4_Button>("Mode4_Button");
    RegisterComponent<BtnMakeNewSlime>("BtnMakeNewSlime");
    RegisterComponent<UserSlime>("UserSlime");
    RegisterComponent<OptimPref_Make>("OptimPref_Make");
}

}  // namespace gloop
