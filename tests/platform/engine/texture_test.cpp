/*
 * Checks Texture2D, Graphics::Blit, RenderTexture and Sprite through their pixels, return values,
 * version counters and logged warnings. The PNG inputs come either from EncodeToPNG or from
 * BlackPng, which builds a file bit by bit so that its declared size and chunk layout can be
 * chosen freely. Numbered supplies images whose pixels identify their own position, so expected
 * results can be worked out from coordinates. The warning log is shared static state that the
 * fixture clears before each test, which is why tests can assert exact warning counts.
 */
#include <gtest/gtest.h>

#include "platform/engine/detail/image_codec.h"
#include "platform/engine/log.h"
#include "platform/engine/texture.h"

namespace gloop {
namespace {

// A valid grayscale PNG of w x h black pixels, small however large it is: the zlib stream
// repeats "258 more zeros" with the fixed Huffman codes, a few bits per 258 bytes.
std::vector<uint8_t> BlackPng(uint32_t w, uint32_t h, bool emptyFirstData = false) {
    // The two-byte zlib header; the deflate bits follow it, then the Adler-32 checksum.
    std::vector<uint8_t> z{0x78, 0x01};
    // Bits wait here until eight have gathered; put then moves the lowest byte to z, so fewer than
    // eight stay pending between calls.
    uint32_t bits = 0, nbits = 0;
    auto put = [&](uint32_t value, int count) {  // LSB first, as deflate packs fields
        bits |= value << nbits;
        nbits += static_cast<uint32_t>(count);
        while (nbits >= 8) {
            z.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            nbits -= 8;
        }
    };
    // Put packs from the low end, so the code is fed one bit at a time from its top bit. For
    // example code(0x30, 8) sends 0, 0, 1, 1, 0, 0, 0, 0.
    auto code = [&](uint32_t c, int count) {  // Huffman codes go most significant bit first
        for (int i = count - 1; i >= 0; --i) put((c >> i) & 1u, 1);
    };
    put(1, 1);                                           // last block
    put(1, 2);                                           // fixed codes
    uint64_t left = static_cast<uint64_t>(h) * (w + 1);  // a filter byte, then the row
    code(0x30, 8);                                       // one literal zero to repeat
    // This first literal has to come before the matches: distance 1 copies the previous output
    // byte, and at the start there is none.
    --left;
    for (; left >= 258; left -= 258) {
        // 0xC5 is the fixed code of symbol 285, which means length 258 and carries no extra bits.
        // With the 5-bit distance code, 13 bits stand for 258 zeros.
        code(0xC5, 8);  // length 258
        code(0, 5);     // distance 1
    }
    // The tail of fewer than 258 zeros goes out as plain literals, which avoids length codes with
    // extra bits. A 4 x 4 image has 20 bytes in all and consists of literals only.
    for (; left > 0; --left) code(0x30, 8);
    code(0, 7);  // end of block
    // The checksum must start on a byte boundary, so a partly filled last byte is padded with zero
    // bits.
    if (nbits) put(0, static_cast<int>(8 - nbits));
    const uint64_t n = static_cast<uint64_t>(h) * (w + 1);
    // Adler-32 of n zero bytes has a closed form: the low sum stays at its start value 1, and the
    // high sum adds that 1 once per byte, giving n mod 65521. For 4 x 4, n is 20 and the checksum
    // is 0x00140001. It is written high byte first, unlike the deflate bits.
    const uint32_t adler = static_cast<uint32_t>((n % 65521) << 16 | 1);
    for (int s = 24; s >= 0; s -= 8) z.push_back(static_cast<uint8_t>(adler >> s));

    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        // The length field counts the data alone, not the type or the CRC.
        const uint32_t len = static_cast<uint32_t>(data.size());
        for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(len >> s));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        png.insert(png.end(), 4, 0);  // CRC: stb does not check it
    };
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) ihdr.push_back(static_cast<uint8_t>(v >> s));
    ihdr.insert(ihdr.end(), {8, 0, 0, 0, 0});  // 8-bit gray, no interlace
    chunk("IHDR", ihdr);
    if (emptyFirstData) chunk("IDAT", {});
    chunk("IDAT", z);
    chunk("IEND", {});
    return png;
}

// Every pixel different, alpha included, so a swapped row or channel shows.
Texture2D Numbered(int w, int h) {
    // In a 4-wide image, pixel (2, 1) becomes {20, 10, 6, 252}. The byte casts wrap once x or y
    // passes 25, so keep the sizes small.
    Texture2D tex(w, h);
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = {static_cast<uint8_t>(x * 10), static_cast<uint8_t>(y * 10),
                             static_cast<uint8_t>(x + y * w), static_cast<uint8_t>(255 - x - y)};
    tex.SetPixels32(px);
    return tex;
}

class TextureTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Log::Clear();
    }
};

TEST_F(TextureTest, PngRoundTripKeepsEveryPixelAndRowOrder) {
    Texture2D tex = Numbered(7, 5);
    const std::vector<uint8_t> png = tex.EncodeToPNG();
    ASSERT_FALSE(png.empty());

    // PNG stores the top row first; our row 0 is the bottom.
    int w = 0, h = 0;
    std::vector<Color32> pixels;
    std::string why;
    ASSERT_TRUE(detail::DecodePng(png, w, h, pixels, why)) << why;
    // Equality here shows that the decoder already returns the bottom row first, so LoadImage's
    // result can be compared with the same pixels.
    EXPECT_EQ(pixels, tex.GetPixels32());

    Texture2D back;
    const uint64_t before = back.version();
    ASSERT_TRUE(back.LoadImage(png));
    EXPECT_EQ(back.width(), 7);
    EXPECT_EQ(back.height(), 5);
    EXPECT_EQ(back.GetPixels32(), tex.GetPixels32());
    EXPECT_GT(back.version(), before);
}

TEST_F(TextureTest, LoadImageRefusesDamagedBytesAndKeepsTheImage) {
    Texture2D tex = Numbered(3, 3);
    const auto original = tex.GetPixels32();
    std::vector<uint8_t> png = Numbered(4, 4).EncodeToPNG();
    std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    std::vector<uint8_t> badHeader = png;
    badHeader[1] = 'X';
    std::vector<uint8_t> hugeDeclared = png;  // IHDR width 0x7fffffff
    // The width starts at byte 16, after the 8-byte signature, the 4-byte chunk length and the
    // 4-byte type, and is stored high byte first.
    hugeDeclared[16] = 0x7f;
    hugeDeclared[17] = hugeDeclared[18] = hugeDeclared[19] = 0xff;
    const std::vector<uint8_t> cases[] = {{}, {0x89, 'P', 'N', 'G'}, truncated, badHeader, hugeDeclared};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(tex.LoadImage(cases[i]));
        EXPECT_EQ(tex.width(), 3);
        EXPECT_EQ(tex.GetPixels32(), original);
    }
}

// An image over the pixel budget is refused from its header, before anything is decoded:
// 8192 x 8192 here fits in about 400 KB but would need 256 MiB as RGBA, twice over.
TEST_F(TextureTest, ImagesOverThePixelBudgetAreRefusedBeforeDecoding) {
    Texture2D small;
    // An ordinary image from the same generator has to load first; otherwise the refusal below
    // could merely mean that BlackPng writes bad files.
    ASSERT_TRUE(small.LoadImage(BlackPng(300, 200)));
    EXPECT_EQ(small.width(), 300);
    EXPECT_EQ(small.GetPixel(299, 199), Color(0, 0, 0, 1));
    Texture2D tex = Numbered(3, 3);
    const std::vector<uint8_t> huge = BlackPng(8192, 8192);
    // 8192 rows of 8193 bytes take about 260,000 matches of 13 bits, roughly 423,000 bytes.
    EXPECT_LT(huge.size(), 600000u);
    EXPECT_FALSE(tex.LoadImage(huge));
    EXPECT_NE(tex.lastLoadError().find("8192 x 8192"), std::string::npos) << tex.lastLoadError();
    EXPECT_EQ(tex.width(), 3);
}

// stb copies a first, empty image data chunk from a null buffer (undefined behaviour):
// such files are screened out.
TEST_F(TextureTest, EmptyFirstImageDataIsRefused) {
    Texture2D tex;
    EXPECT_TRUE(tex.LoadImage(BlackPng(4, 4)));
    EXPECT_FALSE(tex.LoadImage(BlackPng(4, 4, true)));
    EXPECT_NE(tex.lastLoadError().find("empty"), std::string::npos);
}

TEST_F(TextureTest, BlockReadClipsToTheImage) {
    const Texture2D tex = Numbered(4, 3);
    struct Row {
        const char* name;
        int x, y, w, h;
    } rows[] = {
        {"inside", 1, 1, 2, 2},          {"left and below", -1, -1, 3, 2}, {"right and above", 2, 1, 4, 4},
        {"fully outside", 10, 10, 2, 2}, {"whole image", 0, 0, 4, 3},      {"empty", 1, 1, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The vector starts with one red entry, so leftover contents would show up in the size or
        // in the colours.
        std::vector<Color> out{Color::red()};
        tex.GetPixels(r.x, r.y, r.w, r.h, out);
        ASSERT_EQ(out.size(), static_cast<size_t>(r.w * r.h));
        for (int by = 0; by < r.h; ++by)
            for (int bx = 0; bx < r.w; ++bx) {
                // Parts of the block outside the image come back as clear, and the block keeps its
                // full size. For "left and below", only out[4] and out[5] come from the image,
                // from pixels (0, 0) and (1, 0).
                const int x = r.x + bx, y = r.y + by;
                const bool inside = x >= 0 && y >= 0 && x < 4 && y < 3;
                const Color want = inside ? tex.GetPixels32()[y * 4 + x].ToColor() : Color::clear();
                EXPECT_EQ(out[by * r.w + bx], want) << bx << "," << by;
            }
    }
    EXPECT_TRUE(Log::Warnings().empty());
}

TEST_F(TextureTest, BlockWriteTouchesOnlyTheClippedPart) {
    struct Row {
        const char* name;
        int x, y, w, h;
    } rows[] = {
        {"inside", 1, 0, 2, 2},
        {"over the left edge", -2, 1, 3, 2},
        {"over the top right", 3, 2, 3, 3},
        {"fully outside", -5, 0, 2, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Texture2D tex = Numbered(4, 3);
        const auto before = tex.GetPixels32();
        std::vector<Color> block(static_cast<size_t>(r.w * r.h));
        // Reds from 200 up cannot be confused with Numbered's reds, which stop at 30 here, and
        // they tell which block entry landed where.
        for (size_t i = 0; i < block.size(); ++i) block[i] = Color32(static_cast<uint8_t>(200 + i), 1, 2, 3).ToColor();
        tex.SetPixels(r.x, r.y, r.w, r.h, block);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                // The source index must still count the clipped columns. For "over the left edge",
                // pixel (0, 1) takes block entry 2 and pixel (0, 2) takes entry 5, giving reds 202
                // and 205.
                const int bx = x - r.x, by = y - r.y;
                const bool covered = bx >= 0 && by >= 0 && bx < r.w && by < r.h;
                const Color32 want =
                    covered ? Color32(static_cast<uint8_t>(200 + by * r.w + bx), 1, 2, 3) : before[y * 4 + x];
                EXPECT_EQ(tex.GetPixels32()[y * 4 + x], want) << x << "," << y;
            }
    }
}

TEST_F(TextureTest, BadBlockArgumentsWarnAndChangeNothing) {
    Texture2D tex = Numbered(4, 4);
    tex.name = "canvas";
    const auto before = tex.GetPixels32();
    std::vector<Color> out;
    tex.GetPixels(0, 0, -1, 2, out);
    EXPECT_TRUE(out.empty());
    tex.SetPixels(0, 0, 2, 2, std::vector<Color>(3, Color::red()));   // one colour short
    tex.SetPixels(0, 0, -2, 2, std::vector<Color>(4, Color::red()));  // negative width
    tex.SetPixels(std::vector<Color>(15, Color::red()));              // whole image, wrong count
    tex.SetPixels32(std::vector<Color32>(17));
    EXPECT_FALSE(tex.Resize(-1, 4));
    EXPECT_FALSE(tex.Resize(4, 1 << 20));
    EXPECT_EQ(tex.GetPixels32(), before);
    EXPECT_EQ(tex.width(), 4);
    // One warning for each refused call: one read, four writes and two resizes.
    ASSERT_EQ(Log::Warnings().size(), 7u);
    for (const auto& w : Log::Warnings()) EXPECT_NE(w.find("canvas"), std::string::npos) << w;
}

TEST_F(TextureTest, PixelReadsWrapOrClampOutsideTheImage) {
    Texture2D tex = Numbered(4, 2);
    tex.wrapMode = WrapMode::Clamp;
    EXPECT_EQ(tex.GetPixel(-3, 5), tex.GetPixel(0, 1));
    EXPECT_EQ(tex.GetPixel(9, -1), tex.GetPixel(3, 0));
    tex.wrapMode = WrapMode::Repeat;
    // Repeat needs a remainder that is not negative: x = -1 in width 4 is column 3, and on the
    // next line y = -3 in height 2 is row 1, where C++'s % would give -1.
    EXPECT_EQ(tex.GetPixel(-1, 2), tex.GetPixel(3, 0));
    EXPECT_EQ(tex.GetPixel(5, -3), tex.GetPixel(1, 1));
    // Writes outside are dropped, not wrapped.
    const auto before = tex.GetPixels32();
    // Repeat mode is still on, so a wrapped write would turn (0, 0) or (3, 0) red and be noticed.
    tex.SetPixel(4, 0, Color::red());
    tex.SetPixel(-1, 0, Color::red());
    EXPECT_EQ(tex.GetPixels32(), before);
}

TEST_F(TextureTest, BilinearHitsTexelCentresAndBlendsBetween) {
    Texture2D tex(2, 1, Color::black());
    tex.SetPixel(1, 0, Color::white());
    // With two texels the centres lie at u = 0.25 and 0.75. The position is u * 2 - 0.5, so 0.375
    // gives 0.25, a quarter of the way from black to white.
    EXPECT_EQ(tex.GetPixelBilinear(0.25f, 0.5f), Color::black());
    EXPECT_EQ(tex.GetPixelBilinear(0.75f, 0.5f), Color::white());
    EXPECT_NEAR(tex.GetPixelBilinear(0.5f, 0.5f).r, 0.5f, 1e-5f);
    EXPECT_NEAR(tex.GetPixelBilinear(0.375f, 0.5f).r, 0.25f, 1e-5f);
    EXPECT_EQ(tex.GetPixelBilinear(-0.5f, 0.5f), Color::black());  // clamped
    tex.wrapMode = WrapMode::Repeat;
    EXPECT_NEAR(tex.GetPixelBilinear(0.0f, 0.5f).r, 0.5f, 1e-5f);  // between texel 1 and texel 0
    EXPECT_EQ(tex.GetPixelBilinear(std::nanf(""), 0.5f), Color::clear());
    EXPECT_EQ(Texture2D().GetPixelBilinear(0.5f, 0.5f), Color::clear());
}

TEST_F(TextureTest, ResizeClearsAndApplyBumpsTheVersion) {
    Texture2D tex = Numbered(3, 3);
    const uint64_t v = tex.version();
    ASSERT_TRUE(tex.Resize(5, 2));
    EXPECT_EQ(tex.GetPixels32(), std::vector<Color32>(10, Color32(0, 0, 0, 0)));
    tex.Apply();
    tex.Apply();
    // Only the two Apply calls count; Resize leaves the version as it was.
    EXPECT_EQ(tex.version(), v + 2);
}

TEST_F(TextureTest, UnreadableTextureWarnsOncePerTexture) {
    Texture2D tex(2, 2);
    tex.name = "gpuOnly";
    tex.isReadable = false;
    tex.GetPixel(0, 0);
    // A second read through a different method must stay silent, as the warning is given once per
    // texture and not once per call.
    tex.GetPixels();
    ASSERT_EQ(Log::Warnings().size(), 1u);
    EXPECT_NE(Log::Warnings()[0].find("gpuOnly"), std::string::npos);
}

TEST_F(TextureTest, BlitCopiesOrResamples) {
    const Texture2D src = Numbered(4, 4);
    Texture2D same(4, 4);
    const uint64_t v = same.version();
    Graphics::Blit(src, same);
    EXPECT_EQ(same.GetPixels32(), src.GetPixels32());
    EXPECT_GT(same.version(), v);

    // Halving samples between four texels: the average of each 2x2 block.
    Texture2D half(2, 2);
    Graphics::Blit(src, half);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            Color sum;
            // Alpha must start from zero so that it sums only the four source samples.
            sum.a = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) sum += src.GetPixel(x * 2 + dx, y * 2 + dy);
            const Color got = half.GetPixel(x, y);
            // Bytes round the averages, hence the tolerance of one step. For target pixel (0, 0)
            // the source reds 0, 10, 0, 10 average to 5.
            EXPECT_NEAR(got.r, sum.r / 4, 1.0f / 255);
            EXPECT_NEAR(got.g, sum.g / 4, 1.0f / 255);
            EXPECT_NEAR(got.a, sum.a / 4, 1.0f / 255);
        }
}

TEST_F(TextureTest, TemporaryTargetsAreReusedBySize) {
    auto a = RenderTexture::GetTemporary(8, 4);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->width(), 8);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(a);  // twice must not hand it out twice
    auto b = RenderTexture::GetTemporary(8, 4);
    auto c = RenderTexture::GetTemporary(8, 4);
    EXPECT_EQ(b, a);
    EXPECT_NE(c, a);
    // Width and height must both match; an equal pixel count, as with 4 x 8 against 8 x 4, is not
    // enough.
    EXPECT_NE(RenderTexture::GetTemporary(4, 8), a);
    EXPECT_EQ(RenderTexture::GetTemporary(0, 4), nullptr);
}

TEST_F(TextureTest, SpriteRectMustLieInsideItsTexture) {
    auto tex = std::make_shared<Texture2D>(10, 20);
    tex->name = "pic";
    auto sprite = Sprite::Create(tex, Rect{0, 0, 10, 20});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name, "pic");
    EXPECT_EQ(sprite->texture, tex);
    // The rect is x, y, width, height: 5 + 10 reaches column 15 of a 10-wide texture. An empty
    // rect and a missing texture also yield null.
    EXPECT_EQ(Sprite::Create(tex, Rect{5, 0, 10, 20}), nullptr);
    EXPECT_EQ(Sprite::Create(tex, Rect{0, 0, 0, 20}), nullptr);
    EXPECT_EQ(Sprite::Create(nullptr, Rect{0, 0, 1, 1}), nullptr);
}

}  // namespace
}  // namespace gloop
