// Turns the primary pointer into paint on a canvas texture: soft brush, soft eraser,
// straight lines with an outline, Bezier points; and the smearing of the mixing game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/bezier_curve.h"
#include "paint/drawing.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

enum class PaintTool : int32_t { None = 0, Line = 1, Brush = 2, Eraser = 3, Vector = 4 };

struct BrushTool {
    float width = 1;     ///< radius, canvas pixels
    float hardness = 0;  ///< factor on the falloff; 0 paints nothing, 10 is nearly hard-edged
};

struct EraserTool {
    float width = 1;  ///< radius, canvas pixels
    float hardness = 1;
};

struct LineTool {
    float width = 1;  ///< half-thickness, canvas pixels; also the Bezier tool's radius
};

struct Stroke {
    bool enabled = false;
    float width = 1;  ///< outline width, canvas pixels
};

class Painter : public Behaviour {
public:
    /// The canvas. When the scene names none, Awake makes one of canvasWidth × canvasHeight.
    std::shared_ptr<Texture2D> baseTex;
    Vector2 dragStart;  ///< canvas pixel where the drag began; (0, 0) means no drag
    Vector2 dragEnd;    ///< canvas pixel under the finger this frame
    Samples AntiAlias = Samples::Samples4;
    PaintTool tool = PaintTool::Line;
    Color col{1, 0, 0, 1};
    Color col2 = Color::white();  ///< fills the canvas at start; outline colour of lines
    LineTool lineTool;
    BrushTool brush;
    EraserTool eraser;
    Stroke stroke;
    int zoom = 1;  ///< canvas magnification on screen, at least 1
    std::vector<BezierPoint> BezierPoints;
    Rect imgRect;                   ///< (0, 0, canvas width · zoom, canvas height · zoom), set at start
    int canDraw = 1;                ///< 2 = painting on; anything else = off
    Vector2 preDrag;                ///< dragEnd of the previous processed frame; (0, 0) means none
    Vector2 mouse;                  ///< pointer mapped onto imgRect, y downward
    float speedReduceHardness = 2;  ///< hardness lost per canvas pixel of travel (mixing game)
    float startHardness = 0;        ///< last "SetBrushHardness"; restored at each mixing touch
    Color resultColor{0, 0, 0, 1};  ///< mixing target, kept for whoever scores it
    bool isGradientGame = false;

    /// Size of the canvas made when the scene gives no texture.
    int canvasWidth = 192;
    int canvasHeight = 256;

    void SetBrush() { tool = PaintTool::Brush; }
    void SetEraser() { tool = PaintTool::Eraser; }
    /// In the mixing game the brush gets its start hardness back; otherwise nothing.
    void ResetHardness();

    void Brush(Vector2 p1, Vector2 p2);
    void Eraser(Vector2 p1, Vector2 p2);
    /// Mixing game only: hardness fades with `value` canvas pixels of travel.
    void ReduceHardness(float value);
    /// Mixing game only: the brush picks up the canvas colour at (x, y), alpha 0.8.
    void StartDrag_ChangeColor(float x, float y);

    void ReadFields(const Fields& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    /// Canvas pixel under `mouse`; `clampToCanvas` keeps it on the canvas.
    Vector2 CanvasPixel(bool clampToCanvas) const;
};

const char* PaintToolName(PaintTool tool);

}  // namespace gloop
