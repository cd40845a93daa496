// A ready-made slime's button in the slime catalogue, and what it (and the drawing mode)
// need of the mode loader, which lives in core above this library.
#pragma once

#include "platform/engine/object.h"

namespace gloop {

/// Implemented by the mode loader (SlimeSelect); it registers itself when it wakes.
class ModeSelectLink {
public:
    static ModeSelectLink* Instance;

    virtual void LoadGame(int mode, int itemIndex, int settingsNum, int itemsNum) = 0;
    /// The panel of the colour-mixing game (SlimeSelect.mode3_mixingGame); may be null.
    virtual GameObject* MixingGamePanel() const = 0;

protected:
    ~ModeSelectLink() = default;
};

class SelectLizun : public Behaviour {
public:
    int mode = 1;
    int NUM = 0;          ///< catalogue index
    int settingsNum = 0;  ///< slime preset
    int itemsNum = -1;    ///< item set, -1 none

    /// Loads this slime: the mode loader's LoadGame(mode, NUM, settingsNum, itemsNum).
    void OnClick();

    void ReadFields(const Fields& f) override;
    void DumpFields(DumpWriter& out) const override;
    bool OnMessage(const std::string& name, const MessageArg& arg) override;
};

}  // namespace gloop
