/*
 * Checks how assets are read from a folder on disk: which paths are let through, what the
 * different file kinds turn into, what damaged files give, and when the cache lets go. The fixture
 * builds a temporary tree whose assets root lies one level down, so a path that climbs out has a
 * real file to find. Tests write files with its helpers, load them through Resources, then compare
 * the result and the warnings kept in Log. Root, cache and log live outside the fixture, so it
 * swaps the root, restores it afterwards and clears the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace gloop {
namespace {

namespace fs = std::filesystem;

// A private assets folder per test, with a secret file beside it that no path may reach.
class ResourcesTest : public testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        // The test name in the folder name keeps tests apart. The seed can repeat between runs, so
        // leftovers are removed before the tree is built.
        base = fs::temp_directory_path() /
               ("gloop_res_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(base);
        fs::create_directories(base / "assets");
        Write("secret.txt", "outside");
        Write("assets/Textures/secret.txt", "inside");
        // Must be read before SetRoot replaces it, or TearDown would put back this test's own
        // folder.
        previousRoot = Resources::root();
        Resources::SetRoot((base / "assets").string());
        // Comes last so that tests which count warnings start from zero.
        Log::Clear();
    }
    void TearDown() override {
        Resources::SetRoot(previousRoot);
        fs::remove_all(base);
    }
    // The stream is a temporary that closes at the end of its statement, so the whole file is on
    // disk when this returns. Binary mode keeps newline translation from changing picture bytes.
    void Write(const std::string& rel, const std::string& text) {
        fs::create_directories((base / rel).parent_path());
        std::ofstream(base / rel, std::ios::binary) << text;
    }
    void WriteBytes(const std::string& rel, const std::vector<uint8_t>& bytes) {
        Write(rel, std::string(bytes.begin(), bytes.end()));
    }
    // Matches part of a warning, so tests depend on the path it mentions and not on its full
    // wording.
    bool WarnedAbout(const std::string& text) const {
        for (const auto& w : Log::Warnings())
            if (w.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path base;
    std::string previousRoot;
};

TEST_F(ResourcesTest, PathsThatTryToLeaveTheRootAreRefused) {
    // Both links lie inside the root but lead out of it. "up/secret.txt" has no ".." at all, so
    // looking at the text of the path is not enough to refuse it.
    fs::create_symlink(base / "secret.txt", base / "assets/Textures/link.txt");
    fs::create_directory_symlink(base, base / "assets/up");
    // "Textures/.." stays within the tree, as it names the root itself, yet it is refused too. The
    // backslash and drive letter forms must fail on every platform, including those where they are
    // ordinary file name characters.
    const char* refused[] = {
        "../secret.txt",
        "Textures/../../secret.txt",
        "a/../../secret.txt",
        "/etc/passwd",
        "..",
        "Textures/..",
        "..\\secret.txt",
        "Textures\\..\\..\\secret.txt",
        "C:/secret.txt",
        "Textures/link.txt",
        "up/secret.txt",
        "./../secret.txt",
        "Textures//../../secret.txt",
    };
    for (const char* path : refused) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(Resources::IsSafeRelativePath(path));
        // The reader is tried as well as the check, since a caller may go straight to it. The
        // buffer must stay empty, so no part of a refused file leaks out.
        EXPECT_FALSE(Resources::ReadBytes(path, bytes));
        EXPECT_TRUE(bytes.empty());
    }
    // A NUL would cut the path short in any C file call.
    std::vector<uint8_t> bytes;
    // The explicit length keeps the NUL and the text behind it. Built from the bare literal, the
    // string would end after 19 characters and name a file that exists.
    EXPECT_FALSE(Resources::ReadBytes(std::string("Textures/secret.txt\0../../x", 26), bytes));
    EXPECT_FALSE(Resources::IsSafeRelativePath(std::string("a\0b", 3)));

    // Percent signs are plain characters: nothing is decoded.
    EXPECT_TRUE(Resources::IsSafeRelativePath("%2e%2e/secret.txt"));
    // The path passes the check but the read still fails, because no folder is literally called
    // "%2e%2e".
    EXPECT_FALSE(Resources::ReadBytes("%2e%2e/secret.txt", bytes));

    // Four spellings of one file. The buffer is reused between rounds, so an exact match also
    // shows that a read replaces the old content instead of adding to it.
    for (const char* ok :
         {"Textures/secret.txt", "./Textures/secret.txt", "Textures//secret.txt", "Textures/./secret.txt"}) {
        SCOPED_TRACE(ok);
        EXPECT_TRUE(Resources::ReadBytes(ok, bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "inside");
    }
}

TEST_F(ResourcesTest, LoadRefusesEscapingPathsWithAWarning) {
    Write("assets/Texts/readme.txt", "hello");
    EXPECT_EQ(Resources::Load<TextAsset>("../secret"), nullptr);
    EXPECT_TRUE(WarnedAbout("../secret"));
    // "Texts/.." is the root folder, which exists, so an empty result here comes from the refusal
    // and not from a missing folder.
    EXPECT_EQ(Resources::LoadAll<TextAsset>("Texts/..").size(), 0u);
    EXPECT_EQ(Resources::LoadAll<TextAsset>("/tmp").size(), 0u);
    // One warning for each of the three refused calls.
    EXPECT_EQ(Log::Warnings().size(), 3u);
    // Missing is not an error here: the caller says what it missed.
    Log::Clear();
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/nothing"), nullptr);
    EXPECT_TRUE(Log::Warnings().empty());
}

TEST_F(ResourcesTest, LoadsEachAssetKind) {
    Texture2D img(3, 2, Color::red());
    // The marked pixel sits in the far corner of a picture that is not square, so swapped axes or
    // a flipped row order would show up.
    img.SetPixel(2, 1, Color::blue());
    WriteBytes("assets/Textures/dot.png", img.EncodeToPNG());
    // "_Tint" has three numbers and must get alpha 1, while "_Color" gives its own alpha of 0.5.
    // The texture path has no extension, as in the calls to Load.
    Write("assets/Materials/slime.json", R"({"shader": "Standard", "renderQueue": 3000,
        "colors": {"_Color": [0.5, 0.25, 1, 0.5], "_Tint": [1, 0, 0]},
        "floats": {"_Glossiness": 0.8},
        "textures": {"_MainTex": {"path": "Textures/dot", "offset": [0.1, 0.2], "scale": [2, 3]}},
        "keywords": ["_EMISSION"]})");
    // Three vertices need 9 position numbers, 6 for uv and 12 for colours. Both "triangles" and
    // "subMeshes" are given, and the mesh must end up with one sub-mesh, not two.
    Write("assets/Meshes/tri.json", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "uv": [0,0, 1,0, 0,1],
        "colors": [1,1,1,1, 1,0,0,1, 0,0,1,1], "triangles": [0,1,2], "subMeshes": [[2,1,0]]})");
    Write("assets/Texts/table.json", R"({"rows": [1, 2]})");
    Write("assets/Texts/notes.txt", "plain");
    Write("assets/Prefabs/Coin.json", R"({"name": "Coin"})");

    auto tex = Resources::Load<Texture2D>("Textures/dot");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->name, "dot");
    EXPECT_EQ(tex->GetPixel(2, 1), Color::blue());

    auto sprite = Resources::Load<Sprite>("Textures/dot");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture, tex);  // the cached texture, not a second copy
    // The file holds only pixels, so the sprite gets defaults: the full 3 pixel width, a centred
    // pivot and 100 pixels per unit.
    EXPECT_EQ(sprite->rect.width, 3.0f);
    EXPECT_EQ(sprite->pivot, Vector2(0.5f, 0.5f));
    EXPECT_EQ(sprite->pixelsPerUnit, 100.0f);

    auto mat = Resources::Load<Material>("Materials/slime");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->name, "slime");
    EXPECT_EQ(mat->renderQueue, 3000);
    EXPECT_EQ(mat->color(), Color(0.5f, 0.25f, 1, 0.5f));
    EXPECT_EQ(mat->GetColor("_Tint"), Color(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(mat->GetFloat("_Glossiness"), 0.8f);
    // Compares pointers: the material's texture comes out of the same cache as the direct load.
    EXPECT_EQ(mat->mainTexture(), tex);
    EXPECT_EQ(mat->GetTextureScale("_MainTex"), Vector2(2, 3));
    EXPECT_EQ(mat->GetTextureOffset("_MainTex"), Vector2(0.1f, 0.2f));
    EXPECT_TRUE(mat->IsKeywordEnabled("_EMISSION"));

    auto mesh = Resources::Load<Mesh>("Meshes/tri");
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->vertexCount(), 3);
    ASSERT_EQ(mesh->normals.size(), 3u);  // recomputed: absent in the file
    // The largest x comes from (1,0,0) and the largest y from (0,1,0), so the corner is a point
    // that no vertex occupies.
    EXPECT_EQ(mesh->bounds.max(), Vector3(1, 1, 0));
    EXPECT_EQ(mesh->colors[1], Color(1, 0, 0, 1));
    EXPECT_EQ(mesh->subMeshes.size(), 1u);

    auto json = Resources::Load<TextAsset>("Texts/table");
    ASSERT_TRUE(json);
    // The text is kept exactly as written, not parsed and printed again. Files ending in .json and
    // .txt both serve as text assets.
    EXPECT_EQ(json->text, R"({"rows": [1, 2]})");
    ASSERT_TRUE(Resources::Load<TextAsset>("Texts/notes"));
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/notes")->text, "plain");
    auto prefab = Resources::Load<Prefab>("Prefabs/Coin");
    ASSERT_TRUE(prefab);
    EXPECT_EQ(prefab->name, "Coin");
    EXPECT_EQ(prefab->json, R"({"name": "Coin"})");
    EXPECT_TRUE(Log::Warnings().empty());
}

TEST_F(ResourcesTest, DamagedFilesGiveNothingAndAWarningWithThePath) {
    std::vector<uint8_t> png = Texture2D(2, 2).EncodeToPNG();
    // Half the file still begins like a real PNG, so the failure has to be caught while decoding
    // and not by the first bytes.
    png.resize(png.size() / 2);
    WriteBytes("assets/Bad/half.png", png);
    // The RIFF and WAVE tags are in their proper places, but no valid chunk follows them.
    Write("assets/Bad/wav.wav", "RIFF....WAVEjunk");
    struct Row {
        const char* name;
        const char* file;
        const char* text;
    } materials[] = {
        {"not json", "assets/Bad/m1.json", "{\"shader\": "},
        {"not an object", "assets/Bad/m2.json", "[1, 2]"},
        {"colour too short", "assets/Bad/m3.json", R"({"colors": {"_Color": [1, 0]}})"},
        {"float as text", "assets/Bad/m4.json", R"({"floats": {"_Glossiness": "high"}})"},
        {"keywords not a list", "assets/Bad/m5.json", R"({"keywords": "_EMISSION"})"},
        {"queue as text", "assets/Bad/m6.json", R"({"renderQueue": "3000"})"},
    };
    for (const Row& r : materials) Write(r.file, r.text);
    // Each mesh with a full vertex list has three vertices, so 0 to 2 are the valid indices and 3
    // is the first one past the end. The uv row gives 2 numbers where 6 are needed.
    struct MeshRow {
        const char* name;
        const char* text;
    } meshes[] = {
        {"vertices not in threes", R"({"vertices": [0, 0, 0, 1]})"},
        {"index out of range", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, 1, 3]})"},
        {"negative index", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "triangles": [0, -1, 2]})"},
        {"uv count mismatch", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "uv": [0, 0]})"},
        {"sub-mesh out of range", R"({"vertices": [0,0,0, 1,0,0, 0,1,0], "subMeshes": [[0, 1, 7]]})"},
        {"no vertices", R"({"triangles": []})"},
    };
    for (size_t i = 0; i < std::size(meshes); ++i)
        Write("assets/Bad/mesh" + std::to_string(i) + ".json", meshes[i].text);
    Write("assets/Bad/prefab.json", "{\"name\": ");

    EXPECT_EQ(Resources::Load<Texture2D>("Bad/half"), nullptr);
    EXPECT_TRUE(WarnedAbout("Bad/half.png"));
    // A sprite is built on its texture, so it fails along with it.
    EXPECT_EQ(Resources::Load<Sprite>("Bad/half"), nullptr);
    EXPECT_EQ(Resources::Load<AudioClip>("Bad/wav"), nullptr);
    EXPECT_TRUE(WarnedAbout("Bad/wav.wav"));
    for (size_t i = 0; i < std::size(materials); ++i) {
        SCOPED_TRACE(materials[i].name);
        // Cleared each round so that the warning found belongs to this load.
        Log::Clear();
        EXPECT_EQ(Resources::Load<Material>("Bad/m" + std::to_string(i + 1)), nullptr);
        EXPECT_TRUE(WarnedAbout("Bad/m" + std::to_string(i + 1) + ".json"));
    }
    for (size_t i = 0; i < std::size(meshes); ++i) {
        SCOPED_TRACE(meshes[i].name);
        Log::Clear();
        EXPECT_EQ(Resources::Load<Mesh>("Bad/mesh" + std::to_string(i)), nullptr);
        EXPECT_TRUE(WarnedAbout("Bad/mesh" + std::to_string(i) + ".json"));
    }
    Log::Clear();
    EXPECT_EQ(Resources::Load<Prefab>("Bad/prefab"), nullptr);
    EXPECT_TRUE(WarnedAbout("Bad/prefab.json"));
    // Failed loads must leave no entry behind. The count covers the whole cache, so this also
    // relies on nothing remaining from an earlier test.
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

TEST_F(ResourcesTest, MaterialWithAMissingTextureStillLoads) {
    Write("assets/Materials/bare.json", R"({"textures": {"_MainTex": {"path": "Textures/gone", "scale": [4, 4]}}})");
    auto mat = Resources::Load<Material>("Materials/bare");
    ASSERT_TRUE(mat);
    EXPECT_EQ(mat->mainTexture(), nullptr);
    // The scale is kept even though there is no texture to apply it to.
    EXPECT_EQ(mat->GetTextureScale("_MainTex"), Vector2(4, 4));
    EXPECT_TRUE(WarnedAbout("Textures/gone"));
}

TEST_F(ResourcesTest, CacheSharesOneCopyUntilUnused) {
    WriteBytes("assets/Textures/a.png", Texture2D(1, 1).EncodeToPNG());
    auto first = Resources::Load<Texture2D>("Textures/a");
    // Both spellings must lead to one cache entry, so the path is normalised before the lookup.
    EXPECT_EQ(Resources::Load<Texture2D>("./Textures//a"), first);
    auto sprite = Resources::Load<Sprite>("Textures/a");
    // Two entries: the texture and the sprite made from it.
    EXPECT_EQ(Resources::cachedCount(), 2u);

    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 2u);  // both still held here
    first.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 2u);  // the sprite holds the texture
    sprite.reset();
    Resources::UnloadUnusedAssets();
    EXPECT_EQ(Resources::cachedCount(), 0u);  // sprite first, then its texture
}

TEST_F(ResourcesTest, LoadAllTakesMatchingFilesOfOneFolderSortedByName) {
    // Written out of order, so the sorted result cannot simply be the order of creation.
    for (const char* n : {"b", "a", "c"})
        WriteBytes(std::string("assets/Items/") + n + ".png", Texture2D(1, 1).EncodeToPNG());
    Write("assets/Items/readme.txt", "not a picture");
    WriteBytes("assets/Items/Sub/d.png", Texture2D(1, 1).EncodeToPNG());
    // The extension matches but the content does not decode. It must be skipped with a warning
    // without spoiling the rest of the list.
    WriteBytes("assets/Items/broken.png", {1, 2, 3});
    auto all = Resources::LoadAll<Sprite>("Items");
    // Six files were written: the text file, the broken picture and the one in the subfolder drop
    // out.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name, "a");
    EXPECT_EQ(all[1]->name, "b");
    EXPECT_EQ(all[2]->name, "c");
    EXPECT_TRUE(WarnedAbout("Items/broken.png"));
    EXPECT_TRUE(Resources::LoadAll<Sprite>("Nowhere").empty());
}

}  // namespace
}  // namespace gloop
