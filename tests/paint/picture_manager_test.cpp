// The canvas manager: clears, the mixing game's discs and target colour, the third disc, the
// picture sets and slides.
#include <gtest/gtest.h>

#include "paint/drawing_fixture.h"
#include "platform/engine/log.h"

namespace gloop::test {
namespace {

// Drives the canvas manager through its calls and judges it by what it leaves behind: single
// canvas pixels, the painter's flags and target colour, which picture objects are shown, and
// logged warnings. The manager and the painter hold one shared texture, so a change by either is
// seen by both. Calls build on each other within a test: StartGradient lays a white page with two
// discs, AddThirdColor adds to what is already there, and ClearMainTexture goes back to the last
// stored base image.
class PictureManagerTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Build();
    }
    Color Pixel(int x, int y) const { return pictures_->drawTexture->GetPixel(x, y); }
};

TEST_F(PictureManagerTest, AfterWakeAndStartTheCanvasIsTransparentBlackAndPaintingIsOn) {
    EXPECT_EQ(pictures_->drawTexture, painter_->baseTex) << "the painter's canvas";
    EXPECT_EQ(pictures_->drawTexture->width(), 192);
    EXPECT_EQ(pictures_->drawTexture->height(), 256);
    // The whole pixel array is compared with a fresh clear texture, so one stray pixel fails the
    // test.
    EXPECT_EQ(pictures_->drawTexture->GetPixels32(), Texture2D(192, 256, Color::clear()).GetPixels32());
    EXPECT_EQ(painter_->canDraw, 2);
}

TEST_F(PictureManagerTest, DiscsAreTestedAtThePixelCornerAndTheFirstColourWinsWhereTheyOverlap) {
    const Color c1(1, 0, 0, 1), c2(0, 0, 1, 1);
    pictures_->maxDistance = 40;
    pictures_->point1 = {60, 180};
    pictures_->point2 = {130, 80};
    pictures_->StartGradient(c1, c2);
    struct Row {
        int x, y;
        Color expected;
    };
    // The radius is inclusive: (60, 140) is exactly 40 from point1 and takes its colour, (60, 139)
    // is 41 away and stays white. (100, 180) settles the corner rule, because measured from the
    // pixel's centre it would be 40.5 away and fall outside.
    for (const Row& r : {Row{60, 140, c1}, Row{60, 139, Color::white()}, Row{130, 120, c2}, Row{100, 180, c1},
                         Row{99, 180, c1}, Row{101, 180, Color::white()}, Row{0, 0, Color::white()}}) {
        SCOPED_TRACE(std::to_string(r.x) + "," + std::to_string(r.y));
        EXPECT_EQ(Pixel(r.x, r.y), r.expected);
    }
    pictures_->point2 = {70, 180};  // overlapping the first disc
    pictures_->StartGradient(c1, c2);
    // (65, 180) is 5 from both centres, so the first colour must win. (110, 180) is 50 from the
    // first centre but 40 from the second, which leaves it to c2.
    EXPECT_EQ(Pixel(65, 180), c1);
    EXPECT_EQ(Pixel(110, 180), c2);
}

TEST_F(PictureManagerTest, TargetColourIsHalfwayWithAlphaOneAndEqualColoursGiveThemselves) {
    struct Row {
        Color c1, c2, expected;
    };
    // The first row has unequal alphas on purpose: a plain average would give 0.6, while the
    // target must have exactly 1.
    for (const Row& r : {Row{{1, 0, 0, 1}, {0, 0, 1, 0.2f}, {0.5f, 0, 0.5f, 1}},
                         Row{{0.2f, 0.6f, 0.4f, 1}, {0.2f, 0.6f, 0.4f, 1}, {0.2f, 0.6f, 0.4f, 1}}}) {
        pictures_->StartGradient(r.c1, r.c2);
        EXPECT_TRUE(painter_->isGradientGame);
        EXPECT_NEAR(painter_->resultColor.r, r.expected.r, 1e-6f);
        EXPECT_NEAR(painter_->resultColor.g, r.expected.g, 1e-6f);
        EXPECT_NEAR(painter_->resultColor.b, r.expected.b, 1e-6f);
        EXPECT_EQ(painter_->resultColor.a, 1.0f);
    }
}

TEST_F(PictureManagerTest, SecondThirdDiscReplacesTheFirstAndSmearsOutsideItStay) {
    pictures_->StartGradient(Color(1, 0, 0, 1), Color(0, 0, 1, 1));
    const Color smear(0.4f, 0.2f, 0.6f, 1);
    pictures_->drawTexture->SetPixel(10, 10, smear);  // as if painted between the two
    pictures_->AddThirdColor(Color(0, 1, 0, 1));
    // This smear falls between the two AddThirdColor calls and the earlier one before both.
    // Removing the old disc by going back to the StartGradient page would lose them.
    pictures_->drawTexture->SetPixel(12, 10, smear);
    pictures_->AddThirdColor(Color(1, 1, 0, 1));
    const Vector2 p3 = pictures_->point3;
    EXPECT_EQ(Pixel(static_cast<int>(p3.x), static_cast<int>(p3.y)), Color(1, 1, 0, 1));
    EXPECT_EQ(Pixel(10, 10), smear);
    EXPECT_EQ(Pixel(12, 10), smear);
    // The picture with its disc is now the base image that a clear brings back.
    pictures_->drawTexture->SetPixel(14, 10, Color::black());
    // The black pixel came after the last AddThirdColor, so the clear turns it back to white,
    // while the smear at (12, 10) was already part of the stored base and survives.
    pictures_->ClearMainTexture();
    EXPECT_EQ(Pixel(14, 10), Color::white());
    EXPECT_EQ(Pixel(12, 10), smear);
    EXPECT_EQ(pictures_->thirdColor, Color(1, 1, 0, 1));
}

TEST_F(PictureManagerTest, SlidesMoveOneAtATimeAndShowOnlyTheButtonsThatLeadSomewhere) {
    pictures_->SetCurrentPictures(0);  // three pictures
    struct Row {
        const char* step;
        int index;
        bool prev, next;
    };
    // The repeated rows press a button at the end of the set: the index stays at 2 or 0 instead of
    // wrapping round, and the buttons do not change.
    const Row rows[] = {{"next", 1, true, true}, {"next", 2, true, false}, {"next", 2, true, false},
                        {"prev", 1, true, true}, {"prev", 0, false, true}, {"prev", 0, false, true}};
    EXPECT_FALSE(Shown("/Canvas/Prev"));
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.step) + " to " + std::to_string(r.index));
        if (std::string(r.step) == "next") pictures_->NextSlide();
        else pictures_->PrevSlide();
        EXPECT_EQ(pictures_->currentPicture, r.index);
        EXPECT_EQ(Shown("/Canvas/Prev"), r.prev);
        EXPECT_EQ(Shown("/Canvas/Next"), r.next);
    }
    auto* view = FindByPath("/Canvas/View")->GetComponent<Image>();
    ASSERT_TRUE(view->sprite);
    EXPECT_EQ(view->sprite->name, "Cat");
}

TEST_F(PictureManagerTest, PictureSetsSwitchAndAnIndexOutsideThemKeepsTheSet) {
    pictures_->SetCurrentPictures(0);
    // Moves off the first picture, so that the 0 expected below proves that switching sets resets
    // the slide.
    pictures_->NextSlide();
    pictures_->SetCurrentPictures(2);
    EXPECT_EQ(pictures_->pictureSetIndex(), 2);
    EXPECT_EQ(pictures_->currentPicture, 0);
    EXPECT_EQ(pictures_->currentPictureSet.size(), 1u);
    EXPECT_FALSE(Shown("/Canvas/Next")) << "a one-picture set has nowhere to go";
    // Emptied here so that the single warning counted below can only come from the bad index.
    Log::Clear();
    pictures_->SetCurrentPictures(9);
    EXPECT_EQ(pictures_->pictureSetIndex(), 2);
    EXPECT_EQ(pictures_->currentPictureSet.size(), 1u);
    EXPECT_EQ(Log::Warnings().size(), 1u);
    EXPECT_TRUE(Shown("/Canvas/View"));
    // A white page or the mixing canvas takes the outline away.
    pictures_->ClearMainTexture_White();
    EXPECT_FALSE(Shown("/Canvas/View"));
    EXPECT_EQ(Pixel(5, 5), Color::white());
    // Brings the outline back first; it is already hidden by the white page, and the check after
    // Test would otherwise pass whatever Test did.
    pictures_->SetCurrentPictures(0);
    pictures_->Test();
    EXPECT_FALSE(Shown("/Canvas/View"));
}

}  // namespace
}  // namespace gloop::test
