// The WAV reader: any bytes give a clip or nothing, and a clip it gives is well formed.
#include <cstdint>
#include <vector>

#include "fuzz_common.h"
#include "platform/engine/audio.h"
#include "platform/engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace gloop;
    Log::SetEcho(false);
    auto clip = AudioClip::FromWav(std::vector<uint8_t>(data, data + size), "fuzz");
    Log::Clear();
    if (!clip) return 0;
    if (clip->frequency <= 0 || (clip->channels != 1 && clip->channels != 2))
        fuzz::Broken("a clip without a rate or with an odd channel count");
    if (clip->samples.size() % static_cast<size_t>(clip->channels) != 0) fuzz::Broken("a partial sample frame");
    return 0;
}
