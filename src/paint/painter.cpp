#include "paint/painter.h"

#include <cmath>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace {

constexpr const char* kToolNames[] = {"None", "Line", "Brush", "Eraser", "Vector"};
constexpr const char* kSampleNames[] = {"None",      "Samples2",  "Samples4",   "Samples8",
                                        "Samples16", "Samples32", "RotatedDisc"};

// An enumeration field given by number or by name; anything else warns and keeps the default.
template <typename E, size_t N>
void ReadEnum(const Fields& f, const char* key, const char* const (&names)[N], E& v) {
    if (!f.Has(key)) return;
    const nlohmann::json& j = f.json()[key];
    if (j.is_number_integer()) {
        int n = j.get<int>();
        if (n >= 0 && n < static_cast<int>(N)) {
            v = static_cast<E>(n);
            return;
        }
    } else if (j.is_string()) {
        for (size_t k = 0; k < N; ++k)
            if (j.get<std::string>() == names[k]) {
                v = static_cast<E>(k);
                return;
            }
    }
    Log::Warning(std::string("Painter: unknown ") + key + " " + j.dump() + ", keeping " + names[static_cast<int>(v)]);
}

const Vector2 kNoDrag{0, 0};

}  // namespace

const char* PaintToolName(PaintTool tool) {
    int n = static_cast<int>(tool);
    return n >= 0 && n < static_cast<int>(std::size(kToolNames)) ? kToolNames[n] : "None";
}

void Painter::ReadFields(const Fields& f) {
    f.GetAsset("baseTex", baseTex);
    f.Get("canvasWidth", canvasWidth);
    f.Get("canvasHeight", canvasHeight);
    ReadEnum(f, "AntiAlias", kSampleNames, AntiAlias);
    ReadEnum(f, "tool", kToolNames, tool);
    f.Get("col", col);
    f.Get("col2", col2);
    f.Sub("lineTool").Get("width", lineTool.width);
    Fields b = f.Sub("brush");
    b.Get("width", brush.width);
    b.Get("hardness", brush.hardness);
    Fields e = f.Sub("eraser");
    e.Get("width", eraser.width);
    e.Get("hardness", eraser.hardness);
    Fields s = f.Sub("stroke");
    s.Get("enabled", stroke.enabled);
    s.Get("width", stroke.width);
    f.Get("zoom", zoom);
    f.Get("canDraw", canDraw);
    f.Get("speedReduceHardness", speedReduceHardness);
    f.Get("startHardness", startHardness);
    // The pointer mapping divides by the magnification.
    if (zoom < 1) {
        Log::Warning("Painter: zoom " + std::to_string(zoom) + " is below 1, using 1");
        zoom = 1;
    }
}

void Painter::Awake() {
    if (!baseTex) {
        if (canvasWidth < 1 || canvasHeight < 1) {
            Log::Warning("Painter: canvas size " + std::to_string(canvasWidth) + "x" + std::to_string(canvasHeight) +
                         " is empty, using 192x256");
            canvasWidth = 192;
            canvasHeight = 256;
        }
        baseTex = std::make_shared<Texture2D>(canvasWidth, canvasHeight, col2);
        baseTex->name = "Canvas";
    }
}

void Painter::Start() {
    imgRect = Rect{0, 0, static_cast<float>(baseTex->width() * zoom), static_cast<float>(baseTex->height() * zoom)};
    Drawing::FillRect(*baseTex, 0, 0, baseTex->width(), baseTex->height(), col2);
    baseTex->Apply();
    // A UI image or a renderer beside the painter shows the canvas.
    if (auto* image = GetComponent<Image>())
        image->sprite = Sprite::Create(
            baseTex, Rect{0, 0, static_cast<float>(baseTex->width()), static_cast<float>(baseTex->height())});
    if (auto* renderer = GetComponent<Renderer>(); renderer && renderer->sharedMaterial())
        renderer->material()->SetMainTexture(baseTex);
}

Vector2 Painter::CanvasPixel(bool clampToCanvas) const {
    Vector2 v = mouse - Vector2(imgRect.x, imgRect.y);
    if (clampToCanvas) {
        v.x = Clamp(v.x, 0.0f, imgRect.width);
        v.y = Clamp(v.y, 0.0f, imgRect.height);
    }
    v.y = imgRect.height - v.y;  // mouse grows downward, the canvas upward
    v = v / static_cast<float>(zoom);
    return Vector2(static_cast<float>(RoundToInt(v.x)), static_cast<float>(RoundToInt(v.y)));
}

// One frame with the pointer ("mouse 0"); P = press inside the canvas, H = held, U = up:
//
//   frame   pointer  dragStart   brush / eraser          line           preDrag after
//   1       P+H      press px    dot at press px         -              press px
//   2       H        press px    segment preDrag->now    -              now
//   3       U        (0, 0)      -                       press -> now   (0, 0)
//
// A press outside the canvas or on a widget, or a drag cancelled by "SetCanDraw", leaves
// dragStart (0, 0) and the held frames do nothing until the next press.
void Painter::Update() {
    if (canDraw != 2) return;
    const int W = Screen::width(), H = Screen::height();
    if (W <= 0 || H <= 0) return;  // no screen to map from

    const Vector2 raw = Input::pointer().position;
    mouse = Vector2(imgRect.width * raw.x / static_cast<float>(W),
                    imgRect.height * (static_cast<float>(H) - raw.y) / static_cast<float>(H));

    if (Input::pointer().down) {
        // A press on a button or panel above the canvas is the widget's, not a stroke.
        if (imgRect.Contains(mouse) && !Input::IsOverUi(raw)) {
            if (tool == PaintTool::Vector) {
                Vector2 m(mouse.x - imgRect.x, imgRect.height - (mouse.y - imgRect.y));
                BezierPoints.emplace_back(m, m - Vector2(50, 10), m + Vector2(50, 10));
                Drawing::DrawBezier(BezierPoints, lineTool.width, col, *baseTex);
            }
            dragStart = CanvasPixel(false);
            dragEnd = CanvasPixel(true);
            StartDrag_ChangeColor(imgRect.width * raw.x / static_cast<float>(W),
                                  imgRect.height * raw.y / static_cast<float>(H));
        } else {
            dragStart = kNoDrag;
        }
        ResetHardness();
    }

    if (Input::pointer().held) {
        if (dragStart == kNoDrag) return;
        dragEnd = CanvasPixel(true);
        if (tool == PaintTool::Brush) Brush(dragEnd, preDrag);
        else if (tool == PaintTool::Eraser) Eraser(dragEnd, preDrag);
    }

    if (Input::pointer().up && dragStart != kNoDrag) {
        if (tool == PaintTool::Line) {
            dragEnd = CanvasPixel(true);
            Log::Info("Draw Line");
            Drawing::NumSamples = AntiAlias;
            if (stroke.enabled)
                Drawing::DrawLine(dragStart, dragEnd, lineTool.width, col, *baseTex, true, col2, stroke.width);
            else Drawing::DrawLine(dragStart, dragEnd, lineTool.width, col, *baseTex);
        }
        dragStart = kNoDrag;
        dragEnd = kNoDrag;
    }

    if (preDrag != kNoDrag) ReduceHardness((dragEnd - preDrag).magnitude());
    preDrag = dragEnd;
}

void Painter::Brush(Vector2 p1, Vector2 p2) {
    Drawing::NumSamples = AntiAlias;
    const Vector2 end = p2 == kNoDrag ? p1 : p2;
    // Light colours do not paint with the brush.
    if (col.r > 0.5f && col.g > 0.5f && col.b > 0.5f) return;
    Drawing::PaintLine(p1, end, brush.width, col, brush.hardness, *baseTex);
    baseTex->Apply();
}

void Painter::Eraser(Vector2 p1, Vector2 p2) {
    Drawing::NumSamples = AntiAlias;
    const Vector2 end = p2 == kNoDrag ? p1 : p2;
    Drawing::PaintLine(p1, end, eraser.width, Color::clear(), eraser.hardness, *baseTex);
    baseTex->Apply();
}

void Painter::ReduceHardness(float value) {
    if (!isGradientGame) return;
    // Fast down to 0.15, then ten times slower, so a smear thins out and then lingers.
    float h = brush.hardness;
    if (h > 0.15f) h -= speedReduceHardness * value;
    else h -= speedReduceHardness * value * 0.1f;
    brush.hardness = h < 0.0f ? 0.0f : h;
}

void Painter::StartDrag_ChangeColor(float x, float y) {
    if (!isGradientGame) return;
    Color picked = baseTex->GetPixel(static_cast<int>(x), static_cast<int>(y));
    picked.a = 0.8f;
    col = picked;
}

void Painter::ResetHardness() {
    if (isGradientGame) brush.hardness = startHardness;
}

bool Painter::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "SetCanDraw") {
        canDraw = arg.AsInt();
        dragStart = kNoDrag;
        dragEnd = kNoDrag;
        // Forget the last painted point too: otherwise the first frame of the next touch
        // would join it to the new press with a stray segment.
        preDrag = kNoDrag;
        return true;
    }
    // The tool buttons of the drawing panel bind these by name.
    if (name == "SetBrush") {
        SetBrush();
        return true;
    }
    if (name == "SetEraser") {
        SetEraser();
        return true;
    }
    if (name == "ResetHardness") {
        ResetHardness();
        return true;
    }
    if (name == "SetBrushSize") {
        brush.width = static_cast<float>(arg.AsInt());
        return true;
    }
    if (name == "SetBrushHardness") {
        brush.hardness = arg.AsFloat();
        startHardness = brush.hardness;
        return true;
    }
    if (name == "SetBrushColor" || name == "InitGradientGame") {
        if (arg.kind != MessageArg::Kind::Color) {
            Log::Warning("Painter: " + name + " needs a colour, ignored");
            return true;
        }
        if (name == "SetBrushColor") {
            col = Color(arg.color.r, arg.color.g, arg.color.b, 0.8f);
        } else {
            resultColor = arg.color;
            isGradientGame = true;
        }
        return true;
    }
    return false;
}

bool Painter::DumpState(DumpWriter& out) const {
    out.Set("canDraw", canDraw);
    out.Set("tool", PaintToolName(tool));
    out.Set("col", col);
    out.Set("brushWidth", brush.width);
    out.Set("brushHardness", brush.hardness);
    out.Set("isGradientGame", isGradientGame);
    return true;
}

}  // namespace gloop
