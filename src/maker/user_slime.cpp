/*
 * Keeps the numbers of one stored slime beside the images that show it, and turns clicks into a
 * replay or a sale. SetSlimeSettings stores the numbers that LoadSlime later hands to the mode
 * loader, while SetSlime and SetGradient touch only the pictures, so a cup needs both kinds of
 * call. Selling goes through SlimeMaker: BtnSell passes it this cup, and SlimeWasSell retires the
 * cup.
 */
#include "maker/user_slime.h"

#include "maker/child_objects_controller.h"
#include "maker/play_link.h"
#include "maker/slime_maker.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/scene.h"
#include "platform/ui/widgets.h"

namespace gloop {

void UserSlime::ReadFields(const Fields& f) {
    f.GetRef("spriteUI", spriteUI);
    f.GetRef("gradientSpriteUI", gradientSpriteUI);
    f.GetRefs("itemsUI", itemsUI);
    f.GetRef("tweenSell", tweenSell);
    f.GetRef("btnSell", btnSell);
}

void UserSlime::Awake() {
    if (Button* b = btnSell.get()) {
        // The handler captures a Ref and tests it on each click, so BtnSell runs only while the
        // Ref still resolves.
        Ref<UserSlime> self = this;
        b->AddOnClick([self] {
            if (UserSlime* cup = self.get()) cup->BtnSell();
        });
    }
}

void UserSlime::SetSlimeSettings(int _texture, int _color, int _items, int _currentSettingNum, int _indexPP) {
    currentTexture = _texture;
    currentColor = _color;
    currentItems = _items;
    currentSettingNum = _currentSettingNum;
    currentIndexPP = _indexPP;
}

void UserSlime::SetSlime(std::shared_ptr<Sprite> _spriteTex, Color _color, std::shared_ptr<Sprite> _spriteItem,
                         bool isNeedChangeColor) {
    if (Image* img = spriteUI.get()) {
        img->sprite = std::move(_spriteTex);
        img->color = _color;
    }
    const ChildObjectsController* spawner = ChildObjectsController::Instance;
    for (const auto& ref : itemsUI) {
        Image* img = ref.get();
        if (!img) continue;
        // Copied rather than moved, because every image in the list takes the same sprite.
        img->sprite = _spriteItem;
        // No picture means no item: the widget would otherwise draw a solid square.
        img->gameObject()->SetActive(_spriteItem != nullptr);
        // Each image draws its own colour, so one cup can mix several. Otherwise the image keeps
        // the colour it has.
        if (isNeedChangeColor && spawner && !spawner->randomColors.empty())
            img->color = spawner->randomColors[Random::Range(0, static_cast<int>(spawner->randomColors.size()))];
    }
}

void UserSlime::SetGradient(std::shared_ptr<Sprite> _gradientSprite) {
    Image* img = gradientSpriteUI.get();
    if (!img) return;
    // Null hides the overlay but leaves its old sprite in place.
    img->gameObject()->SetActive(_gradientSprite != nullptr);
    if (_gradientSprite) img->sprite = std::move(_gradientSprite);
}

void UserSlime::LoadSlime() {
    if (!enabled()) return;
    if (ModeLoaderLink::Instance)
        ModeLoaderLink::Instance->LoadGame_Mode4(currentTexture, currentColor, currentItems, currentSettingNum);
    else Log::Warning("UserSlime: no mode loader in the scene");
}

void UserSlime::BtnSell() {
    if (!enabled()) return;
    if (SlimeMaker::Instance) SlimeMaker::Instance->OpenWindowSelling(this);
}

void UserSlime::SlimeWasSell() {
    if (AlphaTween* t = tweenSell.get()) {
        t->ResetToBeginning();
        t->PlayForward();
    }
    // LoadSlime and BtnSell return early on a disabled cup, so a sold one can't be replayed or
    // offered again.
    SetEnabled(false);
}

void UserSlime::DumpFields(DumpWriter& out) const {
    out.Set("currentTexture", currentTexture);
    out.Set("currentColor", currentColor);
    out.Set("currentItems", currentItems);
    out.Set("currentSettingNum", currentSettingNum);
    out.Set("currentIndexPP", currentIndexPP);
}

bool UserSlime::OnMessage(const std::string& name, const MessageArg&) {
    if (name == "LoadSlime") LoadSlime();
    else if (name == "BtnSell") BtnSell();
    else if (name == "SlimeWasSell") SlimeWasSell();
    else return false;
    // A known name counts as handled even when a disabled cup ignored it.
    return true;
}

}  // namespace gloop
