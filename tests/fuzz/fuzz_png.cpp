// The PNG reader: any bytes decode or are refused; what decodes encodes and decodes again to
// the same pixels.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "platform/engine/log.h"
#include "platform/engine/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    Log::SetEcho(false);
    Texture2D tex;
    if (!tex.LoadImage(std::vector<uint8_t>(data, data + size))) return 0;
    Texture2D back;
    if (!back.LoadImage(tex.EncodeToPNG())) fuzz::Broken("an image we encoded does not decode");
    if (back.width() != tex.width() || back.height() != tex.height() || back.GetPixels32() != tex.GetPixels32())
        fuzz::Broken("a PNG round trip changed the pixels");
    Log::Clear();
    return 0;
}
