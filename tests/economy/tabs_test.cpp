// Tab buttons: the on and off pictures, and the tab whose look changes for good once opened.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/engine_fixture.h"
#include "economy/register.h"
#include "economy/tabs.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/register.h"
#include "platform/ui/widgets.h"

namespace gloop::test {
namespace {

using nlohmann::json;

// Puts each tab on an object with an Image and a Button, the two places where its picture has to
// appear.
class TabTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterUiComponents();
        RegisterEconomyComponents();
    }
    // Takes the component's type name from the registry, so T must be registered first. The object
    // goes to the root and is found again by its name, which therefore must not be in use there.
    template <typename T>
    T* Make(const std::string& name, const json& fields) {
        json c = fields;
        c["type"] = ComponentRegistry::NameOf(typeid(T));
        BuildObject(json{{"name", name}, {"components", {{{"type", "Image"}}, {{"type", "Button"}}, c}}}, nullptr);
        return GameObject::Find("/" + name)->GetComponent<T>();
    }
    // Returns the name of the picture on the tab, or an empty string without one. Every call also
    // checks that the button agrees, so a tab that updates only its Image fails here.
    static std::string Shown(const Behaviour* tab) {
        const Image* image = tab->GetComponent<Image>();
        const Button* button = tab->GetComponent<Button>();
        const std::string name = image->sprite ? image->sprite->name : "";
        EXPECT_EQ(button->normalSprite, image->sprite) << "the button's normal picture follows the tab";
        return name;
    }
};

TEST_F(TabTest, TabShowsItsOnOrOffPictureOnItselfAndItsButton) {
    Tab* tab = Make<Tab>("Tab", {{"spriteOn", "Catalogues/UI/TabOn"}, {"spriteOff", "Catalogues/UI/TabOff"}});
    tab->gameObject()->SendMessage("TabSetActive_True");
    EXPECT_EQ(Shown(tab), "TabOn");
    // The message carries an int, and 0 means off.
    tab->gameObject()->SendMessage("TabSetActive", 0);
    EXPECT_EQ(Shown(tab), "TabOff");
}

TEST_F(TabTest, TabWithNewLookKeepsItsFirstLookUntilOpenedAndTheNewOneAcrossRestarts) {
    // The file names run against the field names: the TabNew pictures are the look before the
    // first opening, and TabOn and TabOff are the look that replaces it.
    const json fields = {{"useNewSprite", true},
                         {"spriteOn", "Catalogues/UI/TabNewOn"},
                         {"spriteOff", "Catalogues/UI/TabNewOff"},
                         {"newSpriteOn", "Catalogues/UI/TabOn"},
                         {"newSpriteOff", "Catalogues/UI/TabOff"}};
    TabMode* tab = Make<TabMode>("SlimesTab", fields);
    tab->TabSetActive(false);
    EXPECT_EQ(Shown(tab), "TabNewOff");
    EXPECT_FALSE(Store::HasKey("TabButton_SlimesTab"));
    // Opening does two things: it shows the new look and stores the key. The plain
    // TabSetActive(false) above stored nothing.
    tab->OnClick();
    EXPECT_EQ(Shown(tab), "TabOn");
    EXPECT_EQ(Store::GetInt("TabButton_SlimesTab"), 1);
    // Switching off now gives TabOff and no longer TabNewOff, so the change is not tied to being
    // open.
    tab->TabSetActive(false);
    EXPECT_EQ(Shown(tab), "TabOff");

    // Another run of the game: the stored key keeps the new look, even while off.
    const std::string saved = Store::ToJson();
    EngineConfig config;
    config.assetsRoot = AssetsRoot();
    config.store = MakeMemoryStoreBackend(saved);
    // The old tab is gone after this, and the component types are registered again before the new
    // one is built.
    Engine::Init(std::move(config));
    RegisterUiComponents();
    RegisterEconomyComponents();
    // Must have the same name as before, because the key is "TabButton_" followed by the object's
    // name.
    tab = Make<TabMode>("SlimesTab", fields);
    tab->TabSetActive(false);
    EXPECT_EQ(Shown(tab), "TabOff");

    // A tab without the new look never writes its key.
    TabMode* plain = Make<TabMode>("MySlimesTab", {{"spriteOn", "Catalogues/UI/TabOn"}});
    plain->OnClick();
    EXPECT_FALSE(Store::HasKey("TabButton_MySlimesTab"));
    EXPECT_EQ(Shown(plain), "TabOn");
}

}  // namespace
}  // namespace gloop::test
