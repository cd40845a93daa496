// What the renderer draws and in which order, without a GL context.
#include <gtest/gtest.h>

#include "common/engine_fixture.h"
#include "platform/backends/gl/draw_list.h"
#include "platform/engine/render.h"

namespace gloop::gl {
namespace {

// The four blend modes as the standard-shader utility writes them into a material.
Material WithMode(int src, int dst, int zwrite, const char* keyword, int queue) {
    Material m;
    m.SetInt("_SrcBlend", src);
    m.SetInt("_DstBlend", dst);
    m.SetInt("_ZWrite", zwrite);
    // A null keyword means the mode switches none on, as in the opaque case.
    if (keyword) m.EnableKeyword(keyword);
    // A queue of -1 leaves the choice to QueueOf, which the cases below expect to give 2000 for an
    // opaque mesh.
    m.renderQueue = queue;
    return m;
}

TEST(DrawList, BlendStateFollowsTheMaterialsBlendMode) {
    struct Case {
        const char* name;
        Material material;
        bool blending, zWrite, alphaTest, premultiply;
        int queue;
    };
    // Blending is judged by the factor pair, not by the keyword: 1 with 0 is off even with the
    // cutout keyword set, and 1 with 10 is on. The keywords decide only alphaTest and premultiply.
    // In the last case neither 42 nor -3 is a usable factor, so the pair is treated like 1 with 0.
    const Case cases[] = {
        {"Opaque", WithMode(1, 0, 1, nullptr, -1), false, true, false, false, 2000},
        {"Cutout", WithMode(1, 0, 1, "_ALPHATEST_ON", 2450), false, true, true, false, 2450},
        {"Fade", WithMode(5, 10, 0, "_ALPHABLEND_ON", 3000), true, false, false, false, 3000},
        {"Transparent", WithMode(1, 10, 0, "_ALPHAPREMULTIPLY_ON", 3000), true, false, false, true, 3000},
        {"a factor out of range falls back to opaque", WithMode(42, -3, 1, nullptr, -1), false, true, false, false,
         2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlendState b = BlendStateOf(c.material, false);
        EXPECT_EQ(b.blending(), c.blending);
        EXPECT_EQ(b.zWrite, c.zWrite);
        EXPECT_EQ(b.alphaTest, c.alphaTest);
        EXPECT_EQ(b.premultiply, c.premultiply);
        EXPECT_EQ(QueueOf(&c.material, false), c.queue);
    }
    // A sprite without blend settings blends by alpha in the transparent queue.
    Material plain;
    // The second argument marks a sprite; it supplies the blending defaults that the same bare
    // material would not get on a mesh.
    BlendState sprite = BlendStateOf(plain, true);
    EXPECT_EQ(sprite.src, BlendFactor::SrcAlpha);
    EXPECT_EQ(sprite.dst, BlendFactor::OneMinusSrcAlpha);
    EXPECT_FALSE(sprite.zWrite);
    // A missing material is accepted here, and the sprite flag alone then picks the queue.
    EXPECT_EQ(QueueOf(nullptr, true), 3000);
}

TEST(DrawList, QueuesInOrderOpaqueStableTransparentFarFirst) {
    std::vector<DrawItem> items;
    auto add = [&](int queue, float depth) {
        DrawItem d;
        d.queue = queue;
        d.depth = depth;
        // Taken before the push, so it equals the item's index in the calls below and the sorted
        // result can be read as those indices.
        d.order = items.size();
        items.push_back(d);
    };
    add(3000, 1);  // 0: near glass
    add(2000, 9);  // 1: far opaque
    add(3000, 8);  // 2: far glass
    add(2000, 1);  // 3: near opaque (kept after 1: opaque order is collection order)
    add(2450, 5);  // 4: cutout
    add(1000, 5);  // 5: background
    SortDrawItems(items);
    std::vector<uint64_t> order;
    for (const auto& d : items) order.push_back(d.order);
    // Queue 1000 comes first (5), then 2000 in collection order (1, 3) although 3 is nearer, then
    // 2450 (4). In queue 3000 the depth decides, 8 before 1, so that far glass is already in the
    // picture when near glass blends over it (2, 0).
    EXPECT_EQ(order, (std::vector<uint64_t>{5, 1, 3, 4, 2, 0}));
}

// Collecting walks live scene objects, so this test needs the engine fixture, while the tests
// above work on plain values.
class DrawListWorld : public test::EngineTest {};

TEST_F(DrawListWorld, CollectsVisibleRenderersOneItemPerSubMesh) {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    mesh->triangles = {0, 1, 2};
    // The triangles list is sub-mesh 0 and this adds sub-mesh 1, so each visible object with this
    // mesh gives two items.
    mesh->subMeshes = {{1, 3, 2}};
    mesh->RecalculateBounds();
    auto red = std::make_shared<Material>();
    auto glass = std::make_shared<Material>(WithMode(5, 10, 0, "_ALPHABLEND_ON", 3000));

    auto make = [&](const char* name, std::vector<std::shared_ptr<Material>> mats) {
        GameObject* go = GameObject::Create(name);
        go->AddComponent<MeshFilter>()->sharedMesh = mesh;
        go->AddComponent<MeshRenderer>()->sharedMaterials = std::move(mats);
        return go;
    };
    make("Two", {red, glass});
    make("OneForBoth", {red});
    // The next three objects are each left out for a different reason: an inactive object, a
    // disabled renderer, and a renderer marked not visible. NoMesh has both components but nothing
    // to draw.
    make("Hidden", {red})->SetActive(false);
    make("Disabled", {red})->GetComponent<MeshRenderer>()->SetEnabled(false);
    make("Invisible", {red})->GetComponent<MeshRenderer>()->isVisible = false;
    GameObject* empty = GameObject::Create("NoMesh");
    empty->AddComponent<MeshFilter>();
    empty->AddComponent<MeshRenderer>();

    std::vector<DrawItem> items;
    CollectDrawItems({0, 0, -10}, {0, 0, 1}, items);
    // Two objects with two sub-meshes each make 4 items, with Two at 0 and 1 and OneForBoth at 2
    // and 3. The list is still in collection order: glass in queue 3000 sits ahead of the second
    // object's red. An assertion, because the lines below index into it.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].renderer->gameObject()->name, "Two");
    EXPECT_EQ(items[0].material, red.get());
    EXPECT_EQ(items[1].subMesh, 1);
    EXPECT_EQ(items[1].material, glass.get());
    EXPECT_TRUE(items[1].blend.blending());
    EXPECT_EQ(items[1].queue, 3000);
    // Fewer materials than sub-meshes: the last material draws the rest.
    EXPECT_EQ(items[3].renderer->gameObject()->name, "OneForBoth");
    EXPECT_EQ(items[3].material, red.get());
    // Depth is measured from the camera along its view direction: from z = -10 to the mesh at z =
    // 0 is 10.
    EXPECT_NEAR(items[0].depth, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace gloop::gl
