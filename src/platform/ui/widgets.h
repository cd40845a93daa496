// Retained UI widgets: components on scene objects under a UiCanvas, laid out in reference
// units of a portrait canvas and scaled to the screen.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/message.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class Fields;
class DumpWriter;

/// Root of a widget tree. Its rect is the whole screen, measured in reference units: a
/// 720 x 1280 reference canvas keeps its height on a taller phone when matching width, etc.
class UiCanvas : public Behaviour {
public:
    Vector2 referenceResolution{720, 1280};
    /// 0 scales by width, 1 by height, in between blends the two logarithmically.
    float matchWidthOrHeight = 0.0f;
    /// When set, the whole reference canvas stays on the screen whatever its shape: the
    /// smaller of the two scales wins, so a portrait layout keeps its proportions sideways
    /// or on a squat tablet, with room left over. matchWidthOrHeight is then unused.
    bool expand = false;
    /// Higher canvases draw above and take input first; ties go by creation order.
    int sortOrder = 0;
    /// Above 0, the canvas is measured in physical units instead of the reference screen:
    /// this many units to a millimetre of the screen (from Screen::dpi), so a finger-sized
    /// button is the same size on every phone. `capUnits` (if above 0) is then never more
    /// than `capShare` of the screen's short side: a large button shrinks on a small screen.
    float unitsPerMillimetre = 0;
    float capUnits = 0;
    float capShare = 0.15f;

    /// Screen pixels per reference unit for the current screen size.
    float scaleFactor() const;
    /// The canvas size in reference units (the screen divided by scaleFactor).
    Vector2 size() const;

    void ReadFields(const Fields& f) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    /// Runs first in engine frame step 4, so that clicks reach game components in the same step.
    int ExecutionOrder() const override { return -10000; }
};

/// Placement of a widget inside its parent's rect. The anchored position is the object's
/// transform localPosition (x, y), so code that moves objects moves widgets; localScale
/// scales the widget and its children about the pivot. Objects without a UiRect stretch over
/// their parent's rect, offset by their localPosition.
class UiRect : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};  ///< normalised in the parent rect
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};    ///< normalised in this rect
    Vector2 sizeDelta{100, 100};  ///< size beyond the anchor box, reference units

    void SetSize(float width, float height) { sizeDelta = {width, height}; }
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
};

/// Base of everything that draws: a tint colour (its alpha is the widget's own alpha) and
/// whether the widget takes touches.
class Graphic : public Behaviour {
public:
    Color color = Color::white();
    bool raycastTarget = true;

    float alpha() const { return color.a; }
    /// Changes the alpha and keeps the colour.
    void SetAlpha(float a) { color.a = a; }
    /// Width and height in reference units (the object's UiRect, added when missing).
    void SetSize(float width, float height);
    Vector2 GetSize() const;
    /// Active in the hierarchy and enabled.
    bool shown() const;

    /// Tint a button applies while pressed or disabled; multiplies `color`.
    Color stateTint = Color::white();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
};

/// A sprite (or a solid colour when it has none), optionally filled part way for bars, or
/// sliced so that rounded corners keep their size however far the middle stretches.
class Image : public Graphic {
public:
    enum class Type { Simple = 0, Filled = 1, Sliced = 2 };
    enum class FillMethod { Horizontal = 0, Vertical = 1 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    /// 0 fills from the left or bottom, 1 from the right or top.
    int fillOrigin = 0;
    /// Sliced: sprite pixels on each side that do not stretch; drawn one reference unit per
    /// sprite pixel (less when the widget is too small for both borders).
    float sliceBorder = 0;

    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1.
    void SetFillAmount(float v);

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

private:
    float fillAmount_ = 1.0f;
};

/// The same widget under the name the menus use for a picture on a cell or a button.
class UiSprite : public Image {};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// UTF-8 text in the shipped font, wrapped at word boundaries inside the rect.
class Label : public Graphic {
public:
    Label() { raycastTarget = false; }
    std::string text;
    float fontSize = 32.0f;  ///< reference units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;

    void SetText(const std::string& t) { text = t; }

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;

private:
    friend struct LabelLayoutAccess;
    // Line breaks of the last drawn text, reused while text, size and width stay the same.
    mutable std::shared_ptr<void> layout_;
};

/// A message to send when a button is clicked or a tween finishes: the scene form
/// {"object": "/Path", "message": "Name", "arg": 3}.
struct UiMessage {
    std::string object;
    std::string message;
    MessageArg arg;
};
void ReadUiMessages(const Fields& f, const char* key, std::vector<UiMessage>& out);
void SendUiMessages(const std::vector<UiMessage>& messages, const GameObject* context);

/// Click target. Press feedback tints (and optionally swaps the sprite of) the target image.
///
/// Pointer over the button, frame by frame:
///   down over it        -> pressed (tint pressedColor, pressedSprite shown)
///   held, still over it -> pressed
///   held, moved off     -> not pressed; coming back over it presses again
///   up over it          -> click (handlers run), released
///   up elsewhere        -> released, no click
///   drag starts a scroll-> released, no click
/// A button that is not interactable (itself, disabled, or under a fade group that is not)
/// still catches the touch, so nothing beneath it is clicked.
class Button : public Behaviour {
public:
    bool interactable = true;
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::shared_ptr<Sprite> normalSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::vector<UiMessage> onClick;

    /// Handlers run after the scene's onClick messages, in the order added.
    void AddOnClick(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    void RemoveAllListeners() { handlers_.clear(); }
    /// The button's own flag and every fade group above it; false when disabled or hidden.
    bool IsInteractable() const;
    /// Runs the click handlers as if tapped (for code and tests).
    void Click();
    /// Changes the normal picture, and shows it unless the button is held.
    void SetNormalSprite(std::shared_ptr<Sprite> s);
    bool pressed() const { return pressed_; }

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    void Start() override;
    void LateUpdate() override;

private:
    friend struct UiInputAccess;
    Image* TargetImage() const;
    void ApplyLook();
    std::vector<std::function<void()>> handlers_;
    bool pressed_ = false;
};

/// Alpha and touch state for a whole subtree; nested groups multiply their alphas.
class FadeGroup : public Behaviour {
public:
    float alpha = 1.0f;
    /// False makes every button below it not interactable.
    bool interactable = true;
    /// False lets touches pass through the subtree.
    bool blocksRaycasts = true;

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
};

/// Moves an alpha from `from` to `to` over `duration` seconds. Applies to the FadeGroup on
/// its object if there is one, else to every Graphic on the object.
class AlphaTween : public Behaviour {
public:
    enum class Style { Once = 0, Loop = 1, PingPong = 2 };

    float from = 1.0f;
    float to = 0.0f;
    float duration = 1.0f;  ///< seconds
    float delay = 0.0f;     ///< seconds before the first change
    Style style = Style::Once;
    /// True runs on the real clock (ignores the time scale); false on the game clock.
    bool ignoreTimeScale = false;
    bool playOnStart = true;
    std::vector<UiMessage> onFinished;

    /// Back to the start of the current direction's run (alpha = from when forward).
    void ResetToBeginning();
    void PlayForward();
    void PlayReverse();
    bool playing() const { return playing_; }
    /// Position in the run, 0..1 (0 = from, 1 = to).
    float factor() const { return factor_; }
    float value() const { return LerpUnclamped(from, to, factor_); }

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    void Start() override;
    void Update() override;

private:
    void Apply() const;
    float factor_ = 0.0f;
    float delayLeft_ = 0.0f;
    int direction_ = 1;
    bool playing_ = false;
    bool skipFrame_ = false;
};

/// Lays its active children out in cells. Enabling the grid lays it out at once and again in
/// its next frame step (children added meanwhile are placed too); after that it turns itself
/// off, so enabling it again is how callers ask for a new layout.
class UiGrid : public Behaviour {
public:
    enum class Arrangement { Horizontal = 0, Vertical = 1, CellSnap = 2 };

    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 200.0f;  ///< reference units
    float cellHeight = 200.0f;
    /// Cells per row (horizontal) or per column (vertical); 0 = one line.
    int maxPerLine = 0;
    /// Inactive children take no cell.
    bool hideInactive = true;

    /// Places the children now: cell (col, row) at (col * cellWidth, -row * cellHeight).
    void Reposition();

    void ReadFields(const Fields& f) override;
    void OnEnable() override;
    void Update() override;

private:
    bool pending_ = false;
};

/// A clipped viewport whose content (its first child unless set) is dragged with momentum
/// and kept within bounds: the content never leaves a gap at either end, and content smaller
/// than the view sits at the start (top or left).
class ScrollView : public Behaviour {
public:
    bool horizontal = false;
    bool vertical = true;
    bool inertia = true;
    /// Fraction of the speed left after one second of coasting.
    float decelerationRate = 0.135f;
    /// Reference units a press must travel before it becomes a drag.
    float dragThreshold = 10.0f;
    Ref<GameObject> content;

    /// Content back to its start (top for vertical, left for horizontal); momentum stops.
    void ResetPosition();
    /// Moves the content by `delta` reference units, then keeps it within bounds.
    void Scroll(Vector2 delta);
    Vector2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    GameObject* contentObject() const;

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    void Update() override;

private:
    friend struct UiInputAccess;
    /// Shifts the content so that it lies within bounds; zeroes the velocity on an axis that hit.
    void Clamp();
    Vector2 velocity_;
    bool dragging_ = false;
};

/// The on and off looks of a tab: its sprite (and its button's normal sprite) and an
/// optional marker object shown while on.
class TabLook : public Behaviour {
public:
    std::shared_ptr<Sprite> spriteOn;
    std::shared_ptr<Sprite> spriteOff;
    Ref<GameObject> marker;
    bool isOn = false;

    void SetOn(bool on);
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    void Start() override;
};

/// Placement of a widget on the screen in pixels (origin lower-left); false when the object
/// is not under a canvas.
bool UiScreenRect(const GameObject* object, Rect& out);
/// Centre of the widget in screen pixels, for scripted taps; false when the object is
/// missing, hidden or not under a canvas.
bool TapCenterOf(const GameObject* object, Vector2& screenPixels);
/// Is this screen point over a widget that takes touches?
bool IsPointOverUi(Vector2 screenPixels);
/// The topmost widget object that takes touches at this point, or nullptr.
GameObject* UiHitTest(Vector2 screenPixels);
/// Routes this frame's pointer to the widgets (a canvas does it in its frame step).
void ProcessUiInput();
/// Forgets the press in progress (worlds call it when they are torn down).
void ResetUiInput();

}  // namespace gloop
