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

namespace gloop {

class SlimeSelect : public Behaviour, public ModeLoaderLink {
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

    // ModeLoaderLink
    void LoadGame(int _mode, int _itemIndex, int _settingsNum, int _itemsNum) override;
    void LoadGame_Mode4(int _texture, int _color, int _items, int _settings) override;
    void OpenMaker() override;
    std::shared_ptr<Material> GetMaterialLizunWhiteMode4(int index) override;
    std::shared_ptr<Sprite> GetSpriteLizunWhiteMode4(int index) override;
    int CountTexturesMode4() const override { return static_cast<int>(materialsNames_WhiteMode4.size()); }

    /// Opens play: SlimeGame.Open, then the play screen.
    void LoadGame();
    void ShowSelect_04();
    void OpenSelectContainer_Mode3();
    void ShowSelect();
    void ShowGame();
    void CloseSelects();
    void CheckAllMaterials();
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
};

}  // namespace gloop
