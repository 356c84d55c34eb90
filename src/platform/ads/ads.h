#pragma once
// The advertising SDK as the game sees it: banner, interstitial and rewarded-video ads, set up
// and initialised once per scene, shown and hidden by type, and reporting to one listener per
// kind. The interface is the one a phone SDK is wired to; HouseAds (house_ads.h) is the local
// implementation that serves the game's own ads on a desktop.
//
// Threads: every operation is called on the main thread. Listener notifications arrive on a
// thread of the SDK's own, never the main thread; a listener hands them to the engine's
// main-thread queue before any game code reacts (the services' ad components do).

#include <string>
#include <string_view>

namespace engine {

// Ad types, as bits that combine: initialise(…, kInterstitial | kBanner | kRewardedVideo).
namespace AdType {
inline constexpr int kInterstitial = 3;
inline constexpr int kBanner = 4;
inline constexpr int kBannerTop = 16;  // a banner, shown at the top of the screen
inline constexpr int kRewardedVideo = 128;
}  // namespace AdType

enum class AdLogLevel { None = 0, Debug = 1, Verbose = 2 };

class BannerListener {
  public:
    virtual void onBannerLoaded(int height, bool precache) = 0;
    virtual void onBannerFailedToLoad() = 0;
    virtual void onBannerShown() = 0;
    virtual void onBannerClicked() = 0;
    virtual void onBannerExpired() = 0;

  protected:
    ~BannerListener() = default;
};

class InterstitialListener {
  public:
    virtual void onInterstitialLoaded(bool precache) = 0;
    virtual void onInterstitialFailedToLoad() = 0;
    virtual void onInterstitialShown() = 0;
    virtual void onInterstitialClosed() = 0;
    virtual void onInterstitialClicked() = 0;
    virtual void onInterstitialExpired() = 0;
    virtual void onInterstitialFailedToShow() = 0;

  protected:
    ~InterstitialListener() = default;
};

class RewardedVideoListener {
  public:
    virtual void onRewardedVideoLoaded(bool precache) = 0;
    virtual void onRewardedVideoFailedToLoad() = 0;
    virtual void onRewardedVideoShown() = 0;
    virtual void onRewardedVideoFinished(double amount, const std::string& name) = 0;
    virtual void onRewardedVideoClosed(bool finished) = 0;
    virtual void onRewardedVideoExpired() = 0;
    virtual void onRewardedVideoFailedToShow() = 0;
    virtual void onRewardedVideoClicked() = 0;

  protected:
    ~RewardedVideoListener() = default;
};

class Ads {
  public:
    virtual ~Ads() = default;

    // Set-up, before initialise.
    virtual void disableNetwork(std::string_view network) = 0;
    virtual void setTesting(bool testing) = 0;
    virtual void setLogLevel(AdLogLevel level) = 0;
    virtual void setBannerBackground(bool on) = 0;
    virtual void setBannerAnimation(bool on) = 0;
    virtual void setSmartBanners(bool on) = 0;
    // Whether ads of these types load again by themselves once one has been shown.
    virtual void setAutoCache(int adTypes, bool on) = 0;
    // Mutes videos while the device's call sound is muted.
    virtual void muteVideosWhenCallsMuted(bool on) = 0;
    virtual void disableLocationPermissionCheck() = 0;
    // consent: the player agreed to personalised advertising.
    virtual void initialize(std::string_view appKey, int adTypes, bool consent) = 0;

    // One listener per kind; nullptr removes it. Once the call returns, the listener given
    // before is no longer called (a component removes itself before it goes).
    virtual void setBannerListener(BannerListener* listener) = 0;
    virtual void setInterstitialListener(InterstitialListener* listener) = 0;
    virtual void setRewardedVideoListener(RewardedVideoListener* listener) = 0;

    virtual bool isLoaded(int adType) const = 0;
    // Shows an ad of the type; false when it cannot be shown at all.
    virtual bool show(int adType) = 0;
    virtual void hide(int adType) = 0;
    // Starts loading ads of these types.
    virtual void cache(int adTypes) = 0;
};

}  // namespace engine
