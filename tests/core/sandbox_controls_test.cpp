// The sandbox scene as a player drives it: buttons and keys step the presets (wrapping at
// both ends), Tab swaps the slime for the lattice sheet and back.
#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "core/register.h"
#include "core/sandbox_controls.h"
#include "deform/register.h"
#include "deform/slime_settings.h"
#include "lattice/game_manager.h"
#include "lattice/register.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"
#include "util/register.h"

namespace gloop {
namespace {

class SandboxTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        // The scene's own components: engine objects, widgets, the slime, the sheet, the controls.
        RegisterPlatformComponents();
        RegisterUiComponents();
        RegisterUtilComponents();
        RegisterDeformComponents();
        RegisterLatticeComponents();
        RegisterCoreComponents();
        ASSERT_TRUE(SceneManager::LoadSceneNow("Sandbox"));
        Engine::Frames(3);
        ASSERT_NE(SandboxControls::Instance, nullptr);
        ASSERT_NE(SlimeSettings::Instance, nullptr);
        ASSERT_GT(SlimeSettings::Instance->slimeSettings.size(), 2u);
    }
    static void Press(KeyCode key) {
        InputFrame in;
        in.keysDown = {key};
        in.keysHeld = {key};
        Engine::Frame(in);
        Engine::Frames(1);
    }
    static int Preset() { return SlimeSettings::Instance->currentSettingsIndex; }
};

TEST_F(SandboxTest, LoadsCleanWithTheFirstPreset) {
    EXPECT_EQ(Preset(), 0);
    EXPECT_TRUE(Log::Errors().empty());
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    EXPECT_EQ(Camera::main()->gameObject()->name, "Main Camera");
}

TEST_F(SandboxTest, ButtonsAndKeysStepThePresetsAndWrap) {
    const int count = static_cast<int>(SlimeSettings::Instance->slimeSettings.size());
    auto click = [](const char* path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<Button>()->Click();
    };
    click("/UI/Buttons/Next");
    EXPECT_EQ(Preset(), 1);
    Press(KeyCode::Right);
    EXPECT_EQ(Preset(), 2);
    Press(KeyCode::Left);
    click("/UI/Buttons/Previous");
    EXPECT_EQ(Preset(), 0);
    click("/UI/Buttons/Previous");
    EXPECT_EQ(Preset(), count - 1);
    Press(KeyCode::Right);
    EXPECT_EQ(Preset(), 0);
    EXPECT_EQ(GameObject::Find("/UI/PresetLabel")->GetComponent<Label>()->text, "Preset 0");
}

TEST_F(SandboxTest, TabSwapsSlimeAndLatticeSheet) {
    Press(KeyCode::Tab);
    EXPECT_TRUE(SandboxControls::Instance->latticeShown);
    EXPECT_FALSE(GameObject::Find("/Slime") && GameObject::Find("/Slime")->activeInHierarchy());
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Lattice Camera");
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance->pointCount(), 31 * 31);

    GameObject::Find("/UI/Buttons/Lattice")->GetComponent<Button>()->Click();
    Engine::Frames(1);
    EXPECT_FALSE(SandboxControls::Instance->latticeShown);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Main Camera");
    EXPECT_FALSE(GameObject::Find("/LatticeRoot") && GameObject::Find("/LatticeRoot")->activeInHierarchy());
}

}  // namespace
}  // namespace gloop
