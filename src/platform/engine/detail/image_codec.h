// PNG bytes to and from RGBA8 pixels; stb does the work, in image_codec.cpp only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace gloop::detail {

/// The largest side, in pixels, an image may have here: 16k x 16k RGBA is already 1 GiB.
constexpr int kMaxImageSide = 16384;
/// The most pixels a PNG may declare to be decoded: 4096 x 4096 (64 MiB as RGBA), far above
/// any asset of ours (256 x 256) and any canvas the game paints on.
constexpr int64_t kMaxDecodedPixels = 4096LL * 4096LL;

/// RGBA8 rows, top row first (PNG order). Empty on failure.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgbaTopFirst);
/// Checks the chunk layout before any decoding: the signature, an IHDR first whose size is
/// within kMaxDecodedPixels, chunks inside the bytes, and a first IDAT that is not empty
/// (stb would copy from a null buffer). False with `why` otherwise.
bool ScreenPng(const std::vector<uint8_t>& bytes, std::string& why);
/// Decodes a screened PNG into RGBA8 pixels, bottom row first (Texture2D's order), in one
/// copy from the decoder's buffer; false when the bytes are not a readable PNG.
bool DecodePng(const std::vector<uint8_t>& bytes, int& width, int& height, std::vector<Color32>& bottomFirst,
               std::string& why);

}  // namespace gloop::detail
