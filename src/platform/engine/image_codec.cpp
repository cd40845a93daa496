// The one translation unit that compiles stb's PNG reader and writer.
#include "platform/engine/detail/image_codec.h"

#include <cstring>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace gloop::detail {

namespace {
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgbaTopFirst) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || !rgbaTopFirst) return out;
    if (!stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgbaTopFirst, width * 4)) out.clear();
    return out;
}

bool DecodePng(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgbaTopFirst) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return false;
    const auto* data = bytes.data();
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, comp = 0;
    // Check the header before decoding so a huge declared size is refused without allocating.
    if (!stbi_info_from_memory(data, size, &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &comp, 4);
    if (!pixels) return false;
    width = w;
    height = h;
    rgbaTopFirst.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

}  // namespace gloop::detail
