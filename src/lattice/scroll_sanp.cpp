/*
 * Shows the level buttons of one category at a time, with a lock on levels whose stored video
 * count is too low. OnFindIndexes turns the stored category number into a range of levels, then
 * clears and rebuilds the buttons. A lock sends a video request whose successful answer raises the
 * level's count in the store, while an open button stores its level number and loads the waiting
 * scene. _Btns and levels_ are filled and cleared together, so one position serves both.
 */
#include "lattice/scroll_sanp.h"

#include <algorithm>
#include <numeric>

#include <nlohmann/json.hpp>

#include "lattice/level_keys.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/ui/widgets.h"

namespace gloop {

ScrollSanp* ScrollSanp::Instance = nullptr;

namespace {
// Finds the lock by its place as first child, not by name. Null covers a missing button, one
// without children and a child without a Button, so callers test the result.
Button* LockOf(GameObject* button) {
    if (!button || button->transform()->childCount() == 0) return nullptr;
    return button->transform()->GetChild(0)->gameObject()->GetComponent<Button>();
}
}  // namespace

void ScrollSanp::ReadFields(const Fields& f) {
    f.GetAssets("_sprites", _sprites);
    f.GetRef("ScrollPanel", ScrollPanel);
    f.GetRef("buttonTemplate", buttonTemplate);
    f.Get("videoCountArray", videoCountArray);
    f.Get("_countArray", _countArray);
    f.GetRef("TypeBarPanel", TypeBarPanel);
}

void ScrollSanp::Awake() {
    Instance = this;
    // Seeds the first category just once; a category stored earlier is kept and Start opens it.
    if (!Store::HasKey(LevelKeys::kTypeIndex)) {
        Store::SetInt(LevelKeys::kTypeIndex, 1);
        Store::Save();
    }
}

void ScrollSanp::Start() { OnFindIndexes(Store::GetInt(LevelKeys::kTypeIndex, 1)); }

void ScrollSanp::OnDestroy() {
    // Another picker may have claimed Instance in its own Awake, and this one must not clear that.
    if (Instance == this) Instance = nullptr;
}

void ScrollSanp::Update() {
    // The host shows its exit pop-up.
    if (Input::GetKeyDown(KeyCode::Escape))
        ExternalInterfaceHandler::Instance()->SendRequest(eEXTERNAL_REQ_TYPE::ApplicationQuit, "", nullptr);
}

void ScrollSanp::OnFindIndexes(int index) {
    // Stored first because ChangeButtonSelectedImage reads the category from the store instead of
    // taking it as an argument.
    Store::SetInt(LevelKeys::kTypeIndex, index);
    ChangeButtonSelectedImage();
    // Category c holds the levels after the first (entries before it) levels.
    auto sum = [this](int entries) {
        const int n = std::clamp(entries, 0, static_cast<int>(_countArray.size()));
        return std::accumulate(_countArray.begin(), _countArray.begin() + n, 0);
    };
    // With _countArray {10, 8, 12}, category 2 gives start 10 and end 18, which are levels 11 to
    // 18. Category 5 clamps both sums to 30 and shows an empty list, as does an index below 1.
    startIndex = index < 1 ? 0 : sum(index - 1);
    const int end = index < 1 ? 0 : sum(index);
    ClearButtons();
    OnCreateButtons(startIndex, end);
    if (GameObject* panel = ScrollPanel.get()) {
        // The grid places the new buttons before the scroll view is reset below.
        if (auto* grid = panel->GetComponent<UiGrid>()) grid->Reposition();
        // A new category starts at its top.
        Transform* parent = panel->transform()->parent();
        if (auto* view = parent ? parent->gameObject()->GetComponent<ScrollView>() : nullptr) view->ResetPosition();
    }
}

void ScrollSanp::ChangeButtonSelectedImage() {
    GameObject* bar = TypeBarPanel.get();
    if (!bar) return;
    Transform* t = bar->transform();
    const int tabs = std::min(4, t->childCount());
    auto marker = [t](int tab) -> GameObject* {
        Transform* tabT = t->GetChild(tab);
        return tabT->childCount() > 0 ? tabT->GetChild(0)->gameObject() : nullptr;
    };
    // All markers go off first, so a stored category without a tab leaves none lit.
    for (int i = 0; i < tabs; ++i)
        if (GameObject* m = marker(i)) m->SetActive(false);
    const int selected = Store::GetInt(LevelKeys::kTypeIndex, 1) - 1;
    if (selected >= 0 && selected < tabs)
        if (GameObject* m = marker(selected)) m->SetActive(true);
}

void ScrollSanp::ClearButtons() {
    for (Ref<Button>& b : _Btns)
        if (Button* button = b.get()) Destroy(button->gameObject());
    _Btns.clear();
    levels_.clear();
}

void ScrollSanp::OnCreateButtons(int start, int end) {
    GameObject* templ = buttonTemplate.get();
    if (!templ) {
        Log::Warning("ScrollSanp: no button template; no levels are shown");
        return;
    }
    Transform* parent = ScrollPanel ? ScrollPanel->transform() : nullptr;
    for (int i = start; i < end; ++i) {
        // i is 0-based and indexes the arrays; n is the 1-based level number used in names, store
        // keys and handlers. For i = 10 the button is "Level11" and its picture is _sprites[10].
        const int n = i + 1;
        GameObject* copy = Instantiate(templ, parent);
        copy->name = "Level" + std::to_string(n);
        copy->SetActive(true);
        auto* button = copy->GetComponent<Button>();
        if (auto* picture = copy->GetComponent<Image>()) {
            if (i < static_cast<int>(_sprites.size())) {
                picture->sprite = _sprites[static_cast<size_t>(i)];
            } else if (!warnedSprites_) {
                // Stays set across category changes, so a short picture list is logged once per
                // picker.
                warnedSprites_ = true;
                Log::Warning("ScrollSanp: no picture for level " + std::to_string(n) + " and after");
            }
        }
        Button* lock = LockOf(copy);
        // A level past the end of the array needs no videos. With 2 needed, a stored count of 1
        // keeps the lock and 2 opens the level.
        const int needed = i < static_cast<int>(videoCountArray.size()) ? videoCountArray[static_cast<size_t>(i)] : 0;
        // The handlers keep this Ref and test it, so a click after the picker is gone does
        // nothing.
        Ref<ScrollSanp> self(this);
        if (Store::GetInt(LevelKeys::Item(n), 0) < needed) {
            if (lock) {
                lock->gameObject()->SetActive(true);
                lock->RemoveAllListeners();
                lock->AddOnClick([self, n] {
                    if (self) self->OnClickWatchVideo(n);
                });
            }
            // IsLocked reads this flag, so it must agree with the lock's visibility.
            if (button) button->interactable = false;
        } else {
            if (lock) lock->gameObject()->SetActive(false);
            if (button) {
                button->interactable = true;
                button->RemoveAllListeners();
                button->AddOnClick([self, n] {
                    if (self) self->OnClick(n);
                });
            }
        }
        // Added even when the copy has no Button, because a skipped entry would shift _Btns
        // against levels_.
        _Btns.emplace_back(button);
        levels_.push_back(n);
    }
}

void ScrollSanp::OnClick(int buttonIndex) {
    // LoadScene receives just a scene name, so the chosen level travels in the store and must be
    // there before the load.
    Store::SetInt(LevelKeys::kSlimeIndex, buttonIndex);
    Store::SetString(LevelKeys::kLastScene, LevelKeys::kLevelScene);
    Store::Save();
    SceneManager::LoadScene(LevelKeys::kWaitingScene);
}

void ScrollSanp::OnClickWatchVideo(int buttonIndex) {
    Ref<ScrollSanp> self(this);
    // The level number goes out as text and is read back from the answer, so no pending request is
    // remembered here.
    ExternalInterfaceHandler::Instance()->SendRequest(
        eEXTERNAL_REQ_TYPE::Show_Video_Ads, std::to_string(buttonIndex),
        [self](eEXTERNAL_REQ_TYPE kind, const std::string& data, const std::string& result) {
            // The answer may come after the picker is gone.
            if (self) self->VideoAdsCallBack(kind, data, result);
        });
}

void ScrollSanp::VideoAdsCallBack(eEXTERNAL_REQ_TYPE, const std::string& requestedId,
                                  const std::string& receivedStatus) {
    if (receivedStatus != "true") return;
    int n = 0;
    if (!LevelKeys::ParseNumber(requestedId, n)) return;
    const std::string key = LevelKeys::Item(n);
    Store::SetInt(key, Store::GetInt(key, 0) + 1);
    // The button sits at n - startIndex - 1 while its category is shown; after a change of
    // category the count is stored and the list shows the level as it stands.
    const int position = n - startIndex - 1;
    // With startIndex 10, level 13 gives position 2, where levels_ holds 13. If the list has moved
    // on to startIndex 18, the position is -6 and no button is touched.
    if (position >= 0 && position < static_cast<int>(levels_.size()) && levels_[static_cast<size_t>(position)] == n)
        Unlock(static_cast<size_t>(position), n);
}

// Changes the shown button in place to the state OnCreateButtons gives an open level, so the list
// is not rebuilt. The caller must have checked position against the list.
void ScrollSanp::Unlock(size_t position, int n) {
    Button* button = _Btns[position].get();
    if (!button) return;
    if (Button* lock = LockOf(button->gameObject())) lock->gameObject()->SetActive(false);
    button->interactable = true;
    button->RemoveAllListeners();
    Ref<ScrollSanp> self(this);
    button->AddOnClick([self, n] {
        if (self) self->OnClick(n);
    });
}

bool ScrollSanp::IsLocked(int n) const {
    for (size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i] != n) continue;
        Button* b = _Btns[i].get();
        // Answers from the button as shown, not from the stored counts; an entry without a button
        // counts as unlocked.
        return b && !b->interactable;
    }
    return false;
}

// The argument is a category for OnTypeSelectionClicked and a level number for the other two; an
// unknown name returns false.
bool ScrollSanp::OnMessage(const std::string& name, const MessageArg& arg) {
    if (name == "OnTypeSelectionClicked") OnTypeSelectionClicked(arg.AsInt());
    else if (name == "OnClick") OnClick(arg.AsInt());
    else if (name == "OnClickWatchVideo") OnClickWatchVideo(arg.AsInt());
    else return false;
    return true;
}

bool ScrollSanp::DumpState(DumpWriter& out) const {
    out.Set("typeIndex", Store::GetInt(LevelKeys::kTypeIndex, 1));
    out.Set("startIndex", startIndex);
    out.json()["buttons"] = levels_;
    // Holds level numbers, not positions: with levels 11 to 13 shown and 12 locked, it is [12].
    std::vector<int> locked;
    for (int n : levels_)
        if (IsLocked(n)) locked.push_back(n);
    out.json()["locked"] = locked;
    return true;
}

}  // namespace gloop
