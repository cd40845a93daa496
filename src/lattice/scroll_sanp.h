// The level picker: a scrolling list of level picture buttons in four categories chosen
// with a tab bar; some levels open only after rewarded videos.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/external_interface_handler.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class Button;

class ScrollSanp : public Behaviour {
public:
    static ScrollSanp* Instance;

    std::vector<std::shared_ptr<Sprite>> _sprites;  ///< level n shows entry n - 1
    Ref<GameObject> ScrollPanel;                    ///< parent of the level buttons
    Ref<GameObject> buttonTemplate;                 ///< its first child is the lock button
    std::vector<int> videoCountArray;               ///< videos level n needs: entry n - 1
    std::vector<int> _countArray;                   ///< levels per category, in order
    Ref<GameObject> TypeBarPanel;                   ///< children 0..3: the tabs, each with its marker first
    std::vector<Ref<Button>> _Btns;                 ///< the buttons shown, in order
    int startIndex = 0;                             ///< 0-based index of the first level shown

    /// The category tabs (1..4).
    void OnTypeSelectionClicked(int index) { OnFindIndexes(index); }
    /// Plays level `buttonIndex`: stores it and goes through the waiting scene.
    void OnClick(int buttonIndex);
    /// A lock: asks for a rewarded video for level `buttonIndex`.
    void OnClickWatchVideo(int buttonIndex);
    void VideoAdsCallBack(eEXTERNAL_REQ_TYPE reqType, const std::string& requestedId,
                          const std::string& receivedStatus);

    /// Shows category `index`: stores it, marks its tab, rebuilds the buttons.
    void OnFindIndexes(int index);
    void ClearButtons();
    void OnCreateButtons(int start, int end);
    void ChangeButtonSelectedImage();
    /// Level number of each shown button, in order.
    const std::vector<int>& shownLevels() const { return levels_; }
    /// Whether the shown button of level n is locked; false when it is not shown.
    bool IsLocked(int n) const;

    void ReadFields(const Fields& f) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
    bool DumpState(DumpWriter& out) const override;

private:
    void Unlock(size_t position, int n);
    std::vector<int> levels_;  // parallel to _Btns
    bool warnedSprites_ = false;
};

}  // namespace gloop
