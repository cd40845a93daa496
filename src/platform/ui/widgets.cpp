// Widget components: fields, dumps and per-frame behaviour.
#include "platform/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/detail/ui_tree.h"

namespace gloop {

namespace {

// Implements the widget components: reading their fields from scene data, dumping their state, and
// running what changes from frame to frame. Placement is not stored here; sizes, screen rectangles
// and inherited interactability are asked of the UI tree through NodeOf when needed, so they
// follow the current anchors, scales and groups. Buttons, tweens, grids and scroll views write
// their results into other components or transforms, which the next tree walk picks up. Buttons
// and tweens also share one message format, parsed by ReadUiMessages and delivered by
// SendUiMessages.
void SetRectArray(DumpWriter& out, const char* key, const Rect& r) { out.json()[key] = {r.x, r.y, r.width, r.height}; }

}  // namespace

// --- UiCanvas -------------------------------------------------------------------------------

float UiCanvas::scaleFactor() const {
    // Both sides are held to at least 1 so that a zero-sized screen cannot put a zero into the
    // logarithms below.
    float w = static_cast<float>(std::max(1, Screen::width()));
    float h = static_cast<float>(std::max(1, Screen::height()));
    if (unitsPerMillimetre > 0) {
        // Physical sizing: pixels per millimetre divided by units per millimetre. At 254 dpi there
        // are 10 pixels to the millimetre, so 5 units per millimetre gives a scale of 2.
        float s = std::max(Screen::dpi(), 1.0f) / 25.4f / unitsPerMillimetre;
        // The cap keeps capUnits units within capShare of the shorter screen side. With a shorter
        // side of 1000, a share of 0.5 and 500 units, the scale cannot pass 1.
        if (capUnits > 0) s = std::min(s, Clamp01(capShare) * std::min(w, h) / capUnits);
        // The floor keeps the result above zero, since size() and the tree's root node divide by
        // it.
        return std::max(s, 1e-3f);
    }
    float byWidth = w / std::max(1.0f, referenceResolution.x);
    float byHeight = h / std::max(1.0f, referenceResolution.y);
    // Taking the smaller ratio makes the whole reference resolution fit; the other axis gets extra
    // units.
    if (expand) return std::min(byWidth, byHeight);
    // Blending in log space keeps a 50/50 match symmetric: twice too wide and half too tall
    // meet at 1 rather than at 1.25.
    float t = Clamp01(matchWidthOrHeight);
    // A weighted geometric mean: t = 0 gives byWidth, t = 1 gives byHeight, and ratios of 4 and 1
    // at t = 0.5 give 2.
    return std::exp(std::log(byWidth) * (1 - t) + std::log(byHeight) * t);
}

Vector2 UiCanvas::size() const {
    float s = scaleFactor();
    return {static_cast<float>(Screen::width()) / s, static_cast<float>(Screen::height()) / s};
}

void UiCanvas::ReadFields(const Fields& f) {
    f.Get("referenceResolution", referenceResolution);
    f.Get("matchWidthOrHeight", matchWidthOrHeight);
    f.Get("expand", expand);
    f.Get("sortOrder", sortOrder);
    f.Get("unitsPerMillimetre", unitsPerMillimetre);
    f.Get("capUnits", capUnits);
    f.Get("capShare", capShare);
}

// --- UiRect ---------------------------------------------------------------------------------

void UiRect::ReadFields(const Fields& f) {
    f.Get("anchorMin", anchorMin);
    f.Get("anchorMax", anchorMax);
    // Read after the two corners, so a single anchor overrides them.
    if (f.Has("anchor")) {  // one point for both corners
        Vector2 a = anchorMin;
        f.Get("anchor", a);
        anchorMin = anchorMax = a;
    }
    f.Get("pivot", pivot);
    f.Get("size", sizeDelta);
    // Both keys fill the same field; sizeDelta is read last and wins when a scene gives both.
    f.Get("sizeDelta", sizeDelta);
}

void UiRect::DumpFields(DumpWriter& out) const {
    Rect r;
    // An object with no canvas at or above it has no placement, and then the key is left out of
    // the dump.
    if (UiScreenRect(gameObject(), r)) SetRectArray(out, "screenRect", r);
}

// --- Graphic, Image, Label ------------------------------------------------------------------

void Graphic::SetSize(float width, float height) {
    UiRect* rt = GetComponent<UiRect>();
    // Without a UiRect the layout stretches an object over its parent's whole area, so a size of
    // its own needs the component to exist.
    if (!rt) rt = gameObject()->AddComponent<UiRect>();
    rt->SetSize(width, height);
}

Vector2 Graphic::GetSize() const {
    ui_detail::Node n;
    // This is the laid-out size in local units, with stretching anchors resolved but before any
    // scale is applied. Outside a canvas there is no parent area to resolve against, and only the
    // stored sizeDelta can be reported.
    if (ui_detail::NodeOf(gameObject(), n)) return {n.local.width, n.local.height};
    const UiRect* rt = GetComponent<UiRect>();
    return rt ? rt->sizeDelta : Vector2{};
}

bool Graphic::shown() const { return isActiveAndEnabled(); }

void Graphic::ReadFields(const Fields& f) {
    f.Get("color", color);
    // Comes after color so that a separate alpha replaces the one inside the colour.
    if (f.Has("alpha")) f.Get("alpha", color.a);
    f.Get("raycastTarget", raycastTarget);
}

void Graphic::DumpFields(DumpWriter& out) const {
    out.Set("shown", shown());
    out.Set("alpha", color.a);
}

void Image::SetFillAmount(float v) { fillAmount_ = Clamp01(v); }

void Image::ReadFields(const Fields& f) {
    Graphic::ReadFields(f);
    f.GetAsset("sprite", sprite);
    // "type" names the component in scene files, so the image's own type has another key.
    if (f.Has("imageType")) {
        std::string name;
        f.Get("imageType", name);
        if (name == "Filled") type = Type::Filled;
        else if (name == "Sliced") type = Type::Sliced;
        else if (name == "Simple") type = Type::Simple;
        else f.GetEnum("imageType", type);
    }
    f.GetEnum("fillMethod", fillMethod);
    f.Get("fillOrigin", fillOrigin);
    f.Get("sliceBorder", sliceBorder);
    float fill = fillAmount_;
    f.Get("fillAmount", fill);
    // Going through the setter keeps the stored fill between 0 and 1, which the quad builder
    // relies on when it cuts the rectangle.
    SetFillAmount(fill);
}

void Image::DumpFields(DumpWriter& out) const {
    Graphic::DumpFields(out);
    out.Set("fill", fillAmount_);
    if (sprite) out.Set("sprite", sprite->name);
}

void Label::ReadFields(const Fields& f) {
    Graphic::ReadFields(f);
    f.Get("text", text);
    f.Get("fontSize", fontSize);
    f.Get("wrap", wrap);
    f.Get("lineSpacing", lineSpacing);
    if (f.Has("alignment")) {
        // The order must match TextAnchor, because the index found here is cast straight to it and
        // the label drawing splits that value into row and column.
        static const char* const kNames[] = {"UpperLeft",   "UpperCenter", "UpperRight",  "MiddleLeft", "MiddleCenter",
                                             "MiddleRight", "LowerLeft",   "LowerCenter", "LowerRight"};
        std::string name;
        f.Get("alignment", name);
        bool found = false;
        for (int i = 0; i < 9; ++i)
            if (name == kNames[i]) {
                alignment = static_cast<TextAnchor>(i);
                found = true;
            }
        if (!found) {
            int n = static_cast<int>(alignment);
            f.Get("alignment", n);
            // A number outside 0 to 8 is ignored and the current alignment stays.
            if (n >= 0 && n < 9) alignment = static_cast<TextAnchor>(n);
        }
    }
}

void Label::DumpFields(DumpWriter& out) const {
    Graphic::DumpFields(out);
    out.Set("text", text);
}

// --- Messages -------------------------------------------------------------------------------

void ReadUiMessages(const Fields& f, const char* key, std::vector<UiMessage>& out) {
    if (!f.Has(key)) return;
    const nlohmann::json& list = f.json()[key];
    if (!list.is_array()) {
        Log::Warning(std::string("UI field '") + key + "' is not a list of messages");
        return;
    }
    out.clear();
    for (const auto& entry : list) {
        if (!entry.is_object() || !entry.contains("message") || !entry["message"].is_string()) {
            Log::Warning(std::string("UI field '") + key + "' has an entry without a message name");
            continue;
        }
        UiMessage m;
        m.message = entry["message"].get<std::string>();
        if (entry.contains("object") && entry["object"].is_string()) m.object = entry["object"].get<std::string>();
        if (entry.contains("arg")) {
            const auto& a = entry["arg"];
            if (a.is_boolean()) m.arg = MessageArg(a.get<bool>() ? 1 : 0);
            else if (a.is_number_integer()) m.arg = MessageArg(a.get<int>());
            else if (a.is_number()) m.arg = MessageArg(a.get<float>());
            else if (a.is_string()) m.arg = MessageArg(a.get<std::string>());
            else if (a.is_array() && (a.size() == 3 || a.size() == 4) &&
                     std::all_of(a.begin(), a.end(), [](const auto& e) { return e.is_number(); })) {
                Color c;
                c.r = a[0].get<float>();
                c.g = a[1].get<float>();
                c.b = a[2].get<float>();
                // Three numbers leave the alpha at Color's default.
                if (a.size() == 4) c.a = a[3].get<float>();
                m.arg = MessageArg(c);
            }
        }
        out.push_back(std::move(m));
    }
}

void SendUiMessages(const std::vector<UiMessage>& messages, const GameObject* context) {
    for (const UiMessage& m : messages) {
        // An empty object name means the sender itself. Other targets are looked up by path at
        // each send, so they need not exist when the scene is read; one that is not found costs a
        // warning and the remaining messages still go out.
        GameObject* target = m.object.empty() ? const_cast<GameObject*>(context) : FindByPath(m.object);
        if (!target) {
            Log::Warning("UI message target not found: " + m.object);
            continue;
        }
        target->SendMessage(m.message, m.arg);
    }
}

// --- Button ---------------------------------------------------------------------------------

bool Button::IsInteractable() const {
    // The button's own state is checked first because the placement below has to be worked out
    // through all its ancestors.
    if (!interactable || !enabled() || !alive() || !gameObject()->activeInHierarchy()) return false;
    ui_detail::Node n;
    // The node's flag combines the enabled FadeGroups on the button and above it, so one group can
    // switch off a whole panel. Outside a canvas only the button's own state counts.
    return !ui_detail::NodeOf(gameObject(), n) || n.interactable;
}

// Fires without asking IsInteractable; the pointer code checks that before it calls. Scene
// messages go out first, then the handlers added in code.
void Button::Click() {
    SendUiMessages(onClick, gameObject());
    // Copy: a handler may add or clear handlers.
    auto handlers = handlers_;
    for (auto& h : handlers) h();
}

void Button::SetNormalSprite(std::shared_ptr<Sprite> s) {
    normalSprite = std::move(s);
    ApplyLook();
}

Image* Button::TargetImage() const { return GetComponent<Image>(); }

// Derives the image's look from the button's state. The disabled tint wins over the pressed one,
// and a missing pressed sprite leaves the normal one in place with only the tint changing. Since
// this runs again every LateUpdate, a sprite written straight to the image is overwritten as long
// as normalSprite is set; use SetNormalSprite instead.
void Button::ApplyLook() {
    Image* img = TargetImage();
    if (!img) return;
    bool can = IsInteractable();
    img->stateTint = !can ? disabledColor : pressed_ ? pressedColor : Color::white();
    if (pressed_ && pressedSprite) img->sprite = pressedSprite;
    else if (normalSprite) img->sprite = normalSprite;
}

void Button::ReadFields(const Fields& f) {
    f.Get("interactable", interactable);
    f.Get("pressedColor", pressedColor);
    f.Get("disabledColor", disabledColor);
    f.GetAsset("normalSprite", normalSprite);
    f.GetAsset("pressedSprite", pressedSprite);
    ReadUiMessages(f, "onClick", onClick);
}

void Button::DumpFields(DumpWriter& out) const {
    out.Set("shown", isActiveAndEnabled());
    out.Set("interactable", IsInteractable());
}

void Button::Start() {
    // Adopts the image's own sprite, so there is something to go back to after the pressed sprite
    // has been shown.
    if (!normalSprite) {
        if (Image* img = TargetImage()) normalSprite = img->sprite;
    }
    ApplyLook();
}

// Interactability can change without a call to the button, for example through a FadeGroup on an
// ancestor, so the look is worked out afresh each time.
void Button::LateUpdate() { ApplyLook(); }

// --- FadeGroup ------------------------------------------------------------------------------

void FadeGroup::ReadFields(const Fields& f) {
    f.Get("alpha", alpha);
    f.Get("interactable", interactable);
    f.Get("blocksRaycasts", blocksRaycasts);
}

void FadeGroup::DumpFields(DumpWriter& out) const {
    out.Set("shown", isActiveAndEnabled());
    // The group's own value as set, neither clamped nor multiplied with the groups above it.
    out.Set("alpha", alpha);
    out.Set("interactable", interactable);
}

// --- AlphaTween -----------------------------------------------------------------------------

void AlphaTween::ResetToBeginning() {
    // The beginning depends on the direction: a reverse run starts from 1.
    factor_ = direction_ > 0 ? 0.0f : 1.0f;
    delayLeft_ = delay;
    Apply();
}

// Continues from the current factor_ rather than rewinding, so turning round in the middle of a
// fade does not jump. Call ResetToBeginning as well for a full run with its delay.
void AlphaTween::PlayForward() {
    direction_ = 1;
    playing_ = true;
    SetEnabled(true);
}

void AlphaTween::PlayReverse() {
    direction_ = -1;
    playing_ = true;
    SetEnabled(true);
}

void AlphaTween::Apply() const {
    GameObject* go = gameObject();
    if (!go) return;
    float a = value();
    // A FadeGroup takes the value alone, as it already fades everything below it; writing the
    // graphics too would apply the fade twice. Without a group, each live graphic on this object
    // is set, but not those of its children.
    if (auto* group = go->GetComponent<FadeGroup>()) {
        group->alpha = a;
        return;
    }
    for (auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->alive()) g->SetAlpha(a);
}

void AlphaTween::ReadFields(const Fields& f) {
    f.Get("from", from);
    f.Get("to", to);
    f.Get("duration", duration);
    f.Get("delay", delay);
    f.GetEnum("style", style);
    f.Get("ignoreTimeScale", ignoreTimeScale);
    f.Get("playOnStart", playOnStart);
    ReadUiMessages(f, "onFinished", onFinished);
}

void AlphaTween::DumpFields(DumpWriter& out) const {
    out.Set("value", value());
    out.Set("playing", playing_);
}

void AlphaTween::Start() {
    if (!playOnStart) return;
    direction_ = 1;
    ResetToBeginning();
    playing_ = true;
    // The start frame shows `from`; the run's time counts from the next frame, so a one
    // second tween at 60 frames per second reaches `to` exactly 60 frames later.
    skipFrame_ = true;
}

void AlphaTween::Update() {
    if (!playing_) return;
    if (skipFrame_) {
        skipFrame_ = false;
        return;
    }
    float dt = ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // With 0.01 s of delay left and a frame of 0.016 s, the tween moves on by 0.006 s, so the
        // delay does not round up to whole frames.
        dt = -delayLeft_;  // the part of the frame after the delay ran out
        delayLeft_ = 0;
    }
    // A duration of zero or less covers the whole range in one step.
    float step = duration > 0 ? dt / duration : 1.0f;
    factor_ += direction_ * step;
    bool finished = false;
    switch (style) {
        case Style::Once:
            if (factor_ >= 1 || factor_ <= 0) {
                factor_ = Clamp01(factor_);
                finished = true;
            }
            break;
        case Style::Loop:
            // Keeps only the fraction: 1.2 wraps to 0.2 and, when running in reverse, -0.3 wraps
            // to 0.7.
            factor_ -= std::floor(factor_);
            break;
        case Style::PingPong:
            if (factor_ > 1) {
                // Reflects the overshoot, so 1.1 becomes 0.9 on the way back and no time is lost
                // at the turn. The clamp below catches a step longer than the whole range, such as
                // 2.5, which reflects to -0.5.
                factor_ = 2 - factor_;
                direction_ = -1;
            } else if (factor_ < 0) {
                factor_ = -factor_;
                direction_ = 1;
            }
            factor_ = Clamp01(factor_);
            break;
    }
    Apply();
    if (finished) {
        // Cleared before the messages go out, so that a receiver that starts the tween again is
        // not overruled.
        playing_ = false;
        SendUiMessages(onFinished, gameObject());
    }
}

// --- UiGrid ---------------------------------------------------------------------------------

void UiGrid::Reposition() {
    int i = 0;
    for (Transform* child : transform()->children()) {
        GameObject* go = child->gameObject();
        // Skipped children do not advance i, so the remaining ones close up without holes.
        if (!go->alive() || (hideInactive && !go->activeSelf())) continue;
        Vector3& p = child->localPosition;
        if (arrangement == Arrangement::CellSnap) {
            // Snaps to the nearest multiple: with cells 100 wide, 149 goes to 100 and 151 to 200.
            // A cell size of zero or less leaves that axis alone.
            if (cellWidth > 0) p.x = std::round(p.x / cellWidth) * cellWidth;
            if (cellHeight > 0) p.y = std::round(p.y / cellHeight) * cellHeight;
            continue;
        }
        int along = maxPerLine > 0 ? i % maxPerLine : i;
        int line = maxPerLine > 0 ? i / maxPerLine : 0;
        if (arrangement == Arrangement::Horizontal) {
            p.x = along * cellWidth;
            p.y = -line * cellHeight;
        } else {
            p.x = line * cellWidth;
            p.y = -along * cellHeight;
        }
        ++i;
    }
}

void UiGrid::ReadFields(const Fields& f) {
    f.GetEnum("arrangement", arrangement);
    f.Get("cellWidth", cellWidth);
    f.Get("cellHeight", cellHeight);
    f.Get("maxPerLine", maxPerLine);
    f.Get("hideInactive", hideInactive);
}

// Lays out at once and again on the next Update, which catches children added or shown in between.
// The grid then disables itself, so enabling it is how to ask for another layout.
void UiGrid::OnEnable() {
    Reposition();
    pending_ = true;
}

void UiGrid::Update() {
    if (!pending_) return;
    Reposition();
    pending_ = false;
    SetEnabled(false);
}

// --- ScrollView -----------------------------------------------------------------------------

GameObject* ScrollView::contentObject() const {
    // An explicitly set content wins; otherwise the first child serves.
    if (GameObject* c = content.get()) return c;
    const Transform* t = transform();
    return t && t->childCount() > 0 ? t->GetChild(0)->gameObject() : nullptr;
}

namespace {

struct ScrollGeometry {
    Rect view;         // canvas units
    Rect bounds;       // content subtree, canvas units
    float unitsX = 1;  // canvas units per unit of content localPosition
    float unitsY = 1;
};

bool Measure(const ScrollView& sv, GameObject* contentGo, ScrollGeometry& g) {
    ui_detail::Node viewNode, contentNode;
    if (!ui_detail::NodeOf(sv.gameObject(), viewNode) || !ui_detail::NodeOf(contentGo, contentNode)) return false;
    g.view = viewNode.canvasRect;
    bool any = false;
    ui_detail::WalkFrom(contentNode, [&](const ui_detail::Node& n) {
        // Objects without a UiRect take on their parent's full size, so a plain grouping object
        // moved off its place would widen the bounds for nothing.
        if (!n.object->GetComponent<UiRect>()) return;
        g.bounds = any ? ui_detail::Union(g.bounds, n.canvasRect) : n.canvasRect;
        any = true;
    });
    // The view's scale is the one its direct children are placed in: at scale 2, moving the
    // content by 1 shifts it by 2 canvas units.
    g.unitsX = viewNode.toCanvas.sx;
    g.unitsY = viewNode.toCanvas.sy;
    // A zero scale is refused because the callers divide shifts by these units.
    return any && g.unitsX != 0 && g.unitsY != 0;
}

constexpr float kEpsilon = 1e-3f;

// Shift (canvas units) that brings the content within bounds; `toStart` aligns it with the
// start edge instead (top, or left).
Vector2 BoundsShift(const ScrollGeometry& g, bool toStart) {
    Vector2 d;
    float viewTop = g.view.y + g.view.height, contentTop = g.bounds.y + g.bounds.height;
    float loY = viewTop - contentTop;   // at least this: no gap above the content
    float hiY = g.view.y - g.bounds.y;  // at most this: no gap below it
    // For a view from 0 to 100 and content from -80 to 90, loY is 10 and hiY is 80, so the content
    // moves up by 10 to close the gap at the top. Content shorter than the view gives loY > hiY;
    // it is aligned to the top, which also keeps std::clamp from getting reversed limits.
    d.y = (toStart || loY > hiY) ? loY : std::clamp(0.0f, loY, hiY);
    float viewRight = g.view.x + g.view.width, contentRight = g.bounds.x + g.bounds.width;
    float hiX = g.view.x - g.bounds.x;     // at most this: no gap on the left
    float loX = viewRight - contentRight;  // at least this: no gap on the right
    d.x = (toStart || loX > hiX) ? hiX : std::clamp(0.0f, loX, hiX);
    return d;
}

}  // namespace

void ScrollView::Clamp() {
    GameObject* c = contentObject();
    ScrollGeometry g;
    if (!c || !Measure(*this, c, g)) return;
    Vector2 d = BoundsShift(g, false);
    Vector3& p = c->transform()->localPosition;
    // The tolerance keeps rounding noise from counting as an edge hit, which would stop the
    // coasting on this axis.
    if (horizontal && std::fabs(d.x) > kEpsilon) {
        p.x += d.x / g.unitsX;
        velocity_.x = 0;
    }
    if (vertical && std::fabs(d.y) > kEpsilon) {
        p.y += d.y / g.unitsY;
        velocity_.y = 0;
    }
}

// Takes delta in units of the content's localPosition and clamps straight away, so content that
// can be measured does not stay pulled past its edges.
void ScrollView::Scroll(Vector2 delta) {
    GameObject* c = contentObject();
    if (!c) return;
    Vector3& p = c->transform()->localPosition;
    if (horizontal) p.x += delta.x;
    if (vertical) p.y += delta.y;
    Clamp();
}

void ScrollView::ResetPosition() {
    // Drag and coasting end even when there is no content to move; leftover velocity would carry
    // the view away from the start again.
    velocity_ = {};
    dragging_ = false;
    GameObject* c = contentObject();
    ScrollGeometry g;
    if (!c || !Measure(*this, c, g)) return;
    Vector2 d = BoundsShift(g, true);
    Vector3& p = c->transform()->localPosition;
    if (horizontal) p.x += d.x / g.unitsX;
    if (vertical) p.y += d.y / g.unitsY;
}

void ScrollView::ReadFields(const Fields& f) {
    f.Get("horizontal", horizontal);
    f.Get("vertical", vertical);
    f.Get("inertia", inertia);
    f.Get("decelerationRate", decelerationRate);
    f.Get("dragThreshold", dragThreshold);
    f.GetRef("content", content);
}

void ScrollView::DumpFields(DumpWriter& out) const {
    out.Set("shown", isActiveAndEnabled());
    if (GameObject* c = contentObject()) {
        Vector3 p = c->transform()->localPosition;
        out.Set("contentPosition", Vector2{p.x, p.y});
    }
    out.Set("dragging", dragging_);
}

void ScrollView::Update() {
    if (dragging_ || !inertia) return;
    // Below one unit per second the rest of the coast is cut off, since the decay alone only
    // approaches zero.
    if (velocity_.sqrMagnitude() < 1.0f) {
        velocity_ = {};
        return;
    }
    // Scrolling is part of the interface, not the game: it coasts on the real clock.
    float dt = Time::unscaledDeltaTime();
    Scroll(velocity_ * dt);
    // The rate is the share of speed left after one second, so the decay does not depend on frame
    // rate: at 0.25, half a second leaves 0.5, and two such steps leave 0.25.
    velocity_ *= std::pow(Clamp01(decelerationRate), dt);
}

// --- TabLook --------------------------------------------------------------------------------

void TabLook::SetOn(bool on) {
    isOn = on;
    const auto& s = on ? spriteOn : spriteOff;
    if (s) {
        if (auto* img = GetComponent<Image>()) img->sprite = s;
        // The button needs the sprite as well, or its next ApplyLook would put its old normal
        // sprite back on the image.
        if (auto* button = GetComponent<Button>()) button->SetNormalSprite(s);
    }
    if (GameObject* m = marker.get()) m->SetActive(on);
}

void TabLook::ReadFields(const Fields& f) {
    f.GetAsset("spriteOn", spriteOn);
    f.GetAsset("spriteOff", spriteOff);
    f.GetRef("marker", marker);
    f.Get("isOn", isOn);
}

void TabLook::DumpFields(DumpWriter& out) const { out.Set("isOn", isOn); }

// Applies the state read from the scene, which until now only sits in isOn.
void TabLook::Start() { SetOn(isOn); }

// --- Screen placement -----------------------------------------------------------------------

bool UiScreenRect(const GameObject* object, Rect& out) {
    ui_detail::Node n;
    // Fails only when the object is null or has no canvas at or above it; an inactive object still
    // gets a rectangle.
    if (!ui_detail::NodeOf(object, n)) return false;
    out = n.screenRect;
    return true;
}

bool TapCenterOf(const GameObject* object, Vector2& screenPixels) {
    // Unlike UiScreenRect this refuses inactive objects. Whether the centre is clipped or covered
    // by another widget is not tested; UiHitTest answers that.
    if (!object || !object->alive() || !object->activeInHierarchy()) return false;
    Rect r;
    if (!UiScreenRect(object, r)) return false;
    screenPixels = r.center();
    return true;
}

}  // namespace gloop
