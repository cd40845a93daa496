// The shipped sound set, checked without listening: read through the engine's loader, every
// clip is small, never clips, has no DC offset; loops join without a click and one-shots
// start and end in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/engine_fixture.h"
#include "platform/engine/audio.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace gloop {
namespace {

constexpr size_t kMaxFileBytes = 200 * 1024;
constexpr double kFullScale = 32768.0;

bool IsLoop(const AudioClip& clip) { return clip.name.rfind("squelch", 0) == 0; }

// Mono view of a clip: the mean of its channels per frame.
std::vector<double> Frames(const AudioClip& clip) {
    const size_t ch = static_cast<size_t>(clip.channels);
    std::vector<double> out(clip.samples.size() / ch);
    for (size_t i = 0; i < out.size(); ++i) {
        double s = 0;
        for (size_t c = 0; c < ch; ++c) s += clip.samples[i * ch + c];
        out[i] = s / static_cast<double>(ch);
    }
    return out;
}

double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

class SoundSetTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        clips = Resources::LoadAll<AudioClip>("Sounds");
        ASSERT_FALSE(clips.empty());
        ASSERT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    }
    std::vector<std::shared_ptr<AudioClip>> clips;
};

TEST_F(SoundSetTest, HoldsTheLoopsAndOneShotsTheGameUses) {
    std::set<std::string> names;
    for (auto& c : clips) names.insert(c->name);
    for (const char* needed : {"squelchWet", "squelchSticky", "squelchAiry", "squelchThick", "button", "coin",
                               "capture", "sell", "unlock", "trigger"})
        EXPECT_TRUE(names.count(needed)) << needed;
}

TEST_F(SoundSetTest, EveryFileIsSmallEnoughToShipInThePage) {
    for (auto& c : clips) {
        SCOPED_TRACE(c->name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Resources::ReadBytes("Sounds/" + c->name + ".wav", bytes));
        EXPECT_LT(bytes.size(), kMaxFileBytes);
        EXPECT_GT(c->length(), 0.05f);
    }
}

TEST_F(SoundSetTest, NoClipClipsOrCarriesADcOffset) {
    for (auto& c : clips) {
        SCOPED_TRACE(c->name);
        int peak = 0;
        double sum = 0;
        for (int16_t s : c->samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // Headroom of at least 1 dB below full scale: a clipped wave sits on the rail.
        EXPECT_LT(peak, static_cast<int>(kFullScale * std::pow(10.0, -1.0 / 20)));
        EXPECT_GT(peak, static_cast<int>(kFullScale * 0.05)) << "and it is not silent";
        const double dc = sum / static_cast<double>(c->samples.size()) / kFullScale;
        EXPECT_LT(std::fabs(dc), 0.002) << "DC offset " << dc;
    }
}

// A click at the seam is a jump in value or in slope that the clip's other neighbour pairs
// do not make, so the step and the bend across the seam must stay within what 99 % of the
// clip's own pairs do (a loop cut at a random point fails this most of the time).
TEST_F(SoundSetTest, LoopsJoinAsSmoothlyAsAnyNeighbourPair) {
    int loops = 0;
    for (auto& c : clips) {
        if (!IsLoop(*c)) continue;
        ++loops;
        SCOPED_TRACE(c->name);
        const std::vector<double> x = Frames(*c);
        const size_t n = x.size();
        ASSERT_GT(n, 1000u);
        std::vector<double> steps, bends;
        for (size_t i = 0; i + 1 < n; ++i) steps.push_back(std::fabs(x[i + 1] - x[i]));
        for (size_t i = 1; i + 1 < n; ++i) bends.push_back(std::fabs(x[i + 1] - 2 * x[i] + x[i - 1]));
        const double seamStep = std::fabs(x[0] - x[n - 1]);
        const double seamBend =
            std::max(std::fabs(x[0] - 2 * x[n - 1] + x[n - 2]), std::fabs(x[1] - 2 * x[0] + x[n - 1]));
        EXPECT_LE(seamStep, Percentile(steps, 0.99)) << "step across the seam";
        EXPECT_LE(seamBend, Percentile(bends, 0.99)) << "bend across the seam";
    }
    EXPECT_GE(loops, 4);
}

TEST_F(SoundSetTest, OneShotsStartAndEndInSilence) {
    for (auto& c : clips) {
        if (IsLoop(*c)) continue;
        SCOPED_TRACE(c->name);
        const std::vector<double> x = Frames(*c);
        EXPECT_LT(std::fabs(x.front()) / kFullScale, 0.01);
        EXPECT_LT(std::fabs(x.back()) / kFullScale, 0.01);
    }
}

}  // namespace
}  // namespace gloop
