#pragma once
// The skip button (a rewarded video pays for going straight to the next level), the rate-the-
// game prompt and the share buttons.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/core/routine.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"
#include "platform/tween/tween.h"

namespace engine {
class BaseSprite;
class UIItem;
struct ServiceSettings;
}  // namespace engine
class GlobalVars;
class Level;

// Lets a click through only while the device reaches the internet (a video needs it), checked
// every 2 seconds while enabled and at every click. Skipping writes no progress and leaves the
// skip allowance alone; it records the skip under the level's own key (GlobalVars::saveSkip),
// so the level list opens the level skipped to. The last level has none.
class SkipButton : public engine::Component {
  public:
    static constexpr const char* kOnlineIcon = "VideoAd";
    // The Pro edition plays no video: a plain skip arrow.
    static constexpr const char* kProIcon = "icon_next";
    static constexpr const char* kOfflineIcon = "internet off";
    static constexpr double kCheckEvery = 2.0;
    static constexpr double kHintSeconds = 2.0;  // how long a tap offline shows the hint

    engine::Ref<GlobalVars> globalVars;
    engine::Ref<Level> level;
    engine::ObjectRef icon;  // the object whose sprite shows the connection state
    engine::Ref<engine::UIItem> button;
    // A label ("No connection") shown for a while when the button is tapped offline.
    engine::ObjectRef offlineHint;
    bool internet = false;  // set by a check that finds a connection; never cleared
    engine::EventList OnClick;

    // Bound to the button: checks the connection, and invokes OnClick if there is one; else
    // shows why nothing happens (the offline hint).
    void skip();
    bool _CheckInternetConnection();
    void CheckInternetConnection() { _CheckInternetConnection(); }
    // Records the skip and loads the level after this one, without saving progress.
    void GoToNextLevel();

    static void describe(engine::TypeBuilder<SkipButton>& t);

  protected:
    void onStart() override;
    void onEnabled() override;
    void onDisabled() override;

  private:
    engine::Routine watch();
    engine::Routine showHint();
    // Faded as a locked button is while offline, as the scene made it while online.
    void showState(bool online);
    engine::Color buttonColor_;
    engine::Color labelColor_;
    bool colorsKept_ = false;
};

// The rate-the-game window: opens every `cycle` level completions (counted across runs in the
// store) until the player gives a thumb up or down.
class VoteManager : public engine::Component {
  public:
    static constexpr float kSlide = 0.8f;

    int cycle = 5;
    int cycleCount = 0;
    bool canShow = false;
    engine::Vec3 openPosition;  // only y is the scene's: the height at which the window shows
    engine::Vec3 closePosition;

    void LevelComplete();
    void _Open();
    // Slides the window back; changes nothing else.
    void _Close();
    // Resets the count, then slides the window back.
    void CloseWindow();
    // Opens the game's store page, slides the window back and retires the prompt.
    void ThumbUp();
    // CloseWindow, then retires the prompt.
    void ThumbsDown();

    static void describe(engine::TypeBuilder<VoteManager>& t);

  protected:
    void onStart() override;

  private:
    void slide(engine::Vec3 to, engine::Ease ease);
    engine::ObjectRef window_;
};

// Opens a social network's share page with the game's store address in it.
class ShareButton : public engine::Component {
  public:
    enum class ShareType { Facebook = 0, Twitter = 1, Vkontakte = 2, Odnoklassniki = 3, Mail = 4 };

    ShareType shareType = ShareType::Facebook;
    std::string iosUrl;   // kept for scene data
    std::string gameUrl;  // the game's page in the store, set at start

    void OnClick();
    static void describe(engine::TypeBuilder<ShareButton>& t);

  protected:
    void onStart() override;
};

// The store's web page of an application: the store host, "/store/apps/details", "?id=" and the
// identifier.
std::string gameStoreAddress(const engine::ServiceSettings& settings,
                             const std::string& applicationId);
// The share address of a network for the game address g, exactly as each network's endpoint
// takes it; g goes in unescaped.
std::string shareAddress(const engine::ServiceSettings& settings, ShareButton::ShareType type,
                         const std::string& g);
