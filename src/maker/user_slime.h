// One cup of the collection: a stored slime's picture, tint and items, to replay or sell.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/object.h"
#include "platform/engine/texture.h"

namespace gloop {

class AlphaTween;
class Button;
class Image;

class UserSlime : public Behaviour {
public:
    Ref<Image> spriteUI;          ///< the slime picture
    Ref<Image> gradientSpriteUI;  ///< the gradient overlay
    std::vector<Ref<Image>> itemsUI;
    int currentTexture = 0;
    int currentColor = 0;
    int currentItems = -1;
    int currentSettingNum = 0;
    int currentIndexPP = -1;  ///< the record index n
    Ref<AlphaTween> tweenSell;
    /// The cup's sell button; its clicks reach BtnSell (the cup's own button sends
    /// "LoadSlime" to the cup).
    Ref<Button> btnSell;

    void SetSlimeSettings(int _texture, int _color, int _items, int _currentSettingNum, int _indexPP);
    void SetSlime(std::shared_ptr<Sprite> _spriteTex, Color _color, std::shared_ptr<Sprite> _spriteItem,
                  bool isNeedChangeColor);
    void SetGradient(std::shared_ptr<Sprite> _gradientSprite);
    void LoadSlime();
    void BtnSell();
    void SlimeWasSell();

    void Awake() override;
    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
