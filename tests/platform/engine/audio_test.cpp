/*
 * Builds small WAV files in memory and checks what AudioClip::FromWav makes of them. MakeWav lays
 * out the chunks from a WavLayout and raw payload bytes, using the little-endian Put helpers, and
 * the layout's switches bend one part of an otherwise regular file. Accepted files are compared
 * sample by sample after conversion to signed 16 bits, a shortened one must keep its whole frames,
 * and the refused ones must all give a null clip.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/engine/audio.h"

namespace gloop {
namespace {

// RIFF stores numbers low byte first, so 0xFFFE is appended as FE FF whatever the byte order of
// the host.
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
// Copies exactly four characters without the terminator, so t needs at least four; "fmt " carries
// its trailing space for that reason.
void PutTag(std::vector<uint8_t>& b, const char* t) { b.insert(b.end(), t, t + 4); }

// Tests brace-initialise the leading members by position, as in {1, 2, 8000, 16}, so format,
// channels, rate and bits must stay first and in this order.
struct WavLayout {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // Added to the computed block alignment, to make the header contradict its own channel and bit
    // counts.
    int blockAlignDelta = 0;
    bool extensible = false;
    bool oddChunkBeforeData = false;
    bool withFormat = true;
    bool withData = true;
};

std::vector<uint8_t> MakeWav(const WavLayout& s, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    Put32(b, 0);  // patched below
    PutTag(b, "WAVE");
    if (s.oddChunkBeforeData) {
        PutTag(b, "LIST");
        Put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // 3 bytes plus the pad byte
    }
    if (s.withFormat) {
        PutTag(b, "fmt ");
        // The long form is the 16 basic bytes, a 2-byte extension size and the 22 bytes it
        // announces: valid bits (2), channel mask (4) and sub-format GUID (16).
        Put32(b, s.extensible ? 40 : 16);
        Put16(b, s.extensible ? 0xFFFE : s.format);
        Put16(b, s.channels);
        Put32(b, s.rate);
        // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame; mono with a delta of 1 gives 3
        // instead of 2.
        const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8 + s.blockAlignDelta);
        Put32(b, s.rate * align);
        Put16(b, align);
        Put16(b, s.bits);
        if (s.extensible) {
            Put16(b, 22);
            Put16(b, s.bits);
            Put32(b, 0);
            Put16(b, s.format);  // sub-format GUID, first two bytes
            b.insert(b.end(), 14, 0);
        }
    }
    if (s.withData) {
        PutTag(b, "data");
        Put32(b, static_cast<uint32_t>(payload.size()));
        b.insert(b.end(), payload.begin(), payload.end());
    }
    // The RIFF size leaves out the 8 bytes of its own tag and size field, and is known only once
    // every chunk has been appended.
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    return b;
}

TEST(AudioClip, ReadsPcmSamples) {
    // 16-bit stereo: two frames, little-endian signed.
    auto clip = AudioClip::FromWav(MakeWav({1, 2, 8000, 16}, {0x01, 0x00, 0xff, 0xff, 0x00, 0x80, 0xff, 0x7f}), "pop");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "pop");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->frequency, 8000);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, -1, -32768, 32767}));
    EXPECT_FLOAT_EQ(clip->length(), 2.0f / 8000);

    // 8-bit is unsigned around 128; an odd chunk before the data is padded.
    WavLayout eight{1, 1, 11025, 8};
    eight.oddChunkBeforeData = true;
    auto c8 = AudioClip::FromWav(MakeWav(eight, {0, 128, 255}), "bit8");
    ASSERT_TRUE(c8);
    // Each byte becomes (v - 128) * 256, so 0 gives -32768 and 255 gives 127 * 256 = 32512, short
    // of the 16-bit maximum.
    EXPECT_EQ(c8->samples, (std::vector<int16_t>{-32768, 0, 32512}));

    WavLayout ext{1, 1, 44100, 16};
    ext.extensible = true;
    auto ce = AudioClip::FromWav(MakeWav(ext, {0x10, 0x00}), "ext");
    ASSERT_TRUE(ce);
    EXPECT_EQ(ce->samples, std::vector<int16_t>{16});
}

TEST(AudioClip, DataShorterThanDeclaredKeepsTheWholeFrames) {
    std::vector<uint8_t> wav = MakeWav({1, 2, 8000, 16}, {1, 0, 2, 0, 3, 0, 4, 0});
    // Of the 8 payload bytes 5 remain, while the data chunk still declares 8: one whole 4-byte
    // stereo frame survives and the stray byte is dropped.
    wav.resize(wav.size() - 3);  // the last frame loses 3 of its 4 bytes
    auto clip = AudioClip::FromWav(wav, "cut");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->samples, (std::vector<int16_t>{1, 2}));
}

TEST(AudioClip, RefusesWhatIsNotAPcmWav) {
    const std::vector<uint8_t> samples = {0, 0, 0, 0};
    std::vector<uint8_t> lyingFmt = MakeWav({}, samples);
    // Offset 16 is the low byte of the fmt size, after the 12-byte RIFF header and the 4-byte tag.
    // The size goes from 16 to 255, in a file of 48 bytes.
    lyingFmt[16] = 0xff;  // fmt chunk claims to be far larger than the file
    WavLayout noFormat;
    noFormat.withFormat = false;
    WavLayout noData;
    noData.withData = false;
    WavLayout badAlign;
    badAlign.blockAlignDelta = 1;
    WavLayout extFloat{3, 1, 44100, 32};
    extFloat.extensible = true;
    // "header only" stops at 11 bytes, one short of the full RIFF/WAVE header. The 20 bytes for
    // five channels are two whole 10-byte frames, which leaves the channel count as the thing to
    // refuse.
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    } rows[] = {
        {"empty", {}},
        {"header only", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}},
        {"not riff", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"float samples", MakeWav({3, 1, 44100, 32}, samples)},
        {"24 bit", MakeWav({1, 1, 44100, 24}, {0, 0, 0})},
        {"zero channels", MakeWav({1, 0, 44100, 16}, samples)},
        {"five channels", MakeWav({1, 5, 44100, 16}, std::vector<uint8_t>(20, 0))},
        {"zero rate", MakeWav({1, 1, 0, 16}, samples)},
        {"block align mismatch", MakeWav(badAlign, samples)},
        {"extensible float", MakeWav(extFloat, samples)},
        {"fmt larger than file", lyingFmt},
        {"no fmt", MakeWav(noFormat, samples)},
        {"no data", MakeWav(noData, samples)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(AudioClip::FromWav(r.bytes, "x"), nullptr);
    }
}

}  // namespace
}  // namespace gloop
