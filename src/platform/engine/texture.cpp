// CPU images: pixel blocks, resampling, PNG, temporary targets and sprites.
#include "platform/engine/texture.h"

#include <limits>

#include "platform/engine/detail/image_codec.h"
#include "platform/engine/log.h"

namespace gloop {

namespace {
// Sizes past the codec's limit are treated as bad input, so every image made here can be saved.
bool ValidSize(int w, int h) { return w >= 0 && h >= 0 && w <= detail::kMaxImageSide && h <= detail::kMaxImageSide; }

int WrapIndex(int i, int n, WrapMode mode) {
    if (mode == WrapMode::Clamp) return Clamp(i, 0, n - 1);
    int r = i % n;
    return r < 0 ? r + n : r;
}

std::string Describe(const std::string& name) { return name.empty() ? std::string("<unnamed>") : name; }

// The part of a w x h block at (x, y) inside a width x height image: [x0, x1) x [y0, y1),
// empty when they do not meet. The far edges are summed wide so a block near INT_MAX cannot
// wrap around.
struct Clip {
    int x0, x1, y0, y1;
};
Clip ClipBlock(int x, int y, int w, int h, int width, int height) {
    return {std::max(x, 0), static_cast<int>(std::min<long long>(static_cast<long long>(x) + w, width)), std::max(y, 0),
            static_cast<int>(std::min<long long>(static_cast<long long>(y) + h, height))};
}
}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) {
    if (!ValidSize(width, height)) {
        Log::Warning("Texture2D: invalid size " + std::to_string(width) + "x" + std::to_string(height));
        width = height = 0;
    }
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, Color32::From(fill));
}

void Texture2D::WarnIfUnreadable() const {
    if (isReadable || unreadableWarned_) return;
    unreadableWarned_ = true;
    Log::Warning("Texture2D: " + Describe(name) + " is not readable; a device would refuse this read");
}

Color Texture2D::GetPixel(int x, int y) const {
    WarnIfUnreadable();
    if (pixels_.empty()) return Color::clear();
    x = WrapIndex(x, width_, wrapMode);
    y = WrapIndex(y, height_, wrapMode);
    return pixels_[static_cast<size_t>(y) * width_ + x].ToColor();
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = Color32::From(c);
}

Color Texture2D::GetPixelBilinear(float u, float v) const {
    WarnIfUnreadable();
    if (pixels_.empty()) return Color::clear();
    if (!std::isfinite(u) || !std::isfinite(v)) return Color::clear();
    // Texel centres sit at (i + 0.5) / size, so u = 0.5 / width reads texel 0 exactly.
    float fx = u * width_ - 0.5f;
    float fy = v * height_ - 0.5f;
    float x0f = std::floor(fx), y0f = std::floor(fy);
    float tx = fx - x0f, ty = fy - y0f;
    // Clamp far-off coordinates before the int conversion so it cannot overflow.
    auto toIndex = [](float f, int n) { return static_cast<int>(Clamp(f, -2.0f * n - 2, 2.0f * n + 2)); };
    int x0 = toIndex(x0f, width_), y0 = toIndex(y0f, height_);
    int xa = WrapIndex(x0, width_, wrapMode), xb = WrapIndex(x0 + 1, width_, wrapMode);
    int ya = WrapIndex(y0, height_, wrapMode), yb = WrapIndex(y0 + 1, height_, wrapMode);
    auto px = [&](int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x].ToColor(); };
    Color bottom = px(xa, ya) * (1 - tx) + px(xb, ya) * tx;
    Color top = px(xa, yb) * (1 - tx) + px(xb, yb) * tx;
    return bottom * (1 - ty) + top * ty;
}

void Texture2D::GetPixels(int x, int y, int w, int h, std::vector<Color>& out) const {
    out.clear();
    WarnIfUnreadable();
    if (!ValidSize(w, h)) {
        Log::Warning("Texture2D.GetPixels: invalid block size " + std::to_string(w) + "x" + std::to_string(h) + " on " +
                     Describe(name));
        return;
    }
    // Cells of the block outside the image read as transparent black; the inside part is
    // copied row by row over the clipped span.
    out.assign(static_cast<size_t>(w) * h, Color::clear());
    const auto [x0, x1, y0, y1] = ClipBlock(x, y, w, h, width_, height_);
    for (int py = y0; py < y1; ++py) {
        const Color32* src = pixels_.data() + static_cast<size_t>(py) * width_;
        Color* dst = out.data() + static_cast<size_t>(py - y) * w + (x0 - x);
        for (int px = x0; px < x1; ++px) *dst++ = src[px].ToColor();
    }
}

std::vector<Color> Texture2D::GetPixels() const {
    std::vector<Color> out;
    GetPixels(0, 0, width_, height_, out);
    return out;
}

void Texture2D::SetPixels(int x, int y, int w, int h, const std::vector<Color>& block) {
    if (!ValidSize(w, h) || block.size() < static_cast<size_t>(w) * h) {
        Log::Warning("Texture2D.SetPixels: block " + std::to_string(w) + "x" + std::to_string(h) + " with " +
                     std::to_string(block.size()) + " colours on " + Describe(name) + "; nothing written");
        return;
    }
    // Only the part inside the image is written, so a brush at the border paints what fits.
    const auto [x0, x1, y0, y1] = ClipBlock(x, y, w, h, width_, height_);
    for (int py = y0; py < y1; ++py) {
        Color32* dst = pixels_.data() + static_cast<size_t>(py) * width_;
        const Color* src = block.data() + static_cast<size_t>(py - y) * w + (x0 - x);
        for (int px = x0; px < x1; ++px) dst[px] = Color32::From(*src++);
    }
}

void Texture2D::SetPixels(const std::vector<Color>& all) {
    if (all.size() != pixels_.size()) {
        Log::Warning("Texture2D.SetPixels: " + std::to_string(all.size()) + " colours for " +
                     std::to_string(pixels_.size()) + " pixels on " + Describe(name) + "; nothing written");
        return;
    }
    for (size_t i = 0; i < all.size(); ++i) pixels_[i] = Color32::From(all[i]);
}

void Texture2D::SetPixels32(const std::vector<Color32>& all) {
    if (all.size() != pixels_.size()) {
        Log::Warning("Texture2D.SetPixels32: " + std::to_string(all.size()) + " colours for " +
                     std::to_string(pixels_.size()) + " pixels on " + Describe(name) + "; nothing written");
        return;
    }
    pixels_ = all;
}

bool Texture2D::Resize(int w, int h) {
    if (!ValidSize(w, h)) {
        Log::Warning("Texture2D.Resize: invalid size " + std::to_string(w) + "x" + std::to_string(h) + " on " +
                     Describe(name));
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_.assign(static_cast<size_t>(w) * h, Color32(0, 0, 0, 0));
    return true;
}

void Texture2D::Apply() { ++version_; }

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    WarnIfUnreadable();
    if (pixels_.empty()) return {};
    // Our row 0 is the bottom; PNG starts with the top row.
    std::vector<uint8_t> rows(pixels_.size() * 4);
    for (int y = 0; y < height_; ++y) {
        const Color32* src = pixels_.data() + static_cast<size_t>(height_ - 1 - y) * width_;
        uint8_t* dst = rows.data() + static_cast<size_t>(y) * width_ * 4;
        for (int x = 0; x < width_; ++x) {
            dst[x * 4 + 0] = src[x].r;
            dst[x * 4 + 1] = src[x].g;
            dst[x * 4 + 2] = src[x].b;
            dst[x * 4 + 3] = src[x].a;
        }
    }
    return detail::EncodePng(width_, height_, rows.data());
}

bool Texture2D::LoadImage(const std::vector<uint8_t>& bytes) {
    int w = 0, h = 0;
    std::vector<Color32> pixels;
    std::string why;
    if (!detail::DecodePng(bytes, w, h, pixels, why)) {
        lastLoadError_ = why;
        return false;
    }
    width_ = w;
    height_ = h;
    pixels_ = std::move(pixels);
    Apply();
    return true;
}

namespace {
// Released targets wait here for a request of the same size; a few are enough for the
// full-screen copies the game makes.
constexpr size_t kMaxPooledTargets = 8;
std::vector<std::shared_ptr<RenderTexture>>& TemporaryPool() {
    static std::vector<std::shared_ptr<RenderTexture>> pool;
    return pool;
}
}  // namespace

void RenderTexture::ReleaseAllTemporary() { TemporaryPool().clear(); }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height) {
    if (width <= 0 || height <= 0 || !ValidSize(width, height)) {
        Log::Warning("RenderTexture.GetTemporary: invalid size " + std::to_string(width) + "x" +
                     std::to_string(height));
        return nullptr;
    }
    auto& pool = TemporaryPool();
    for (size_t i = 0; i < pool.size(); ++i) {
        if (pool[i]->width() == width && pool[i]->height() == height) {
            auto rt = pool[i];
            pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
            return rt;
        }
    }
    auto rt = std::make_shared<RenderTexture>(width, height, Color::clear());
    rt->name = "TempBuffer " + std::to_string(width) + "x" + std::to_string(height);
    return rt;
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& rt) {
    if (!rt) return;
    auto& pool = TemporaryPool();
    for (auto& p : pool)
        if (p == rt) return;  // released twice: keep one entry so it is not handed out twice
    if (pool.size() >= kMaxPooledTargets) pool.erase(pool.begin());
    pool.push_back(rt);
}

namespace Graphics {
void Blit(const Texture2D& src, Texture2D& dst) {
    if (&src == &dst) return;
    if (src.width() == 0 || src.height() == 0 || dst.width() == 0 || dst.height() == 0) {
        Log::Warning("Graphics.Blit: empty source or target");
        return;
    }
    Color32* out = dst.data();
    const int dw = dst.width(), dh = dst.height();
    if (src.width() == dw && src.height() == dh) {
        std::copy(src.data(), src.data() + static_cast<size_t>(dw) * dh, out);
    } else {
        // Each target pixel samples the source at its own centre, so a 2x reduction
        // averages 2x2 blocks and an enlargement interpolates between texels.
        const float invW = 1.0f / dw, invH = 1.0f / dh;
        for (int y = 0; y < dh; ++y) {
            float v = (y + 0.5f) * invH;
            Color32* row = out + static_cast<size_t>(y) * dw;
            for (int x = 0; x < dw; ++x) row[x] = Color32::From(src.GetPixelBilinear((x + 0.5f) * invW, v));
        }
    }
    dst.Apply();
}
}  // namespace Graphics

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> tex, Rect rect, Vector2 pivot, float pixelsPerUnit) {
    if (!tex) {
        Log::Warning("Sprite.Create: no texture");
        return nullptr;
    }
    if (rect.width <= 0 || rect.height <= 0 || rect.x < 0 || rect.y < 0 || rect.x + rect.width > tex->width() ||
        rect.y + rect.height > tex->height() || !(pixelsPerUnit > 0)) {
        Log::Warning("Sprite.Create: rectangle outside texture " + Describe(tex->name));
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->name = tex->name;
    sprite->texture = std::move(tex);
    sprite->rect = rect;
    sprite->pivot = pivot;
    sprite->pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

}  // namespace gloop
