/*
 * Runs three scene components that reach the platform's store, events, tweens and application
 * services through engine(). A tap on the skip button goes through a connection check, which also
 * repaints the button, and then either invokes the OnClick list or shows the offline hint;
 * GoToNextLevel is a separate operation that does the actual skip. The rate window listens for the
 * level-complete event, counts in the settings store and slides in once the count reaches its
 * cycle. Its two thumbs write a key whose mere presence switches the window off at the next start.
 * The share button builds the game's address at start and wraps it in the chosen network's address
 * on a click.
 */
#include "services/player_services.h"

#include "level/global_vars.h"
#include "level/level.h"
#include "platform/ads/ads.h"
#include "platform/app/services.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/events/broadcaster.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "services/ad_components.h"
#include "shared/gui_events.h"
#include "shared/store_keys.h"

// ---------------------------------------------------------------- SkipButton

void SkipButton::describe(engine::TypeBuilder<SkipButton>& t) {
    t.field("icon", &SkipButton::icon);
    t.field("button", &SkipButton::button);
    t.field("offlineHint", &SkipButton::offlineHint);
    t.field("internet", &SkipButton::internet);
    t.field("OnClick", &SkipButton::OnClick);
    t.op("skip", &SkipButton::skip);
    // The void wrapper is registered, so a caller by this name gets the repaint but not the
    // result.
    t.op("CheckInternetConnection", &SkipButton::CheckInternetConnection);
    t.op("GoToNextLevel", &SkipButton::GoToNextLevel);
}

// Both references come from the "Scripts" object and stay empty without it: the button then
// remains active, and GoToNextLevel does nothing.
void SkipButton::onStart() {
    if (engine::GameObject* scripts = world().find("Scripts")) {
        globalVars = engine::Ref<GlobalVars>(scripts->getComponent<GlobalVars>());
        level = engine::Ref<Level>(scripts->getComponent<Level>());
    }
    // The last level has nowhere to skip to.
    if (const Level* l = level.get(); l && l->endLevel) {
        gameObject().setActive(false);
        return;
    }
    // A missing ads system is what marks the Pro edition. The icon is set here because watch()
    // makes its first check only after a full wait.
    if (!engine().system<engine::Ads>()) {
        if (engine::GameObject* o = icon.get()) {
            if (auto* sprite = o->getComponent<engine::BaseSprite>()) {
                sprite->setSprite(kProIcon);
            }
        }
    }
}

void SkipButton::onEnabled() {
    startRoutine("CheckInternet", watch());
}

void SkipButton::onDisabled() {
    stopRoutine("CheckInternet");
}

// Waits before it checks, so enabling the button causes no check for the first 2 seconds. The loop
// has no end of its own; onDisabled stops it by the name "CheckInternet".
engine::Routine SkipButton::watch() {
    for (;;) {
        co_await engine::WaitSeconds{kCheckEvery};
        _CheckInternetConnection();
    }
}

// The button stays enabled offline, so a tap reaches skip() and can say why nothing happens;
// it looks as a locked button does.
void SkipButton::showState(bool online) {
    const engine::UIItem* item = button.get();
    engine::GameObject* face = item ? &item->gameObject() : nullptr;
    auto* sliced = face ? face->getComponent<engine::SlicedSprite>() : nullptr;
    auto* label = face ? face->getComponentInChildren<engine::CanvasText>() : nullptr;
    // The scene's colours are taken once, before the first tint is written. Taking them on a later
    // call could keep a faded colour as the normal one.
    if (!colorsKept_) {
        buttonColor_ = sliced ? sliced->color : engine::Color{};
        labelColor_ = label ? label->color : engine::Color{};
        colorsKept_ = true;
    }
    if (sliced) {
        sliced->color = online ? buttonColor_ : engine::kUnusableTint;
    }
    if (label) {
        // Starts from the kept colour each time, so repeated offline checks do not fade the label
        // further. Only alpha is scaled: a label alpha of 0.8 under a tint alpha of 0.5 would give
        // 0.4.
        label->color = labelColor_;
        label->color.a = online ? labelColor_.a : labelColor_.a * engine::kUnusableTint.a;
    }
    if (engine::GameObject* o = icon.get()) {
        if (auto* sprite = o->getComponent<engine::BaseSprite>()) {
            const bool pro = !engine().system<engine::Ads>();
            // Being offline outranks the edition, so the Pro edition shows the offline icon too.
            sprite->setSprite(!online ? kOfflineIcon : pro ? kProIcon : kOnlineIcon);
        }
    }
}

bool SkipButton::_CheckInternetConnection() {
    const bool online = engine().app().internetReachable();
    showState(online);
    if (online) {
        internet = true;
    }
    return online;
}

void SkipButton::skip() {
    if (_CheckInternetConnection()) {
        OnClick.invoke();
        return;
    }
    // A hint still running is stopped first, or its end would hide the new one early: after taps
    // at 0 s and 1.5 s the hint goes at 3.5 s, not at 2 s.
    stopRoutine("Hint");
    startRoutine("Hint", showHint());
}

engine::Routine SkipButton::showHint() {
    // The words and the plate behind them ("Backing", when the scene has one) come and go together.
    auto show = [this](bool on) {
        // Looked up on every call, since the object may be gone after the wait. Without a label
        // the result is false, and the routine ends before waiting.
        engine::GameObject* o = offlineHint.get();
        engine::CanvasText* label = o ? o->getComponent<engine::CanvasText>() : nullptr;
        if (!label) {
            return false;
        }
        label->color.a = on ? 1.0f : 0.0f;
        if (engine::GameObject* backing = o->findChild("Backing")) {
            backing->setActive(on);
        }
        return true;
    };
    if (!show(true)) {
        co_return;
    }
    co_await engine::WaitSeconds{kHintSeconds};
    show(false);
}

void SkipButton::GoToNextLevel() {
    GlobalVars* g = globalVars.get();
    if (!g) {
        return;
    }
    // Kept so the level list opens the level skipped to; the skipped one stays uncompleted.
    g->saveSkip();
    // From level 4 this loads "Level5". Nothing here checks that the scene exists; onStart relies
    // on endLevel to hide the button on the last level.
    engine().loadScene("Level" + std::to_string(g->level + 1));
}

// ---------------------------------------------------------------- VoteManager

void VoteManager::describe(engine::TypeBuilder<VoteManager>& t) {
    t.field("cycle", &VoteManager::cycle);
    t.field("cycleCount", &VoteManager::cycleCount);
    t.field("canShow", &VoteManager::canShow);
    t.field("openPosition", &VoteManager::openPosition);
    t.op("LevelComplete", &VoteManager::LevelComplete);
    t.op("_Open", &VoteManager::_Open);
    t.op("_Close", &VoteManager::_Close);
    t.op("CloseWindow", &VoteManager::CloseWindow);
    t.op("ThumbUp", &VoteManager::ThumbUp);
    t.op("ThumbsDown", &VoteManager::ThumbsDown);
}

void VoteManager::onStart() {
    window_ = gameObject().ref();
    const engine::Vec3 at = gameObject().position();
    // The place the window has at start is its closed position, so this must be read before any
    // slide. With the window at {3, -10, 0} and a scene height of 2, it opens towards {3, 2, 0}.
    closePosition = at;
    openPosition = {at.x, openPosition.y, at.z};
    engine::SettingsStore& store = engine().store();
    // The key's presence decides, not its value: the thumbs store 0, which is never read here.
    if (store.hasKey(kFiveStarsCanShowKey)) {
        gameObject().setActive(false);
        canShow = false;
    }
    // With no stored count the scene's value stands until LevelComplete replaces it with the
    // store's sum.
    if (store.hasKey(kFiveStarsCycleCountKey)) {
        cycleCount = store.getInt(kFiveStarsCycleCountKey, 0);
    }
    const std::string complete(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
    // Added even when the prompt is retired; canShow being false then keeps LevelComplete from
    // opening the window.
    engine().events().addListener(
        complete, engine::listener(*this, "LevelComplete", [this] { LevelComplete(); }));
}

void VoteManager::LevelComplete() {
    // A slow replay of a completed run is watching, not another completion.
    const engine::GameObject* scripts = world().find("Scripts");
    const GlobalVars* vars = scripts ? scripts->getComponent<GlobalVars>() : nullptr;
    if (vars && vars->watchingReplay) {
        return;
    }
    // Counted in the store, so completions in another copy of the game count too.
    cycleCount = engine().store().addInt(kFiveStarsCycleCountKey, 1);
    // With a cycle of 5, completions 1 to 4 do nothing and the fifth opens the window. At least,
    // rather than equal, lets a count that has passed the cycle open it too.
    if (cycleCount >= cycle && canShow) {
        _Open();
    }
}

void VoteManager::slide(engine::Vec3 to, engine::Ease ease) {
    engine::TweenParams params;
    params.duration = kSlide;
    params.ease = ease;
    engine().tweens().moveTo(window_, to, params);
}

void VoteManager::_Open() {
    // The scene's open position read in the window's own rotation and scale; its position
    // plays no part (an unrotated window of scale 1 goes to openPosition itself).
    const engine::GameObject& o = gameObject();
    const engine::Vec3 s = o.lossyScale();
    engine::Vec3 to = o.rotation().inverse() * openPosition;
    // Undoes the scale axis by axis: unrotated at scale 2, {3, 2, 0} becomes {1.5, 1, 0}. An axis
    // of scale 0 keeps its value, as dividing would give infinity or NaN.
    to = {s.x != 0 ? to.x / s.x : to.x, s.y != 0 ? to.y / s.y : to.y, s.z != 0 ? to.z / s.z : to.z};
    slide(to, engine::Ease::EaseOutBack);
}

void VoteManager::_Close() {
    slide(closePosition, engine::Ease::EaseInBack);
}

// The count is cleared both in the member and in the store, because onStart and LevelComplete take
// it from the store.
void VoteManager::CloseWindow() {
    cycleCount = 0;
    engine().store().setInt(kFiveStarsCycleCountKey, 0);
    _Close();
}

void VoteManager::ThumbUp() {
    engine::AppServices& app = engine().app();
    const std::string id = app.applicationId();
    // Under any other identifier no page opens, but the window still closes and the prompt is
    // still retired.
    if (id == kFreeEditionId || id == kProEditionId) {
        app.openUrl("market://details?id=" + id);
    }
    _Close();
    engine().store().setInt(kFiveStarsCanShowKey, 0);
}

void VoteManager::ThumbsDown() {
    CloseWindow();
    engine().store().setInt(kFiveStarsCanShowKey, 0);
}

// ---------------------------------------------------------------- ShareButton

std::string gameStoreAddress(const engine::ServiceSettings& settings,
                             const std::string& applicationId) {
    // The identifier goes in as it is, without escaping.
    return "https://" + settings.storeHost + "/store/apps/details?id=" + applicationId;
}

std::string shareAddress(const engine::ServiceSettings& settings, ShareButton::ShareType type,
                         const std::string& g) {
    using T = ShareButton::ShareType;
    switch (type) {
        case T::Facebook:
            return "https://" + settings.facebookShareHost + "/sharer.php?s=100&p[url]=" + g;
        case T::Twitter:
            return "https://" + settings.twitterShareHost + "/share?&url=" + g + "&counturl=" + g;
        case T::Vkontakte:
            return "https://" + settings.vkontakteShareHost + "/share.php?url=" + g +
                   "&noparse=false";
        case T::Odnoklassniki:
            return "https://" + settings.odnoklassnikiShareHost +
                   "/dk?st.cmd=addShare&st.s=1&st._surl=" + g;
        case T::Mail:
            return "https://" + settings.mailShareHost + "/share?url=" + g;
    }
    // Reached only by a value outside the five enumerators, which gives an empty address.
    return {};
}

void ShareButton::describe(engine::TypeBuilder<ShareButton>& t) {
    // The names stand in the order of the enumerators' values, 0 to 4; keep the two lists in step.
    t.enumField("shareType", &ShareButton::shareType,
                {"Facebook", "Twitter", "Vkontakte", "Odnoklassniki", "Mail"});
    t.field("iosUrl", &ShareButton::iosUrl);
    t.op("OnClick", &ShareButton::OnClick);
}

void ShareButton::onStart() {
    engine::AppServices& app = engine().app();
    // Built once, so later changes to the store host or identifier do not reach it, while the
    // share hosts are read at every click. Until this has run, gameUrl is empty.
    gameUrl = gameStoreAddress(app.settings(), app.applicationId());
}

void ShareButton::OnClick() {
    engine::AppServices& app = engine().app();
    // The opener checks the address: an identifier that could break out of it opens nothing.
    app.openUrl(shareAddress(app.settings(), shareType, gameUrl));
}
