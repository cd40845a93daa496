/*
 * Runs the slime maker as a staged workflow and keeps the finished slimes in the key-value store.
 * A panel choice changes the live slime or a pending value, StartProgress hides the panels and
 * starts the bar, Update fills it while applying the stage's effect, and a full bar leads to
 * NextStage, which opens the next panel or saves the slime. The collection half reads those
 * records back, builds a cup for each one that can be shown and marks sold ones as gone. Both
 * halves share one numbering for colours, with the plain colours first and the gradients after
 * them.
 */
#include "maker/slime_maker.h"

#include <algorithm>

#include "audio/sound_player.h"
#include "deform/mesh_deformer.h"
#include "deform/slime_settings.h"
#include "economy/rewarded_video_controller.h"
#include "maker/child_objects_controller.h"
#include "maker/maker_buttons.h"
#include "maker/play_link.h"
#include "maker/record_fields.h"
#include "maker/user_slime.h"
#include "platform/engine/log.h"
#include "platform/engine/material.h"
#include "platform/engine/render.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"
#include "util/game_utils.h"
#include "util/ui_components.h"

namespace gloop {

SlimeMaker* SlimeMaker::Instance = nullptr;

const char* StageMakingName(StageMaking stage) {
    switch (stage) {
        case StageMaking::S0_DontStart:
            return "S0_DontStart";
        case StageMaking::S1_ChangeTexture:
            return "S1_ChangeTexture";
        case StageMaking::S2_ChangeColor:
            return "S2_ChangeColor";
        case StageMaking::S3_AddObjects:
            return "S3_AddObjects";
        case StageMaking::S4_Finished:
            return "S4_Finished";
    }
    return "unknown";
}

// The suffix is picked by the enum's value, so the table has to stay in the order of
// UserSlimeField. For n = 3 and enum value 1 the key is "UserSlime_3_Color". These strings are the
// save format: changing one cuts off the slimes already stored.
std::string SlimeMaker::UserSlimeKey(int n, UserSlimeField field) {
    static const char* const kSuffix[] = {"_Texture", "_Color", "_Item", "_Settings", "_IsExist"};
    return "UserSlime_" + std::to_string(n) + kSuffix[static_cast<int>(field)];
}

namespace {

// Both the tint of a freshly set white material and the first key of a plain colour's gradient.
// Sharing one value keeps the slime from jumping in colour when the colour stage starts.
constexpr Color kGrey07{0.7f, 0.7f, 0.7f, 1.0f};

}  // namespace

void SlimeMaker::Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

void SlimeMaker::Awake() { Instance = this; }

// Clears the pointer only if it is still this maker, so destroying an older one after a newer one
// woke leaves the newer one registered.
void SlimeMaker::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SlimeMaker::Start() {
    SetProgress(0);
    Show(progressBar, false);
    stage = StageMaking::S0_DontStart;
}

void SlimeMaker::ReadFields(const Fields& f) {
    f.GetRef("progressBar", progressBar);
    f.GetRef("progressBarUI", progressBarUI);
    f.Get("speedProgressFill_Base", speedProgressFill_Base);
    f.Get("speedProgressFill_Touch", speedProgressFill_Touch);
    f.GetRef("globalContainer", globalContainer);
    f.GetRef("S1_container", S1_container);
    f.GetRefs("tabs_textures", tabs_textures);
    f.GetRef("finger", finger);
    f.Get("startSpringForce", startSpringForce);
    f.GetRefs("tabs_colors", tabs_colors);
    ReadColorList(f, "S2_colors", S2_colors);
    f.GetAssets("S2_gradients", S2_gradients);
    f.Get("resourceSpritesPath_S2_gradients", resourceSpritesPath_S2_gradients);
    f.Get("S2_gradientsNames", S2_gradientsNames);
    f.GetRef("S3_container", S3_container);
    f.GetRefs("tabs_items", tabs_items);
    f.GetRef("btnPlay", btnPlay);
    f.Get("countSpawnItems2d", countSpawnItems2d);
    f.GetRef("toastMaker", toastMaker);
    f.Get("savedToastText", savedToastText);
    f.GetAsset("userSlimeTemplate", userSlimeTemplate);
    f.GetAsset("newSlimeTemplate", newSlimeTemplate);
    f.GetRef("userSlimesParent", userSlimesParent);
    f.GetRef("sellWindow", sellWindow);
    f.GetRef("sellCostLabelUI", sellCostLabelUI);
    f.Get("maxUserSlimes", maxUserSlimes);
    f.GetAsset("sellSound", sellSound);
}

// Clamping makes an overshoot such as 1.03 land on exactly 1, so the spring, colour and item steps
// never see a value past the end, and the bar picture stays equal to progress_.
void SlimeMaker::SetProgress(float value) {
    progress_ = Clamp01(value);
    if (Image* bar = progressBarUI.get()) bar->SetFillAmount(progress_);
}

// Null when the play controller, its active slime or the skinned renderer is missing, so callers
// test the result. The colour steps write straight into this material, which is why ChangeTexture
// gives the slime a copy of its own.
std::shared_ptr<Material> SlimeMaker::ActiveSlimeMaterial() const {
    GameObject* slime = PlayControllerLink::Instance ? PlayControllerLink::Instance->ActiveSlime() : nullptr;
    Renderer* r = slime ? slime->GetComponent<SkinnedMeshRenderer>() : nullptr;
    return r ? r->material() : nullptr;
}

// --- workflow -------------------------------------------------------------------------------

void SlimeMaker::BtnMakeSlime() {
    // Starting over leaves no bar of an earlier, abandoned run filling.
    isProgress = false;
    SetProgress(0);
    Show(progressBar, false);
    // The run has to be in S1 before a bar fills: from S0, NextStage does nothing and a full bar
    // would only close.
    stage = StageMaking::S1_ChangeTexture;
    Show(globalContainer, true);
    Show(S1_container, true);
    Show(S3_container, false);
    // A run left in the colour stage would otherwise leave its colour page open over the
    // texture panel.
    CLoseAllTabs_Colors();
    ChangeTab_Textures(0);
    Show(btnPlay, false);
}

// The number is kept even when the slime or the material is missing, because the record saved at
// the end is built from the current values and not from the slime on screen.
void SlimeMaker::ChangeTexture(int num) {
    currentTexture = num;
    GameObject* slime = PlayControllerLink::Instance ? PlayControllerLink::Instance->ActiveSlime() : nullptr;
    Renderer* r = slime ? slime->GetComponent<SkinnedMeshRenderer>() : nullptr;
    std::shared_ptr<Material> white =
        ModeLoaderLink::Instance ? ModeLoaderLink::Instance->GetMaterialLizunWhiteMode4(num) : nullptr;
    if (!r || !white) return;  // the loader has said what is missing
    // A private copy: the colour and texture changes that follow must not reach the cached
    // material every later slime starts from.
    r->SetMaterial(white->Instance());
    r->material()->SetMainColor(kGrey07);
}

// Prepares the gradient that Update later evaluates along the bar; a plain colour is not visible
// until then, while a gradient's picture goes onto the slime at once.
void SlimeMaker::ChangeColor(int num) {
    currentColor = num;
    // Numbers below the plain colour count pick a colour and the rest a gradient: with 8 plain
    // colours, 10 is gradient 2. Saved records hold this same number, so changing the count of
    // plain colours changes what stored gradient numbers mean.
    const int n = plainColorCount();
    if (num >= 0 && num < n) {
        const Color c = S2_colors[num];
        grad.SetKeys({{kGrey07, 0}, {Color(c.r, c.g, c.b, 1), 1}}, {});
        return;
    }
    if (auto sprite = GetS2Gradient(num - n); sprite && sprite->texture) {
        if (auto m = ActiveSlimeMaterial()) m->SetMainTexture(sprite->texture);
    }
    // White at both ends leaves the picture's own colours untinted. It is set even when the
    // picture did not load, so the keys of an earlier choice do not linger.
    grad.SetKeys({{Color::white(), 0}, {Color::white(), 1}}, {{0, 0}, {1, 1}});
}

void SlimeMaker::ChangeItems(int num, bool _is2d) {
    // -1 means no items. The bar is put at full here, so once StartProgress sets it running the
    // next Update completes the stage at once.
    if (num == -1) {
        currentItems = -1;
        SetProgress(1);
        return;
    }
    // One int tells both kinds apart: item 7 is stored as 7 when 2d and as 107 otherwise.
    // AddSlimeInSelect relies on the same border at 100, while the spawner gets the plain number.
    currentItems = _is2d ? num : num + 100;
    if (ChildObjectsController::Instance) ChildObjectsController::Instance->SetItem(num, _is2d);
}

// Does not reset the bar, because the full value left by ChangeItems(-1) must survive until Update
// sees it. Resetting is done where a run begins, completes or stops.
void SlimeMaker::StartProgress() {
    Show(S1_container, false);
    Show(S3_container, false);
    Show(globalContainer, false);
    isProgress = true;
    Show(progressBar, true);
}

// The bar is stopped and emptied before NextStage, so the next stage's fill begins at 0 and waits
// for its own StartProgress.
void SlimeMaker::ProgressIsComplete() {
    isProgress = false;
    Show(progressBar, false);
    SetProgress(0);
    NextStage();
}

// Moves one step along S1, S2, S3, S4. S0 and S4 are left as they are, so a further call after the
// save cannot store the same slime twice.
void SlimeMaker::NextStage() {
    switch (stage) {
        case StageMaking::S1_ChangeTexture:
            Show(globalContainer, true);
            ChangeTab_Colors(0);
            stage = StageMaking::S2_ChangeColor;
            break;
        case StageMaking::S2_ChangeColor:
            // Only the current stage's panel may take taps: the colour page closes here.
            CLoseAllTabs_Colors();
            ChangeTab_Items(0);
            Show(S3_container, true);
            Show(globalContainer, true);
            // Changes the material in place, so it too depends on the slime having its own copy.
            if (auto m = ActiveSlimeMaterial())
                StandardShaderUtils::ChangeRenderMode(*m, StandardShaderUtils::BlendMode::Opaque);
            stage = StageMaking::S3_AddObjects;
            break;
        case StageMaking::S3_AddObjects:
            // Saved as soon as the last bar completes and before the play button appears, so the
            // slime is stored whether or not the player goes on to play it.
            SaveNewSlime(currentTexture, currentColor, currentItems, currentSetting);
            Show(btnPlay, true);
            stage = StageMaking::S4_Finished;
            ShowSavedToast();
            break;
        case StageMaking::S0_DontStart:
        case StageMaking::S4_Finished:
            break;
    }
}

void SlimeMaker::ShowSavedToast() {
    if (ToastMaker* t = toastMaker.get()) t->MakeToast(savedToastText);
}

// Abandons a run without saving anything. A finished run stays in S4, since its slime is already
// stored; any other goes back to S0.
void SlimeMaker::StopMaking() {
    isProgress = false;
    Show(progressBar, false);
    SetProgress(0);
    if (stage != StageMaking::S4_Finished) stage = StageMaking::S0_DontStart;
}

namespace {

void CloseTabs(const std::vector<Ref<MakeTab>>& tabs) {
    for (const auto& t : tabs)
        if (t) t->TabSetActive(false);
}

// Closes all the tabs before checking the index, so a bad index or an unset entry leaves the panel
// with no page open, not with the previous one.
void OpenTab(const std::vector<Ref<MakeTab>>& tabs, int tabIndex, const char* panel) {
    CloseTabs(tabs);
    if (tabIndex < 0 || tabIndex >= static_cast<int>(tabs.size()) || !tabs[tabIndex]) {
        Log::Warning(std::string("SlimeMaker: no ") + panel + " tab " + std::to_string(tabIndex));
        return;
    }
    tabs[tabIndex]->TabSetActive(true);
}

}  // namespace

void SlimeMaker::CLoseAllTabs_Textures() { CloseTabs(tabs_textures); }
void SlimeMaker::CLoseAllTabs_Colors() { CloseTabs(tabs_colors); }
void SlimeMaker::CLoseAllTabs_Items() { CloseTabs(tabs_items); }
void SlimeMaker::ChangeTab_Textures(int tabIndex) { OpenTab(tabs_textures, tabIndex, "texture"); }
void SlimeMaker::ChangeTab_Colors(int tabIndex) { OpenTab(tabs_colors, tabIndex, "colour"); }
void SlimeMaker::ChangeTab_Items(int tabIndex) { OpenTab(tabs_items, tabIndex, "item"); }

// None of the run's choices travel with this call; texture, colour and items are not among its
// arguments.
void SlimeMaker::BtnPlay() {
    if (ModeLoaderLink::Instance) ModeLoaderLink::Instance->LoadGame(4, -1, 0, -1);
    else Log::Warning("SlimeMaker: no mode loader in the scene to play the slime");
}

// Takes a gradient index, not a colour number: callers subtract the plain colour count first. A
// bad index, an empty name and a picture that fails to load all give null with a warning.
std::shared_ptr<Sprite> SlimeMaker::GetS2Gradient(int index) const {
    if (index < 0 || index >= static_cast<int>(S2_gradientsNames.size()) || S2_gradientsNames[index].empty()) {
        Log::Warning("SlimeMaker: no gradient " + std::to_string(index));
        return nullptr;
    }
    const std::string path = resourceSpritesPath_S2_gradients + S2_gradientsNames[index];
    auto sprite = ResourcesLoader::LoadSprite(path);
    if (!sprite) Log::Warning("SlimeMaker: gradient picture not found: " + path);
    return sprite;
}

// Turns directly referenced sprites into names that GetS2Gradient can load by path. An unset
// sprite becomes an empty name instead of being dropped, which keeps later gradients at their
// index. Run it before Set_DeleteSprites_S2_gradients, which empties the list it reads.
void SlimeMaker::Set_SpritesNames_S2_gradient() {
    S2_gradientsNames.clear();
    for (const auto& s : S2_gradients) S2_gradientsNames.push_back(s ? s->name : std::string());
}

void SlimeMaker::Set_DeleteSprites_S2_gradients() { S2_gradients.clear(); }

// Loads each gradient only for the warnings that GetS2Gradient logs; the sprites themselves are
// dropped.
void SlimeMaker::CheckAllMaterials() {
    for (size_t i = 0; i < S2_gradientsNames.size(); ++i) GetS2Gradient(static_cast<int>(i));
}

// Keeps the number of items in step with the bar by creating just the shortfall. With 40 items at
// full and progress 0.5 the target is 20, so 17 present means 3 more. Counting what exists each
// time lets one slow frame catch up in a single call.
void SlimeMaker::FillItemsStep() {
    if (currentItems == -1) return;
    ChildObjectsController* spawner = ChildObjectsController::Instance;
    if (!spawner) return;
    const int full = spawner->IsNewMiniItems(currentItems, true) ? kMiniItemsCount : countSpawnItems2d;
    // The cast rounds down, so the full number is reached only at progress 1.
    const int target = static_cast<int>(progress_ * static_cast<float>(full));
    const int count = spawner->GetCountItems();
    if (count < target) spawner->CreateObjects(target - count);
}

// Runs only while StartProgress has the bar going. Each step moves the bar first, then applies the
// effect of the current stage at the new value.
void SlimeMaker::Update() {
    if (!isProgress) return;
    const float dt = Time::deltaTime();
    SetProgress(progress_ + speedProgressFill_Base * dt);
    // Touching adds to the base speed and does not replace it: with 0.1 and 0.3 per second, the
    // bar takes 10 seconds untouched and 2.5 seconds while touched.
    if (PlayControllerLink::Instance && PlayControllerLink::Instance->IsSlimeTouched())
        SetProgress(progress_ + speedProgressFill_Touch * dt);
    if (stage == StageMaking::S1_ChangeTexture) {
        // The slime's springiness follows the bar, halfway between the two forces at 0.5.
        if (MeshDeformer* d = MeshDeformer::Instance)
            d->springForce = Lerp(startSpringForce, endSpringForce, progress_);
    }
    if (stage == StageMaking::S2_ChangeColor) {
        // Uses the keys set by the last ChangeColor, so a colour has to be chosen before this bar
        // runs.
        if (auto m = ActiveSlimeMaterial()) m->SetMainColor(grad.Evaluate(progress_));
    }
    if (stage == StageMaking::S3_AddObjects) FillItemsStep();
    // Tested last, so the stage's effect has already been applied at progress 1. Testing earlier
    // would leave out the final colour or the last items, because completing empties the bar and
    // changes the stage.
    if (progress_ >= 1) ProgressIsComplete();
}

// --- collection -----------------------------------------------------------------------------

int SlimeMaker::StoredRecordCount() const {
    // This is the end of the index range to walk, not the number of slimes the player has, since
    // sold records stay inside it. A damaged value is bounded, so -5 reads as 0 and the loops over
    // records stay finite.
    const int stored = Store::GetInt(kCountUserSlimesKey, 0);
    if (stored >= 0 && stored <= kMaxRecordIndex) return stored;
    if (warnedCount_ != stored) {  // the new-slime entry asks every second: say it once
        warnedCount_ = stored;
        Log::Warning("SlimeMaker: stored " + kCountUserSlimesKey + " " + std::to_string(stored) +
                     " is out of range; reading it as " + std::to_string(stored < 0 ? 0 : kMaxRecordIndex));
    }
    return stored < 0 ? 0 : kMaxRecordIndex;
}

// A missing key reads as 0, so this alone cannot tell an unused index from a real slime; callers
// ask RecordExists first.
UserSlimeRecord SlimeMaker::ReadRecord(int n) {
    UserSlimeRecord r;
    r.texture = Store::GetInt(UserSlimeKey(n, UserSlimeField::Texture), 0);
    r.color = Store::GetInt(UserSlimeKey(n, UserSlimeField::Color), 0);
    r.items = Store::GetInt(UserSlimeKey(n, UserSlimeField::Item), 0);
    r.settings = Store::GetInt(UserSlimeKey(n, UserSlimeField::Settings), 0);
    return r;
}

bool SlimeMaker::RecordExists(int n) {
    // A missing flag counts as existing, because SaveNewSlime does not write it; only a sale does,
    // with 0.
    if (Store::GetInt(UserSlimeKey(n, UserSlimeField::IsExist), 1) != 1) return false;
    // Every save writes the four value keys; an index with none of them was never saved
    // (a count raised by a damaged store), and is not a slime of all zeros.
    for (UserSlimeField f :
         {UserSlimeField::Texture, UserSlimeField::Color, UserSlimeField::Item, UserSlimeField::Settings})
        if (Store::HasKey(UserSlimeKey(n, f))) return true;
    return false;
}

// Checks a record against the tables in the scene so that later lookups get indexes they can
// serve. A missing mode loader or preset table skips its upper check instead of failing the
// record. The reason is written only when the result is false.
bool SlimeMaker::IsShowableRecord(const UserSlimeRecord& r, std::string& why) const {
    const int textures = ModeLoaderLink::Instance ? ModeLoaderLink::Instance->CountTexturesMode4() : -1;
    if (r.texture < 0 || (textures >= 0 && r.texture >= textures)) {
        why = "texture index " + std::to_string(r.texture) + " is not in the list of " + std::to_string(textures);
        return false;
    }
    if (r.color < 0 || r.color >= colorCount()) {
        why = "colour index " + std::to_string(r.color) + " is past the " + std::to_string(colorCount()) +
              " colours and gradients";
        return false;
    }
    // -1 is no item, -19 to -10 and everything from 0 up are accepted, so -5 and -20 are refused.
    // There is no upper limit here, as numbers from 100 are the items that are not 2d.
    const bool itemKnown = r.items == -1 || (r.items >= -19 && r.items <= -10) || r.items >= 0;
    if (!itemKnown) {
        why = "item number " + std::to_string(r.items) + " names no item";
        return false;
    }
    const SlimeSettings* presets = SlimeSettings::Instance;
    if (presets && (r.settings < 0 || r.settings >= static_cast<int>(presets->slimeSettings.size()))) {
        why = "preset " + std::to_string(r.settings) + " is not in the preset table";
        return false;
    }
    return true;
}

void SlimeMaker::SaveNewSlime(int _texture, int _color, int _items, int _settings) {
    // A negative stored count starts the search at 0.
    int n = std::max(Store::GetInt(kCountUserSlimesKey, 0), 0);
    // Indices are never reused. A count that went back (a damaged store) must not make this
    // save overwrite a slime the player still has, so a taken index is stepped over.
    while (Store::HasKey(UserSlimeKey(n, UserSlimeField::Texture)) ||
           Store::HasKey(UserSlimeKey(n, UserSlimeField::IsExist)))
        ++n;
    Store::SetInt(UserSlimeKey(n, UserSlimeField::Texture), _texture);
    Store::SetInt(UserSlimeKey(n, UserSlimeField::Color), _color);
    Store::SetInt(UserSlimeKey(n, UserSlimeField::Item), _items);
    Store::SetInt(UserSlimeKey(n, UserSlimeField::Settings), _settings);
    // Written last and from the index really used: with a stored count of 3 and index 3 taken, the
    // slime goes to 4 and the count becomes 5. If writing stops before this, the next save finds
    // the texture key and steps over the partial record.
    Store::SetInt(kCountUserSlimesKey, n + 1);
}

// Applies the same two tests as LoadUserSlimes, so sold and unshowable records take no place under
// maxUserSlimes. It reads the store for the whole index range on each call, so the cost grows with
// the slimes ever made.
int SlimeMaker::GetCountUserSlimes() const {
    const int count = StoredRecordCount();
    int n = 0;
    std::string why;
    for (int i = 0; i < count; ++i)
        if (RecordExists(i) && IsShowableRecord(ReadRecord(i), why)) ++n;
    return n;
}

bool SlimeMaker::IsCanMakeNewSlimes() const { return GetCountUserSlimes() < maxUserSlimes; }

void SlimeMaker::EnableGrid() {
    GameObject* parent = userSlimesParent.get();
    UiGrid* grid = parent ? parent->GetComponent<UiGrid>() : nullptr;
    if (!grid) return;
    // Enabling is how the grid is asked for a new layout; it turns itself off afterwards.
    grid->SetEnabled(false);
    grid->SetEnabled(true);
}

// Rebuilds the collection from nothing: the old children go, the new-slime entry is made first,
// then one cup per showable record in index order. A missing entry template is only warned about,
// and the cups still follow.
void SlimeMaker::LoadUserSlimes() {
    GameObject* parent = userSlimesParent.get();
    if (!parent) {
        Log::Warning("SlimeMaker: no parent for the collection's cups");
        return;
    }
    for (Transform* child : parent->transform()->children()) Destroy(child->gameObject());
    if (GameObject* entry = newSlimeTemplate ? Instantiate(*newSlimeTemplate, parent->transform()) : nullptr) {
        entry->name = "NewSlime";
        entry->transform()->localPosition = Vector3{};
        entry->transform()->localRotation = Quaternion::identity();
        entry->SetActive(true);
    } else {
        Log::Warning("SlimeMaker: no new-slime entry template");
    }
    EnableGrid();
    const int count = StoredRecordCount();
    for (int n = 0; n < count; ++n) {
        // Sold and never saved indexes are passed over silently; only a record that exists but
        // cannot be shown gets a warning.
        if (!RecordExists(n)) continue;
        const UserSlimeRecord r = ReadRecord(n);
        std::string why;
        if (!IsShowableRecord(r, why)) {
            // Left in the store as it is: a later version may know how to show it.
            Log::Warning("SlimeMaker: user slime " + std::to_string(n) + " cannot be shown (" + why + "); skipped");
            continue;
        }
        AddSlimeInSelect(r.texture, r.color, r.items, r.settings, n);
    }
}

// Builds one cup from a record. The object's name and the cup's settings both carry the record
// index, which stays the same however many earlier slimes have been sold.
void SlimeMaker::AddSlimeInSelect(int _texture, int _color, int _items, int _settings, int _indexPP) {
    GameObject* parent = userSlimesParent.get();
    GameObject* go = parent && userSlimeTemplate ? Instantiate(*userSlimeTemplate, parent->transform()) : nullptr;
    if (!go) {
        Log::Warning("SlimeMaker: no cup template or parent for the collection");
        return;
    }
    go->name = "UserSlime_" + std::to_string(_indexPP);
    go->SetActive(true);
    UserSlime* cup = go->GetComponent<UserSlime>();
    if (!cup) {
        Log::Warning("SlimeMaker: the cup template has no UserSlime");
        return;
    }
    const int c = plainColorCount();
    Color tint = Color::white();
    // A plain colour becomes the tint. A gradient keeps the tint white and hands the cup its
    // picture, after the number is turned back into a gradient index.
    if (_color >= 0 && _color < c) tint = S2_colors[_color];
    else cup->SetGradient(GetS2Gradient(_color - c));
    ChildObjectsController* spawner = ChildObjectsController::Instance;
    std::shared_ptr<Sprite> item;
    // Numbers from 100 are not 2d and -1 is no item, so neither has a 2d picture and the cup gets
    // null. The negative numbers below -1 do go to the spawner.
    if (_items != -1 && _items < 100 && spawner) item = spawner->Get2dSprite(_items);
    cup->SetSlimeSettings(_texture, _color, _items, _settings, _indexPP);
    std::shared_ptr<Sprite> picture =
        ModeLoaderLink::Instance ? ModeLoaderLink::Instance->GetSpriteLizunWhiteMode4(_texture) : nullptr;
    cup->SetSlime(picture, tint, item, spawner && spawner->IsNewMiniItems(_items, true));
    EnableGrid();
}

// Only remembers the cup and the price; the store and the wallet change in BtnSell_Yes. Fixing the
// price here makes the amount on the label the amount paid.
void SlimeMaker::OpenWindowSelling(UserSlime* userSlime) {
    Show(sellWindow, true);
    sellingNowCost = kSellCost;
    if (Label* l = sellCostLabelUI.get()) l->SetText(std::to_string(sellingNowCost));
    sellingNowSlime = userSlime;
}

void SlimeMaker::BtnSell_Yes() {
    UserSlime* cup = sellingNowSlime.get();
    if (!cup) {
        // The window is only opened with a cup; a confirm without one (a script, a cup
        // destroyed meanwhile) sells nothing and pays nothing.
        Log::Warning("SlimeMaker: no slime is being sold");
        Show(sellWindow, false);
        return;
    }
    // The record is marked sold before the cup reacts and the money is added, so a rebuilt
    // collection no longer shows it.
    SellSlime(cup->currentIndexPP);
    cup->SlimeWasSell();
    if (sellSound && SoundPlayer::Instance) SoundPlayer::Instance->PlaySound(sellSound);
    if (RewardedVideoController::Instance) RewardedVideoController::Instance->AddCurrency(sellingNowCost, -1);
    else Log::Warning("SlimeMaker: no wallet in the scene; the sale pays nothing");
    Show(sellWindow, false);
    // Forgetting the cup sends a second confirm to the early exit above, so one sale cannot pay
    // twice.
    sellingNowSlime = nullptr;
}

// Leaves the record and the wallet as they were.
void SlimeMaker::BtnSell_No() {
    Show(sellWindow, false);
    sellingNowSlime = nullptr;
}

// Only flags the record. Its value keys remain, so RecordExists says no while SaveNewSlime still
// sees the index as taken.
void SlimeMaker::SellSlime(int _indexPP) { Store::SetInt(UserSlimeKey(_indexPP, UserSlimeField::IsExist), 0); }

// Empties the whole store, not just the slime records. Cups already on screen stay until
// LoadUserSlimes runs again.
void SlimeMaker::DeleteAllPlayerData() {
    Store::DeleteAll();
    Store::Save();
    // The wallet keeps its balance in memory too; without this the next coin would write the
    // old balance back.
    if (RewardedVideoController::Instance) RewardedVideoController::Instance->currency = 0;
}

// --- dump and messages ----------------------------------------------------------------------

bool SlimeMaker::DumpState(DumpWriter& out) const {
    out.Set("stage", StageMakingName(stage));
    out.Set("progress", progress_);
    out.Set("isProgress", isProgress);
    out.Set("currentTexture", currentTexture);
    out.Set("currentColor", currentColor);
    out.Set("currentItems", currentItems);
    out.Set("currentSetting", currentSetting);
    // Counts the slimes that can be shown, so it may be lower than the stored count.
    out.Set("userSlimes", GetCountUserSlimes());
    out.Set("sellWindowShown", sellWindow && sellWindow->activeSelf());
    out.Set("canMakeNewSlimes", IsCanMakeNewSlimes());
    return true;
}

// Maps a message name to the method of that name and returns false for an unknown one. Names must
// match exactly, including the capitals in CLoseAllTabs. ChangeItems sent this way always means a
// 2d item.
bool SlimeMaker::OnMessage(const std::string& name, const MessageArg& arg) {
    const int i = arg.AsInt();
    if (name == "BtnMakeSlime") BtnMakeSlime();
    else if (name == "ChangeTexture") ChangeTexture(i);
    else if (name == "ChangeColor") ChangeColor(i);
    else if (name == "ChangeItems") ChangeItems(i, true);
    else if (name == "StartProgress") StartProgress();
    else if (name == "ProgressIsComplete") ProgressIsComplete();
    else if (name == "NextStage") NextStage();
    else if (name == "ChangeTab_Textures") ChangeTab_Textures(i);
    else if (name == "ChangeTab_Colors") ChangeTab_Colors(i);
    else if (name == "ChangeTab_Items") ChangeTab_Items(i);
    else if (name == "CLoseAllTabs_Textures") CLoseAllTabs_Textures();
    else if (name == "CLoseAllTabs_Colors") CLoseAllTabs_Colors();
    else if (name == "CLoseAllTabs_Items") CLoseAllTabs_Items();
    else if (name == "BtnPlay") BtnPlay();
    else if (name == "StopMaking") StopMaking();
    else if (name == "LoadUserSlimes") LoadUserSlimes();
    else if (name == "BtnSell_Yes") BtnSell_Yes();
    else if (name == "BtnSell_No") BtnSell_No();
    else if (name == "SellSlime") SellSlime(i);
    else if (name == "DeleteAllPlayerData") DeleteAllPlayerData();
    else if (name == "CheckAllMaterials") CheckAllMaterials();
    else return false;
    return true;
}

}  // namespace gloop
