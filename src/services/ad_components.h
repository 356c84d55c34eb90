#pragma once
// The four components that wrap the advertising SDK (platform/ads/ads.h). AdsManager sets it up
// and initialises it when its scene starts; AdBanner, AdInterstitial and AdRewardedVideo ask for
// their kind of ad and listen to the SDK's notifications for it. A notification arrives on a
// thread of the SDK's: it only posts a routine to the engine's main-thread queue, and that
// routine, on the main thread at the next frame, invokes the component's event list and ends a
// frame later. Nothing else is touched on the SDK's thread.
//
// The Pro edition has no SDK (no ads at all): the components find none and ask for nothing;
// a rewarded video asked for there is reported as finished at once, so what it pays for (a
// skipped level) comes without a video.

#include <string>

#include "platform/ads/ads.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/routine.h"
#include "platform/data/event_list.h"
#include "platform/data/registry.h"

namespace engine {
class AppServices;
class MainThreadQueue;
}  // namespace engine

// The application identifiers of the two editions.
inline constexpr const char* kFreeEditionId = "com.Tarrowby.Quillmarshs.Free";
inline constexpr const char* kProEditionId = "com.Tarrowby.Quillmarshs.Pro";
bool proEdition(engine::AppServices& app);

class AdsManager : public engine::Component {
  public:
    bool testing = true;
    engine::AdLogLevel logging = engine::AdLogLevel::None;
    std::string appKey;
    std::string androidFreeKey;
    std::string androidProKey;
    std::string iosFreeKey;
    std::string iosProKey;
    bool gdpr = false;  // the consent read from "PrivacyPolicy" at start

    static constexpr int kAdTypes =
        engine::AdType::kRewardedVideo | engine::AdType::kBanner | engine::AdType::kInterstitial;

    static void describe(engine::TypeBuilder<AdsManager>& t);

  protected:
    void onStart() override;
};

// What the three ad components share: the hand-over of a notification to the main thread.
template <class Self>
class AdForwarder {
  protected:
    // Main thread, before the component becomes a listener: what the SDK's thread will use.
    void prepareForwarding(Self& self);
    // Any thread: posts a routine that invokes self's list on the main thread.
    void forward(engine::EventList Self::*list);
    // The SDK the component listens to, found at start; it outlives the scene's objects.
    engine::Ads* listeningTo = nullptr;

  private:
    engine::MainThreadQueue* queue_ = nullptr;
    engine::Ref<Self> self_;
};

class AdBanner : public engine::Component,
                 public engine::BannerListener,
                 private AdForwarder<AdBanner> {
  public:
    engine::EventList bannerLoaded;
    engine::EventList bannerFailedToLoad;
    engine::EventList bannerShown;
    engine::EventList bannerHide;
    engine::EventList bannerClicked;
    bool canShow = true;
    bool shown = false;

    bool CanShow() const { return canShow; }
    void setCanShow(bool on) { canShow = on; }
    // Shows the top banner when banners may be shown.
    void ShowBanner();
    // Hides the banner, then invokes bannerHide.
    void HideBanner();

    void onBannerLoaded(int height, bool precache) override;
    void onBannerFailedToLoad() override;
    void onBannerShown() override;
    void onBannerClicked() override;
    void onBannerExpired() override {}

    static void describe(engine::TypeBuilder<AdBanner>& t);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    friend class AdForwarder<AdBanner>;
};

class AdInterstitial : public engine::Component,
                       public engine::InterstitialListener,
                       private AdForwarder<AdInterstitial> {
  public:
    engine::EventList InterstitialLoaded;
    engine::EventList InterstitialFailedToLoad;
    engine::EventList InterstitialShown;
    engine::EventList InterstitialClosed;
    engine::EventList InterstitialClicked;
    bool canShow = true;
    // The current draw of the random rule, shared by every interstitial for the whole run.
    static float _random;

    bool CanShow() const { return canShow; }
    void setCanShow(bool on) { canShow = on; }
    // Shows an interstitial when one is loaded and they may be shown.
    void ShowInterstitial();
    // Shows one when the last draw was at most percent (see the .cpp), else draws again.
    void RandomShowInterstitial(float percent);

    void onInterstitialLoaded(bool precache) override;
    void onInterstitialFailedToLoad() override;
    void onInterstitialShown() override;
    void onInterstitialClosed() override;
    void onInterstitialClicked() override;
    void onInterstitialExpired() override {}
    void onInterstitialFailedToShow() override {}

    static void describe(engine::TypeBuilder<AdInterstitial>& t);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    friend class AdForwarder<AdInterstitial>;
};

class AdRewardedVideo : public engine::Component,
                        public engine::RewardedVideoListener,
                        private AdForwarder<AdRewardedVideo> {
  public:
    engine::EventList RewardedVideoLoaded;
    engine::EventList RewardedVideoFailedToLoad;
    engine::EventList RewardedVideoShown;
    engine::EventList RewardedVideoFinished;
    engine::EventList RewardedVideoClosed;

    // Asks for a video unless one is loaded.
    void CacheRewardedVideo();
    // Shows a video, loaded or not (the SDK decides).
    void ShowRevardedVideo();

    void onRewardedVideoLoaded(bool precache) override;
    void onRewardedVideoFailedToLoad() override;
    void onRewardedVideoShown() override;
    void onRewardedVideoFinished(double amount, const std::string& name) override;
    void onRewardedVideoClosed(bool finished) override;
    void onRewardedVideoExpired() override {}
    void onRewardedVideoFailedToShow() override {}
    void onRewardedVideoClicked() override {}

    static void describe(engine::TypeBuilder<AdRewardedVideo>& t);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    friend class AdForwarder<AdRewardedVideo>;
};
