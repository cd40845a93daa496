/*
 * Puts item pictures and coins on the slime's vertices and keeps them riding there. The controller
 * picks a random vertex, instantiates a template at the deformer's displaced position and gives
 * the vertex index to the object's ChildObject. In each late step the ChildObject moves to that
 * index in clothVertices, the shared copy that the controller refreshes in Update. A Coin copies
 * the index from its ChildObject at Start and pays out when the deformer marks that vertex as
 * under a finger. SetItem has to select a picture before items can be created.
 */
#include "maker/child_objects_controller.h"

#include <algorithm>
#include <charconv>

#include "deform/grid.h"
#include "deform/mesh_deformer.h"
#include "economy/rewarded_video_controller.h"
#include "maker/play_link.h"
#include "maker/record_fields.h"
#include "platform/engine/cloth.h"
#include "platform/engine/log.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene.h"
#include "platform/engine/time.h"

namespace gloop {

ChildObjectsController* ChildObjectsController::Instance = nullptr;

namespace {

// A picture name that is a whole number, as item pictures are named; false otherwise.
bool ParseWholeNumber(const std::string& text, int& out) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    // from_chars stops at the first character that is not part of the number, so reaching the end
    // is what rejects a name like "112b". In that case out has already been set to 112 although
    // the result is false.
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// The drawn size of a sprite object: `size` in the template's own units, whatever the
// picture's pixel size, so the template's authored scale sets how big one unit looks.
void SetDrawnSize(GameObject* go, const Sprite& sprite, Vector3 templateScale, float size) {
    // Without a usable pixels-per-unit value, 100 stands in, so the divisions below stay defined.
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.0f;
    const float w = sprite.rect.width / ppu, h = sprite.rect.height / ppu;
    // Written as a negated comparison so that a NaN size is refused too; the object then keeps its
    // template scale.
    if (!(w > 0) || !(h > 0)) return;
    // Width and height are fitted separately, so a picture that is not square is stretched to size
    // by size. A 200 pixel wide picture at 100 pixels per unit is 2 units wide; with size 4 and a
    // template scale of 0.5 the x scale becomes 1, which draws it 2 units wide, or 0.5 * 4.
    go->transform()->localScale = {templateScale.x * size / w, templateScale.y * size / h, templateScale.z};
}

Transform* TransformOf(const Ref<GameObject>& ref) { return ref ? ref->transform() : nullptr; }

}  // namespace

void ChildObjectsController::Awake() {
    Instance = this;
    // Refreshes of up to 4096 vertices then never have to grow the array.
    clothVertices.reserve(4096);
}

void ChildObjectsController::OnDestroy() {
    // A controller that woke later may have taken over Instance, and destroying this one must not
    // clear it.
    if (Instance == this) Instance = nullptr;
}

void ChildObjectsController::ReadFields(const Fields& f) {
    f.GetRef("itemTemplate", itemTemplate);
    f.GetRef("parent2dItems", parent2dItems);
    f.Get("resourceSpritesPath_sprites2d", resourceSpritesPath_sprites2d);
    f.GetAssets("sprites2d", sprites2d);
    f.Get("spritesNames2d", spritesNames2d);
    f.GetRef("coinTemplate", coinTemplate);
    f.GetRef("coinsParent", coinsParent);
    f.GetRef("coinSound", coinSound);
    ReadColorList(f, "randomColors", randomColors);
}

bool ChildObjectsController::IsNewMiniItems(int index, bool isPPindex) const {
    // These are the negative numbers that Get2dSprite maps to pictures 110 to 119: 100 - (-10) is
    // 110 and 100 - (-19) is 119.
    if (isPPindex) return index >= -19 && index <= -10;
    return tempInt >= 110 && tempInt <= 119;
}

std::shared_ptr<Sprite> ChildObjectsController::Get2dSprite(int num) const {
    // Negative item numbers sit above 100 in the name list: -12 reads entry 112, while 5 reads
    // entry 5.
    const int k = num < 0 ? 100 - num : num;
    if (k < 0 || k >= static_cast<int>(spritesNames2d.size()) || spritesNames2d[k].empty()) {
        Log::Warning("ChildObjectsController: no item picture for item number " + std::to_string(num));
        return nullptr;
    }
    // The two parts are joined as they are, so the path field has to end with its own separator.
    auto sprite = Resources::Load<Sprite>(resourceSpritesPath_sprites2d + spritesNames2d[k]);
    if (!sprite)
        Log::Warning("ChildObjectsController: item picture not found: " + resourceSpritesPath_sprites2d +
                     spritesNames2d[k]);
    return sprite;
}

// The flag is ignored. A number without a picture clears the selection, so the next creation gives
// up with a warning instead of reusing the previous picture.
void ChildObjectsController::SetItem(int num, bool) { selectedSprite = Get2dSprite(num); }

void ChildObjectsController::Set_SpritesNames_2dAnd3d() {
    spritesNames2d.clear();
    // An empty slot still takes a place in the list, because item numbers are positions in it;
    // dropping the slot would shift all later pictures.
    for (const auto& s : sprites2d) spritesNames2d.push_back(s ? s->name : std::string());
}

// Run this after Set_SpritesNames_2dAnd3d, which reads sprites2d: the other way round the name
// list would end up empty.
void ChildObjectsController::Set_DeleteSprites_S2_gradients() { sprites2d.clear(); }

void ChildObjectsController::CheckAll() {
    for (const std::string& name : spritesNames2d)
        if (!name.empty() && !Resources::Load<Sprite>(resourceSpritesPath_sprites2d + name))
            Log::Warning("ChildObjectsController: item picture not found: " + resourceSpritesPath_sprites2d + name);
}

void ChildObjectsController::CreateObjects(int count) {
    if (count <= 0) return;
    // The picture is read when the batch runs, not here, so a SetItem made before the frame ends
    // decides what these items show.
    StartRoutine(this, Steps({
                           [] { return Wait::EndOfFrame(); },
                           [this, count] {
                               RefreshClothVertices();  // a preset may have been applied since
                               for (int i = 0; i < count; ++i)
                                   if (!CreatNewObject_2d()) break;  // the reason is logged once
                               return Wait::Done();
                           },
                       }));
}

int ChildObjectsController::GetCountItems() const {
    const Transform* parent = TransformOf(parent2dItems);
    if (!parent) return 0;
    int n = 0;
    for (const Transform* child : parent->children())
        if (child->gameObject()->alive()) ++n;
    return n;
}

GameObject* ChildObjectsController::Spawn(const Ref<GameObject>& tmpl, const Ref<GameObject>& parent) {
    if (!tmpl || !parent) {
        Log::Warning("ChildObjectsController: template or parent missing on " + gameObject()->name);
        return nullptr;
    }
    GameObject* go = Instantiate(tmpl.get(), parent->transform());
    if (go) go->SetActive(true);  // templates are kept inactive in the scene
    return go;
}

GameObject* ChildObjectsController::CreatNewObject_2d() {
    MeshDeformer* deformer = MeshDeformer::Instance;
    // A cloth that has just been switched on has no vertices until its first step; items
    // asked for meanwhile still go on the deformer's vertices and follow the cloth from then.
    const int cloth = static_cast<int>(clothVertices.size());
    const int n = deformer ? deformer->vertexCount() : 0;
    // The index must be valid in both arrays: displacedVertices places the item now and
    // clothVertices moves it later. With 2000 deformer vertices and 1900 cloth vertices, only 0 to
    // 1899 are drawn from; while the cloth copy is empty, the deformer's count alone applies.
    const int m = cloth > 0 ? std::min(n, cloth) : n;
    if (m <= 0) {
        Log::Warning("ChildObjectsController: the slime has no vertices to put items on");
        return nullptr;
    }
    // Checked before Spawn, so that a missing picture leaves no blank object under the parent.
    if (!selectedSprite) {
        Log::Warning("ChildObjectsController: no item picture selected");
        return nullptr;
    }
    const int a = Random::Range(0, m);
    GameObject* go = Spawn(itemTemplate, parent2dItems);
    if (!go) return nullptr;
    Transform* t = go->transform();
    // Kept before SetDrawnSize overwrites the scale, since the new scale is computed from it.
    const Vector3 templateScale = t->localScale;
    // Taken from the deformer because the cloth copy may still be empty; ChildObject::LateUpdate
    // replaces it once the cloth has this vertex.
    t->localPosition = deformer->displacedVertices[a];
    t->SetRotation(Quaternion::Euler(-90, 180, 0));
    auto* sr = go->GetComponent<SpriteRenderer>();
    if (sr) {
        sr->sprite = selectedSprite;
        sr->color = Color(1, 1, 1, Random::Range(0.5f, 1.0f));
    }
    if (auto* child = go->GetComponent<ChildObject>()) child->numberOfVertex = a;
    // A picture whose name is not a whole number keeps the template's scale. Otherwise tempInt now
    // holds the number, and the IsNewMiniItems call below depends on that.
    if (!ParseWholeNumber(selectedSprite->name, tempInt)) return go;
    if (IsNewMiniItems(0, false)) {
        // The palette colour replaces the whole tint, including the random alpha set above.
        if (sr && !randomColors.empty())
            sr->color = randomColors[Random::Range(0, static_cast<int>(randomColors.size()))];
        SetDrawnSize(go, *selectedSprite, templateScale, 4);
    } else {
        SetDrawnSize(go, *selectedSprite, templateScale, 7);
    }
    return go;
}

GameObject* ChildObjectsController::CreatNewCoin() {
    MeshDeformer* deformer = MeshDeformer::Instance;
    const int n = deformer ? deformer->vertexCount() : 0;
    // The range leaves out 400 vertices at each end: 2000 vertices allow 400 to 1599, and 800 or
    // fewer allow none, so no coin is made.
    const int lo = kCoinVertexMargin, hi = n - kCoinVertexMargin;
    // The draw is repeated while it lands on a border vertex. A mesh with no free vertex in
    // the range would spin forever, so after a generous number of draws the range is
    // scanned once for any free vertex.
    int a = -1;
    if (hi > lo) {
        for (int tries = 0; tries < 256 && a < 0; ++tries) {
            const int v = Random::Range(lo, hi);
            if (!deformer->IsBorder(v)) a = v;
        }
        // Skipped when a draw has already succeeded; otherwise it takes the lowest free vertex.
        for (int v = lo; v < hi && a < 0; ++v)
            if (!deformer->IsBorder(v)) a = v;
    }
    if (a < 0) {
        Log::Warning("ChildObjectsController: the slime has no vertex a coin may sit on (" + std::to_string(n) +
                     " vertices)");
        return nullptr;
    }
    GameObject* go = Spawn(coinTemplate, coinsParent);
    if (!go) return nullptr;
    Transform* t = go->transform();
    // The vertex is stored as a local position, so coinsParent has to share the deformer's local
    // space, as the item parent does.
    t->localPosition = deformer->displacedVertices[a];
    t->localRotation = Quaternion::identity();
    t->SetRotation(Quaternion::Euler(45, Random::Range(0.0f, 360.0f), 0));
    // Has to be set before Coin::Start runs, because the coin copies the index only once, there.
    if (auto* child = go->GetComponent<ChildObject>()) child->numberOfVertex = a;
    return go;
}

// Adds tracking and a limited life to CreatNewCoin. A coin made by calling CreatNewCoin directly
// gets neither: GetCountCoins leaves it out and no timer removes it.
void ChildObjectsController::GenerateCoin() {
    GameObject* coin = CreatNewCoin();
    if (!coin) return;
    // References to coins already gone are dropped here, so the list does not grow with every coin
    // ever made.
    coins_.erase(std::remove_if(coins_.begin(), coins_.end(), [](const Ref<GameObject>& c) { return !c; }),
                 coins_.end());
    coins_.push_back(coin);
    ++coinsSpawned;
    // Read once per coin, so a later change of the setting does not affect coins already out.
    // Without a play controller a coin lasts 5 seconds.
    const float lifetime = PlayControllerLink::Instance ? PlayControllerLink::Instance->CoinLifetime() : 5.0f;
    // A reference rather than a raw pointer, because the coin may be collected before the wait
    // ends; the handle is then null and the last step does nothing.
    Ref<GameObject> handle = coin;
    StartRoutine(this, Steps({
                           [lifetime] { return Wait::Seconds(lifetime); },
                           [handle] {
                               if (GameObject* c = handle.get()) Destroy(c);
                               return Wait::Done();
                           },
                       }));
}

int ChildObjectsController::GetCountCoins() const {
    int n = 0;
    // A coin just collected can still be referenced until the frame's end, and alive() keeps it
    // out of the count.
    for (const auto& c : coins_)
        if (c && c->alive()) ++n;
    return n;
}

void ChildObjectsController::ClearItems() {
    Transform* parent = TransformOf(parent2dItems);
    if (!parent) return;
    // The loop relies on destruction waiting for the frame's end, so the child list does not
    // change under it. Coins have their own parent and are not touched.
    for (Transform* child : parent->children()) Destroy(child->gameObject());
}

void ChildObjectsController::RefreshClothVertices() {
    // The cloth's vertex array, fetched once for every item and coin; assign keeps the
    // capacity, so a steady frame allocates nothing.
    const Cloth* cloth = Grid::Instance ? Grid::Instance->cloth.get() : nullptr;
    // With no grid or cloth the copy is emptied: riding objects then fail their range check and
    // stay where they are, and new items go by the deformer's vertex count.
    if (cloth) clothVertices.assign(cloth->vertices.begin(), cloth->vertices.end());
    else clothVertices.clear();
}

void ChildObjectsController::Update() { RefreshClothVertices(); }

bool ChildObjectsController::DumpState(DumpWriter& out) const {
    out.Set("items", GetCountItems());
    out.Set("coins", GetCountCoins());
    out.Set("coinsSpawned", coinsSpawned);
    out.Set("tempInt", tempInt);
    out.Set("selectedSprite", selectedSprite ? selectedSprite->name : std::string());
    return true;
}

bool ChildObjectsController::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "CreateObjects") CreateObjects(arg.AsInt());
    else if (name == "SetItem") SetItem(arg.AsInt(), true);
    else if (name == "GenerateCoin") GenerateCoin();
    else if (name == "CreatNewObject_2d") CreatNewObject_2d();
    else if (name == "CreatNewCoin") CreatNewCoin();
    else if (name == "ClearItems") ClearItems();
    else if (name == "CheckAll") CheckAll();
    else if (name == "Set_SpritesNames_2dAnd3d") Set_SpritesNames_2dAnd3d();
    else if (name == "Set_DeleteSprites_S2_gradients") Set_DeleteSprites_S2_gradients();
    else return false;
    return true;
}

// --- ChildObject ----------------------------------------------------------------------------

void ChildObject::ReadFields(const Fields& f) {
    f.Get("numberOfVertex", numberOfVertex);
    f.Get("randomRotate", randomRotate);
    f.Get("isNeedRotate", isNeedRotate);
    f.Get("timeChangeRotate", timeChangeRotate);
    f.Get("timerChangeRotate", timerChangeRotate);
    f.Get("speedRotate", speedRotate);
    f.Get("customRotate", customRotate);
    f.Get("isNeedStartRotateY", isNeedStartRotateY);
}

void ChildObject::Start() {
    childObjectsController = ChildObjectsController::Instance;
    meshDeformer = MeshDeformer::Instance;
    // Shifts the interval by up to 0.4 seconds either way, so objects created together do not all
    // change their spin at once: an interval of 1 becomes 0.6 to 1.4.
    timeChangeRotate += Random::Range(-0.4f, 0.4f);
    Transform* t = transform();
    // The random turn is multiplied on the left, which makes it a turn about the world's up axis
    // whatever the object's tilt.
    if (isNeedStartRotateY)
        t->SetRotation(Quaternion::AngleAxis(Random::Range(0.0f, 360.0f), Vector3::up()) * t->rotation());
    // Read after the random turn; read earlier, the first spin step would throw that turn away.
    euler_ = t->rotation().eulerAngles();
}

void ChildObject::LateUpdate() {
    Transform* t = transform();
    if (isNeedRotate) {
        // Any non-zero component selects the steady spin, though the turn itself uses y alone.
        if (customRotate.x == 0 && customRotate.y == 0 && customRotate.z == 0) {
            // The spin adds to the object's own running angles rather than reading them back
            // from the rotation each frame: the same turn, without the round trip.
            euler_ = euler_ + randomRotate;
            t->SetRotation(Quaternion::Euler(euler_));
            timerChangeRotate -= Time::deltaTime();
            // With the default timer of 0 a random spin is drawn in the first late step, and again
            // after each interval. The direction is random, but the vector's length is
            // speedRotate.
            if (timerChangeRotate <= 0) {
                timerChangeRotate = timeChangeRotate;
                randomRotate = Random::onUnitSphere() * speedRotate;
            }
        } else {
            // Multiplied on the right, so the turn is about the object's own up axis. A y of 90
            // turns it 1.8 degrees in a frame of 0.02 seconds.
            t->localRotation =
                t->localRotation * Quaternion::AngleAxis(customRotate.y * Time::deltaTime(), Vector3::up());
        }
    }
    const ChildObjectsController* spawner = childObjectsController.get();
    // The copy can be empty or shorter than the index, for instance before the cloth's first step;
    // the object then keeps its last position.
    if (numberOfVertex != -1 && spawner && numberOfVertex >= 0 &&
        static_cast<size_t>(numberOfVertex) < spawner->clothVertices.size())
        t->localPosition = spawner->clothVertices[numberOfVertex];
}

void ChildObject::DumpFields(DumpWriter& out) const {
    out.Set("numberOfVertex", numberOfVertex);
    out.Set("isNeedRotate", isNeedRotate);
    out.Set("localPosition", transform()->localPosition);
}

// --- Coin -----------------------------------------------------------------------------------

void Coin::Start() {
    if (auto* child = GetComponent<ChildObject>()) indexVertex = child->numberOfVertex;
    GameObject* slime = PlayControllerLink::Instance ? PlayControllerLink::Instance->ActiveSlime() : nullptr;
    // The active slime's own deformer is preferred. If that slime has none, the reference stays
    // null and Update does nothing; the global one serves only when there is no active slime.
    deformer = slime ? slime->GetComponent<MeshDeformer>() : MeshDeformer::Instance;
}

void Coin::Update() {
    const MeshDeformer* d = deformer.get();
    // A coin without a ChildObject keeps index -1 and is never collected by touch, only through
    // the Take message.
    if (!d || indexVertex < 0 || static_cast<size_t>(indexVertex) >= d->isVertexUnderFinger.size()) return;
    if (d->isVertexUnderFinger[indexVertex]) Take();
}

void Coin::Take() {
    if (taken_) return;  // destroyed at the frame's end; a second touch must not pay twice
    taken_ = true;
    ChildObjectsController* spawner = ChildObjectsController::Instance;
    if (spawner && spawner->coinSound) {
        AudioSource* s = spawner->coinSound.get();
        if (s->clip) s->PlayOneShot(s->clip);
        else s->Play();
    }
    if (RewardedVideoController::Instance)
        RewardedVideoController::Instance->AddCurrency(ChildObjectsController::kCoinReward, -1);
    else Log::Warning("Coin: no wallet in the scene; the coin pays nothing");
    Destroy(gameObject());
}

void Coin::DumpFields(DumpWriter& out) const {
    out.Set("indexVertex", indexVertex);
    out.Set("taken", taken_);
}

bool Coin::OnMessage(const std::string& name, const MessageArg&) {
    if (name != "Take") return false;
    Take();
    return true;
}

}  // namespace gloop
