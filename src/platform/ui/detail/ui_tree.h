// Walking widget trees: where every object of a canvas sits on the screen and what it
// inherits from the objects above it (alpha, touch state, clipping).
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"

namespace gloop {
class UiCanvas;
}

namespace gloop::ui_detail {

/// Scale-then-translate map between two axis-aligned frames.
struct Affine {
    float sx = 1, sy = 1, tx = 0, ty = 0;
    Vector2 Apply(Vector2 p) const { return {p.x * sx + tx, p.y * sy + ty}; }
    Rect Apply(const Rect& r) const;
    /// This map after `inner` (inner applied first).
    Affine After(const Affine& inner) const {
        return {sx * inner.sx, sy * inner.sy, sx * inner.tx + tx, sy * inner.ty + ty};
    }
};

struct Node {
    GameObject* object = nullptr;
    float screenScale = 1;    ///< screen pixels per canvas reference unit, the canvas's scaleFactor
    Rect local;               ///< own rect in the frame its children are laid out in
    Affine toCanvas;          ///< that frame to canvas reference units
    Rect canvasRect;          ///< own rect in canvas reference units
    Rect screenRect;          ///< own rect in screen pixels
    float pixelsPerUnit = 1;  ///< vertical screen pixels per reference unit of this frame
    float alpha = 1;          ///< product of the fade groups above and on it
    bool interactable = true;
    bool blocksRaycasts = true;
    bool clipped = false;
    Rect clip;  ///< screen pixels
};

/// Replaces `out` with the enabled canvases on active objects that are not inside another
/// canvas, in draw order.
void RootCanvases(std::vector<UiCanvas*>& out);
/// Visits every active object of every root canvas, parents before children, back to front.
void Walk(const std::function<void(const Node&)>& visit);
/// Visits the subtree of `node` (node included), continuing from its computed placement.
void WalkFrom(const Node& node, const std::function<void(const Node&)>& visit);
/// The placement of one object; false when it is not under an enabled root canvas.
bool NodeOf(const GameObject* object, Node& out);

Rect Intersect(const Rect& a, const Rect& b);
Rect Union(const Rect& a, const Rect& b);

}  // namespace gloop::ui_detail
