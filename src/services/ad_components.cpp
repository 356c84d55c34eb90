/*
 * Sets the advertising SDK's options and carries its notifications into the event lists of a
 * scene. One component configures and initialises the SDK; the three others each register as the
 * listener for one kind of ad, and their callbacks only name the list that forward should deliver.
 * Those three prepare their forwarding before they register, and take themselves off the SDK when
 * destroyed. Requests go the other way, straight from the components' operations to the SDK, and
 * are skipped where none is found.
 */
#include "services/ad_components.h"

#include <algorithm>
#include <cctype>

#include "platform/app/services.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/dispatch/main_thread_queue.h"
#include "platform/engine/engine.h"
#include "platform/events/broadcaster.h"
#include "platform/store/settings_store.h"
#include "shared/gui_events.h"
#include "shared/store_keys.h"

bool proEdition(engine::AppServices& app) {
    return app.applicationId() == kProEditionId;
}

namespace {

// Null when the engine has no Ads system, so every caller tests the result before using it.
engine::Ads* sdk(engine::Engine& e) {
    return e.system<engine::Ads>();
}

// Both parameters are taken by value: the routine's frame keeps its own copies, which outlive the
// posted closure that started it. The component is not touched after the wait, so a list that
// destroys it does no harm here.
template <class Self>
engine::Routine deliver(engine::Ref<Self> self, engine::EventList Self::*list) {
    if (Self* c = self.get()) {
        (c->*list).invoke();
    }
    co_await engine::NextFrame{};
}

// Consent has to be stated: a missing key counts as no, and so does any text but "true" in
// whatever case. "True" gives true; "1" or "yes" gives false.
bool readConsent(const engine::SettingsStore& store) {
    if (!store.hasKey(kPrivacyPolicyKey)) {
        return false;
    }
    std::string text = store.getString(kPrivacyPolicyKey);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char above 127 can have.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text == "true";
}

std::string levelComplete() {
    return std::string(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
}

}  // namespace

// This template and forward are defined here, not in the header, so they can be used only by
// components implemented in this file.
template <class Self>
void AdForwarder<Self>::prepareForwarding(Self& self) {
    queue_ = &self.engine().mainThread();
    self_ = engine::Ref<Self>(&self);
}

template <class Self>
void AdForwarder<Self>::forward(engine::EventList Self::*list) {
    // Only copies of what prepareForwarding left are read here: this runs on the SDK's thread.
    queue_->post([self = self_, list] {
        // The component may have been destroyed between the post and this moment, so the handle is
        // resolved here, on the main thread, and a dead one drops the notification.
        if (Self* c = self.get()) {
            c->startRoutine("notification", deliver(self, list));
        }
    });
}

// ---------------------------------------------------------------- AdsManager

void AdsManager::describe(engine::TypeBuilder<AdsManager>& t) {
    t.field("testing", &AdsManager::testing);
    t.enumField("logging", &AdsManager::logging, {"None", "Debug", "Verbose"});
    t.field("appKey", &AdsManager::appKey);
    t.field("androidFreeKey", &AdsManager::androidFreeKey);
    t.field("androidProKey", &AdsManager::androidProKey);
    t.field("iosFreeKey", &AdsManager::iosFreeKey);
    t.field("iosProKey", &AdsManager::iosProKey);
    t.field("gdpr", &AdsManager::gdpr);
}

// The key and the consent are stored before the SDK is looked up, so both fields are filled even
// where there is none.
void AdsManager::onStart() {
    appKey = androidFreeKey;
    gdpr = readConsent(engine().store());
    engine::Ads* ads = sdk(engine());
    if (!ads) {
        return;
    }
    ads->disableNetwork("facebook");
    ads->disableNetwork("mopub");
    ads->setTesting(testing);
    ads->setLogLevel(logging);
    ads->setBannerBackground(false);
    ads->setBannerAnimation(false);
    ads->setSmartBanners(true);
    // With automatic loading off for these two kinds, a video is loaded on CacheRewardedVideo and
    // an interstitial when RandomShowInterstitial wins with none ready.
    ads->setAutoCache(engine::AdType::kRewardedVideo, false);
    ads->setAutoCache(engine::AdType::kInterstitial, false);
    ads->muteVideosWhenCallsMuted(true);
    ads->disableLocationPermissionCheck();
    // Comes last, so that every option above is in place when the SDK starts; kAdTypes is the bit
    // mask of the three kinds used here.
    ads->initialize(appKey, kAdTypes, gdpr);
}

// ---------------------------------------------------------------- AdBanner

void AdBanner::describe(engine::TypeBuilder<AdBanner>& t) {
    t.field("bannerLoaded", &AdBanner::bannerLoaded);
    t.field("bannerFailedToLoad", &AdBanner::bannerFailedToLoad);
    t.field("bannerShown", &AdBanner::bannerShown);
    t.field("bannerHide", &AdBanner::bannerHide);
    t.field("bannerClicked", &AdBanner::bannerClicked);
    t.field("canShow", &AdBanner::canShow);
    t.field("shown", &AdBanner::shown);
    t.op("ShowBanner", &AdBanner::ShowBanner);
    t.op("HideBanner", &AdBanner::HideBanner);
    // The operation is bound to the setter. Switching it off blocks later shows but does not hide
    // a banner already on screen.
    t.op("CanShow", &AdBanner::setCanShow);
}

void AdBanner::onStart() {
    // Registered before the SDK check, so a completed level invokes bannerHide even where there
    // are no ads.
    engine().events().addListener(levelComplete(),
                                  engine::listener(*this, "HideBanner", [this] { HideBanner(); }));
    engine::Ads* ads = sdk(engine());
    if (!ads) {
        return;
    }
    // Must precede setBannerListener: once registered, a callback can arrive on the SDK's thread
    // at any time, and forward would read an unset queue and handle.
    prepareForwarding(*this);
    listeningTo = ads;
    ads->setBannerListener(this);
    // With shown false the banner is asked for at once, if allowed. With shown true nothing is
    // asked for; a banner already loaded has its list invoked directly, without a trip through the
    // queue.
    if (!shown && canShow) {
        ads->show(engine::AdType::kBannerTop);
    }
    if (ads->isLoaded(engine::AdType::kBanner) && shown) {
        bannerShown.invoke();
    }
}

// The SDK found at start, not looked up again: when the game shuts down, systems may already
// be gone while the objects are destroyed.
void AdBanner::onDestroyed() {
    if (listeningTo) {
        listeningTo->setBannerListener(nullptr);
    }
}

void AdBanner::ShowBanner() {
    if (engine::Ads* ads = sdk(engine()); ads && canShow) {
        ads->show(engine::AdType::kBannerTop);
    }
}

// The list is invoked directly and whether or not an SDK exists, since none of the banner
// callbacks reports hiding.
void AdBanner::HideBanner() {
    if (engine::Ads* ads = sdk(engine())) {
        ads->hide(engine::AdType::kBanner);
    }
    bannerHide.invoke();
}

// The SDK's arguments are dropped here and in the callbacks below, as the event lists are invoked
// without any.
void AdBanner::onBannerLoaded(int, bool) {
    forward(&AdBanner::bannerLoaded);
}
void AdBanner::onBannerFailedToLoad() {
    forward(&AdBanner::bannerFailedToLoad);
}
void AdBanner::onBannerShown() {
    forward(&AdBanner::bannerShown);
}
void AdBanner::onBannerClicked() {
    forward(&AdBanner::bannerClicked);
}

// ---------------------------------------------------------------- AdInterstitial

float AdInterstitial::_random = 1;

void AdInterstitial::describe(engine::TypeBuilder<AdInterstitial>& t) {
    t.field("InterstitialLoaded", &AdInterstitial::InterstitialLoaded);
    t.field("InterstitialFailedToLoad", &AdInterstitial::InterstitialFailedToLoad);
    t.field("InterstitialShown", &AdInterstitial::InterstitialShown);
    t.field("InterstitialClosed", &AdInterstitial::InterstitialClosed);
    t.field("InterstitialClicked", &AdInterstitial::InterstitialClicked);
    t.field("canShow", &AdInterstitial::canShow);
    t.op("ShowInterstitial", &AdInterstitial::ShowInterstitial);
    t.op("RandomShowInterstitial", &AdInterstitial::RandomShowInterstitial);
    t.op("CanShow", &AdInterstitial::setCanShow);
}

void AdInterstitial::onStart() {
    if (engine::Ads* ads = sdk(engine())) {
        prepareForwarding(*this);
        listeningTo = ads;
        ads->setInterstitialListener(this);
    }
}

// listeningTo stays null if no SDK was found at start, and there is then nothing to undo.
void AdInterstitial::onDestroyed() {
    if (listeningTo) {
        listeningTo->setInterstitialListener(nullptr);
    }
}

// Does nothing when no interstitial is ready, and does not ask for one either.
void AdInterstitial::ShowInterstitial() {
    engine::Ads* ads = sdk(engine());
    if (ads && ads->isLoaded(engine::AdType::kInterstitial) && canShow) {
        ads->show(engine::AdType::kInterstitial);
    }
}

// Each call decides with the draw an earlier call made. The draw is the distance from the centre
// of a point uniform in the unit ball, at most x with probability x³: with a fixed percent p a
// call after a draw shows with probability p³. A win with nothing loaded asks for an
// interstitial and keeps the draw, so the next calls try again.
void AdInterstitial::RandomShowInterstitial(float percent) {
    // The draw starts at 1 and returns to 1 after a show, so a percent below 1 cannot show twice
    // in a row. With 0.5, the first call fails against 1 and draws, say, 0.4; the second passes
    // and shows if one is loaded; the third fails against 1 and draws again. A percent of 1 or
    // more always passes, as no draw exceeds 1.
    if (percent >= _random && canShow) {
        engine().log().debug("interstitial");
        engine::Ads* ads = sdk(engine());
        if (!ads) {
            return;
        }
        if (!ads->isLoaded(engine::AdType::kInterstitial)) {
            ads->cache(engine::AdType::kInterstitial);
            return;
        }
        ads->show(engine::AdType::kInterstitial);
        _random = 1;
        return;
    }
    // Also reached when canShow is off, so a winning draw is then replaced instead of kept.
    _random = engine().random().insideUnitSphere().length();
}

void AdInterstitial::onInterstitialLoaded(bool) {
    forward(&AdInterstitial::InterstitialLoaded);
}
void AdInterstitial::onInterstitialFailedToLoad() {
    forward(&AdInterstitial::InterstitialFailedToLoad);
}
void AdInterstitial::onInterstitialShown() {
    forward(&AdInterstitial::InterstitialShown);
}
void AdInterstitial::onInterstitialClosed() {
    forward(&AdInterstitial::InterstitialClosed);
}
void AdInterstitial::onInterstitialClicked() {
    forward(&AdInterstitial::InterstitialClicked);
}

// ---------------------------------------------------------------- AdRewardedVideo

void AdRewardedVideo::describe(engine::TypeBuilder<AdRewardedVideo>& t) {
    t.field("RewardedVideoLoaded", &AdRewardedVideo::RewardedVideoLoaded);
    t.field("RewardedVideoFailedToLoad", &AdRewardedVideo::RewardedVideoFailedToLoad);
    t.field("RewardedVideoShown", &AdRewardedVideo::RewardedVideoShown);
    t.field("RewardedVideoFinished", &AdRewardedVideo::RewardedVideoFinished);
    t.field("RewardedVideoClosed", &AdRewardedVideo::RewardedVideoClosed);
    t.op("CacheRewardedVideo", &AdRewardedVideo::CacheRewardedVideo);
    t.op("ShowRevardedVideo", &AdRewardedVideo::ShowRevardedVideo);
}

void AdRewardedVideo::onStart() {
    // Done even without an SDK, unlike in the other two components, because ShowRevardedVideo
    // itself forwards in the Pro edition and needs the queue and handle.
    prepareForwarding(*this);
    if (engine::Ads* ads = sdk(engine())) {
        listeningTo = ads;
        ads->setRewardedVideoListener(this);
    }
    // Invoked once at every start, with or without an SDK, and apart from the SDK's own loaded
    // notification.
    RewardedVideoLoaded.invoke();
}

void AdRewardedVideo::onDestroyed() {
    if (listeningTo) {
        listeningTo->setRewardedVideoListener(nullptr);
    }
}

void AdRewardedVideo::CacheRewardedVideo() {
    engine::Ads* ads = sdk(engine());
    if (ads && !ads->isLoaded(engine::AdType::kRewardedVideo)) {
        ads->cache(engine::AdType::kRewardedVideo);
    }
}

void AdRewardedVideo::ShowRevardedVideo() {
    if (engine::Ads* ads = sdk(engine())) {
        ads->show(engine::AdType::kRewardedVideo);
        return;
    }
    // Reached only without an SDK. In any other edition the call then ends with no list invoked,
    // so nothing is granted.
    if (proEdition(engine().app())) {
        // No video in the Pro edition: what it pays for comes at once, by the same path.
        forward(&AdRewardedVideo::RewardedVideoFinished);
        // Posted after the finished notification, so listeners get both, as they would for a
        // watched video; neither list runs inside this call.
        forward(&AdRewardedVideo::RewardedVideoClosed);
    }
}

void AdRewardedVideo::onRewardedVideoLoaded(bool) {
    forward(&AdRewardedVideo::RewardedVideoLoaded);
}
void AdRewardedVideo::onRewardedVideoFailedToLoad() {
    forward(&AdRewardedVideo::RewardedVideoFailedToLoad);
}
void AdRewardedVideo::onRewardedVideoShown() {
    forward(&AdRewardedVideo::RewardedVideoShown);
}
// The amount and name are not passed on: what the player receives is decided by the event list
// alone.
void AdRewardedVideo::onRewardedVideoFinished(double, const std::string&) {
    forward(&AdRewardedVideo::RewardedVideoFinished);
}
// The flag is dropped, so this list runs the same whichever value came; only RewardedVideoFinished
// tells that a video was completed.
void AdRewardedVideo::onRewardedVideoClosed(bool) {
    forward(&AdRewardedVideo::RewardedVideoClosed);
}
