// PNG bytes to and from RGBA8 pixels; stb does the work, in image_codec.cpp only.
#pragma once

#include <cstdint>
#include <vector>

namespace gloop::detail {

/// The largest side, in pixels, an image may have here: 16k x 16k RGBA is already 1 GiB.
constexpr int kMaxImageSide = 16384;

/// RGBA8 rows, top row first (PNG order). Empty on failure.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgbaTopFirst);
/// Decodes any PNG into RGBA8, top row first; false when the bytes are not a readable PNG.
bool DecodePng(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<uint8_t>& rgbaTopFirst);

}  // namespace gloop::detail
