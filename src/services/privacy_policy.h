#pragma once
// The consent window: on a first run it stands in for the menu until the player agrees or
// disagrees to personalised advertising, and keeps the answer under "PrivacyPolicy" for the
// advertising set-up. Its two links open the game's and the advertising partners' privacy
// policies, whose addresses come from the application services' settings.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

class PrivacyPolicy : public engine::Component {
  public:
    // The store key of the answer: "True" after agreeing, "False" after disagreeing.

    engine::ObjectRef menuObject;     // the menu the window stands in for
    engine::ObjectRef privacyWindow;  // the window: texts, two answers, two links

    // The menu active when value is true, the window when it is false; never both.
    void ShowMenu(bool value);
    // Stores "True", then shows the menu.
    void AgreeClick();
    // Stores "False", then shows the menu.
    void DisagreeClick();
    // Opens the game's privacy policy in the browser; the window stays as it is.
    void PrivacyClick();
    // Opens the advertising partners' privacy policy in the browser.
    void PartnersClick();
    // Shows the window again in place of the menu (Options' Privacy button): the answer then
    // replaces the stored one, and the advertising set-up reads it from the next scene on.
    void AskAgain();

    static void describe(engine::TypeBuilder<PrivacyPolicy>& t);

  protected:
    // Decides before anything starts, so the menu never shows a frame before the question.
    void onCreated() override;

  private:
    void answer(const char* value);
};
