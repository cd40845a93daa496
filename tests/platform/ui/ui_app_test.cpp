// The widget lab through the gloop binary: scripted taps in a headless run, and the real
// renderer in a window under Xvfb, checked pixel by pixel at two screen sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/engine/texture.h"

namespace {

// Runs the built gloop binary as a child process and checks what it leaves behind. RunHeadless
// writes a tap script, sends the program's output to a text file and returns the exit status; the
// tests then read that output or a JSON dump through Slurp. Take starts the window build under
// xvfb-run and loads its PNG into a Shot, whose scale turns reference units into pixels for At and
// CountNear. The temp files have fixed names, so two runs must not overlap and a leftover has to
// be removed before a run that should write it.
struct Shot {
    gloop::Texture2D image;
    float s = 1;  // screen pixels per reference unit
    // The casts truncate: at 1080 pixels wide s is 1.5, so At(100, 985) reads pixel (150, 1477).
    gloop::Color At(float x, float y) const { return image.GetPixel(static_cast<int>(x * s), static_cast<int>(y * s)); }
};

bool Take(int width, int height, Shot& shot) {
    if (std::string(GLOOP_XVFB_RUN).empty() || !GLOOP_WINDOW_BUILD) return false;
    std::string file = testing::TempDir() + "uilab_" + std::to_string(width) + ".png";
    // Without this, a run that exits with zero but writes no picture would be judged by the
    // previous one.
    std::remove(file.c_str());
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    // The inner single quotes keep the whole screen setting as one argument for -s, and -a lets
    // xvfb-run pick a free display number.
    std::string cmd = std::string(GLOOP_XVFB_RUN) + " -a -s '-screen 0 " + size + "x24' " + GLOOP_BINARY +
                      " --scene UiLab --frames 10 --screen " + size + " --assets " + GLOOP_SOURCE_DIR +
                      "/assets --screenshot " + file + " > /dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!shot.image.LoadImage(bytes)) return false;
    // Width alone sets the scale, 1080 / 720 = 1.5, which holds for the height too because both
    // tested sizes are 9:16 like the canvas.
    shot.s = static_cast<float>(width) / 720.0f;
    return shot.image.width() == width && shot.image.height() == height;
}

// The largest difference of the three channels, so a tolerance bounds each of them. Alpha is left
// out.
float Distance(const gloop::Color& a, const gloop::Color& b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// Pixels of a reference rect within `tolerance` of a colour.
int CountNear(const Shot& shot, gloop::Rect r, const gloop::Color& c, float tolerance) {
    int n = 0;
    // Both ends are truncated and the upper one is excluded. At s = 1.5 the rect {72, 485, 170,
    // 20} covers x 108 to 362 and y 727 to 756.
    for (int y = static_cast<int>(r.y * shot.s); y < static_cast<int>((r.y + r.height) * shot.s); ++y)
        for (int x = static_cast<int>(r.x * shot.s); x < static_cast<int>((r.x + r.width) * shot.s); ++x)
            if (Distance(shot.image.GetPixel(x, y), c) <= tolerance) ++n;
    return n;
}

// A file that cannot be opened gives an empty string, which the callers then catch in their own
// checks.
std::string Slurp(const std::string& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int RunHeadless(const std::string& script, const std::string& extra = "") {
    std::string dir = testing::TempDir();
    // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the child process opens it.
    std::ofstream(dir + "uilab_script.json") << script;
    std::string cmd = std::string(GLOOP_BINARY) + " --headless --scene UiLab --assets " + GLOOP_SOURCE_DIR +
                      "/assets --script " + dir + "uilab_script.json " + extra + " > " + dir + "uilab_out.txt 2>&1";
    return std::system(cmd.c_str());
}

TEST(UiRunner, TapStepsPressWidgetsAndTheDumpShowsThem) {
    std::string dump = testing::TempDir() + "uilab_dump.json";
    std::remove(dump.c_str());
    // The locked button is tapped first: if it wrongly made a toast, the working button's would be
    // the second one, and "Toast (1)" would show up below.
    ASSERT_EQ(RunHeadless(R"({"steps": [{"frames": 2}, {"tap": "/Canvas/LockedButton"},
        {"tap": "/Canvas/ToastButton"}, {"frames": 1}, {"dump": ")" +
                          dump + R"("}]})"),
              0)
        << Slurp(testing::TempDir() + "uilab_out.txt");
    // With exceptions switched off, a missing or broken dump comes back as a discarded value and
    // fails the next line instead of throwing.
    auto d = nlohmann::json::parse(Slurp(dump), nullptr, false);
    ASSERT_FALSE(d.is_discarded());
    std::map<std::string, nlohmann::json> byPath;
    for (auto& o : d["objects"]) byPath[o["path"].get<std::string>()] = o["components"];
    ASSERT_TRUE(byPath.count("/Canvas/Toasts/Toast")) << "one toast, from the button that is interactable";
    EXPECT_FALSE(byPath.count("/Canvas/Toasts/Toast (1)"));
    const auto& toast = byPath["/Canvas/Toasts/Toast"]["Label"];
    EXPECT_EQ(toast["text"], "Hello from Gloop!");
    EXPECT_EQ(toast["shown"], true);
    EXPECT_GT(toast["alpha"].get<float>(), 0.9f);
    EXPECT_EQ(byPath["/Canvas/LockedButton"]["Button"]["interactable"], false);
    EXPECT_NEAR(byPath["/Canvas/Progress/Fill"]["Image"]["fill"].get<float>(), 0.65f, 1e-6f);
    EXPECT_EQ(byPath["/Canvas/ToastTemplate"]["Label"]["shown"], false);
    EXPECT_EQ(byPath["/Canvas/Title"]["Label"]["text"], "Gloop UI lab");
    EXPECT_TRUE(d["log"]["warnings"].empty()) << d["log"]["warnings"].dump();
}

TEST(UiRunner, TapOnAHiddenWidgetFailsTheRunAndNamesTheStep) {
    // Steps are counted from zero, so the tap, second in the list, is reported as step 1.
    EXPECT_NE(RunHeadless(R"({"steps": [{"frames": 1}, {"tap": "/Canvas/ToastTemplate"}]})"), 0);
    std::string out = Slurp(testing::TempDir() + "uilab_out.txt");
    EXPECT_NE(out.find("step 1"), std::string::npos) << out;
    EXPECT_NE(out.find("ToastTemplate"), std::string::npos) << out;
}

class UiScreenshot : public testing::TestWithParam<std::pair<int, int>> {};

// Sample points are in reference units of the 720 x 1280 canvas.
TEST_P(UiScreenshot, LabelsGridAndProgressBarAreDrawn) {
    // Take returns false under the same condition, so without this skip the assertion below would
    // fail on machines that lack the tools.
    if (std::string(GLOOP_XVFB_RUN).empty() || !GLOOP_WINDOW_BUILD)
        GTEST_SKIP() << "needs xvfb-run and the window build";
    Shot shot;
    ASSERT_TRUE(Take(GetParam().first, GetParam().second, shot));
    const gloop::Color background{0.96f, 0.93f, 0.99f};
    // Pixel counts grow with the area: at 1080 wide s2 is 2.25, so a threshold of 300 becomes 675.
    const float s2 = shot.s * shot.s;

    EXPECT_LT(Distance(shot.At(10, 700), background), 0.03f) << "margin beside the catalogue";

    // Progress bar filled to 65% of its 560 units from x = 80.
    EXPECT_LT(Distance(shot.At(200, 400), {0.45f, 0.85f, 0.4f}), 0.04f);
    // The fill ends at 80 + 560 * 0.65 = 444. This sample at 416 lies inside it and the next, at
    // 472, on the bare track.
    EXPECT_LT(Distance(shot.At(80 + 560 * 0.6f, 400), {0.45f, 0.85f, 0.4f}), 0.04f);
    EXPECT_LT(Distance(shot.At(80 + 560 * 0.7f, 400), {0.82f, 0.78f, 0.88f}), 0.04f);

    // Grid of sprite buttons: tinted cells with a white star, three to a row.
    gloop::Color cell0 = shot.At(100, 985), cell5 = shot.At(500, 790), star0 = shot.At(160, 938);
    EXPECT_GT(cell0.r - cell0.g, 0.3f) << "first cell is pink";
    EXPECT_GT(cell5.b - cell5.r, 0.3f) << "sixth cell is blue";
    EXPECT_GT(std::min({star0.r, star0.g, star0.b}), 0.9f) << "star on the first cell";
    // The third row is cut at the catalogue's bottom edge (y = 480).
    EXPECT_GT(CountNear(shot, {72, 485, 170, 20}, {0.7f, 0.5f, 0.95f}, 0.15f), 1000 * s2) << "row inside the view";
    EXPECT_LT(Distance(shot.At(100, 470), background), 0.03f) << "row clipped below the view";

    // Labels: the title and the percentage show glyphs in their own colour, with solid stems
    // (pixels of the full text colour) as crisp text has.
    EXPECT_GT(CountNear(shot, {20, 1130, 680, 80}, {0.3f, 0.15f, 0.45f}, 0.06f), 300 * s2);
    EXPECT_GT(CountNear(shot, {210, 336, 300, 40}, {0.15f, 0.1f, 0.25f}, 0.1f), 40 * s2);
    // A title drawn as solid blocks could pass the glyph count above; requiring 60% of the 54400
    // square units to stay background rules that out.
    EXPECT_GT(CountNear(shot, {20, 1130, 680, 80}, background, 0.03f), 680 * 80 * s2 * 0.6f)
        << "title on clear background";
}

INSTANTIATE_TEST_SUITE_P(Screens, UiScreenshot, testing::Values(std::make_pair(720, 1280), std::make_pair(1080, 1920)),
                         [](const auto& row) {
                             // Test name suffixes may hold only letters, digits and underscores,
                             // hence an "x" between the numbers.
                             return std::to_string(row.param.first) + "x" + std::to_string(row.param.second);
                         });

}  // namespace
