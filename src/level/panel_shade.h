#pragma once
// The dim behind an in-game panel: a sheet over the whole screen that fades in as its panel
// comes (grows, or slides into view) and out as it goes, rather than travelling or growing
// with it as a box that leaves bright strips on a taller screen.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"

class PanelShade : public engine::Component {
  public:
    engine::ObjectRef panel;  // the panel it dims for
    float alpha = 0.45f;      // the sheet's opacity with the panel fully shown
    // 0: the panel shows by growing from scale 0 to 1. Above 0: it slides this far (world units)
    // from where it rests hidden to where it shows.
    float travel = 0;

    static void describe(engine::TypeBuilder<PanelShade>& t);

    // How far the panel is shown now, 0 to 1.
    float shownShare() const;

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    engine::Vec3 rest_;   // where the panel rests hidden
    float applied_ = -1;  // the opacity last given to the sprites; -1 before the first
};
