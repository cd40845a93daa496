// Painting costs on the drawing mode's 192 x 256 canvas. The peer paints the same brush
// segment one pixel access at a time, the approach the block read and write replaces.
#include <benchmark/benchmark.h>

#include <cmath>

#include "paint/drawing.h"
#include "paint/mathfx.h"
#include "paint/painter.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"

namespace gloop {
namespace {

constexpr int kW = 192, kH = 256;

// A finger moving about 16 canvas pixels per frame with the mixing game's brush size.
void BM_PaintLine_Radius16(benchmark::State& state) {
    Texture2D tex(kW, kH, Color::white());
    for (auto _ : state) {
        Drawing::PaintLine({80, 100}, {94, 108}, 16, Color{0, 0, 1, 0.8f}, 10, tex);
        benchmark::DoNotOptimize(tex.data());
    }
}
BENCHMARK(BM_PaintLine_Radius16);

// Peer: the same segment and falloff, every pixel of the box read and written on its own.
void BM_PaintLine_Radius16_PerPixelPeer(benchmark::State& state) {
    Texture2D tex(kW, kH, Color::white());
    const Vector2 a{80, 100}, b{94, 108};
    const float rad = 16, hardness = 10;
    const Color col{0, 0, 1, 0.8f};
    for (auto _ : state) {
        int x0 = static_cast<int>(std::max(0.0f, std::min(a.x, b.x) - rad));
        int y0 = static_cast<int>(std::max(0.0f, std::min(a.y, b.y) - rad));
        int x1 = static_cast<int>(std::min<float>(kW, std::max(a.x, b.x) + rad));
        int y1 = static_cast<int>(std::min<float>(kH, std::max(a.y, b.y) + rad));
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Vector2 c(x + 0.5f, y + 0.5f);
                float d2 = (Mathfx::NearestPointStrict(a, b, c) - c).sqrMagnitude();
                if (d2 > (rad + 1) * (rad + 1)) continue;
                float f = Mathfx::GaussFalloff(std::sqrt(d2), rad) * hardness;
                if (f <= 0) continue;
                tex.SetPixel(x, y, Color::Lerp(tex.GetPixel(x, y), col, f));
            }
        benchmark::DoNotOptimize(tex.data());
    }
}
BENCHMARK(BM_PaintLine_Radius16_PerPixelPeer);

// What the segment's block costs before any painting: the read and the write of its 46 x 40
// pixels, converted between 8-bit storage and float colours.
void BM_BlockReadWrite_46x40(benchmark::State& state) {
    Texture2D tex(kW, kH, Color::white());
    std::vector<Color> block;
    for (auto _ : state) {
        tex.GetPixels(64, 84, 46, 40, block);
        tex.SetPixels(64, 84, 46, 40, block);
        benchmark::DoNotOptimize(tex.data());
    }
}
BENCHMARK(BM_BlockReadWrite_46x40);

// The line tool's release: an outlined line corner to corner.
void BM_DrawLine_Stroke(benchmark::State& state, Samples samples) {
    Texture2D tex(kW, kH, Color::white());
    Drawing::NumSamples = samples;
    for (auto _ : state) {
        Drawing::DrawLine({10, 10}, {182, 246}, 4, Color::red(), tex, true, Color::white(), 2);
        benchmark::DoNotOptimize(tex.data());
    }
    Drawing::NumSamples = Samples::Samples4;
}
BENCHMARK_CAPTURE(BM_DrawLine_Stroke, Samples4, Samples::Samples4);
BENCHMARK_CAPTURE(BM_DrawLine_Stroke, Samples32, Samples::Samples32);

// One engine frame of a painter whose finger circles over the canvas: pointer mapping, one
// brush segment of radius 16, upload flag. The world holds the painter only.
void BM_PainterFrame(benchmark::State& state) {
    Log::SetEcho(false);
    EngineConfig config;
    Engine::Init(std::move(config));
    auto* painter = GameObject::Create("Draw")->AddComponent<Painter>();
    painter->tool = PaintTool::Brush;
    painter->canDraw = 2;
    painter->brush = BrushTool{16, 10};
    painter->col = Color{0, 0, 1, 0.8f};
    InputFrame input;
    Engine::Frame(input);

    const float sw = 720, sh = 1280;
    int k = 0;
    input.pointer.held = true;
    for (auto _ : state) {
        // About 15 canvas pixels between frames around a circle of radius 60.
        float angle = 0.25f * static_cast<float>(k++);
        input.pointer.down = k == 1;
        input.pointer.position = Vector2(sw * 0.5f + 225 * std::cos(angle), sh * 0.5f + 300 * std::sin(angle));
        Engine::Frame(input);
    }
    benchmark::DoNotOptimize(painter->baseTex->data());
    Engine::Shutdown();
}
BENCHMARK(BM_PainterFrame);

}  // namespace
}  // namespace gloop

BENCHMARK_MAIN();
