// Placement of widgets: anchors and sizes resolved from the canvas down, one object at a time.
#include "platform/ui/detail/ui_tree.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop::ui_detail {

Rect Affine::Apply(const Rect& r) const {
    Vector2 a = Apply(Vector2{r.x, r.y});
    Vector2 b = Apply(Vector2{r.x + r.width, r.y + r.height});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Union(const Rect& a, const Rect& b) {
    float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

void ApplyOwnGroup(const GameObject* object, Node& node) {
    for (auto& c : object->components()) {
        auto* group = dynamic_cast<FadeGroup*>(c.get());
        if (!group || !group->alive() || !group->enabled()) continue;
        node.alpha *= Clamp01(group->alpha);
        node.interactable = node.interactable && group->interactable;
        node.blocksRaycasts = node.blocksRaycasts && group->blocksRaycasts;
    }
}

bool ClipsChildren(const GameObject* object) {
    auto* view = object->GetComponent<ScrollView>();
    return view && view->enabled();
}

Node RootNode(const UiCanvas* canvas) {
    Node n;
    n.object = canvas->gameObject();
    Vector2 size = canvas->size();
    float s = canvas->scaleFactor();
    // Carried down the walk: the scale is a log-space blend, too dear to redo per widget.
    n.screenScale = s;
    // Children anchor in the part of the screen clear of notches and system bars.
    const Rect safe = Screen::safeArea();
    n.local = {safe.x / s, safe.y / s, safe.width / s, safe.height / s};
    n.canvasRect = {0, 0, size.x, size.y};
    n.screenRect = {0, 0, size.x * s, size.y * s};
    n.pixelsPerUnit = s;
    ApplyOwnGroup(n.object, n);
    return n;
}

Node ChildNode(const Node& parent, GameObject* child) {
    Vector2 amin{0, 0}, amax{1, 1}, pivot{0.5f, 0.5f}, sizeDelta{0, 0};
    if (auto* rt = child->GetComponent<UiRect>()) {
        amin = rt->anchorMin;
        amax = rt->anchorMax;
        pivot = rt->pivot;
        sizeDelta = rt->sizeDelta;
    }
    const Transform* t = child->transform();
    const Rect& p = parent.local;
    Vector2 size{p.width * (amax.x - amin.x) + sizeDelta.x, p.height * (amax.y - amin.y) + sizeDelta.y};
    // The anchored position is measured from the point of the anchor box that lines up with
    // the pivot, so a pivot at a corner keeps that corner on its anchor.
    Vector2 pivotPos{p.x + p.width * (amin.x + (amax.x - amin.x) * pivot.x) + t->localPosition.x,
                     p.y + p.height * (amin.y + (amax.y - amin.y) * pivot.y) + t->localPosition.y};

    Node n = parent;
    n.object = child;
    n.local = {pivotPos.x - size.x * pivot.x, pivotPos.y - size.y * pivot.y, size.x, size.y};
    Affine scaleAboutPivot{t->localScale.x, t->localScale.y, pivotPos.x - t->localScale.x * pivotPos.x,
                           pivotPos.y - t->localScale.y * pivotPos.y};
    n.toCanvas = parent.toCanvas.After(scaleAboutPivot);
    n.canvasRect = n.toCanvas.Apply(n.local);
    const float s = parent.screenScale;
    n.screenRect = {n.canvasRect.x * s, n.canvasRect.y * s, n.canvasRect.width * s, n.canvasRect.height * s};
    n.pixelsPerUnit = std::fabs(n.toCanvas.sy) * s;
    if (ClipsChildren(parent.object)) {
        n.clip = parent.clipped ? Intersect(parent.clip, parent.screenRect) : parent.screenRect;
        n.clipped = true;
    }
    ApplyOwnGroup(child, n);
    return n;
}

void WalkChildren(const Node& node, const std::function<void(const Node&)>& visit) {
    for (Transform* ct : node.object->transform()->children()) {
        GameObject* child = ct->gameObject();
        if (!child->alive() || !child->activeSelf()) continue;
        Node n = ChildNode(node, child);
        visit(n);
        WalkChildren(n, visit);
    }
}

bool HasCanvasAbove(const GameObject* object) {
    for (Transform* t = object->transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<UiCanvas>()) return true;
    return false;
}

}  // namespace

void RootCanvases(std::vector<UiCanvas*>& out) {
    out.clear();
    Engine::ForEachObject([&out](GameObject& go) {
        if (!go.activeInHierarchy()) return;
        auto* canvas = go.GetComponent<UiCanvas>();
        if (canvas && canvas->enabled() && !HasCanvasAbove(&go)) out.push_back(canvas);
    });
    // Insertion sort: stable like std::stable_sort, which would take a temporary buffer on
    // every walk, and there are only ever a few canvases.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j - 1]->sortOrder > out[j]->sortOrder; --j) std::swap(out[j - 1], out[j]);
}

void Walk(const std::function<void(const Node&)>& visit) {
    // Hit tests and the draw list walk every frame, so the canvas list keeps its capacity
    // between walks. It is taken out while in use: a walk started from inside a visit finds
    // the slot empty and works on its own list.
    static std::vector<UiCanvas*> kept;
    std::vector<UiCanvas*> roots;
    roots.swap(kept);
    RootCanvases(roots);
    for (UiCanvas* canvas : roots) {
        Node root = RootNode(canvas);
        visit(root);
        WalkChildren(root, visit);
    }
    roots.clear();  // no pointers kept past the walk, only the capacity
    roots.swap(kept);
}

void WalkFrom(const Node& node, const std::function<void(const Node&)>& visit) {
    visit(node);
    WalkChildren(node, visit);
}

namespace {

// The placement of `t`, laid out from `root` (an ancestor or t itself) down. Recursion
// rather than a list of the ancestors: buttons ask for their node every frame.
Node NodeBelow(const Transform* t, const Transform* root) {
    if (t == root) return RootNode(root->gameObject()->GetComponent<UiCanvas>());
    return ChildNode(NodeBelow(t->parent(), root), t->gameObject());
}

}  // namespace

bool NodeOf(const GameObject* object, Node& out) {
    if (!object) return false;
    const Transform* root = nullptr;  // the outermost canvas
    for (const Transform* t = object->transform(); t; t = t->parent())
        if (t->gameObject()->GetComponent<UiCanvas>()) root = t;
    if (!root) return false;
    out = NodeBelow(object->transform(), root);
    return true;
}

}  // namespace gloop::ui_detail
