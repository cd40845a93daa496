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
// EncodePng passes its output vector as the context; appending keeps the bytes in order however
// many pieces the writer delivers.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgbaTopFirst) {
    std::vector<uint8_t> out;
    // An empty vector is the failure result, so callers need to test for it.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || !rgbaTopFirst) return out;
    // Rows are tightly packed RGBA, hence a stride of width * 4; clearing drops whatever was
    // written before a failure.
    if (!stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgbaTopFirst, width * 4)) out.clear();
    return out;
}

namespace {
// Each byte is widened to unsigned before shifting, since a first byte of 0x80 or more would
// overflow a signed int. The bytes 0, 0, 0, 13 give 13.
uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
}  // namespace

// Walks the chunk headers without decompressing anything, so the declared size is checked before
// the decoder runs. Checksums are not looked at, and `why` is set only on refusal.
bool ScreenPng(const std::vector<uint8_t>& bytes, std::string& why) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 25 bytes are one whole header chunk: length 4, type 4, data 13, checksum 4.
    if (bytes.size() < 8 + 25 || std::memcmp(bytes.data(), kSignature, 8) != 0) {
        why = "no PNG signature";
        return false;
    }
    size_t at = 8;
    bool first = true;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = BigEndian32(&bytes[at]);
        const uint8_t* type = &bytes[at + 4];
        // The loop condition keeps this subtraction from wrapping. With 33 bytes and at = 8, 13
        // remain, which just fits the header's data.
        if (length > bytes.size() - at - 12) {
            why = "a chunk runs past the end of the file";
            return false;
        }
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != 13) {
                why = "the first chunk is not a header";
                return false;
            }
            // Signed 64-bit values hold any 32-bit size, and the side limits are tested before the
            // product is formed.
            const int64_t w = BigEndian32(&bytes[at + 8]), h = BigEndian32(&bytes[at + 12]);
            if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide || w * h > kMaxDecodedPixels) {
                why = "it declares " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
                      std::to_string(kMaxDecodedPixels) + " an image may have";
                return false;
            }
            first = false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0) {
                why = "its first image data chunk is empty";
                return false;
            }
            return true;  // what follows is the decoder's to judge
        }
        // Steps over length, type, data and checksum: the header at 8 with length 13 leads to 33.
        at += 12 + length;
    }
    why = "no image data";
    return false;
}

bool DecodePng(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<Color32>& bottomFirst,
               std::string& why) {
    // stb takes the byte count as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        why = "too large";
        return false;
    }
    if (!ScreenPng(bytes, why)) return false;
    int w = 0, h = 0, comp = 0;
    // The final 4 asks for RGBA whatever the file stores; comp receives the file's own channel
    // count.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &comp, 4);
    if (!pixels) {
        why = stbi_failure_reason() ? stbi_failure_reason() : "not decodable";
        return false;
    }
    // One copy, flipping rows on the way: stb hands the top row first.
    bottomFirst.resize(static_cast<size_t>(w) * h);
    const size_t rowBytes = static_cast<size_t>(w) * 4;
    // The destination is indexed in pixels, the source in bytes. With h = 3, source row 0 lands in
    // row 2.
    for (int y = 0; y < h; ++y)
        std::memcpy(bottomFirst.data() + static_cast<size_t>(h - 1 - y) * w, pixels + static_cast<size_t>(y) * rowBytes,
                    rowBytes);
    stbi_image_free(pixels);
    // Outputs are written only on success, so a failed call leaves the caller's size and pixels as
    // they were.
    width = w;
    height = h;
    return true;
}

}  // namespace gloop::detail
