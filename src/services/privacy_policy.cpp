/*
 * Decides at creation whether the player must be asked for consent, and swaps the consent window
 * and the menu accordingly. A missing or unreadable stored answer brings up the window; a readable
 * one only hides it. Both answer buttons go through answer(), which stores the choice and then
 * hands over to the menu. The two link buttons change neither the store nor the window.
 */
#include "services/privacy_policy.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/app/services.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/store/settings_store.h"
#include "shared/store_keys.h"

namespace {

// Works on its own lower-cased copy, so "TRUE" counts as an answer, while "1", an empty text or
// "true" with a space does not. The characters pass as unsigned char because tolower is undefined
// for negative values.
bool isAnswer(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text == "true" || text == "false";
}

// An empty reference is passed over, so a scene may leave out the menu or the window.
void setActive(const engine::ObjectRef& ref, bool on) {
    if (engine::GameObject* o = ref.get()) {
        o->setActive(on);
    }
}

}  // namespace

void PrivacyPolicy::describe(engine::TypeBuilder<PrivacyPolicy>& t) {
    t.field("menuObject", &PrivacyPolicy::menuObject);
    t.field("privacyWindow", &PrivacyPolicy::privacyWindow);
    t.op("ShowMenu", &PrivacyPolicy::ShowMenu);
    t.op("AgreeClick", &PrivacyPolicy::AgreeClick);
    t.op("DisagreeClick", &PrivacyPolicy::DisagreeClick);
    t.op("PrivacyClick", &PrivacyPolicy::PrivacyClick);
    t.op("PartnersClick", &PrivacyPolicy::PartnersClick);
    t.op("AskAgain", &PrivacyPolicy::AskAgain);
}

void PrivacyPolicy::onCreated() {
    const engine::SettingsStore& store = engine().store();
    if (!store.hasKey(kPrivacyPolicyKey)) {
        ShowMenu(false);
        return;
    }
    if (isAnswer(store.getString(kPrivacyPolicyKey))) {
        // The menu is not touched here: it stays as the scene made it.
        setActive(privacyWindow, false);
        return;
    }
    // A damaged answer says nothing about what the player chose: ask again rather than guess
    // a consent, and let the answer replace it.
    engine().log().error(store.location() + ": \"" + kPrivacyPolicyKey +
                         "\" holds no \"True\" or \"False\"; asking for consent again");
    ShowMenu(false);
}

void PrivacyPolicy::ShowMenu(bool value) {
    // The window first, so the menu is never reachable while the window still shows.
    setActive(privacyWindow, !value);
    setActive(menuObject, value);
}

void PrivacyPolicy::AgreeClick() {
    answer("True");
}

void PrivacyPolicy::DisagreeClick() {
    answer("False");
}

// The answer is stored before the menu becomes active, so whatever the menu then starts can
// already read it.
void PrivacyPolicy::answer(const char* value) {
    engine().store().setString(kPrivacyPolicyKey, value);
    ShowMenu(true);
}

void PrivacyPolicy::PrivacyClick() {
    engine::AppServices& app = engine().app();
    app.openUrl(app.settings().privacyPolicyUrl);
}

// Erases nothing: the earlier answer stays in the store until a button replaces it.
void PrivacyPolicy::AskAgain() {
    ShowMenu(false);
}

void PrivacyPolicy::PartnersClick() {
    engine::AppServices& app = engine().app();
    app.openUrl(app.settings().partnersPolicyUrl);
}
