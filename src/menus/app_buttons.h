#pragma once
// Buttons that are there only where the device can do what they ask: the fullscreen button
// (a window, or a browser with the Fullscreen API) and the quit button (not in a web page,
// which has no process to end).

#include "platform/core/component.h"
#include "platform/data/registry.h"

// Hides its object, with its UI item, where the application services cannot toggle
// fullscreen; its UI item's click calls toggle.
class FullscreenButton : public engine::Component {
  public:
    // Switches between fullscreen and a window (a page: the browser's fullscreen).
    void toggle();
    static void describe(engine::TypeBuilder<FullscreenButton>& t);

  protected:
    void onCreated() override;
};

// Hides its object where the application cannot quit, so the back key on the main panel
// (which clicks this button) does nothing there either.
class QuitButton : public engine::Component {
  protected:
    void onCreated() override;
};

// The question the quit button asks first, "Quit?", as a phone's games do: Yes quits, No goes
// back to the main panel, and the back key while it is asked quits (back twice). While it is
// asked it stands in place of the main panel, whose buttons are gone meanwhile.
class QuitQuestion : public engine::Component {
  public:
    engine::ObjectRef question;  // the board with the question and its Yes and No buttons
    engine::ObjectRef covered;   // the panel it replaces while asked

    // The quit button: shows the question. Nothing where the game cannot quit.
    void ask();
    void yes();
    void no();
    bool asking() const;

    static void describe(engine::TypeBuilder<QuitQuestion>& t);
};
