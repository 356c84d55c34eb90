#pragma once
// The back key (Escape, or the phone's back button) in the main menu: it clicks the back
// button of the panel in view, so it sounds and slides exactly as the button does. On the
// main panel that button is the quit button, which asks first (QuitQuestion on the same
// object); the key again while it asks quits, as a phone player expects.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class MenuBackKey : public engine::Component {
  public:
    // The panels; one is in view when it rests at local x 0 and no tween moves it.
    std::vector<engine::ObjectRef> panels;
    std::string backButton = "Back button";  // the child of a panel that the key clicks
    std::string quitButton = "Quit button";  // the main panel's, used when it has no back button

    static void describe(engine::TypeBuilder<MenuBackKey>& t);

  protected:
    void onUpdate() override;
};
