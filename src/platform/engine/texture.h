// CPU-side images: 2D textures, render targets and sprites.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace gloop {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

/// RGBA8 pixels, row 0 at the bottom (texture coordinates grow upward).
class Texture2D {
public:
    Texture2D() = default;
    Texture2D(int width, int height, Color fill = Color::white());

    std::string name;
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Clamp;
    /// False for textures that a real GPU would not let the CPU read; reads then warn.
    bool isReadable = true;

    int width() const { return width_; }
    int height() const { return height_; }

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    /// Bilinear read at texture coordinates u, v in [0, 1].
    Color GetPixelBilinear(float u, float v) const;
    /// Copies the block (x, y, w, h) into `out`, row by row from the bottom; out is resized.
    void GetPixels(int x, int y, int w, int h, std::vector<Color>& out) const;
    std::vector<Color> GetPixels() const;
    void SetPixels(int x, int y, int w, int h, const std::vector<Color>& block);
    void SetPixels(const std::vector<Color>& all);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    void SetPixels32(const std::vector<Color32>& all);
    Color32* data() { return pixels_.data(); }
    const Color32* data() const { return pixels_.data(); }

    /// Reallocates to w x h; contents are undefined afterwards (cleared to transparent).
    bool Resize(int w, int h);
    /// Marks the pixels as changed so the renderer uploads them once.
    void Apply();
    /// Bumped by every Apply; the renderer compares it with what it uploaded.
    uint64_t version() const { return version_; }

    /// PNG bytes of the image (top row first, as PNG expects).
    std::vector<uint8_t> EncodeToPNG() const;
    /// Replaces size and pixels from PNG bytes; false (and unchanged) if they are not a PNG
    /// or declare more pixels than an image may have (see detail/image_codec.h).
    bool LoadImage(const std::vector<uint8_t>& bytes);
    /// Why the last LoadImage failed.
    const std::string& lastLoadError() const { return lastLoadError_; }

private:
    void WarnIfUnreadable() const;

    int width_ = 0, height_ = 0;
    std::string lastLoadError_;
    mutable bool unreadableWarned_ = false;  // one warning per texture, not one per pixel
    std::vector<Color32> pixels_;
    uint64_t version_ = 1;
};

/// A temporary render target; on the CPU it is just another image.
class RenderTexture : public Texture2D {
public:
    using Texture2D::Texture2D;
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt);
    /// Empties the pool of released targets (a fresh world starts without them).
    static void ReleaseAllTemporary();
};

namespace Graphics {
/// Full-target copy with bilinear resampling from src into dst.
void Blit(const Texture2D& src, Texture2D& dst);
}  // namespace Graphics

/// A rectangle of a texture shown as a picture.
class Sprite {
public:
    std::string name;
    std::shared_ptr<Texture2D> texture;
    Rect rect;                  ///< pixels within the texture
    Vector2 pivot{0.5f, 0.5f};  ///< normalised within rect
    float pixelsPerUnit = 100.0f;

    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> tex, Rect rect, Vector2 pivot = {0.5f, 0.5f},
                                          float pixelsPerUnit = 100.0f);
};

}  // namespace gloop
