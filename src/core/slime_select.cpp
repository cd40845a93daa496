/*
 * Decides which screen the play scene shows and prepares the single slime for the chosen mode. A
 * selection screen first calls ShowSelect, which puts play away and clears the items, then
 * CloseSelects, and then shows its own container. The loading methods set the mode, look,
 * settings, camera and items, and end in the LoadGame without arguments, which opens play and
 * swaps the containers. The slime and the mode live in SlimeGame, and the other managers are
 * reached through Instance pointers that are checked before use, so a scene may lack some of them.
 */
#include "core/slime_select.h"

#include <cmath>

#include "core/camera_fit.h"
#include "core/slime_game.h"
#include "deform/slime_settings.h"
#include "economy/optimization_parms.h"
#include "economy/tabs.h"
#include "maker/child_objects_controller.h"
#include "maker/slime_maker.h"
#include "paint/painter_game.h"
#include "paint/picture_manager.h"
#include "platform/engine/log.h"
#include "platform/engine/render.h"
#include "platform/engine/scene.h"
#include "platform/engine/store.h"
#include "platform/engine/time.h"
#include "platform/ui/widgets.h"
#include "util/game_utils.h"

namespace gloop {

SlimeSelect* SlimeSelect::Instance = nullptr;

namespace {

// An unset reference is skipped, so a scene need not fill in every screen.
void Show(const Ref<GameObject>& go, bool on) {
    if (GameObject* g = go.get()) g->SetActive(on);
}

// Tests the whole hierarchy, so a screen left active under a hidden container does not count as
// shown.
bool Shown(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }

Renderer* SlimeRenderer(GameObject* slime) { return slime ? slime->GetComponent<SkinnedMeshRenderer>() : nullptr; }

}  // namespace

void SlimeSelect::Awake() {
    Instance = this;
    ModeLoaderLink::Instance = this;
    ModeSelectLink::Instance = this;
}

void SlimeSelect::OnDestroy() {
    // Each of the three pointers is tested on its own, so one that a newer object has taken over
    // is left alone.
    if (Instance == this) Instance = nullptr;
    if (ModeLoaderLink::Instance == this) ModeLoaderLink::Instance = nullptr;
    if (ModeSelectLink::Instance == this) ModeSelectLink::Instance = nullptr;
}

void SlimeSelect::ReadFields(const Fields& f) {
    f.GetRef("selectContainer", selectContainer);
    f.GetRef("gameContainer", gameContainer);
    f.GetRef("select_3", select_3);
    f.GetRef("select_4", select_4);
    f.GetRef("selectContainer_3", selectContainer_3);
    f.GetAsset("material_Lizun_mode_3", material_Lizun_mode_3);
    f.GetRef("meshCenter", meshCenter);
    f.GetRef("btnDrawUI", btnDrawUI);
    f.GetRef("mode3_simpleColors", mode3_simpleColors);
    f.GetRef("mode3_mixingGame", mode3_mixingGame);
    f.GetRef("selectBackGround", selectBackGround);
    f.GetRef("makerContainer", makerContainer);
    f.GetRefs("offObjectsInMaker", offObjectsInMaker);
    f.Get("resourcePath_mode_4_Materials", resourcePath_mode_4_Materials);
    f.Get("materialsNames_WhiteMode4", materialsNames_WhiteMode4);
    f.Get("resourcePath_mode_4_Sprites", resourcePath_mode_4_Sprites);
    f.Get("spritesNames_WhiteMode4", spritesNames_WhiteMode4);
    f.GetRef("select_1", select_1);
    f.GetRef("optim_Select", optim_Select);
    f.Get("resourcePath_catalogue_Materials", resourcePath_catalogue_Materials);
    f.Get("materialsNames_Catalogue", materialsNames_Catalogue);
    f.GetRefs("screenTabs", screenTabs);
}

void SlimeSelect::Start() {
    if (Camera* cam = Camera::main()) {
        // The position is kept before any screen can move the camera; FitCameraToCanvas moves it
        // later and RestoreCamera brings it back here.
        cameraPosition_ = cam->transform()->position();
        cameraKept_ = true;
    }
    // With no stored choice the default of 1 leads to the collection screen.
    if (Store::GetInt(kLastSelectKey, 1) == 3) OpenSelectContainer_Mode3();
    else ShowSelect_04();
}

GameObject* SlimeSelect::Slime() const {
    return SlimeGame::Instance ? SlimeGame::Instance->activeGameItem.get() : nullptr;
}

// --- loading --------------------------------------------------------------------------------

void SlimeSelect::LoadGame(int _mode, int _itemIndex, int _settingsNum, int _itemsNum) {
    // The mode is set first because Open, reached at the end, uses it to decide about coins and
    // the boost. It is also stored, since SlimeGame::Start reads it from there.
    if (SlimeGame::Instance) SlimeGame::Instance->mode = _mode;
    Store::SetInt(SlimeGame::kModeKey, _mode);
    Show(btnDrawUI, false);
    // Undoes the move a drawing session made. In mode 3 the camera fitter is switched off as well,
    // because LoadGame_Mode3 places the camera itself afterwards.
    RestoreCamera();
    FitCameraToSlime(_mode != 3);
    if (Camera* cam = Camera::main()) cam->backgroundColor = Color::white();
    GameObject* slime = Slime();
    // Mode 4 matches neither branch: LoadGame_Mode4 has already set the look and the settings, and
    // they must stay as they are.
    if (_mode == 1 || _mode == 10) {
        // A negative index or an empty catalogue keeps the present look, and the test here spares
        // the warning GetMaterialCatalogue would log.
        if (SlimeSettings::Instance) SlimeSettings::Instance->SetSettings(_settingsNum);
        // A ready-made slime wears the look its catalogue index names.
        if (Renderer* r = SlimeRenderer(slime); r && _itemIndex >= 0 && !materialsNames_Catalogue.empty())
            if (auto look = GetMaterialCatalogue(_itemIndex)) r->SetMaterial(look->Instance());
    } else if (_mode == 3) {
        if (Renderer* r = SlimeRenderer(slime); r && material_Lizun_mode_3) {
            // The material goes on before the texture, because the texture is set on whatever
            // material the renderer has at that moment.
            r->SetMaterial(material_Lizun_mode_3->Instance());
            // The drawing slime shows the canvas the painter paints on.
            if (PictureManager::Instance && PictureManager::Instance->drawTexture)
                r->material()->SetMainTexture(PictureManager::Instance->drawTexture);
        }
        if (SlimeSettings::Instance) SlimeSettings::Instance->SetSettings(kDrawingPreset);
        if (slime) {
            // The cast comes before the division, which would otherwise drop the fraction. A 1080
            // by 1920 screen gives 0.5625, so the slime is scaled to 0.72 by 1.28 and takes the
            // screen's proportions.
            const float aspect = Screen::height() > 0 ? static_cast<float>(Screen::width()) / Screen::height() : 1.0f;
            slime->transform()->localScale = {1.28f * aspect, 1.28f, 1};
            // Centring follows the scaling, since a new scale can shift the mesh centre that it
            // measures. The item spawner is moved last, to the slime's final position.
            CenterSlime();
            if (ChildObjectsController::Instance)
                ChildObjectsController::Instance->transform()->SetPosition(slime->transform()->position());
        }
        Show(btnDrawUI, true);
    }
    // -1 means no items; 0 is an ordinary item number and does create them.
    if (_itemsNum != -1) CreateItems(_itemsNum);
    LoadGame();
}

void SlimeSelect::CreateItems(int itemsNum) {
    ChildObjectsController* spawner = ChildObjectsController::Instance;
    if (!spawner) {
        Log::Warning("SlimeSelect: no item spawner in the scene");
        return;
    }
    // Mini items come in the spawner's own fixed number, others in the number the maker holds, or
    // none when the scene has no maker.
    const bool mini = spawner->IsNewMiniItems(itemsNum, true);
    spawner->SetItem(itemsNum, true);
    const int count = mini ? ChildObjectsController::kMiniItemsCount
                           : (SlimeMaker::Instance ? SlimeMaker::Instance->countSpawnItems2d : 0);
    spawner->CreateObjects(count);
}

void SlimeSelect::LoadGame() {
    // Open shows the slime and starts time; ShowGame then closes the selection screens, so a
    // caller that wants a panel over the game must show it after this.
    if (SlimeGame::Instance) SlimeGame::Instance->Open();
    ShowGame();
}

void SlimeSelect::LoadGame_Mode4(int _texture, int _color, int _items, int _settings) {
    GameObject* slime = Slime();
    Renderer* r = SlimeRenderer(slime);
    if (r) {
        // If the material cannot be found, the slime keeps the one it has and is still tinted
        // below.
        if (auto white = GetMaterialLizunWhiteMode4(_texture)) r->SetMaterial(white->Instance());
    }
    if (SlimeSettings::Instance) SlimeSettings::Instance->SetSettings(_settings);
    const SlimeMaker* maker = SlimeMaker::Instance;
    // One number covers two lists: plain colours come first and gradients follow. With 12 plain
    // colours, 3 is the fourth colour and 14 is gradient 2.
    const int plain = maker ? maker->plainColorCount() : 0;
    // White stays in place for a gradient, so the texture shows in its own colours.
    Color tint = Color::white();
    std::shared_ptr<Texture2D> gradient;
    if (maker && _color >= 0 && _color < plain) {
        tint = maker->S2_colors[_color];
    } else if (maker) {
        auto sprite = maker->GetS2Gradient(_color - plain);
        if (sprite) gradient = sprite->texture;
    }
    if (r && r->sharedMaterial()) {
        // Taken after SetMaterial above, so the tint and texture go to the new look and not to the
        // one it replaced.
        auto m = r->material();
        if (gradient) m->SetMainTexture(gradient);
        m->SetMainColor(tint);
        StandardShaderUtils::ChangeRenderMode(*m, StandardShaderUtils::BlendMode::Opaque);
    }
    if (_items != -1) CreateItems(_items);
    // The items were made just above, so -1 keeps them from being made twice. The settings
    // argument is not read in mode 4.
    LoadGame(4, -1, 0, -1);
}

void SlimeSelect::LoadGame_Mode3(bool isMixingGame) {
    LoadGame(3, -1, 0, -1);
    // Has to follow LoadGame, which puts the camera back, scales and centres the slime, and
    // through Open resets the field of view. Fitted earlier, the view would be lost again.
    FitCameraToCanvas();
    Show(mode3_simpleColors, !isMixingGame);
    // LoadGame has shown this button for mode 3 in general; the mixing game hides it again.
    Show(btnDrawUI, !isMixingGame);
    Show(mode3_mixingGame, isMixingGame);
}

void SlimeSelect::ShowSelect_03(bool isMixingGame) {
    LoadGame_Mode3(isMixingGame);
    Show(selectContainer, false);
    CloseSelects();
    // Shown after loading and after CloseSelects, since both hide it. The game container stays on
    // beneath it.
    Show(select_3, true);
    if (auto* tab = btnDrawUI ? btnDrawUI->GetComponent<Tab>() : nullptr) tab->TabSetActive(true);
    if (isMixingGame) {
        if (PainterGame::Instance) PainterGame::Instance->OpenMixingGame();
    } else {
        if (PainterGame::Instance) PainterGame::Instance->OpenPlainDrawing();
        if (PictureManager::Instance) PictureManager::Instance->ClearMainTexture_White();
    }
}

void SlimeSelect::BtnDrawing() {
    Tab* tab = btnDrawUI ? btnDrawUI->GetComponent<Tab>() : nullptr;
    // Works as a toggle: an open panel is closed and the method ends there, so "SetCanDraw" is
    // sent only when the panel opens.
    if (Shown(select_3)) {
        Show(select_3, false);
        if (tab) tab->TabSetActive(false);
        return;
    }
    Show(select_3, true);
    if (tab) tab->TabSetActive(true);
    if (PainterGame::Instance) PainterGame::Instance->gameObject()->SendMessage("SetCanDraw", 2);
}

void SlimeSelect::RestoreCamera() {
    Camera* cam = Camera::main();
    // Until Start has kept a position there is none to go back to. Only the position is restored;
    // the field of view is set by Open or OpenMaker.
    if (!cam || !cameraKept_) return;
    cam->transform()->SetPosition(cameraPosition_);
}

void SlimeSelect::FitCameraToSlime(bool on) {
    if (Camera* cam = Camera::main())
        if (auto* fit = cam->GetComponent<CameraFit>()) fit->SetEnabled(on);
}

void SlimeSelect::FitCameraToCanvas() {
    Camera* cam = Camera::main();
    GameObject* slime = Slime();
    auto* r = slime ? slime->GetComponent<SkinnedMeshRenderer>() : nullptr;
    // The mesh's bounds are the measure of the canvas, so without a mesh the camera stays as it
    // is.
    if (!cam || !r || !r->sharedMesh) return;
    const Transform* st = slime->transform();
    const Bounds& b = r->sharedMesh->bounds;
    const Vector3 centre = st->TransformPoint(b.center);
    Transform* ct = cam->transform();
    const Vector3 forward = ct->forward(), up = ct->up();
    // Depth along the view direction only; a sideways offset does not count. The camera keeps this
    // depth and its rotation when it moves.
    const float distance = Vector3::Dot(centre - ct->position(), forward);
    if (!(distance > 0)) return;  // the canvas is not in front of the camera
    // Half the canvas's extent along the screen's vertical, from its three scaled axes.
    const float halfHeight = std::fabs(Vector3::Dot(st->TransformVector({b.extents.x, 0, 0}), up)) +
                             std::fabs(Vector3::Dot(st->TransformVector({0, b.extents.y, 0}), up)) +
                             std::fabs(Vector3::Dot(st->TransformVector({0, 0, b.extents.z}), up));
    // A height of zero would close the field of view to nothing; the negated form stops NaN too.
    if (!(halfHeight > 0)) return;
    // Stepping back from the centre along the view direction puts the canvas in the middle of the
    // view at the same depth as before.
    ct->SetPosition(centre - forward * distance);
    // The angle whose half just spans half the canvas at that depth: a half height of 1 at
    // distance 2 gives 2 * atan(0.5), about 53 degrees.
    cam->fieldOfView = 2.0f * std::atan(halfHeight / distance) * kRad2Deg;
}

// Shifts the slime so that meshCenter lands on x = 0, y = 0 of the parent's space, with depth
// unchanged. If the centre is at (0.5, -0.2) and the slime at (0.1, 0), the slime goes to (-0.4,
// 0.2).
void SlimeSelect::CenterSlime() {
    GameObject* slime = Slime();
    GameObject* centre = meshCenter.get();
    if (!slime || !centre) return;
    Transform* st = slime->transform();
    const Vector3 world = centre->transform()->position();
    // localPosition is measured in the parent's space, so the centre is converted to it first.
    // Without a parent the two spaces are the same.
    const Vector3 inParent = st->parent() ? st->parent()->InverseTransformPoint(world) : world;
    // Moving the slime by d in its parent's space moves every point on it by d there too.
    st->localPosition = st->localPosition - Vector3{inParent.x, inParent.y, 0};
}

std::shared_ptr<Material> SlimeSelect::GetMaterialLizunWhiteMode4(int index) {
    // A bad index and a missing file are logged differently, and both return null, which callers
    // have to check.
    if (index < 0 || index >= static_cast<int>(materialsNames_WhiteMode4.size())) {
        Log::Warning("SlimeSelect: no maker material " + std::to_string(index));
        return nullptr;
    }
    // Folder and name are joined with nothing between them, so the folder field must bring its own
    // trailing separator.
    const std::string path = resourcePath_mode_4_Materials + materialsNames_WhiteMode4[index];
    auto m = ResourcesLoader::LoadMaterial(path);
    if (!m) Log::Warning("SlimeSelect: maker material not found: " + path);
    return m;
}

std::shared_ptr<Sprite> SlimeSelect::GetSpriteLizunWhiteMode4(int index) {
    // Icons have a list of their own, so an index that is valid for materials can still be out of
    // range here.
    if (index < 0 || index >= static_cast<int>(spritesNames_WhiteMode4.size())) {
        Log::Warning("SlimeSelect: no maker icon " + std::to_string(index));
        return nullptr;
    }
    const std::string path = resourcePath_mode_4_Sprites + spritesNames_WhiteMode4[index];
    auto s = ResourcesLoader::LoadSprite(path);
    if (!s) Log::Warning("SlimeSelect: maker icon not found: " + path);
    return s;
}

std::shared_ptr<Material> SlimeSelect::GetMaterialCatalogue(int index) {
    if (index < 0 || index >= static_cast<int>(materialsNames_Catalogue.size())) {
        Log::Warning("SlimeSelect: no catalogue slime look " + std::to_string(index));
        return nullptr;
    }
    const std::string path = resourcePath_catalogue_Materials + materialsNames_Catalogue[index];
    auto m = ResourcesLoader::LoadMaterial(path);
    if (!m) Log::Warning("SlimeSelect: catalogue slime material not found: " + path);
    return m;
}

void SlimeSelect::CheckAllMaterials() {
    // The results are thrown away on purpose: loading every entry once makes the lookups log each
    // name that has no asset behind it.
    for (size_t i = 0; i < materialsNames_WhiteMode4.size(); ++i) GetMaterialLizunWhiteMode4(static_cast<int>(i));
    for (size_t i = 0; i < spritesNames_WhiteMode4.size(); ++i) GetSpriteLizunWhiteMode4(static_cast<int>(i));
    for (size_t i = 0; i < materialsNames_Catalogue.size(); ++i) GetMaterialCatalogue(static_cast<int>(i));
}

// --- screens --------------------------------------------------------------------------------

void SlimeSelect::ShowSelect() {
    Show(selectContainer, true);
    Show(selectBackGround, true);
    SlimeGame::ShowCoinCounter();
    // Turns back on what OpenMaker switched off, so leaving the maker needs no step of its own.
    for (const auto& o : offObjectsInMaker) Show(o, true);
    Show(gameContainer, false);
    if (GameObject* slime = Slime()) slime->SetActive(false);
    // The next slime starts with an empty item layer: items of the one just left would
    // otherwise stay on it and count against the maker's and the replay's item numbers.
    if (ChildObjectsController::Instance) ChildObjectsController::Instance->ClearItems();
}

// Leaves selectContainer and gameContainer alone; the caller decides which of those two is on.
void SlimeSelect::CloseSelects() {
    Show(select_1, false);
    Show(select_3, false);
    Show(select_4, false);
    Show(makerContainer, false);
    Show(selectContainer_3, false);
}

void SlimeSelect::ShowGame() {
    Show(gameContainer, true);
    Show(selectContainer, false);
    CloseSelects();
}

void SlimeSelect::ShowSelect_01() {
    ShowSelect();
    CloseSelects();
    Show(select_1, true);
    MarkScreenTab(select_1);
    if (Optim_Select* catalogue = optim_Select.get()) catalogue->Load();
}

void SlimeSelect::ShowSelect_04() {
    // When the screen is already up, nothing is rebuilt: the items are not cleared and the user's
    // slimes are not loaded again.
    if (Shown(select_4)) return;
    ShowSelect();
    CloseSelects();
    Show(select_4, true);
    MarkScreenTab(select_4);
    if (SlimeMaker::Instance) SlimeMaker::Instance->LoadUserSlimes();
}

void SlimeSelect::OpenSelectContainer_Mode3() {
    ShowSelect();
    CloseSelects();
    Show(selectContainer_3, true);
    MarkScreenTab(selectContainer_3);
}

void SlimeSelect::MarkScreenTab(const Ref<GameObject>& screen) {
    // Tabs are matched to screens by position, so screenTabs must be listed in this order. A
    // shorter list is fine, and entries after the third are ignored.
    const Ref<GameObject>* screens[] = {&select_1, &select_4, &selectContainer_3};
    for (size_t i = 0; i < screenTabs.size() && i < 3; ++i)
        if (TabMode* tab = screenTabs[i].get()) tab->TabSetActive(*screens[i] == screen);
}

void SlimeSelect::OpenMaker() {
    FitCameraToSlime(false);
    RestoreCamera();
    // Must come before the next line, because CloseSelects hides makerContainer too.
    CloseSelects();
    Show(makerContainer, true);
    for (const auto& o : offObjectsInMaker) Show(o, false);
    if (Camera* cam = Camera::main(); cam && SlimeGame::Instance) cam->fieldOfView = SlimeGame::Instance->mode4FOV;
    if (SlimeMaker::Instance) SlimeMaker::Instance->BtnMakeSlime();
}

std::string SlimeSelect::ShownScreen() const {
    // The order settles overlaps. The drawing panel lies over a running game, so select_3 is
    // tested before gameContainer, and selectContainer is named only when no screen of its own is
    // on.
    for (const Ref<GameObject>* screen :
         {&makerContainer, &select_1, &select_4, &selectContainer_3, &select_3, &gameContainer})
        if (Shown(*screen)) return (*screen)->name;
    if (Shown(selectContainer)) return selectContainer->name;
    return "";
}

bool SlimeSelect::DumpState(DumpWriter& out) const {
    out.Set("screen", ShownScreen());
    out.Set("textures", CountTexturesMode4());
    // The look the slime wears now: "<material> (Instance)" once dressed.
    const Renderer* r = SlimeRenderer(Slime());
    out.Set("slimeMaterial", r && r->sharedMaterial() ? r->sharedMaterial()->name : std::string());
    return true;
}

bool SlimeSelect::OnMessage(const std::string& name, const MessageArg& arg) {
    // Only the LoadGame without arguments can be reached by name; loading a given mode and item
    // takes a direct call.
    if (name == "ShowSelect_04") ShowSelect_04();
    else if (name == "ShowSelect_01") ShowSelect_01();
    else if (name == "ShowSelect_03") ShowSelect_03(arg.AsInt() != 0);
    else if (name == "ShowSelect_03_JustDraw") ShowSelect_03_JustDraw();
    else if (name == "ShowSelect_03_MixingColors") ShowSelect_03_MixingColors();
    else if (name == "LoadGame_Mode3") LoadGame_Mode3(arg.AsInt() != 0);
    else if (name == "BtnDrawing") BtnDrawing();
    else if (name == "OpenSelectContainer_Mode3") OpenSelectContainer_Mode3();
    else if (name == "ShowSelect") ShowSelect();
    else if (name == "ShowGame") ShowGame();
    else if (name == "CloseSelects") CloseSelects();
    else if (name == "OpenMaker") OpenMaker();
    else if (name == "LoadGame") LoadGame();
    else if (name == "CheckAllMaterials") CheckAllMaterials();
    else return false;
    return true;
}

}  // namespace gloop
