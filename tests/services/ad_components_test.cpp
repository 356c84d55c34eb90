// The advertising components over a recording SDK: the set-up order and the consent flag, the
// banner's answer to a completed level, the random interstitial rule, and notifications from
// the SDK's threads reaching their event lists on the main thread.

#include "services/ad_components.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/house_ads.h"
#include "services/ads_kit.h"
#include "services/privacy_policy.h"
#include "shared/gui_events.h"
#include "support/test_game.h"

using ads_kit::Probe;
using ads_kit::RecordingAds;
using testing_support::TestGame;

namespace {

// Probes on objects "P0" … "P7", so event lists have something to call.
std::string probes() {
    std::string out;
    for (int i = 0; i < 8; ++i) {
        out += R"(,{"name": "P)" + std::to_string(i) + R"(", "components": [{"type": "Probe"}]})";
    }
    return out;
}

std::string hit(int probe) {
    return R"([{"target": "P)" + std::to_string(probe) +
           R"(", "component": "Probe", "op": "hit"}])";
}

class Ads : public ::testing::Test {
  protected:
    Ads() {
        game.registry.add<Probe>("Probe");
        game.engine().addSystem(&sdk);
    }
    ~Ads() override {
        game.world().destroyAll();
        game.engine().removeSystem(&sdk);
    }
    bool load(const std::string& components) {
        return game.load(R"({"objects": [{"name": "Ads", "components": [)" + components + "]}" +
                         probes() + "]}");
    }
    Probe& probe(int i) { return *game.component<Probe>("P" + std::to_string(i)); }

    TestGame game;
    RecordingAds sdk;
};

TEST_F(Ads, TheManagerSetsTheSdkUpInOrderWithTheConsentStoredWhenItStarts) {
    ASSERT_TRUE(load(R"({"type": "AdsManager", "androidFreeKey": "free-key", "testing": false})"));
    game.frame();
    const std::vector<std::string> expected = {"disableNetwork facebook",
                                               "disableNetwork mopub",
                                               "setTesting false",
                                               "setLogLevel 0",
                                               "setBannerBackground false",
                                               "setBannerAnimation false",
                                               "setSmartBanners true",
                                               "setAutoCache 128 false",
                                               "setAutoCache 3 false",
                                               "muteVideos true",
                                               "disableLocationPermissionCheck",
                                               "initialize free-key 135 false"};
    EXPECT_EQ(sdk.calls, expected);
    EXPECT_EQ(game.component<AdsManager>("Ads")->appKey, "free-key");

    // The player agrees in the consent window: the next scene's set-up passes it on.
    for (const char* answer : {"True", "true", "False"}) {
        game.store.setString("PrivacyPolicy", answer);
        ASSERT_TRUE(load(R"({"type": "AdsManager", "androidFreeKey": "k"})"));
        game.frame();
        EXPECT_EQ(sdk.consent, std::string(answer) != "False") << answer;
    }
}

TEST_F(Ads, TheBannerShowsAtStartAndACompletedLevelHidesIt) {
    ASSERT_TRUE(load(R"({"type": "AdBanner", "bannerHide": )" + hit(0) + "}"));
    game.frame();
    EXPECT_EQ(sdk.calls, std::vector<std::string>{"show 16"});
    EXPECT_EQ(sdk.banner, game.component<AdBanner>("Ads"));
    game.engine().events().broadcast(
        GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
    EXPECT_EQ(sdk.calls.back(), "hide 4");
    EXPECT_EQ(probe(0).hits.size(), 1u);

    // A scene that says the banner already shows asks for none and reports a loaded one.
    sdk.calls.clear();
    sdk.loaded = {engine::AdType::kBanner};
    ASSERT_TRUE(load(R"({"type": "AdBanner", "shown": true, "bannerShown": )" + hit(1) + "}"));
    game.frame();
    EXPECT_TRUE(sdk.calls.empty());
    EXPECT_EQ(probe(1).hits.size(), 1u);
    // Gone with its scene, it is no longer the listener.
    game.world().destroyAll();
    game.frame();
    EXPECT_EQ(sdk.banner, nullptr);
}

TEST_F(Ads, TheRewardedVideoReportsLoadedOnceAtStartAndShowsWithoutChecking) {
    ASSERT_TRUE(load(R"({"type": "AdRewardedVideo", "RewardedVideoLoaded": )" + hit(0) + "}"));
    game.frames(3);
    EXPECT_EQ(probe(0).hits.size(), 1u);
    auto* video = game.component<AdRewardedVideo>("Ads");
    video->CacheRewardedVideo();
    sdk.loaded = {engine::AdType::kRewardedVideo};
    video->CacheRewardedVideo();
    EXPECT_EQ(sdk.count("cache 128"), 1);
    sdk.loaded.clear();
    video->ShowRevardedVideo();
    EXPECT_EQ(sdk.calls.back(), "show 128");
}

TEST_F(Ads, TheRandomInterstitialDecidesWithTheDrawOfTheCallBefore) {
    ASSERT_TRUE(load(R"({"type": "AdInterstitial"})"));
    game.frame();
    auto* ad = game.component<AdInterstitial>("Ads");
    sdk.loaded = {engine::AdType::kInterstitial};

    // A new run: the first call only draws, whatever the chance.
    AdInterstitial::_random = 1;
    ad->RandomShowInterstitial(0.99f);
    EXPECT_EQ(sdk.count("show 3"), 0);
    EXPECT_LT(AdInterstitial::_random, 1.0f);

    // A winning draw shows and starts over from 1, so the next call only draws.
    AdInterstitial::_random = 0.2f;
    ad->RandomShowInterstitial(0.3f);
    EXPECT_EQ(sdk.count("show 3"), 1);
    EXPECT_EQ(AdInterstitial::_random, 1.0f);
    EXPECT_EQ(game.log.texts(engine::LogLevel::Debug), std::vector<std::string>{"interstitial"});
    ad->RandomShowInterstitial(0.3f);
    EXPECT_EQ(sdk.count("show 3"), 1);

    // A win with nothing loaded asks for one and keeps the draw, so the next call tries again.
    sdk.loaded.clear();
    AdInterstitial::_random = 0.2f;
    ad->RandomShowInterstitial(0.3f);
    EXPECT_EQ(sdk.count("cache 3"), 1);
    EXPECT_EQ(AdInterstitial::_random, 0.2f);
    sdk.loaded = {engine::AdType::kInterstitial};
    ad->RandomShowInterstitial(0.3f);
    EXPECT_EQ(sdk.count("show 3"), 2);

    // Switched off it never shows, but keeps drawing.
    ad->canShow = false;
    for (int i = 0; i < 50; ++i) {
        const float before = AdInterstitial::_random;
        ad->RandomShowInterstitial(1.0f);
        EXPECT_NE(AdInterstitial::_random, before);
    }
    EXPECT_EQ(sdk.count("show 3"), 2);
}

// The draw is at most x with probability x³: a call after a draw shows with probability p³,
// 1/8 at p = 0.5. A show is always followed by a call that only draws, so over all calls the
// share is q / (1 + q) = 1/9. With 10⁵ calls the standard error of either share is about 0.001;
// the tolerance is 0.005.
TEST_F(Ads, OverManyCallsAtOneHalfAnEighthOfTheCallsAfterADrawShow) {
    ASSERT_TRUE(load(R"({"type": "AdInterstitial"})"));
    game.frame();
    auto* ad = game.component<AdInterstitial>("Ads");
    sdk.loaded = {engine::AdType::kInterstitial};
    game.engine().random().seed(20261224);
    AdInterstitial::_random = 1;
    constexpr int kCalls = 100000;
    int shows = 0;
    int afterDraw = 0;
    int showsAfterDraw = 0;
    for (int i = 0; i < kCalls; ++i) {
        const bool drawn = AdInterstitial::_random < 1;
        const size_t calls = sdk.calls.size();
        ad->RandomShowInterstitial(0.5f);
        const bool shown = sdk.calls.size() > calls;
        shows += shown;
        afterDraw += drawn;
        showsAfterDraw += drawn && shown;
    }
    EXPECT_NEAR(double(showsAfterDraw) / afterDraw, 1.0 / 8, 0.005);
    EXPECT_NEAR(double(shows) / kCalls, 1.0 / 9, 0.005);
    EXPECT_EQ(sdk.count("show 3"), shows);
}

// Eight threads at once each send one notification to the banner's or the interstitial's
// listener; each reaches its own event list exactly once, on the main thread, in a frame after
// the one in which it was sent.
TEST_F(Ads, NotificationsFromEightThreadsReachTheirListsOnceOnTheMainThreadLater) {
    ASSERT_TRUE(load(R"({"type": "AdBanner", "bannerLoaded": )" + hit(0) +
                     R"(, "bannerFailedToLoad": )" + hit(1) + R"(, "bannerShown": )" + hit(2) +
                     R"(, "bannerClicked": )" + hit(3) + R"(}, {"type": "AdInterstitial",
                     "InterstitialLoaded": )" +
                     hit(4) + R"(, "InterstitialFailedToLoad": )" + hit(5) +
                     R"(, "InterstitialShown": )" + hit(6) + R"(, "InterstitialClosed": )" +
                     hit(7) + "}"));
    game.frame();
    engine::BannerListener* banner = sdk.banner;
    engine::InterstitialListener* interstitial = sdk.interstitial;
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(interstitial, nullptr);
    const std::vector<std::function<void()>> send = {
        [&] { banner->onBannerLoaded(50, false); },
        [&] { banner->onBannerFailedToLoad(); },
        [&] { banner->onBannerShown(); },
        [&] { banner->onBannerClicked(); },
        [&] { interstitial->onInterstitialLoaded(true); },
        [&] { interstitial->onInterstitialFailedToLoad(); },
        [&] { interstitial->onInterstitialShown(); },
        [&] { interstitial->onInterstitialClosed(); },
    };
    const uint64_t sentIn = game.engine().frameCount();
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (const auto& s : send) {
        threads.emplace_back([&, s] {
            ++ready;
            while (ready < int(send.size())) {
                std::this_thread::yield();
            }
            s();
            // The banner's and the interstitial's expired notifications have no list.
            banner->onBannerExpired();
            interstitial->onInterstitialExpired();
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(probe(i).hits.empty()) << "nothing runs on the sender's thread";
    }
    game.frames(3);
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(probe(i).hits.size(), 1u) << i;
        EXPECT_EQ(probe(i).hits[0].thread, std::this_thread::get_id()) << i;
        EXPECT_GT(probe(i).hits[0].frame, sentIn) << i;
    }
}

TEST_F(Ads, WithoutAnSdkTheProEditionSkipsAtOnceAndTheFreeOneWaits) {
    game.engine().removeSystem(&sdk);
    for (const char* edition : {kFreeEditionId, kProEditionId}) {
        SCOPED_TRACE(edition);
        game.app.appId = edition;
        ASSERT_TRUE(
            load(R"({"type": "AdsManager"}, {"type": "AdBanner"}, {"type": "AdRewardedVideo",
                         "RewardedVideoFinished": )" +
                 hit(0) + R"(, "RewardedVideoClosed": )" + hit(1) + "}"));
        game.frame();
        game.component<AdRewardedVideo>("Ads")->ShowRevardedVideo();
        game.frames(2);
        const size_t expected = std::string(edition) == kProEditionId ? 1 : 0;
        EXPECT_EQ(probe(0).hits.size(), expected);
        EXPECT_EQ(probe(1).hits.size(), expected);
    }
    EXPECT_TRUE(sdk.calls.empty());
}

// The whole way, through the house ads and the shipped menu: a fresh store initialises them with
// consent false; agreeing changes nothing at once, and the next scene passes true.
TEST(AdsConsent, AFreshStoreGivesFalseAndTheSceneAfterAgreeingGivesTrue) {
    TestGame game;
    engine::HouseAds ads(game.log, game.app, engine::AdFill::NoFill);
    game.engine().addSystem(&ads);
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frames(2);
    EXPECT_TRUE(ads.initialized());
    EXPECT_FALSE(ads.consent());
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Info, "consent false"));
    auto* consent = game.component<PrivacyPolicy>("Consent");
    ASSERT_NE(consent, nullptr);
    consent->AgreeClick();
    game.frames(2);
    EXPECT_FALSE(ads.consent());
    ASSERT_TRUE(game.loadScene("Main menu"));
    game.frames(2);
    EXPECT_TRUE(ads.consent());
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Info, "consent true"));
    game.world().destroyAll();
    game.engine().removeSystem(&ads);
}

}  // namespace
