// The slime maker: three timed stages (texture, colour, items) that build a slime, and the
// collection of made slimes kept in the store, with selling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maker/color_gradient.h"
#include "platform/engine/audio.h"
#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/resources.h"
#include "platform/engine/texture.h"

namespace gloop {

class Image;
class Label;
class Material;
class MakeTab;
class ToastMaker;
class UserSlime;

enum class StageMaking : int32_t {
    S0_DontStart = 0,
    S1_ChangeTexture = 1,
    S2_ChangeColor = 2,
    S3_AddObjects = 3,
    S4_Finished = 4,
};
const char* StageMakingName(StageMaking stage);

/// The values of one stored slime record.
struct UserSlimeRecord {
    int texture = 0;
    int color = 0;
    int items = 0;
    int settings = 0;
};

/// The parts of a stored record's key after "UserSlime_" + n.
enum class UserSlimeField { Texture, Color, Item, Settings, IsExist };

class SlimeMaker : public Behaviour {
public:
    static SlimeMaker* Instance;

    // Stored keys of the collection, spelled here only.
    inline static const std::string kCountUserSlimesKey = "CountUserSlimes";
    /// "UserSlime_" + n + "_Texture" and the other fields of record n.
    static std::string UserSlimeKey(int n, UserSlimeField field);
    /// A sale pays this much, whatever the slime.
    static constexpr int kSellCost = 100;
    /// Record indices at or above this are never read: a damaged count cannot make the
    /// collection walk billions of keys.
    static constexpr int kMaxRecordIndex = 10000;
    /// Items of a finished slime's mini-item choice.
    static constexpr int kMiniItemsCount = 300;

    // --- workflow (in declaration order) ---
    Ref<GameObject> progressBar;
    Ref<Image> progressBarUI;  ///< its fill amount always equals progress
    bool isProgress = false;
    float speedProgressFill_Base = 0.05f;   ///< per second
    float speedProgressFill_Touch = 0.15f;  ///< extra per second while the slime is touched
    StageMaking stage = StageMaking::S0_DontStart;
    Ref<GameObject> globalContainer;
    Ref<GameObject> S1_container;
    std::vector<Ref<MakeTab>> tabs_textures;
    Ref<GameObject> finger;
    float startSpringForce = 50;
    float endSpringForce = 0;
    std::vector<Ref<MakeTab>> tabs_colors;
    std::vector<Color> S2_colors;
    std::vector<std::shared_ptr<Sprite>> S2_gradients;  ///< authoring only; empty when shipped
    std::string resourceSpritesPath_S2_gradients;
    std::vector<std::string> S2_gradientsNames;
    Ref<GameObject> S3_container;
    std::vector<Ref<MakeTab>> tabs_items;
    int currentTexture = 0;
    int currentColor = 0;
    int currentItems = -1;
    int currentSetting = 0;
    ColorGradient grad;
    Ref<GameObject> btnPlay;
    int countSpawnItems2d = 20;
    /// Shows the "saved" note when a slime has been kept (ours; optional).
    Ref<ToastMaker> toastMaker;
    std::string savedToastText = "Saved to your collection";

    // --- collection ---
    std::shared_ptr<Prefab> userSlimeTemplate;  ///< the cup of one saved slime (carries a UserSlime)
    std::shared_ptr<Prefab> newSlimeTemplate;   ///< the entry that starts a new slime
    Ref<GameObject> userSlimesParent;           ///< parent of the cups, with a grid
    Ref<GameObject> sellWindow;
    Ref<Label> sellCostLabelUI;
    Ref<UserSlime> sellingNowSlime;
    int sellingNowCost = 0;
    int maxUserSlimes = 12;
    /// Played when a sale is confirmed (ours; optional).
    std::shared_ptr<AudioClip> sellSound;

    float progress() const { return progress_; }
    /// Clamps to 0..1 and moves the bar with it.
    void SetProgress(float value);

    void BtnMakeSlime();
    void ChangeTexture(int num);
    void ChangeColor(int num);
    void ChangeItems(int num, bool _is2d);
    void StartProgress();
    void ProgressIsComplete();
    void NextStage();
    void ChangeTab_Textures(int tabIndex);
    void ChangeTab_Colors(int tabIndex);
    void ChangeTab_Items(int tabIndex);
    void CLoseAllTabs_Textures();
    void CLoseAllTabs_Colors();
    void CLoseAllTabs_Items();
    void BtnPlay();
    /// Stops a run that the player leaves half way: the bar stops and nothing is saved
    /// (ours: the maker's back button).
    void StopMaking();
    /// The gradient picture number index (a colour index minus the plain-colour count);
    /// null with a warning outside the list.
    std::shared_ptr<Sprite> GetS2Gradient(int index) const;
    int plainColorCount() const { return static_cast<int>(S2_colors.size()); }
    int colorCount() const { return plainColorCount() + static_cast<int>(S2_gradientsNames.size()); }
    // Authoring operations.
    void Set_SpritesNames_S2_gradient();
    void Set_DeleteSprites_S2_gradients();
    void CheckAllMaterials();

    // --- collection ---
    void SaveNewSlime(int _texture, int _color, int _items, int _settings);
    int GetCountUserSlimes() const;
    bool IsCanMakeNewSlimes() const;
    void LoadUserSlimes();
    void AddSlimeInSelect(int _texture, int _color, int _items, int _settings, int _indexPP);
    void OpenWindowSelling(UserSlime* userSlime);
    void BtnSell_Yes();
    void BtnSell_No();
    void SellSlime(int _indexPP);
    /// Deletes every key of the store, coins and unlocked items included. No game flow
    /// calls it.
    void DeleteAllPlayerData();

    /// "CountUserSlimes" as a safe loop bound: negative reads as 0, a value past
    /// kMaxRecordIndex as kMaxRecordIndex (each with a warning).
    int StoredRecordCount() const;
    /// Whether record n can be shown: its texture, colour, item and preset numbers lie in
    /// the lists. When not, `why` says what is wrong.
    bool IsShowableRecord(const UserSlimeRecord& r, std::string& why) const;
    static UserSlimeRecord ReadRecord(int n);
    /// Sold or never saved: "_IsExist" reads 0, or the record has none of its value keys.
    static bool RecordExists(int n);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    static void Show(const Ref<GameObject>& go, bool on);
    void FillItemsStep();
    void ShowSavedToast();
    std::shared_ptr<Material> ActiveSlimeMaterial() const;
    void EnableGrid();
    float progress_ = 0;
    mutable int warnedCount_ = 0;
};

}  // namespace gloop
