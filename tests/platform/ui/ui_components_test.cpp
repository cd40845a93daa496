// Toasts, the sprite switcher and the popup buttons.
#include <gtest/gtest.h>

#include "platform/engine/log.h"
#include "platform/engine/time.h"
#include "ui_fixture.h"
#include "util/ui_components.h"

namespace gloop::test {
namespace {

// Steps the engine frame by frame to check the fading toast, the sprite switcher and the container
// buttons. The first frame after MakeToast starts the toast and the following ones fade it, at 60
// frames to the second. Tests take a Ref to the toast's object before stepping, because the Ref
// turns false once the object is destroyed, while the raw toast and label pointers must not be
// used after that.
class UiComponents : public UiTest {
protected:
    // The label sits on a child, not on the toast's own object. A null text leaves SetText
    // uncalled, and fadeTime is set before the first frame can start the fade.
    Toast* MakeToast(float fadeTime, const char* text) {
        GameObject* go = Widget("Toast", nullptr, {0, 0}, {400, 80});
        GameObject* caption = Widget("Text", go, {0, 0}, {400, 80});
        caption->AddComponent<Label>();
        auto* toast = go->AddComponent<Toast>();
        toast->fadeTime = fadeTime;
        if (text) toast->SetText(text);
        return toast;
    }
};

TEST_F(UiComponents, ToastIsHalfTransparentHalfwayAndGoneAtTheEnd) {
    Toast* toast = MakeToast(1.0f, "Capture image at /tmp");
    Ref<GameObject> go = toast->gameObject();
    Label* label = go->transform()->GetChild(0)->gameObject()->GetComponent<Label>();
    EXPECT_EQ(label->text, "Capture image at /tmp");
    Engine::Frames(1);  // starts
    EXPECT_FLOAT_EQ(toast->startTime, Time::time());
    Engine::Frames(30);
    EXPECT_NEAR(label->alpha(), 0.5f, 1e-3f);
    // 30 + 29 frames leave about 1/60 of the alpha, so the toast must still exist; the sixtieth
    // frame ends it.
    Engine::Frames(29);
    ASSERT_TRUE(go);
    EXPECT_GT(label->alpha(), 0.0f);
    Engine::Frames(1);  // one second after the start, to the frame
    EXPECT_FALSE(go) << "destroyed once the fade reaches zero";
}

TEST_F(UiComponents, ToastFadesOnTheGameClock) {
    Toast* toast = MakeToast(1.0f, "paused");
    Ref<GameObject> go = toast->gameObject();
    Engine::Frames(1);
    Time::SetTimeScale(0);
    Engine::Frames(120);
    EXPECT_TRUE(go);
    Time::SetTimeScale(1);
    // The 120 frames at time scale zero must not count: 58 running frames leave the toast alive,
    // and 61 are past its one second.
    Engine::Frames(58);
    EXPECT_TRUE(go);
    Engine::Frames(3);
    EXPECT_FALSE(go);
}

// Cases a toast template can meet that would otherwise leave it on screen for good or fail.
TEST_F(UiComponents, ToastWithoutTextOrFadeTimeStillGoes) {
    Toast* noText = MakeToast(1.0f, nullptr);  // SetText never called: its label still fades
    Ref<GameObject> a = noText->gameObject();
    Toast* instant = MakeToast(0.0f, "x");  // no fade time: gone at once
    Ref<GameObject> b = instant->gameObject();
    // One frame to start and 30 to fade, hence the alpha of 0.5 below.
    Engine::Frames(31);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->transform()->GetChild(0)->gameObject()->GetComponent<Label>()->alpha(), 0.5f, 1e-3f);
    EXPECT_FALSE(b);

    Toast* early = MakeToast(1.0f, nullptr);
    Ref<GameObject> c = early->gameObject();
    // Called before any frame has run, so the toast has not started yet.
    early->DestroyToast();
    Engine::Frames(1);
    EXPECT_FALSE(c);
}

TEST_F(UiComponents, PolkaShowsTheChosenSpriteAndIgnoresBadIndices) {
    GameObject* go = Widget("Dot", nullptr, {0, 0}, {50, 50});
    Image* img = go->AddComponent<UiSprite>();
    auto* polka = go->AddComponent<Polka>();
    auto tex = std::make_shared<Texture2D>(4, 4);
    for (int i = 0; i < 3; ++i) polka->sprites.push_back(Sprite::Create(tex, {0, 0, 4, 4}));
    // No frame has run here either, so SetColor cannot rely on the component having started.
    polka->SetColor(2);
    EXPECT_EQ(img->sprite, polka->sprites[2]);
    Log::Clear();
    // Valid indices are 0 to 2. The first one past the end must keep the old sprite and log one
    // warning; the log was cleared so that only this call is counted.
    go->SendMessage("SetColor", MessageArg(3));
    EXPECT_EQ(img->sprite, polka->sprites[2]);
    EXPECT_EQ(Log::Warnings().size(), 1u);
}

TEST_F(UiComponents, SelectScriptAndClosePopupSwitchContainers) {
    GameObject* gameC = GameObject::Create("Game");
    GameObject* cam = GameObject::Create("WebCam");
    GameObject* photo = GameObject::Create("Photo");
    gameC->SetActive(false);
    cam->SetActive(false);
    GameObject* host = GameObject::Create("Select");
    auto* select = host->AddComponent<SelectScript>();
    select->gameContainer = gameC;
    select->webCamContaner = cam;
    select->currentPhotoContaner = photo;
    EXPECT_EQ(SelectScript::Instance, select);
    Engine::Frames(1);  // start shows the game with the live view
    EXPECT_TRUE(gameC->activeSelf());
    EXPECT_TRUE(cam->activeSelf());
    EXPECT_FALSE(photo->activeSelf());
    host->SendMessage("OpenCurrentPhotoContainer");
    EXPECT_FALSE(cam->activeSelf());
    EXPECT_TRUE(photo->activeSelf());

    auto* close = host->AddComponent<ClosePopup>();
    close->popup = photo;
    close->OnClick();
    EXPECT_FALSE(photo->activeSelf());
    // Instance has to be null as soon as the object is gone, with no frame in between, or it would
    // point at a destroyed component.
    DestroyImmediate(host);
    EXPECT_EQ(SelectScript::Instance, nullptr);
}

}  // namespace
}  // namespace gloop::test
