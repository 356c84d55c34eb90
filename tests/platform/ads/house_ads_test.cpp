// The house ads: loads and notifications on the SDK's own thread, and the full-screen ads as a
// player meets them (the countdown, the close button, the held pointer).

#include "platform/ads/house_ads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/play.h"
#include "platform/input/scripted_input.h"
#include "support/test_game.h"

using engine::AdType::kBanner;
using engine::AdType::kBannerTop;
using engine::AdType::kInterstitial;
using engine::AdType::kRewardedVideo;

namespace {

// Notes every notification and the thread it came on.
class Listener final : public engine::BannerListener,
                       public engine::InterstitialListener,
                       public engine::RewardedVideoListener {
  public:
    // Hands out a copy made under the lock, so a test can look through it while the worker is
    // still adding notifications.
    std::vector<std::string> heard() const {
        std::lock_guard lock(mutex_);
        return heard_;
    }
    // True only if something was heard and none of it came on the given thread. An empty record
    // gives false, so a listener that was never called cannot pass the check.
    bool allOffMain(std::thread::id main) const {
        std::lock_guard lock(mutex_);
        for (std::thread::id t : threads_) {
            if (t == main) {
                return false;
            }
        }
        return !threads_.empty();
    }

    void onBannerLoaded(int, bool) override { note("banner loaded"); }
    void onBannerFailedToLoad() override { note("banner failed"); }
    void onBannerShown() override { note("banner shown"); }
    void onBannerClicked() override { note("banner clicked"); }
    void onBannerExpired() override { note("banner expired"); }
    void onInterstitialLoaded(bool) override { note("interstitial loaded"); }
    void onInterstitialFailedToLoad() override { note("interstitial failed"); }
    void onInterstitialShown() override { note("interstitial shown"); }
    void onInterstitialClosed() override { note("interstitial closed"); }
    void onInterstitialClicked() override { note("interstitial clicked"); }
    void onInterstitialExpired() override { note("interstitial expired"); }
    void onInterstitialFailedToShow() override { note("interstitial failed to show"); }
    void onRewardedVideoLoaded(bool) override { note("video loaded"); }
    void onRewardedVideoFailedToLoad() override { note("video failed"); }
    void onRewardedVideoShown() override { note("video shown"); }
    void onRewardedVideoFinished(double amount, const std::string& name) override {
        note("video finished " + std::to_string(int(amount)) + " " + name);
    }
    void onRewardedVideoClosed(bool finished) override {
        note(std::string("video closed ") + (finished ? "finished" : "early"));
    }
    void onRewardedVideoExpired() override { note("video expired"); }
    void onRewardedVideoFailedToShow() override { note("video failed to show"); }
    void onRewardedVideoClicked() override { note("video clicked"); }

  private:
    // Text and thread id go in under one lock, so both vectors have the same length and entry i of
    // one belongs to entry i of the other.
    void note(std::string what) {
        std::lock_guard lock(mutex_);
        heard_.push_back(std::move(what));
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex mutex_;
    std::vector<std::string> heard_;
    std::vector<std::thread::id> threads_;
};

// Puts scripted input and the ads on one engine with an empty scene, and registers one listener
// for all three kinds of ad, so that a test sees banner, interstitial and video notifications in a
// single sequence. The fill mode is fixed at construction, which is why the other modes need
// derived fixtures.
class HouseAdsTest : public ::testing::Test {
  protected:
    explicit HouseAdsTest(engine::AdFill fill = engine::AdFill::Fill)
        : ads(game.log, game.app, fill) {
        ads.setBannerListener(&listener);
        ads.setInterstitialListener(&listener);
        ads.setRewardedVideoListener(&listener);
        game.engine().addSystem(&input);
        game.engine().addSystem(&ads);
        EXPECT_TRUE(game.load(R"({"objects": []})"));
    }
    // Undoes the setup while all members are still alive: the listeners go first, then the world's
    // objects, then the systems in the reverse of the order they were added. The engine is left
    // holding no pointer to a member that is about to be destroyed.
    ~HouseAdsTest() override {
        ads.setBannerListener(nullptr);
        ads.setInterstitialListener(nullptr);
        ads.setRewardedVideoListener(nullptr);
        game.world().destroyAll();
        game.engine().removeSystem(&ads);
        game.engine().removeSystem(&input);
    }
    // Runs frames until the worker has done what was due, then one more frame.
    void settle() {
        // The first settle lets the worker finish the loads that are due, the frame lets the game
        // side act on them, and the second settle delivers what that frame caused. With the last
        // one left out, a test could read the listener before the final notification arrived.
        ads.settle();
        game.frame();
        ads.settle();
    }
    bool pointerHeld() { return input.holdingPointer(); }

    // Members are destroyed in reverse order, so the ads go first, while the log and app services
    // they were built with (both inside game) and the listener still exist. Keep game first and
    // ads last.
    testing_support::TestGame game;
    engine::ScriptedInput input;
    Listener listener;
    engine::HouseAds ads;
};

// Follows one video from load to reward. The listener's list at the end checks the order of the
// notifications, while the checks on the way look at the state the game sees.
TEST_F(HouseAdsTest, LoadsCompleteOnTheSdksThreadAndAVideoPlaysOutToItsReward) {
    ads.initialize("key", 135, true);
    EXPECT_TRUE(ads.consent());
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Info, "consent true"));
    EXPECT_FALSE(game.log.contains(engine::LogLevel::Info, "key"));

    // Ad types are bit flags, so one call can ask for several loads. Each still reports its own
    // result.
    ads.cache(kRewardedVideo | kInterstitial);
    EXPECT_FALSE(ads.isLoaded(kRewardedVideo));
    settle();
    EXPECT_TRUE(ads.isLoaded(kRewardedVideo));
    EXPECT_TRUE(ads.isLoaded(kInterstitial));

    ASSERT_TRUE(ads.show(kRewardedVideo));
    // An accepted show is not on screen yet: the ad appears in the next frame, and the pointer is
    // checked one frame after that.
    game.frame();
    EXPECT_TRUE(ads.showing(kRewardedVideo));
    EXPECT_FALSE(ads.isLoaded(kRewardedVideo)) << "a shown video is used up";
    // Nothing else at once: one full-screen ad at a time.
    EXPECT_FALSE(ads.show(kInterstitial));
    game.frame();
    EXPECT_TRUE(pointerHeld());
    // Stops half a second before the video's end. The 0.6 s that follow carry it about 0.1 s past
    // the end, so the two checks bracket the moment it closes by itself.
    game.seconds(engine::HouseAds::kVideoSeconds - 0.5);
    EXPECT_TRUE(ads.showing(kRewardedVideo));
    game.seconds(0.6);
    settle();
    EXPECT_FALSE(ads.showing(kRewardedVideo));
    EXPECT_FALSE(pointerHeld());
    // Caching by itself (the SDK's default): a new video loads once the shown one has gone.
    const std::vector<std::string> expected = {"video loaded",          "interstitial loaded",
                                               "video shown",           "video finished 1 Skip",
                                               "video closed finished", "video loaded"};
    std::vector<std::string> heard = listener.heard();
    // The two loads race each other; their order is the wall clock's.
    if (heard.size() >= 2 && heard[0] == "interstitial loaded") {
        // Only the first two entries may change places. Everything from "video shown" on must come
        // in exactly the listed order.
        std::swap(heard[0], heard[1]);
    }
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(listener.allOffMain(std::this_thread::get_id()));
}

TEST_F(HouseAdsTest, AVideoClosedEarlyPaysNothingAndAShowLoadsWhatIsMissing) {
    // With automatic caching off, no second "video loaded" follows the close, so the expected list
    // ends with the close itself.
    ads.setAutoCache(kRewardedVideo, false);
    // Not asked for before: the show loads it and shows it once it is there.
    ASSERT_TRUE(ads.show(kRewardedVideo));
    // The show was accepted with nothing loaded. Settling completes the load, and the extra frame
    // gives the waiting show its chance to appear.
    settle();
    game.frame();
    ASSERT_TRUE(ads.showing(kRewardedVideo));
    game.seconds(1.0);
    // The player closes it with its button, through the pointer the ad holds.
    ASSERT_TRUE(play::clickItem(game.engine(), input, engine::HouseAds::kCloseButton));
    settle();
    EXPECT_FALSE(ads.showing(kRewardedVideo));
    EXPECT_EQ(listener.heard(),
              (std::vector<std::string>{"video loaded", "video shown", "video closed early"}));
}

TEST_F(HouseAdsTest, TheInterstitialsCloseButtonComesAfterTwoSeconds) {
    ads.setAutoCache(kInterstitial, false);
    ads.cache(kInterstitial);
    settle();
    ASSERT_TRUE(ads.show(kInterstitial));
    game.frame();
    ASSERT_TRUE(ads.showing(kInterstitial));
    // Looks under every root object for the close button in its panel. It gives false both when
    // the button is inactive and when there is none, so the tests also check that the ad is
    // showing.
    auto closeShows = [&] {
        for (engine::GameObject* root : game.world().roots()) {
            if (engine::GameObject* c =
                    root->findChild(std::string("Panel/") + engine::HouseAds::kCloseButton)) {
                return c->activeInHierarchy();
            }
        }
        return false;
    };
    game.seconds(engine::HouseAds::kCloseDelay - 0.2);
    EXPECT_FALSE(closeShows());
    ads.closeFullScreen();  // not yet: there is no button to press
    game.frame();
    EXPECT_TRUE(ads.showing(kInterstitial));
    // The waits add up to kCloseDelay + 0.1 s, plus the single frame between them, so the button
    // must have appeared by now.
    game.seconds(0.3);
    EXPECT_TRUE(closeShows());
    ASSERT_TRUE(play::clickItem(game.engine(), input, engine::HouseAds::kCloseButton));
    settle();
    EXPECT_FALSE(ads.showing(kInterstitial));
    EXPECT_FALSE(pointerHeld());
    EXPECT_EQ(listener.heard().back(), "interstitial closed");
}

TEST_F(HouseAdsTest, TheBannerShowsAtTheTopUntilHidden) {
    ASSERT_TRUE(ads.show(kBannerTop));
    settle();
    // Shown as kBannerTop but asked about as kBanner: the position is only a way of showing the
    // one banner, whose state is shared.
    EXPECT_TRUE(ads.showing(kBanner));
    EXPECT_TRUE(ads.isLoaded(kBanner));
    EXPECT_FALSE(pointerHeld()) << "a banner leaves the game its pointer";
    ads.hide(kBanner);
    EXPECT_FALSE(ads.showing(kBanner));
    // The banner is still loaded after hiding, so one frame is enough and no settle is needed.
    // That is why the final list has "banner loaded" once but "banner shown" twice, and nothing
    // for the hiding.
    ads.show(kBannerTop);
    game.frame();
    EXPECT_TRUE(ads.showing(kBanner)) << "a loaded banner shows again at once";
    settle();
    // A tap on the strip (at the top, in the middle) reports a click and opens what it shows.
    input.tap({640, 690});  // pixels from the bottom-left
    game.frames(2);
    settle();
    EXPECT_EQ(game.app.opened, std::vector<std::string>{engine::HouseAds::kAdvertised});
    // Elsewhere nothing.
    input.tap({640, 300});
    game.frames(2);
    settle();
    EXPECT_EQ(game.app.opened.size(), 1u);
    EXPECT_EQ(listener.heard(), (std::vector<std::string>{"banner loaded", "banner shown",
                                                          "banner shown", "banner clicked"}));
}

// The same fixture with a source that never has an ad to give, so every load ends in a failure
// notification.
class HouseAdsNoFill : public HouseAdsTest {
  protected:
    HouseAdsNoFill() : HouseAdsTest(engine::AdFill::NoFill) {}
};

TEST_F(HouseAdsNoFill, EveryLoadFailsAndAWaitingShowIsReportedFailed) {
    ads.cache(kInterstitial);
    // Show returns true because the request is accepted. That the load failed is only known later,
    // and is reported through the listener.
    ASSERT_TRUE(ads.show(kRewardedVideo));
    ads.show(kBannerTop);
    settle();
    game.frames(2);
    settle();
    EXPECT_FALSE(ads.isLoaded(kInterstitial));
    EXPECT_FALSE(ads.showing(kRewardedVideo));
    EXPECT_FALSE(ads.showing(kBanner));
    std::vector<std::string> heard = listener.heard();
    // Three loads fail in no fixed order, so the list is sorted before comparing. Only the video
    // gets "failed to show" as well: the interstitial was cached but never asked to show, and the
    // banner listener has no such notification.
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, (std::vector<std::string>{"banner failed", "interstitial failed",
                                               "video failed", "video failed to show"}));
    EXPECT_EQ(engine::parseAdFill("slow"), engine::AdFill::Slow);
    EXPECT_EQ(engine::parseAdFill("sometimes"), std::nullopt);
}

class HouseAdsSlow : public HouseAdsTest {
  protected:
    HouseAdsSlow() : HouseAdsTest(engine::AdFill::Slow) {}
};

// Without a window the SDK keeps game time: a load (0.1 to 0.4 s) is done after that much of
// frames however long they took on the wall clock, and not before, however long it ran.
TEST_F(HouseAdsTest, OnGameTimeLoadsFallDueByGameTimeAlone) {
    ads.runOnGameTime();
    ASSERT_TRUE(ads.show(kBannerTop));
    game.frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    game.frame();
    EXPECT_FALSE(ads.isLoaded(kBanner)) << "0.6 s of wall clock, two frames of game time";
    game.seconds(0.4);
    EXPECT_TRUE(ads.isLoaded(kBanner)) << "done within the frames that reached its time";
    game.frame();
    EXPECT_TRUE(ads.showing(kBanner));
    game.frame();  // the notifications went out at the frame's start
    EXPECT_EQ(listener.heard(), (std::vector<std::string>{"banner loaded", "banner shown"}));
}

}  // namespace
