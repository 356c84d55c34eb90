#pragma once
// The back key (Escape, or the phone's back button) in a level: opens the in-game menu, or
// closes it when it is open, by broadcasting the same events as the menu and Resume buttons.
// It does nothing once the level-complete panel is up, nor in a scene without an InGameMenu.

#include "platform/core/component.h"

class BackKey : public engine::Component {
  public:
    // True while the in-game menu is shown, as far as the broadcasts tell.
    bool menuOpen() const { return menuOpen_; }

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    // Follows the buttons' broadcasts too, so a menu opened by a click is closed by the key.
    bool menuOpen_ = false;
    bool levelComplete_ = false;
};
