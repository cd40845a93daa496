// The slime maker's catalogue cell: a texture, colour or item choice with its Mode4_Button.
#pragma once

#include "economy/optimization_parms.h"
#include "maker/maker_buttons.h"

namespace gloop {

class OptimPref_Make : public OptimPref_Par {
public:
    Ref<Mode4_Button> mode4Button;  ///< the Mode4_Button on the cell when unset

    void SetAction(const OptimizeItemInfoParms& record) override;
    void ReadFields(const Fields& f) override;
};

}  // namespace gloop
