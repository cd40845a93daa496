// Items and coins on the play scene's slime: item numbers and pictures, drawn sizes, coins
// on allowed vertices paying when touched, and 300 mini items riding on the cloth.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/sound_player.h"
#include "common/alloc_counter.h"
#include "common/play_fixture.h"
#include "core/slime_game.h"
#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "maker/child_objects_controller.h"
#include "platform/engine/cloth.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"

namespace gloop::test {
namespace {

// Drives the spawner of a live play scene and reads results back from the live children of its two
// parent objects. An item is chosen with SetItem or by setting selectedSprite, then made one at a
// time or as a batch; coins are made on their own. Creation needs a slime with vertices, so
// ShowSlime comes before it, except where the refusal itself is tested. Frames matter too: a batch
// appears at the end of a frame, and a coin takes its vertex only once it has started.
class SpawnerTest : public PlayTest {
protected:
    // Destroyed objects can still hang under their parent until a frame sweeps them, so the alive
    // check keeps them out of the list.
    std::vector<GameObject*> Items() const {
        std::vector<GameObject*> out;
        for (Transform* t : spawner->parent2dItems->transform()->children())
            if (t->gameObject()->alive()) out.push_back(t->gameObject());
        return out;
    }
    // Hides PlayTest::Coins, which is the balance; tests here must write the qualified name when
    // they mean money.
    std::vector<GameObject*> Coins() const {
        std::vector<GameObject*> out;
        for (Transform* t : spawner->coinsParent->transform()->children())
            if (t->gameObject()->alive()) out.push_back(t->gameObject());
        return out;
    }
    // Drawn size in the item template's units, from the object's scale.
    float DrawnSize(GameObject* item) const {
        const auto* sr = item->GetComponent<SpriteRenderer>();
        // Width only, in world units: a picture 200 pixels wide at 100 pixels per unit is 2 units
        // wide. With a template scale of 1, an item scale of 2 then gives a drawn size of 4.
        const float natural = sr->sprite->rect.width / sr->sprite->pixelsPerUnit;
        return item->transform()->localScale.x * natural / spawner->itemTemplate->transform()->localScale.x;
    }
};

TEST_F(SpawnerTest, MiniItemNumbersAreMinusTenToMinusNineteen) {
    struct Row {
        int index;
        bool mini;
    };
    // Both ends of the range, one value inside, and the neighbours -9 and -20 that must fall out.
    for (const Row& r : {Row{-10, true}, Row{-19, true}, Row{-15, true}, Row{-9, false}, Row{-20, false}, Row{0, false},
                         Row{110, false}, Row{-1, false}}) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(spawner->IsNewMiniItems(r.index, true), r.mini);
    }
    // Without an item number it answers for the last item's picture.
    for (int last : {110, 119, 109, 120, 7}) {
        SCOPED_TRACE(last);
        spawner->tempInt = last;
        // The -10 passed here is itself a mini number, so a false answer for 109, 120 and 7 shows
        // that only tempInt was consulted.
        EXPECT_EQ(spawner->IsNewMiniItems(-10, false), last >= 110 && last <= 119);
    }
}

TEST_F(SpawnerTest, PicturesAreFoundByItemNumberAndAnUnknownNumberGivesNone) {
    auto mini = spawner->Get2dSprite(-10);
    ASSERT_NE(mini, nullptr);
    // Mini numbers map to picture names as 100 minus the number, so -10 gives "110" and -13 gives
    // "113"; other items use their number as it is.
    EXPECT_EQ(mini->name, "110");
    auto five = spawner->Get2dSprite(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->name, "5");
    Log::Clear();
    for (int bad : {50, 99, 200, -30}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(spawner->Get2dSprite(bad), nullptr);
    }
    // One warning for each refused lookup; the log was cleared just before the loop, so nothing
    // older is counted.
    EXPECT_EQ(Log::Warnings().size(), 4u);
}

TEST_F(SpawnerTest, EveryShippedItemPictureResolvesAndNamesComeFromTheAuthoringSprites) {
    Log::Clear();
    spawner->CheckAll();
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(Log::Warnings().empty()) << Log::Warnings().front();
    int named = 0;
    for (const auto& n : spawner->spritesNames2d) named += !n.empty();
    EXPECT_GE(named, 34) << "24 items and 10 mini items";

    // The null in the middle must turn into an empty name, not be dropped, so that names and
    // sprites keep the same positions.
    spawner->sprites2d = {Resources::Load<Sprite>("Maker/Items/3"), nullptr,
                          Resources::Load<Sprite>("Maker/Items/110")};
    spawner->Set_SpritesNames_2dAnd3d();
    EXPECT_EQ(spawner->spritesNames2d, (std::vector<std::string>{"3", "", "110"}));
    spawner->Set_DeleteSprites_S2_gradients();
    EXPECT_TRUE(spawner->sprites2d.empty());
}

TEST_F(SpawnerTest, MiniItemsArePaletteColouredAtFourUnitsOtherItemsWhiteAtSeven) {
    ShowSlime();
    spawner->SetItem(-13, true);
    GameObject* mini = spawner->CreatNewObject_2d();
    ASSERT_NE(mini, nullptr);
    // tempInt holds the number of the picture, not the item number -13 that was chosen.
    EXPECT_EQ(spawner->tempInt, 113);
    EXPECT_NEAR(DrawnSize(mini), 4.0f, 1e-4f);
    const Color c = mini->GetComponent<SpriteRenderer>()->color;
    bool inPalette = false;
    // Compared exactly, because the colour has to be a palette entry as it stands, not a blend of
    // two.
    for (const Color& p : spawner->randomColors) inPalette |= p.r == c.r && p.g == c.g && p.b == c.b && p.a == c.a;
    EXPECT_TRUE(inPalette);

    spawner->SetItem(7, true);
    // Repeated because alpha may differ from item to item; each one has to land between 0.5 and 1.
    for (int i = 0; i < 20; ++i) {
        GameObject* item = spawner->CreatNewObject_2d();
        ASSERT_NE(item, nullptr);
        EXPECT_NEAR(DrawnSize(item), 7.0f, 1e-4f);
        const Color w = item->GetComponent<SpriteRenderer>()->color;
        EXPECT_EQ(w.r, 1.0f);
        EXPECT_GE(w.a, 0.5f);
        EXPECT_LE(w.a, 1.0f);
    }
    // The 0 is ignored; the answer follows the last item made, number 7, and no longer the mini
    // item before it.
    EXPECT_FALSE(spawner->IsNewMiniItems(0, false));
}

TEST_F(SpawnerTest, PictureWhoseNameIsNotANumberKeepsTheTemplatesSize) {
    ShowSlime();
    // Set directly, past SetItem, to get a picture that no item number leads to.
    spawner->selectedSprite = Resources::Load<Sprite>("UI/star");
    ASSERT_NE(spawner->selectedSprite, nullptr);
    GameObject* item = spawner->CreatNewObject_2d();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->transform()->localScale.x, spawner->itemTemplate->transform()->localScale.x);
}

TEST_F(SpawnerTest, CreateObjectsAddsExactlyThatManyAtTheEndOfTheFrame) {
    ShowSlime();
    spawner->SetItem(3, true);
    spawner->CreateObjects(20);
    // Still zero right after the request, so code that needs the items has to wait for the frame
    // to end.
    EXPECT_EQ(spawner->GetCountItems(), 0);
    Frames(1);
    EXPECT_EQ(spawner->GetCountItems(), 20);
    for (GameObject* item : Items()) {
        const int v = item->GetComponent<ChildObject>()->numberOfVertex;
        EXPECT_GE(v, 0);
        EXPECT_LT(v, deformer->vertexCount());
    }
}

TEST_F(SpawnerTest, ItemsWithoutASlimeOrAPictureAreRefusedWithAWarning) {
    // Before any preset the slime has no vertices.
    spawner->SetItem(3, true);
    // Cleared after the choice, so a warning found below comes from the refused creation.
    Log::Clear();
    EXPECT_EQ(spawner->CreatNewObject_2d(), nullptr);
    EXPECT_FALSE(Log::Warnings().empty());
    // With a slime shown, the missing picture is the only reason left for the second refusal.
    ShowSlime();
    spawner->selectedSprite = nullptr;
    EXPECT_EQ(spawner->CreatNewObject_2d(), nullptr);
    EXPECT_EQ(spawner->GetCountItems(), 0);
}

TEST_F(SpawnerTest, CoinsSitOnlyOnFreeVerticesAwayFromBothEndsOfTheMesh) {
    ShowSlime();
    const int n = deformer->vertexCount();
    // Guards the loop below: a mesh too small would leave no room between the two margins.
    ASSERT_GT(n, 800);
    // One coin shows one vertex only, so many are drawn to test the choice; each is destroyed
    // again so that they do not pile up.
    for (int i = 0; i < 400; ++i) {
        GameObject* coin = spawner->CreatNewCoin();
        ASSERT_NE(coin, nullptr);
        const int v = coin->GetComponent<ChildObject>()->numberOfVertex;
        ASSERT_GE(v, ChildObjectsController::kCoinVertexMargin);
        ASSERT_LT(v, n - ChildObjectsController::kCoinVertexMargin);
        ASSERT_FALSE(deformer->IsBorder(v)) << v;
        Destroy(coin);
    }
}

TEST_F(SpawnerTest, CoinOnAMeshWithNoAllowedVertexIsRefusedInsteadOfSearchingForever) {
    ShowSlime();
    // Every vertex of the range marked as border.
    auto border = std::make_shared<BoolArray>(deformer->vertexCount(), 1);
    // The flags are held by a shared pointer, so a new array is swapped in and the one in use
    // before is not edited.
    deformer->isVertexBorder = border;
    Log::Clear();
    EXPECT_EQ(spawner->CreatNewCoin(), nullptr);
    EXPECT_FALSE(Log::Warnings().empty());
}

TEST_F(SpawnerTest, TouchedCoinPaysTenPlaysItsSoundAndGoes) {
    ShowSlime();
    spawner->GenerateCoin();
    Frames(2);  // the coin starts and takes its vertex
    const auto coins = Coins();
    ASSERT_FALSE(coins.empty());
    // The newest coin is the last child; an earlier one could have come from the spawn timer.
    GameObject* coin = coins.back();
    const int v = coin->GetComponent<Coin>()->indexVertex;
    ASSERT_GE(v, 0);
    // Uses the displaced vertex, not the rest shape, since the touch must hit where the coin is
    // now: mesh space to world, then to screen.
    const Vector3 world = slime->transform()->TransformPoint(deformer->displacedVertices[v]);
    const Vector3 screen = Camera::main()->WorldToScreenPoint(world);
    const int before = PlayTest::Coins();
    const size_t shots = spawner->coinSound->oneShots().size();
    // The handle turns false once the object is destroyed, while the raw pointer could no longer
    // be used.
    Ref<GameObject> handle = coin;
    TouchAt({screen.x, screen.y});
    EXPECT_GE(PlayTest::Coins() - before, ChildObjectsController::kCoinReward);
    EXPECT_GT(spawner->coinSound->oneShots().size(), shots);
    EXPECT_FALSE(handle);
    // Touching pays 1 as well; the coin pays once.
    TouchAt({screen.x, screen.y}, 0, TouchPhase::Stationary);
    // Room for two touches at 1 each: with a reward of 10 the limit is 12, and a second coin
    // payment would reach 20.
    EXPECT_LE(PlayTest::Coins() - before, ChildObjectsController::kCoinReward + 2);
}

TEST_F(SpawnerTest, UncollectedCoinDisappearsAfterItsLifetimeWithoutReward) {
    ShowSlime();
    game->timer_SpawnCoin = 1000;  // no timed coins in the way
    spawner->GenerateCoin();
    Frames(1);
    Ref<GameObject> coin = Coins().back();
    const int before = PlayTest::Coins();
    // At 60 frames a second this stops just short of the end: a lifetime of 3 seconds gives 175
    // frames, and the ten that follow pass 180.
    Frames(static_cast<int>(game->timeDestroyCoin * 60) - 5);
    EXPECT_TRUE(coin);
    Frames(10);
    EXPECT_FALSE(coin);
    EXPECT_EQ(PlayTest::Coins(), before);
}

TEST_F(SpawnerTest, ThreeHundredMiniItemsFollowTheClothVertexByVertex) {
    ShowSlime();
    spawner->SetItem(-11, true);
    spawner->CreateObjects(ChildObjectsController::kMiniItemsCount);
    Frames(1);
    ASSERT_EQ(spawner->GetCountItems(), 300);
    Knead(40, 4);
    const Cloth* cloth = Grid::Instance->cloth.get();
    ASSERT_TRUE(cloth && cloth->enabled());
    // Items take the cloth vertices of this frame's step, which the cloth wrote at the end
    // of the frame before; the cloth has moved once more since.
    const auto& followed = spawner->clothVertices;
    float moved = 0;
    for (GameObject* item : Items()) {
        const int v = item->GetComponent<ChildObject>()->numberOfVertex;
        // The cast also catches a negative index, which becomes a huge number and fails the bound.
        ASSERT_LT(static_cast<size_t>(v), followed.size());
        const Vector3 p = item->transform()->localPosition;
        // Exact equality holds because items copy the vertex position; any smoothing or offset
        // would break it.
        ASSERT_EQ(p.x, followed[v].x);
        ASSERT_EQ(p.y, followed[v].y);
        ASSERT_EQ(p.z, followed[v].z);
        // Keeps the largest distance from the rest shape, so the equalities above cannot pass
        // merely because nothing moved.
        moved = std::max(moved, (p - deformer->originalVertices[v]).magnitude());
    }
    EXPECT_GT(moved, 0.05f) << "the knead moved the items with the slime";
}

TEST_F(SpawnerTest, SteadyFrameWithThreeHundredItemsAndFourFingersAllocatesNothing) {
    ShowSlime();
    game->timer_SpawnCoin = 1000;
    spawner->SetItem(-12, true);
    spawner->CreateObjects(ChildObjectsController::kMiniItemsCount);
    Frames(1);
    Knead(30, 4);  // warm: fingers down, scratch sized, loop playing
    // The input is built before counting starts, as filling this vector allocates; the frames then
    // go straight to the engine.
    const std::vector<InputFrame> frames = KneadFrames(60, 4);
    const int coins = PlayTest::Coins();
    AllocationScope scope;
    for (const InputFrame& in : frames) Engine::Frame(in);
    EXPECT_EQ(scope.count(), 0u);
    // These last checks show that the counted frames did real work: touching, paying and carrying
    // all the items.
    EXPECT_TRUE(deformer->MeshTouched());
    EXPECT_GT(PlayTest::Coins(), coins) << "the frames paid touch coins, as in play";
    EXPECT_EQ(spawner->GetCountItems(), 300);
}

}  // namespace
}  // namespace gloop::test
