// The sandbox scene as a player drives it: buttons and keys step the presets (wrapping at
// both ends), Tab swaps the slime for the lattice sheet and back.
#include <gtest/gtest.h>

#include <set>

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

// Drives the loaded sandbox by button clicks, key presses and messages to scene objects, and reads
// the outcome from the preset index in SlimeSettings, the label text, the active objects and the
// main camera. SetUp registers the components, loads the scene and runs three frames, so a test
// begins on preset 0 with the slime shown. A failed assertion there keeps the test body from
// running, which is why the tests use the two singletons without checking them again.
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
        // The stepping test walks up to index 2 and expects no wrap on the way, so the table needs
        // at least three presets.
        ASSERT_GT(SlimeSettings::Instance->slimeSettings.size(), 2u);
    }
    // The key is down and held for one frame, then a frame without keys follows. That gap makes
    // two presses of the same key in a row count as two, and gives the scene a frame to react
    // before the test looks.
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
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    EXPECT_EQ(Camera::main()->gameObject()->name, "Main Camera");
}

TEST_F(SandboxTest, ButtonsAndKeysStepThePresetsAndWrap) {
    const int count = static_cast<int>(SlimeSettings::Instance->slimeSettings.size());
    // ASSERT_NE in here leaves only the lambda. A missing button is reported and not clicked, and
    // the test carries on with its next step.
    auto click = [](const char* path) {
        GameObject* go = GameObject::Find(path);
        ASSERT_NE(go, nullptr) << path;
        go->GetComponent<Button>()->Click();
    };
    // The index goes 0, 1, 2, then back to 1 and 0, with buttons and keys mixed to show that both
    // move the same value. The clicks are checked without a frame in between, so a click has to
    // take effect at once.
    click("/UI/Buttons/Next");
    EXPECT_EQ(Preset(), 1);
    Press(KeyCode::Right);
    EXPECT_EQ(Preset(), 2);
    Press(KeyCode::Left);
    click("/UI/Buttons/Previous");
    EXPECT_EQ(Preset(), 0);
    click("/UI/Buttons/Previous");
    // One step back from 0 lands on the last preset and the step forward returns to 0. The count
    // comes from the loaded table, so adding presets does not break this check.
    EXPECT_EQ(Preset(), count - 1);
    Press(KeyCode::Right);
    EXPECT_EQ(Preset(), 0);
    EXPECT_EQ(GameObject::Find("/UI/PresetLabel")->GetComponent<Label>()->text, "0 \u00b7 Plain springy");
}

TEST_F(SandboxTest, InTheSheetViewThePresetStepsChangeNothingAndAreHidden) {
    auto* next = GameObject::Find("/UI/Buttons/Next");
    next->GetComponent<Button>()->Click();
    // Starting from preset 1 instead of 0 lets the later checks notice if the change of view put
    // the preset back to the first one.
    ASSERT_EQ(Preset(), 1);
    Press(KeyCode::Tab);
    EXPECT_FALSE(next->activeInHierarchy());
    EXPECT_FALSE(GameObject::Find("/UI/Buttons/Previous")->activeInHierarchy());
    EXPECT_EQ(GameObject::Find("/UI/PresetLabel")->GetComponent<Label>()->text, "Lattice sheet");
    // Keys and messages too: the hidden slime keeps the preset the player left it on.
    Press(KeyCode::Right);
    Press(KeyCode::Left);
    Press(KeyCode::Left);
    GameObject::Find("/Sandbox")->SendMessage("NextPreset", MessageArg());
    EXPECT_EQ(Preset(), 1);
    Press(KeyCode::Tab);
    EXPECT_TRUE(next->activeInHierarchy());
    EXPECT_EQ(Preset(), 1);
    EXPECT_EQ(GameObject::Find("/UI/PresetLabel")->GetComponent<Label>()->text, "1 \u00b7 Stiff jelly");
}

TEST_F(SandboxTest, EveryPresetWearsItsOwnLookAndName) {
    // However the preset is applied, the slime wears that preset's look; no two neighbouring
    // presets look the same, and all of them load.
    auto* renderer = GameObject::Find("/Slime")->GetComponent<SkinnedMeshRenderer>();
    const int count = static_cast<int>(SlimeSettings::Instance->slimeSettings.size());
    // Looks are told apart by material pointer, not by colour, so two presets that share a
    // material object count as one look.
    std::set<const Material*> seen;
    const Material* before = nullptr;
    for (int n = 0; n < count; ++n) {
        SCOPED_TRACE(n);
        // The message goes straight to the settings object, past the sandbox controls, so the
        // material and the label have to follow a preset change that the controls did not make
        // themselves.
        GameObject::Find("/SlimeSettings")->SendMessage("SetSettings", MessageArg(n));
        Engine::Frames(1);
        const Material* look = renderer->sharedMaterial().get();
        ASSERT_NE(look, nullptr);
        EXPECT_EQ(look->shader, "Gloop/Jelly");
        // On the first pass this compares with null and cannot fail; from then on it compares each
        // preset with the one before it.
        EXPECT_NE(look, before);
        seen.insert(look);
        before = look;
        const std::string& name = SlimeSettings::Instance->slimeSettings[n].name;
        EXPECT_EQ(GameObject::Find("/UI/PresetLabel")->GetComponent<Label>()->text,
                  std::to_string(n) + " \u00b7 " + name);
    }
    // Presets that are not neighbours may share a material, so the set can be smaller than the
    // table.
    EXPECT_GE(seen.size(), 28u);
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
}

TEST_F(SandboxTest, TabSwapsSlimeAndLatticeSheet) {
    Press(KeyCode::Tab);
    EXPECT_TRUE(SandboxControls::Instance->latticeShown);
    // Either answer counts as hidden: the lookup finds nothing, or it finds an object that is
    // inactive.
    EXPECT_FALSE(GameObject::Find("/Slime") && GameObject::Find("/Slime")->activeInHierarchy());
    ASSERT_NE(Camera::main(), nullptr);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Lattice Camera");
    ASSERT_NE(GameManager::Instance, nullptr);
    EXPECT_EQ(GameManager::Instance->sheet.pointCount(), 31 * 31);

    // The way there was the Tab key and the way back is the button, so both have to toggle the
    // same flag.
    GameObject::Find("/UI/Buttons/Lattice")->GetComponent<Button>()->Click();
    Engine::Frames(1);
    EXPECT_FALSE(SandboxControls::Instance->latticeShown);
    EXPECT_EQ(Camera::main()->gameObject()->name, "Main Camera");
    EXPECT_FALSE(GameObject::Find("/LatticeRoot") && GameObject::Find("/LatticeRoot")->activeInHierarchy());
}

}  // namespace
}  // namespace gloop
