#pragma once
// The local advertising SDK: serves the game's own house ads, so every path of the ad
// interface can be played and tested on a desktop.
//
// - A banner: a strip at the top of the screen (template "Prefabs/Ads/Banner"); a click on it
//   opens the Pro edition's store page.
// - An interstitial: a full-screen panel ("Prefabs/Ads/Interstitial") whose close button
//   ("Ad close button") appears after kCloseDelay seconds.
// - A rewarded video: a full-screen panel ("Prefabs/Ads/RewardedVideo") counting down
//   kVideoSeconds; played out it reports finished (reward 1 "Skip") then closed(true) and goes;
//   closed early it reports closed(false) and no reward.
// While a full-screen ad shows it holds the pointer (InputSystem::holdPointer): nothing under it
// takes a click or a gesture.
//
// Loading takes a short random time of the wall clock (kLoadMin to kLoadMax seconds), or
// kSlowLoad with AdFill::Slow; with AdFill::NoFill every load fails. show() of an ad still
// loading (or not yet asked for) loads it and shows it once loaded, as long as the load holds;
// a failed load reports failed to show.
//
// Threads: the operations, the frame (beginFrame) and the views run on the main thread. Loads
// complete and every notification is sent on the SDK's worker thread, which calls the
// listeners with the listener lock held, so setting a listener waits for a call in progress.
// In a browser (one thread) a browser timer runs the worker's jobs between frames instead. The
// worker is house_ads_desktop.cpp, the timer house_ads_web.cpp.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ads/ads.h"
#include "platform/core/handles.h"
#include "platform/core/random.h"
#include "platform/engine/engine.h"

namespace engine {

class Log;
class AppServices;

// --ads: how the house ads load.
enum class AdFill { Fill, NoFill, Slow };
// "fill", "nofill", "slow"; nothing for any other word.
std::optional<AdFill> parseAdFill(std::string_view word);

class HouseAds final : public EngineSystem, public Ads {
  public:
    static constexpr double kLoadMin = 0.1;  // seconds of wall clock
    static constexpr double kLoadMax = 0.4;
    static constexpr double kSlowLoad = 3.0;
    static constexpr double kCloseDelay = 2.0;    // seconds of game time
    static constexpr double kVideoSeconds = 5.0;  // seconds of game time
    static constexpr const char* kReward = "Skip";
    static constexpr const char* kCloseButton = "Ad close button";
    static constexpr const char* kBannerTemplate = "Prefabs/Ads/Banner";
    static constexpr const char* kInterstitialTemplate = "Prefabs/Ads/Interstitial";
    static constexpr const char* kVideoTemplate = "Prefabs/Ads/RewardedVideo";
    // What a banner click opens: the ad-free edition.
    static constexpr const char* kAdvertised = "market://details?id=com.Tarrowby.Quillmarshs.Pro";

    // app opens what a banner click leads to; log takes the SDK's lines. Both outlive it.
    HouseAds(Log& log, AppServices& app, AdFill fill, uint64_t seed = 1);
    ~HouseAds() override;
    HouseAds(const HouseAds&) = delete;
    HouseAds& operator=(const HouseAds&) = delete;

    void disableNetwork(std::string_view network) override;
    void setTesting(bool testing) override;
    void setLogLevel(AdLogLevel level) override;
    void setBannerBackground(bool on) override;
    void setBannerAnimation(bool on) override;
    void setSmartBanners(bool on) override;
    void setAutoCache(int adTypes, bool on) override;
    void muteVideosWhenCallsMuted(bool on) override;
    void disableLocationPermissionCheck() override;
    void initialize(std::string_view appKey, int adTypes, bool consent) override;
    void setBannerListener(BannerListener* listener) override;
    void setInterstitialListener(InterstitialListener* listener) override;
    void setRewardedVideoListener(RewardedVideoListener* listener) override;
    bool isLoaded(int adType) const override;
    bool show(int adType) override;
    void hide(int adType) override;
    void cache(int adTypes) override;

    void beginFrame(Engine& engine) override;

    // Facts for tests and the log.
    bool initialized() const { return initialized_; }
    bool consent() const { return consent_; }
    // Whether an ad of the type is on screen now.
    bool showing(int adType) const;
    // Full-screen ads shown since the SDK started.
    int fullScreenShown() const { return fullScreenShown_; }
    // Closes the full-screen ad on screen, as its close button does.
    void closeFullScreen();
    // Blocks until the worker has nothing due before now + within (tests).
    void settle(std::chrono::milliseconds within = std::chrono::milliseconds(2000));
    // From now on the SDK's clock is the game time (Engine::time() at each beginFrame), not the
    // wall clock: loads fall due by game time, and what falls due runs at the start of a frame,
    // which waits for it, so its notifications reach the main-thread queue in that same frame.
    // For runs without a window, whose frames pass faster or slower than real time: their ads
    // then stand as in a window running in real time, on any machine. Call before any load.
    void runOnGameTime();

  private:
    enum Kind { kBannerKind, kInterstitialKind, kVideoKind, kKinds };
    enum class State { Empty, Loading, Loaded };
    struct Slot {
        State state = State::Empty;
        bool wantShow = false;  // show once loaded
        bool failed = false;    // the last load failed; the frame reports it to a waiting show
        bool autoCache = true;
    };
    using Clock = std::chrono::steady_clock;

    static std::optional<Kind> kindOf(int adType);
    void startLoad(Kind kind);
    // Runs fn on the worker after delay seconds; fn runs without the state lock.
    void onWorker(double delay, std::function<void()> fn);
    // Sends a notification to the listener of a kind from the worker.
    void notifyBanner(std::function<void(BannerListener&)> fn);
    void notifyInterstitial(std::function<void(InterstitialListener&)> fn);
    void notifyVideo(std::function<void(RewardedVideoListener&)> fn);
    void work();
    // In a browser: sets the browser timer for the earliest job (house_ads_web.cpp).
    void armTimer();
    long timer_ = 0;  // the browser timer, 0 for none

    // Main thread: the views.
    void present(Engine& engine, Kind kind);
    void dismiss(Engine& engine, bool finished);
    void placeBanner(Engine& engine);
    void bannerClicks(Engine& engine);
    void holdPointer(Engine& engine, bool held);

    Log& log_;
    AppServices& app_;
    const AdFill fill_;
    Random random_;  // load times; main thread only

    mutable std::mutex stateMutex_;
    std::array<Slot, kKinds> slots_;

    std::mutex listenerMutex_;
    BannerListener* bannerListener_ = nullptr;
    InterstitialListener* interstitialListener_ = nullptr;
    RewardedVideoListener* videoListener_ = nullptr;

    std::mutex jobMutex_;
    std::condition_variable jobWake_;
    std::condition_variable jobIdle_;
    std::multimap<Clock::time_point, std::function<void()>> jobs_;
    bool running_ = false;  // a job is under way
    bool stopping_ = false;
    // runOnGameTime: the clock is gameNow_, and jobs run only while a frame moves it on.
    bool gameTime_ = false;
    bool advancing_ = false;
    Clock::time_point gameNow_{};
    // The SDK's now; under jobMutex_.
    Clock::time_point now() const { return gameTime_ ? gameNow_ : Clock::now(); }
    // Whether the job due at due may run now; under jobMutex_.
    bool runnable(Clock::time_point due) const {
        return gameTime_ ? advancing_ && due <= gameNow_ : due <= Clock::now();
    }
    // Moves the game clock to seconds of game time and runs what falls due (runOnGameTime).
    void advanceGameClock(double seconds);

    // Main thread only.
    bool initialized_ = false;
    bool consent_ = false;
    bool testing_ = false;
    AdLogLevel logLevel_ = AdLogLevel::None;
    bool bannerWanted_ = false;  // shown, or to be shown once loaded
    bool bannerShown_ = false;
    ObjectRef banner_;
    bool bannerPressed_ = false;
    std::optional<Kind> fullScreen_;  // the full-screen ad on screen
    ObjectRef fullScreenView_;
    double fullScreenTime_ = 0;
    bool closeRequested_ = false;
    int fullScreenShown_ = 0;
    Engine* engine_ = nullptr;  // the engine of the last frame, for closeFullScreen

    std::thread worker_;  // last: started once everything it reads exists
};

}  // namespace engine
