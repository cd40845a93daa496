// Decorations on the lattice: placed on free cells only, one per cell, following the
// deformed sheet with the depth offset and the slope tilt, replaced and cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "common/engine_fixture.h"
#include "lattice/child_slime.h"
#include "lattice/game_manager.h"
#include "lattice/level_keys.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh_batch.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop {
namespace {

// Builds by hand the objects the manager works with, instead of loading a scene: the sheet object
// with its two named children, and a bottom panel with the clear button. The sheet keeps its
// default size unless a test changes it and calls Init again.
class DecorationsTest : public test::EngineTest {
protected:
    void SetUp() override {
        test::EngineTest::SetUp();
        RegisterPlatformComponents();
        slime = GameObject::Create("Slime");
        slime->AddComponent<MeshFilter>();
        slime->AddComponent<MeshRenderer>();
        GameObject::Create("SlimeMove")->transform()->SetParent(slime->transform(), false);
        GameObject::Create("Childrens")->transform()->SetParent(slime->transform(), false);
        // The bottom panel's children 0..6; child 6 is the clear button.
        GameObject* panel = GameObject::Create("DownPanel");
        for (int k = 0; k <= 6; ++k) {
            GameObject* c = GameObject::Create("Child" + std::to_string(k));
            c->transform()->SetParent(panel->transform(), false);
            // Children 0 and 1 stay plain objects; the buttons start at 2.
            if (k >= 2) c->AddComponent<Button>();
        }
        clear = panel->transform()->GetChild(6)->gameObject()->GetComponent<Button>();
        // Starts disabled so that the tests can see a choice of kind enable it.
        clear->interactable = false;
        gm = slime->AddComponent<GameManager>();
        // The panel is handed over before Init, so Init and everything after it find it set.
        gm->_downPanel = panel;
        gm->Init();
    }
    // Fetched anew at each use, so no test keeps a pointer to a batch that a new choice of kind
    // may have replaced.
    MeshBatch* batch() const { return gm->decorationBatch.get(); }

    GameObject* slime = nullptr;
    GameManager* gm = nullptr;
    Button* clear = nullptr;
};

// Asks for more copies than there are cells, so the scatter has to stop by itself. The sheet is 41
// by 41, 1681 points, and 1681 / 12 = 140 points are left out at each end, which allows cells 140
// to 1540. Columns 6 to 34 give 29 cells in each of rows 4 to 36, or 957; row 3 starts at column
// 17 and row 37 ends at column 23, adding 18 each, for 993.
TEST_F(DecorationsTest, CopiesTakeFreeCellsAwayFromTheSidesAndEndsOneEach) {
    gm->OnLoadChildElements(1);  // 1000 glitter flakes asked for
    const int xmax = gm->sheet.columns(), n = gm->sheet.pointCount(), m = n / 12;
    ASSERT_EQ(m, 140);
    EXPECT_EQ(static_cast<int>(gm->childObjects.size()), 993) << "every free cell of the default sheet, no more";
    std::set<int> cells;
    for (const ChildSlime& c : gm->childObjects) {
        EXPECT_GE(c.v, m);
        EXPECT_LT(c.v, n - m);
        EXPECT_GE(c.v % xmax, 6);
        EXPECT_LE(c.v % xmax, 34);
        EXPECT_TRUE(cells.insert(c.v).second) << "cell " << c.v << " taken twice";
        // The three parts weigh the corners of the triangle the copy sits in; a sum of 1 keeps the
        // copy in the plane of that triangle.
        EXPECT_NEAR(c.rPart1 + c.rPart2 + c.rPart3, 1.0f, 1e-5f);
        // A cell is cut along its diagonal into two triangles. The second corner is the next
        // column (+1) or the next row (+xmax), and the third is the diagonal neighbour in both
        // cases.
        EXPECT_TRUE(c.p2IndexDelta == 1 || c.p2IndexDelta == xmax);
        EXPECT_EQ(c.p3IndexDelta, xmax + 1);
        EXPECT_FLOAT_EQ(c.zdelta, -0.1f);
        EXPECT_GE(c.baseZRotation, 0.0f);
        EXPECT_LE(c.baseZRotation, 60.0f);
    }
    // One entry for each taken cell; a difference here would mean the record of used cells no
    // longer matches the copies.
    EXPECT_EQ(gm->randomNumbers.size(), cells.size());
    ASSERT_TRUE(batch());
    EXPECT_EQ(batch()->count(), 993);
    EXPECT_EQ(gm->decoKind, 1);
    EXPECT_TRUE(clear->interactable);
    EXPECT_TRUE(Log::Warnings().empty());
}

// The kinds ask for 220 and 170 copies, well under the 993 free cells, so the full number is
// placed each time. The lists are compared in order of placement, and a count of 220 rather than
// 440 shows that the old copies left the batch.
TEST_F(DecorationsTest, ChoosingAKindAgainReplacesTheCopiesWithAFreshScatter) {
    gm->OnLoadChildElements(2);
    std::vector<int> first;
    for (const ChildSlime& c : gm->childObjects) first.push_back(c.v);
    ASSERT_EQ(first.size(), 220u);
    gm->OnLoadChildElements(2);
    std::vector<int> second;
    for (const ChildSlime& c : gm->childObjects) second.push_back(c.v);
    EXPECT_EQ(second.size(), 220u);
    EXPECT_NE(first, second);
    EXPECT_EQ(batch()->count(), 220) << "the first set is gone";
    gm->OnLoadChildElements(3);
    EXPECT_EQ(batch()->count(), 170);
    EXPECT_EQ(gm->decoKind, 3);
}

TEST_F(DecorationsTest, CopiesFollowTheDeformedSheetInFrontOfItAndTiltWithItsSlope) {
    gm->OnLoadChildElements(3);
    ASSERT_FALSE(gm->childObjects.empty());
    const ChildSlime c = gm->childObjects.front();
    const int a = c.v, b = c.v + c.p2IndexDelta, d = c.v + c.p3IndexDelta;
    struct Row {
        const char* name;
        float za, zb, zc;
        float tiltX, tiltY;
    };
    const Row rows[] = {
        {"flat", 0.1f, 0.1f, 0.1f, 0, 0},
        {"second corner deeper", 0.0f, 0.05f, 0.0f, 10, 0},
        {"third corner nearer", 0.0f, 0.0f, -0.04f, 0, -8},
        {"steep: clamped at 20 degrees", 0.0f, 0.5f, -0.5f, 20, -20},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<Vector3>& now = gm->sheet.newPos();
        // Only the depth is replaced; x and y stay where the sheet has them. All three depths are
        // written in each row, so nothing carries over from the row before.
        Vector3 pa = now[a], pb = now[b], pc = now[d];
        pa.z = r.za, pb.z = r.zb, pc.z = r.zc;
        gm->sheet.SetPosition(a, pa);
        gm->sheet.SetPosition(b, pb);
        gm->sheet.SetPosition(d, pc);
        gm->UpdateChildSlimes();
        const Vector3 at = batch()->position(c.copy);
        EXPECT_NEAR(at.x, c.rPart1 * pa.x + c.rPart2 * pb.x + c.rPart3 * pc.x, 1e-5f);
        EXPECT_NEAR(at.y, c.rPart1 * pa.y + c.rPart2 * pb.y + c.rPart3 * pc.y, 1e-5f);
        // The weighted depth of the sheet, less the copy's 0.1 offset and a further 0.005. On the
        // flat row that is 0.1 - 0.1 - 0.005 = -0.005. Smaller z is nearer the camera.
        EXPECT_NEAR(at.z, -0.1f + c.rPart1 * r.za + c.rPart2 * r.zb + c.rPart3 * r.zc - 0.005f, 1e-5f);
        const Quaternion want = Quaternion::Euler(r.tiltX, r.tiltY, c.baseZRotation);
        const Quaternion got = batch()->rotation(c.copy);
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::fabs(got.x * want.x + got.y * want.y + got.z * want.z + got.w * want.w), 1.0f, 1e-5f);
    }
    // The drawn copy sits where its placement says, in the template's size.
    batch()->Flush();
    const Mesh& drawn = *batch()->mesh();
    ASSERT_EQ(drawn.vertexCount(), 4 * 170);
    Vector3 centre;
    for (int k = 0; k < 4; ++k) centre += drawn.vertices[static_cast<size_t>(4 * c.copy + k)] / 4.0f;
    EXPECT_NEAR(Vector3::Distance(centre, batch()->position(c.copy)), 0.0f, 1e-4f);
    // Two neighbouring corners, so this distance is the side of the square and shows that moving
    // and tilting did not scale it.
    EXPECT_NEAR(Vector3::Distance(drawn.vertices[static_cast<size_t>(4 * c.copy)],
                                  drawn.vertices[static_cast<size_t>(4 * c.copy + 1)]),
                0.34f, 1e-4f);
}

TEST_F(DecorationsTest, APressedFingerCarriesTheCopiesAlongFromFrameToFrame) {
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform()->localPosition = Vector3(0, 0, -17);
    Camera* camera = cam->AddComponent<Camera>();
    gm->OnLoadChildElements(2);
    Engine::Frames(1);
    // Depths after one frame without a touch, kept in the order of childObjects so that the loop
    // below can compare by index.
    std::vector<float> before;
    for (const ChildSlime& c : gm->childObjects) before.push_back(batch()->position(c.copy).z);
    // The middle of the sheet as a screen position, so the finger lands on it whatever the screen
    // size.
    const Vector3 centre = camera->WorldToScreenPoint(Vector3(0, 0, 0));
    InputFrame press;
    Finger finger;
    finger.position = Vector2(centre.x, centre.y);
    press.fingers.push_back(finger);
    Engine::Frame(press);
    press.fingers[0].phase = TouchPhase::Stationary;
    for (int k = 0; k < 10; ++k) Engine::Frame(press);
    int pushed = 0;
    for (size_t i = 0; i < gm->childObjects.size(); ++i) {
        const ChildSlime& c = gm->childObjects[i];
        const float z = batch()->position(c.copy).z;
        if (z > before[i] + 0.05f) ++pushed;
        // Always just in front of the sheet under it.
        const auto& p = gm->sheet.newPos();
        const float sheetZ =
            c.rPart1 * p[c.v].z + c.rPart2 * p[c.v + c.p2IndexDelta].z + c.rPart3 * p[c.v + c.p3IndexDelta].z;
        // The 0.105 is the 0.1 offset plus 0.005. The sheet is read after the same frame, so
        // copies placed before the sheet moved would lag behind it and fail here.
        EXPECT_NEAR(z, sheetZ - 0.105f, 1e-4f);
    }
    EXPECT_GT(pushed, 5) << "copies under the finger sink with the sheet";
}

// Clearing drops the copies but keeps childData, which is what CreateAllChildObjects scatters
// from. The button follows the player's choice and not the copies: ClearButtonClicked disables it
// and OnLoadChildElements enables it, while a scatter alone leaves it as it was.
TEST_F(DecorationsTest, ClearingRemovesTheCopiesKeepsTheKindAndDisablesTheClearButton) {
    gm->OnLoadChildElements(4);
    ASSERT_TRUE(clear->interactable);
    gm->ClearButtonClicked();
    EXPECT_TRUE(gm->childObjects.empty());
    EXPECT_EQ(batch()->count(), 0);
    EXPECT_TRUE(gm->childData) << "the kind stays";
    EXPECT_FALSE(clear->interactable);
    gm->CreateAllChildObjects();
    EXPECT_EQ(gm->childObjects.size(), 360u) << "the kept kind scatters again";
    EXPECT_FALSE(clear->interactable) << "only choosing a kind enables the button again";
    gm->OnLoadChildElements(4);
    EXPECT_TRUE(clear->interactable);
}

TEST_F(DecorationsTest, EachVariantIsOneSubMeshWithItsNumberedPicture) {
    gm->OnLoadChildElements(2);  // seven bead variants
    auto* renderer = batch()->GetComponent<MeshRenderer>();
    ASSERT_EQ(renderer->sharedMaterials.size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
        ASSERT_TRUE(renderer->sharedMaterials[i]);
        ASSERT_TRUE(renderer->sharedMaterials[i]->mainTexture());
        EXPECT_EQ(renderer->sharedMaterials[i]->mainTexture()->name, "Bead" + std::to_string(i + 1));
        // Each variant needs a material of its own: putting its picture on the shared one would
        // change all the others with it.
        EXPECT_NE(renderer->sharedMaterials[i], Resources::Load<Material>("DefaultMaterials/Decoration"));
    }
    batch()->Flush();
    const Mesh& drawn = *batch()->mesh();
    EXPECT_LE(drawn.subMeshes.size() + 1, 7u);
    size_t triangles = drawn.triangles.size();
    // The first variant's indices are in triangles and the rest in subMeshes, so both are added
    // up. A copy is two triangles, six indices, which makes 1320 for 220 copies.
    for (const auto& s : drawn.subMeshes) triangles += s.size();
    EXPECT_EQ(triangles, 220u * 6u) << "every copy drawn once";
}

// Uses a small asset folder with the template, its mesh and its material but no pictures, so that
// only the textures fail to load. Overwriting lets the test run again on a folder left from an
// earlier run.
TEST_F(DecorationsTest, AKindWithMissingPicturesReportsThemAndStillPlacesItsCopies) {
    const std::string dir = ::testing::TempDir() + "/gloop_deco";
    std::filesystem::create_directories(dir + "/DefaultChildData");
    std::filesystem::create_directories(dir + "/DefaultMeshes/Meshes");
    std::filesystem::create_directories(dir + "/DefaultMaterials");
    std::filesystem::copy_file(test::AssetsRoot() + "/DefaultMeshes/Bead.json", dir + "/DefaultMeshes/Bead.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(test::AssetsRoot() + "/DefaultMeshes/Meshes/DecoQuad.json",
                               dir + "/DefaultMeshes/Meshes/DecoQuad.json",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(test::AssetsRoot() + "/DefaultMaterials/Decoration.json",
                               dir + "/DefaultMaterials/Decoration.json",
                               std::filesystem::copy_options::overwrite_existing);
    // Both variants name the same picture; the loader adds the variant's number, counted from 1,
    // and so looks for Ghost1 and Ghost2.
    std::ofstream(dir + "/DefaultChildData/1.json")
        << R"({"decoName": "Ghosts", "childObject": "Bead", "childMaterials": [{"mainTx": "Ghost"}, {"mainTx": "Ghost"}], "childCount": 12})";
    std::ofstream(dir + "/DefaultChildData/2.json") << R"({"childObject": "NoSuchTemplate", "childCount": 12})";
    Resources::SetRoot(dir);
    gm->OnLoadChildElements(1);
    EXPECT_EQ(gm->childObjects.size(), 12u);
    const auto& w = Log::Warnings();
    EXPECT_NE(std::find(w.begin(), w.end(), "Missing Texture: Ghost1"), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), "Missing Texture: Ghost2"), w.end());

    Log::Clear();
    gm->OnLoadChildElements(2);
    EXPECT_TRUE(gm->childObjects.empty()) << "no template, nothing to place";
    EXPECT_NE(std::find(Log::Warnings().begin(), Log::Warnings().end(), "Missing SceneObject: NoSuchTemplate"),
              Log::Warnings().end());
    Log::Clear();
    gm->OnLoadChildElements(3);  // no such record: the sheet stays as it is
    EXPECT_EQ(Log::Warnings().size(), 1u);
    // Kind 2 was recorded although its template could not be found, but a kind without a record
    // changes nothing, so the number stays 2.
    EXPECT_EQ(gm->decoKind, 2);
}

// On 14 by 14 points, 196 / 12 = 16 are left out at each end, and only columns 6 and 7 are far
// enough from both sides. That leaves two cells in each of rows 1 to 12, 24 in all.
TEST_F(DecorationsTest, ASmallSheetPlacesOnlyWhereWholeTrianglesFit) {
    gm->sheet.xmax = gm->sheet.ymax = 14;
    // Init runs again after the size is changed, so that the sheet is rebuilt before anything is
    // placed on it.
    gm->Init();
    gm->OnLoadChildElements(1);
    const int xmax = 14, n = 14 * 14;
    EXPECT_GT(gm->childObjects.size(), 10u);
    EXPECT_LT(gm->childObjects.size(), 40u) << "far fewer than the 1000 asked for";
    EXPECT_EQ(gm->FreeCellCount(n / 12, n - n / 12), 0);
    for (const ChildSlime& c : gm->childObjects) {
        EXPECT_LT(c.v + xmax + 1, n);
        EXPECT_GE(c.v % xmax, 6);
        EXPECT_LT(c.v % xmax, xmax - 6);
    }
    EXPECT_EQ(gm->NewNumber(n / 12, n - n / 12), -1) << "a full sheet gives no cell instead of searching forever";
    // With 8 columns a cell would need a column of at least 6 and below 2, so the scatter must end
    // with nothing placed.
    gm->sheet.xmax = gm->sheet.ymax = 8;  // no column is far enough from both sides
    gm->Init();
    gm->OnLoadChildElements(1);
    EXPECT_TRUE(gm->childObjects.empty());
}

}  // namespace
}  // namespace gloop
