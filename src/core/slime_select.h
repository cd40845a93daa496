// The mode loader: switches between the selection screens, the slime maker and the play
// screen, and loads a game mode onto the slime (preset, dress, items) before opening play.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "maker/play_link.h"
#include "platform/engine/material.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"
#include "util/select_lizun.h"

namespace gloop {

class Optim_Select;
class TabMode;

class SlimeSelect : public Behaviour, public ModeLoaderLink, public ModeSelectLink {
public:
    static SlimeSelect* Instance;

    inline static const std::string kLastSelectKey = "LastSelect";
    /// The drawing mode's preset, whatever preset a caller passes for mode 3.
    static constexpr int kDrawingPreset = 31;

    Ref<GameObject> selectContainer;
    Ref<GameObject> gameContainer;
    Ref<GameObject> select_3;
    Ref<GameObject> select_4;
    Ref<GameObject> selectContainer_3;
    std::shared_ptr<Material> material_Lizun_mode_3;
    Ref<GameObject> meshCenter;  ///< a child of the slime: the point the drawing mode centres
    Ref<GameObject> btnDrawUI;
    Ref<GameObject> mode3_simpleColors;
    Ref<GameObject> mode3_mixingGame;
    Ref<GameObject> selectBackGround;
    Ref<GameObject> makerContainer;
    std::vector<Ref<GameObject>> offObjectsInMaker;
    std::string resourcePath_mode_4_Materials;
    std::vector<std::string> materialsNames_WhiteMode4;
    std::string resourcePath_mode_4_Sprites;
    std::vector<std::string> spritesNames_WhiteMode4;

    /// The ready-made slimes' screen and the catalogue that fills it when it opens.
    Ref<GameObject> select_1;
    Ref<Optim_Select> optim_Select;
    /// The looks of the ready-made slimes (modes 1 and 10), by catalogue index: material
    /// resourcePath_catalogue_Materials + materialsNames_Catalogue[index].
    std::string resourcePath_catalogue_Materials;
    std::vector<std::string> materialsNames_Catalogue;
    /// The selection screen's tabs for select_1, select_4 and selectContainer_3; the one of
    /// the shown screen is on.
    std::vector<Ref<TabMode>> screenTabs;

    // ModeLoaderLink, ModeSelectLink
    void LoadGame(int _mode, int _itemIndex, int _settingsNum, int _itemsNum) override;
    GameObject* MixingGamePanel() const override { return mode3_mixingGame.get(); }
    void LoadGame_Mode4(int _texture, int _color, int _items, int _settings) override;
    void OpenMaker() override;
    std::shared_ptr<Material> GetMaterialLizunWhiteMode4(int index) override;
    std::shared_ptr<Sprite> GetSpriteLizunWhiteMode4(int index) override;
    int CountTexturesMode4() const override { return static_cast<int>(materialsNames_WhiteMode4.size()); }

    /// Opens play: SlimeGame.Open, then the play screen.
    void LoadGame();
    /// Mode 3 with the panels of plain drawing or of the mixing game.
    void LoadGame_Mode3(bool isMixingGame);
    /// Enters the drawing mode: plain drawing on a white canvas, or the mixing game.
    void ShowSelect_03(bool isMixingGame);
    void ShowSelect_03_JustDraw() { ShowSelect_03(false); }
    void ShowSelect_03_MixingColors() { ShowSelect_03(true); }
    /// Shows the ready-made slimes and refills their catalogue.
    void ShowSelect_01();
    void ShowSelect_04();
    void OpenSelectContainer_Mode3();
    void ShowSelect();
    void ShowGame();
    void CloseSelects();
    void CheckAllMaterials();
    /// Shows or hides the drawing tools; showing them turns painting on.
    void BtnDrawing();
    /// A ready-made slime's material for its catalogue index; null (with a warning) outside
    /// the list.
    std::shared_ptr<Material> GetMaterialCatalogue(int index);
    /// Moves the slime, keeping rotation and scale, so that meshCenter lands on x = y = 0 of
    /// the slime's parent space.
    void CenterSlime();
    /// The name of the screen shown now ("" before any).
    std::string ShownScreen() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void ReadFields(const Fields& f) override;
    bool DumpState(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;

private:
    void CreateItems(int itemsNum);
    GameObject* Slime() const;
    /// Puts the tab of `screen` on and the others off.
    void MarkScreenTab(const Ref<GameObject>& screen);
    /// The painter maps the whole screen onto the canvas, so in the drawing mode the camera
    /// looks straight at the canvas and frames its height exactly (its width follows from the
    /// aspect-ratio scale); every other screen gets the camera's own placement back.
    void FitCameraToCanvas();
    void RestoreCamera();
    /// The slime in play fits the screen below the top bar whatever the screen's shape, by the
    /// camera's own fit; the maker and the drawing mode place the camera themselves.
    void FitCameraToSlime(bool on);

    bool cameraKept_ = false;
    Vector3 cameraPosition_;
};

}  // namespace gloop
