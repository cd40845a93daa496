// Pointer routing: hit testing, button presses and scroll drags.
#include <cmath>

#include "platform/engine/input.h"
#include "platform/engine/time.h"
#include "platform/ui/detail/ui_tree.h"
#include "platform/ui/widgets.h"

namespace gloop {

GameObject* UiHitTest(Vector2 p) {
    GameObject* top = nullptr;
    // Later nodes draw above earlier ones, so the last hit is the topmost.
    ui_detail::Walk([&](const ui_detail::Node& n) {
        if (!n.blocksRaycasts) return;
        if (!n.screenRect.Contains(p) || (n.clipped && !n.clip.Contains(p))) return;
        for (auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (g && g->alive() && g->enabled() && g->raycastTarget) {
                top = n.object;
                return;
            }
        }
    });
    return top;
}

bool IsPointOverUi(Vector2 p) { return UiHitTest(p) != nullptr; }

namespace {

template <typename T>
T* NearestEnabled(GameObject* from) {
    for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent()) {
        GameObject* go = t->gameObject();
        if (auto* c = go->GetComponent<T>(); c && c->enabled()) return c;
        if (go->GetComponent<UiCanvas>()) break;  // nothing above the canvas is UI
    }
    return nullptr;
}

// The press being tracked; weak references, since a click may destroy what was pressed.
struct Press {
    bool active = false;
    Ref<Button> button;
    Ref<ScrollView> scroll;
    Vector2 start;
    Vector2 last;
};

Press gPress;
// The canvas whose frame step routes input; any live canvas takes over when it goes.
Ref<UiCanvas> gRouter;

float PixelsPerUnit(const GameObject* go) {
    ui_detail::Node n;
    return ui_detail::NodeOf(go, n) && n.pixelsPerUnit > 0 ? n.pixelsPerUnit : 1.0f;
}

}  // namespace

// Lets the input step reach the widgets' private press state.
struct UiInputAccess {
    static void SetPressed(Button* b, bool on) {
        if (!b || b->pressed_ == on) return;
        b->pressed_ = on;
        b->ApplyLook();
    }
    static void SetDragging(ScrollView* s, bool on) {
        s->dragging_ = on;
        if (on) s->velocity_ = {};
    }
    static void AddVelocitySample(ScrollView* s, Vector2 v) {
        // A short moving average: the last few frames of a flick decide the coast.
        s->velocity_ = s->velocity_ * 0.5f + v * 0.5f;
    }
};

namespace {

void Release() {
    UiInputAccess::SetPressed(gPress.button.get(), false);
    if (ScrollView* s = gPress.scroll.get()) UiInputAccess::SetDragging(s, false);
    gPress = Press{};
}

void OnDown(Vector2 pos) {
    Release();
    GameObject* hit = UiHitTest(pos);
    if (!hit) return;
    gPress.active = true;
    gPress.start = gPress.last = pos;
    gPress.scroll = NearestEnabled<ScrollView>(hit);
    Button* b = NearestEnabled<Button>(hit);
    // A button that cannot be used still swallows the press (nothing beneath gets it).
    if (b && b->IsInteractable()) {
        gPress.button = b;
        UiInputAccess::SetPressed(b, true);
    }
}

void OnHeld(Vector2 pos, bool sampleVelocity = true) {
    if (!gPress.active) return;
    ScrollView* s = gPress.scroll.get();
    Vector2 movedPx = pos - gPress.last;
    if (s && !s->dragging()) {
        float ppu = PixelsPerUnit(s->gameObject());
        if (Vector2::Distance(pos, gPress.start) / ppu > s->dragThreshold) {
            UiInputAccess::SetDragging(s, true);
            UiInputAccess::SetPressed(gPress.button.get(), false);
            gPress.button = nullptr;  // a drag is never a click
            movedPx = pos - gPress.start;
        }
    }
    if (s && s->dragging()) {
        GameObject* content = s->contentObject();
        float ppu = content ? PixelsPerUnit(content) : 1.0f;
        Vector2 delta = movedPx / ppu;
        s->Scroll(delta);
        float dt = Time::unscaledDeltaTime();
        if (dt > 0 && sampleVelocity) UiInputAccess::AddVelocitySample(s, delta / dt);
    }
    if (Button* b = gPress.button.get()) UiInputAccess::SetPressed(b, NearestEnabled<Button>(UiHitTest(pos)) == b);
    gPress.last = pos;
}

void OnUp(Vector2 pos) {
    if (!gPress.active) return;
    // The lift itself says nothing about speed; only the moves before it do.
    OnHeld(pos, false);
    Button* b = gPress.button.get();
    bool click = b && b->pressed() && b->IsInteractable();
    ScrollView* s = gPress.scroll.get();
    if (s) UiInputAccess::SetDragging(s, false);
    UiInputAccess::SetPressed(b, false);
    gPress = Press{};
    if (click) b->Click();
}

}  // namespace

/// Pointer state machine, run once per frame before any game frame step:
///   down  -> the topmost widget under it takes the press (button pressed, scroll armed)
///   held  -> past the drag threshold a scroll view drags and the press stops being a click
///   up    -> a still-pressed button over the pointer clicks
void ProcessUiInput() {
    const Pointer& p = Input::pointer();
    if (p.down) OnDown(p.position);
    else if (p.held) OnHeld(p.position);
    if (p.up) OnUp(p.position);
    else if (!p.down && !p.held && gPress.active) Release();  // the pointer vanished
}

void UiCanvas::Awake() { Input::SetOverUiQuery(IsPointOverUi); }

void UiCanvas::Update() {
    UiCanvas* router = gRouter.get();
    if (!router || !router->isActiveAndEnabled()) gRouter = router = this;
    if (router == this) ProcessUiInput();
}

void UiCanvas::OnDestroy() { ResetUiInput(); }

void ResetUiInput() {
    // Drop every handle: a new world may reuse the slots of the old one.
    gPress = Press{};
    gRouter = nullptr;
}

}  // namespace gloop
