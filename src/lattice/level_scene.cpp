// GameManager as the level scene's shell: loading the stored level, the bottom panel's
// decoration buttons with their video locks, decorations riding on the sheet, and the way
// back to the main menu.
#include <algorithm>
#include <string>

#include "lattice/game_manager.h"
#include "lattice/level_keys.h"
#include "lattice/slime_level_data.h"
#include "platform/engine/log.h"
#include "platform/engine/mesh_batch.h"
#include "platform/engine/random.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"

namespace gloop {

namespace {
// Panel children: 2 to 5 decoration buttons (each with its lock as first child), 6 clear.
constexpr int kFirstDecorationButton = 2, kLastDecorationButton = 5, kClearButton = 6;
// Columns kept free at either side: the sheet's border region barely moves and copies
// there would look pinned.
constexpr int kSideBand = 6;

Button* LockOf(Button* button) {
    if (!button || button->transform()->childCount() == 0) return nullptr;
    return button->transform()->GetChild(0)->gameObject()->GetComponent<Button>();
}
}  // namespace

void GameManager::ReadLevelFields(const Fields& f) {
    f.Get("isLevelScene", isLevelScene);
    f.GetRef("_levelText", _levelText);
}

void GameManager::LevelSceneAwake() {
    // A private copy, so that the level's material never touches the shared asset.
    if (auto* renderer = GetComponent<MeshRenderer>(); renderer && renderer->sharedMaterial()) renderer->material();
    if (GameObject* light = GameObject::Find("DirectionalLight"))
        if (auto* l = light->GetComponent<Light>()) DirectionalLight = l;
}

Button* GameManager::PanelButton(int child) const {
    GameObject* panel = _downPanel.get();
    if (!panel || child >= panel->transform()->childCount()) return nullptr;
    return panel->transform()->GetChild(child)->gameObject()->GetComponent<Button>();
}

void GameManager::LevelSceneStart() {
    for (int k = kFirstDecorationButton; k <= kLastDecorationButton; ++k) {
        Button* button = PanelButton(k);
        if (!button) continue;
        Button* lock = LockOf(button);
        if (Store::GetInt(LevelKeys::ChildItem(k), 0) < 1) {
            if (lock) {
                lock->gameObject()->SetActive(true);
                lock->RemoveAllListeners();
                Ref<GameManager> self(this);
                lock->AddOnClick([self, k] {
                    if (self) self->OnClickWatchVideo(k);
                });
            }
            button->interactable = false;
        } else {
            // A lock left showing over an open button would take its taps.
            if (lock) lock->gameObject()->SetActive(false);
            button->interactable = true;
        }
    }
    Application::SetVSyncCount(0);
    Application::SetTargetFrameRate(60);  // LerpTimeFactor's reference rate is 60 already
    Transform* t = transform();
    if (t->childCount() > 0) audioSlimeMove = t->GetChild(0)->gameObject()->GetComponent<AudioSource>();
    if (_downPanel) _downPanelCanvas = _downPanel->GetComponent<FadeGroup>();
    OnLoadSlimeData();
}

void GameManager::OnLoadSlimeData() {
    const int n = Store::GetInt(LevelKeys::kSlimeIndex, 0);
    level = n;
    if (Label* label = _levelText.get()) label->SetText(std::to_string(n));
    SlimeLevelData data(*this);
    data.Apply(*this, std::string(SlimeScriptableData::LEVELDATA_PATH) + "/" + std::to_string(n));
}

// ---- decorations -----------------------------------------------------------------------------

MeshBatch* GameManager::DecorationBatch() {
    if (MeshBatch* batch = decorationBatch.get()) return batch;
    GameObject* holder = GameObject::Create("Decorations");
    holder->transform()->SetParent(Childrens ? Childrens->transform() : transform(), false);
    holder->AddComponent<MeshFilter>();
    holder->AddComponent<MeshRenderer>();
    MeshBatch* batch = holder->AddComponent<MeshBatch>();
    decorationBatch = batch;
    return batch;
}

void GameManager::CreateChilds(int index) {
    if (Button* clear = PanelButton(kClearButton)) clear->interactable = true;
    const std::string path = ChildElementScriptableData::CHILDDATA_PATH + std::to_string(index);
    std::optional<ChildElementScriptableData> stored = ChildElementScriptableData::Load(path);
    // A kind that cannot be read leaves the sheet as it is.
    if (!stored) return;
    childData = std::make_shared<DecoElement>(DecoElementData(*stored));
    decoKind = index;
    CreateAllChildObjects();
}

int GameManager::FreeCellCount(int r1, int r2) const {
    const int xmax = sheet.columns(), n = sheet.pointCount();
    int free = 0;
    for (int c = std::max(0, r1); c < std::min(r2, n); ++c) {
        const int column = c % xmax;
        if (column < kSideBand || column >= xmax - kSideBand || c + xmax + 1 >= n) continue;
        if (c < static_cast<int>(cellTaken_.size()) && cellTaken_[static_cast<size_t>(c)]) continue;
        ++free;
    }
    return free;
}

int GameManager::NewNumber(int r1, int r2) {
    // Draw until a free cell comes up, as the placement has always done (so a seed gives
    // the same scatter); the count of free cells is checked first so the loop ends.
    if (FreeCellCount(r1, r2) == 0) return -1;
    const int xmax = sheet.columns(), n = sheet.pointCount();
    cellTaken_.resize(static_cast<size_t>(n), false);
    while (true) {
        const int c = Random::Range(r1, r2);
        const int column = c % xmax;
        if (column < kSideBand || column >= xmax - kSideBand) continue;
        if (c < 0 || c + xmax + 1 >= n || cellTaken_[static_cast<size_t>(c)]) continue;
        cellTaken_[static_cast<size_t>(c)] = true;
        randomNumbers.push_back(c);
        return c;
    }
}

ChildSlime GameManager::CreateChild(int copyId, int ix, float scale, float zdelta, float zrotation) {
    ChildSlime child;
    child.v = ix;
    child.zdelta = zdelta;
    child.baseZRotation = zrotation;
    child.Init(decorationBatch.get(), copyId, sheet.columns(), scale, false);
    child.Update(sheet.newPos());
    return child;
}

void GameManager::CreateAllChildObjects() {
    ClearChildren();
    if (!childData) return;
    randomNumbers.clear();
    cellTaken_.assign(static_cast<size_t>(sheet.pointCount()), false);
    const DecoElement& kind = *childData;
    if (!kind.childObject || !sheet.built()) return;

    MeshBatch* batch = DecorationBatch();
    batch->SetSourceMesh(kind.childObject->mesh);
    // A variant whose material failed is drawn in the template's own material rather than
    // as a blank square.
    auto* renderer = batch->GetComponent<MeshRenderer>();
    renderer->sharedMaterials.clear();
    for (const auto& m : kind.childMaterials) renderer->sharedMaterials.push_back(m ? m : kind.childObject->material);
    if (renderer->sharedMaterials.empty()) renderer->sharedMaterials.push_back(kind.childObject->material);

    const int n = sheet.pointCount(), m = n / 12;
    // One copy per free cell: a kind asking for more than the sheet has room for gets what
    // fits (993 on the default sheet, against a record's default of 1000).
    const int room = FreeCellCount(m, n - m);
    const int count = std::min(kind.childCount, room);
    if (count < kind.childCount)
        Log::Info("Decorations: " + std::to_string(count) + " of " + std::to_string(kind.childCount) +
                  " copies fit on the sheet");
    childObjects.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        const int ix = NewNumber(m, n - m);
        if (ix < 0) break;
        const int copyId = batch->Add(0, Vector3{}, Quaternion::identity(), kind.childObject->scale);
        const float zr = Random::Range(0.0f, 60.0f);
        childObjects.push_back(CreateChild(copyId, ix, 1, -0.1f, zr));
        const int variants = static_cast<int>(kind.childMaterials.size());
        batch->SetSlot(copyId, Random::Range(0, variants));
    }
    Resources::UnloadUnusedAssets();
}

void GameManager::ClearChildren() {
    for (ChildSlime& c : childObjects) c.Destroy();
    childObjects.clear();
}

void GameManager::ClearButtonClicked() {
    if (Button* clear = PanelButton(kClearButton)) clear->interactable = false;
    ClearChildren();
}

void GameManager::UpdateChildSlimes() {
    if (childObjects.empty() || !sheet.built()) return;
    const std::vector<Vector3>& verts = sheet.newPos();
    for (ChildSlime& c : childObjects) c.Update(verts);
}

// ---- video locks and leaving -----------------------------------------------------------------

void GameManager::OnClickWatchVideo(int buttonIndex) {
    Ref<GameManager> self(this);
    ExternalInterfaceHandler::Instance()->SendRequest(
        eEXTERNAL_REQ_TYPE::Show_Video_Ads, std::to_string(buttonIndex),
        [self](eEXTERNAL_REQ_TYPE kind, const std::string& data, const std::string& result) {
            // The answer may come after the scene is gone.
            if (self) self->VideoAdsCallBack(kind, data, result);
        });
}

void GameManager::VideoAdsCallBack(eEXTERNAL_REQ_TYPE, const std::string& requestedId,
                                   const std::string& receivedStatus) {
    if (receivedStatus != "true") return;
    int k = 0;
    if (!LevelKeys::ParseNumber(requestedId, k)) return;
    const std::string key = LevelKeys::ChildItem(k);
    Store::SetInt(key, Store::GetInt(key, 0) + 1);
    UnlockDecorationButton(k);
}

void GameManager::UnlockDecorationButton(int k) {
    if (k < kFirstDecorationButton || k > kLastDecorationButton) return;
    Button* button = PanelButton(k);
    if (!button) return;
    if (Button* lock = LockOf(button)) lock->gameObject()->SetActive(false);
    button->interactable = true;
}

void GameManager::BackToMainMenu() {
    const int shown = Store::GetInt(LevelKeys::kFullScreenAdsCount, 0);
    if (shown <= 0) {
        Store::SetInt(LevelKeys::kFullScreenAdsCount, shown + 1);
    } else {
        Store::SetInt(LevelKeys::kFullScreenAdsCount, 0);
        ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::Show_FullScreen_Ads, "", nullptr);
    }
    Store::Save();
    SceneManager::LoadScene(LevelKeys::kMainMenuScene);
}

// ---- messages and dump -----------------------------------------------------------------------

bool GameManager::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "OnLoadChildElements") OnLoadChildElements(arg.AsInt());
    else if (name == "CreateChilds") CreateChilds(arg.AsInt());
    else if (name == "ClearButtonClicked") ClearButtonClicked();
    else if (name == "OnClickWatchVideo") OnClickWatchVideo(arg.AsInt());
    else if (name == "BackToMainMenu") BackToMainMenu();
    else if (name == "OnLoadSlimeData") OnLoadSlimeData();
    else return false;
    return true;
}

void GameManager::DumpLevelState(DumpWriter& out) const {
    out.Set("level", level);
    out.Set("ambientLightColor", ambientLightColor);
    out.Set("overrideTextureHue", overrideTextureHue);
    out.Set("textureOverrideColor", textureOverrideColor);
    out.Set("applyInitialForces", sheet.applyInitialForces);
    out.Set("refractionLevel", sheet.refractionLevel);
    out.Set("velocityDecay", sheet.velocityDecay);
    out.Set("stretchFactor", sheet.stretchFactor);
    out.Set("tightnessFactor", sheet.tightnessFactor);
    out.Set("physicsSpeed", sheet.physicsSpeed);
    out.Set("materialStickiness", sheet.materialStickiness);
    out.Set("pokeEffect", sheet.pokeEffect);
    out.Set("relativeMovementConstraint", sheet.relativeMovementConstraint);
    out.Set("isFixedDuringSwipe", sheet.isFixedDuringSwipe);
    out.Set("flipProtectionLevel", static_cast<int>(sheet.flipProtectionLevel));
    out.Set("fingerPressStrength", sheet.fingerPressStrength);
    out.Set("fingerRadius", sheet.fingerRadius);
    out.Set("fingerStrength", sheet.fingerStrength);
    out.Set("decorations", static_cast<int>(childObjects.size()));
    out.Set("decoKind", decoKind);
    // How deep the deepest copy sits: it grows when a finger presses the sheet under copies.
    float deepest = -1e30f;
    if (const MeshBatch* batch = decorationBatch.get())
        for (const ChildSlime& c : childObjects) deepest = std::max(deepest, batch->position(c.copy).z);
    out.Set("decorationMaxDepth", childObjects.empty() ? 0.0f : deepest);
}

}  // namespace gloop
