// The skip button, the rate prompt and the share buttons.

#include "services/player_services.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/services.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "services/ad_components.h"
#include "services/ads_kit.h"
#include "shared/gui_events.h"
#include "shared/store_keys.h"
#include "support/test_game.h"

using ads_kit::Probe;
using testing_support::TestGame;

namespace {

// A root object by name, active or not.
engine::GameObject* rootNamed(engine::World& world, std::string_view name) {
    // Walks the roots, inactive ones included, and returns the first with this name. Tests use it
    // where game.find gives null because the object has been switched off.
    for (engine::GameObject* o : world.roots()) {
        if (o->name() == name) {
            return o;
        }
    }
    return nullptr;
}

// The hint starts unseen, with its text at alpha 0 and its backing inactive, so a test can tell
// when a tap brings it up. OnClick calls the probe on P0, whose hits are the clicks that got
// through.
const char* kSkipScene = R"({"objects": [
  {"name": "Scripts", "components": [{"type": "GlobalVars", "level": 4}]},
  {"name": "P0", "components": [{"type": "Probe"}]},
  {"name": "Skip button", "components": [
    {"type": "UIItem"},
    {"type": "SlicedSprite", "sprite": "button", "dimensions": [190, 100]},
    {"type": "SkipButton", "icon": "Skip button/Icon", "button": "Skip button",
     "offlineHint": "Hint",
     "OnClick": [{"target": "P0", "component": "Probe", "op": "hit"}]}],
   "children": [{"name": "Icon", "components": [{"type": "Sprite", "sprite": "VideoAd"}]},
                {"name": "Label", "components": [{"type": "CanvasText", "text": "Skip"}]}]},
  {"name": "Hint", "components": [
    {"type": "CanvasText", "text": "No connection", "color": [1, 1, 1, 0]}],
   "children": [{"name": "Backing", "active": false}]}
]})";

// The recording SDK is declared after game and so destroyed before it, which is why the destructor
// must take it out of the engine first. A test that never calls withAds has no SDK in the engine,
// and the button then behaves as in the Pro edition.
class Skip : public ::testing::Test {
  protected:
    // The scene names the Probe type, so it has to be registered before a test loads that scene.
    Skip() { game.registry.add<Probe>("Probe"); }
    ~Skip() override {
        if (adsAdded) {
            game.engine().removeSystem(&ads);
        }
    }
    // The free edition: an advertising SDK is there.
    void withAds() {
        game.engine().addSystem(&ads);
        adsAdded = true;
    }
    std::string icon() {
        // Looks the icon up afresh on each call, so no pointer is kept across a scene load. The
        // scene with the button and its Icon child must be loaded by then.
        return game.world()
            .find("Skip button")
            ->findChild("Icon")
            ->getComponent<engine::Sprite>()
            ->sprite;
    }
    bool enabled() { return game.component<engine::UIItem>("Skip button")->enabled(); }
    // Faded as a locked button is.
    bool faded() {
        return game.component<engine::SlicedSprite>("Skip button")->color == engine::kUnusableTint;
    }
    float hintAlpha() { return game.component<engine::CanvasText>("Hint")->color.a; }
    bool backingShown() { return game.find("Hint")->findChild("Backing")->activeSelf(); }
    SkipButton& skip() { return *game.component<SkipButton>("Skip button"); }
    size_t clicks() { return game.component<Probe>("P0")->hits.size(); }

    TestGame game;
    ads_kit::RecordingAds ads;
    bool adsAdded = false;
};

TEST_F(Skip, OfflineTheButtonFadesTwoSecondsInATapSaysWhyAndOnlineItComesBackWithinTwo) {
    withAds();
    game.app.reachable = false;
    ASSERT_TRUE(game.load(kSkipScene));
    game.seconds(1.9);
    // Until the first check the button keeps what the scene gave it.
    EXPECT_FALSE(faded());
    EXPECT_EQ(icon(), "VideoAd");
    // That makes 2.1 s since loading, just past the first check at two seconds.
    game.seconds(0.2);
    EXPECT_TRUE(faded());
    EXPECT_EQ(icon(), "internet off");
    EXPECT_FALSE(skip().internet);
    // Still tappable, so a tap can say why it does nothing: the hint shows for a while.
    EXPECT_TRUE(enabled());
    // Calls the component directly, with no ray or UIItem in between, so a click count of 0 means
    // that skip() itself held the event back.
    skip().skip();
    EXPECT_EQ(clicks(), 0u);
    game.frame();
    EXPECT_EQ(hintAlpha(), 1);
    EXPECT_TRUE(backingShown());  // its plate with it, so it reads on every backdrop
    game.seconds(2.1);
    EXPECT_EQ(hintAlpha(), 0);
    EXPECT_FALSE(backingShown());

    game.app.reachable = true;
    // Checks come two seconds apart, so a stretch of this length holds one wherever it starts.
    game.seconds(2.0);
    EXPECT_FALSE(faded());
    EXPECT_EQ(icon(), "VideoAd");
    EXPECT_TRUE(skip().internet);
    skip().skip();
    EXPECT_EQ(clicks(), 1u);

    // Lost between two checks: the click's own check catches it.
    game.app.reachable = false;
    // No frame runs between losing the connection and this call, so a timed check cannot have
    // noticed the loss.
    skip().skip();
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(faded());
    // The flag is never cleared.
    EXPECT_TRUE(skip().internet);
}

TEST_F(Skip, TheProEditionShowsAPlainSkipIconNotTheVideos) {
    ASSERT_TRUE(game.load(kSkipScene));  // no advertising SDK: the Pro edition
    // One frame is enough: the scene's own VideoAd icon is replaced at the start, without waiting
    // for the first check.
    game.frame();
    EXPECT_EQ(icon(), "icon_next");
    // Past the first check, which must put back icon_next and not the video icon. Being offline
    // still wins over both, as the last step shows.
    game.seconds(2.1);
    EXPECT_EQ(icon(), "icon_next");
    game.app.reachable = false;
    game.seconds(2.1);
    EXPECT_EQ(icon(), "internet off");
}

TEST_F(Skip, SkippingLevelFourLoadsLevelFiveAndLeavesProgressAndAllowanceAlone) {
    // The stored values differ from anything that skipping level 4 would write as progress or as a
    // used skip. Reading them back with a default of -1 also tells an untouched key from a deleted
    // one.
    game.store.setInt("Levels", 2);
    game.store.setInt("Skip", 5);
    ASSERT_TRUE(game.loadScene("Level4"));
    game.frames(2);
    ASSERT_NE(game.find("Skip button"), nullptr);
    game.component<SkipButton>("Skip button")->GoToNextLevel();
    game.frame();
    EXPECT_EQ(game.engine().sceneName(), "Level5");
    EXPECT_EQ(game.store.getInt("Levels", -1), 2);
    EXPECT_EQ(game.store.getInt("Skip", -1), 5);
}

TEST_F(Skip, TheLastLevelHasNoSkipButtonAndAButtonThereRemovesItself) {
    ASSERT_TRUE(game.loadScene("Level30"));
    game.frames(2);
    EXPECT_EQ(game.find("Skip button"), nullptr);

    // Offline, a check would change the button, so an untouched button later shows that no check
    // came.
    game.app.reachable = false;
    // The level number is 9, so it is the endLevel flag and not the number of the last shipped
    // level that makes the button go away.
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Scripts", "components": [{"type": "GlobalVars"},
        {"type": "Level", "levelNumber": 9, "endLevel": true}]},
      {"name": "Skip button", "components": [{"type": "UIItem"},
        {"type": "SkipButton", "button": "Skip button"}]}]})"));
    game.seconds(3);
    EXPECT_EQ(game.find("Skip button"), nullptr);
    // Gone before its first check: the button was never turned off.
    engine::GameObject* button = rootNamed(game.world(), "Skip button");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->getComponent<engine::UIItem>()->enabled());
}

// ---------------------------------------------------------------- the rate prompt

const char* kVoteScene = R"({"objects": [
  {"name": "Window", "position": [0, -7, 0], "components": [
    {"type": "VoteManager", "canShow": true, "openPosition": [5, -2, 9]}]}
]})";

// One TestGame serves several scene loads. Each load brings a new window at its starting height,
// while the store keeps its keys, and so the completion count carries over as it would between
// runs.
class Vote : public ::testing::Test {
  protected:
    // One run of the game: the scene loads and the player completes one level.
    void completeALevel() {
        ASSERT_TRUE(game.load(kVoteScene));
        // The frame lets the new window's component start before the event is sent.
        game.frame();
        game.engine().events().broadcast(
            GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete));
        // A second is enough for the slide to finish, so the height read afterwards is where the
        // window rests.
        game.seconds(1.0);
    }
    // Where the window is after its slide.
    float height() {
        engine::GameObject* w = rootNamed(game.world(), "Window");
        return w->position().y;
    }
    // The scene opens the window at -2 and starts it at -7. The tolerance of 0.001 allows for
    // rounding in the slide, but a window still on its way does not count as open.
    bool open() { return std::abs(height() - -2.0f) < 1e-3f; }
    VoteManager& vote() { return *game.component<VoteManager>("Window"); }
    // Gives -1 when nothing has been stored, which is not the same as the 0 left by a reset.
    int stored() { return game.store.getInt(kFiveStarsCycleCountKey, -1); }

    TestGame game;
};

// The count goes 1, 2, 3, 4 with the window shut and opens it at 5. CloseWindow sets it to 0, so
// the next opening is again five completions away. _Close leaves it at 5, and the completion after
// that opens the window at 6, so the rule is five or more, not exactly five.
TEST_F(Vote, OpensOnTheFifthCompletionAcrossRunsAndTheTwoClosesPostponeDifferently) {
    for (int i = 1; i <= 4; ++i) {
        completeALevel();
        EXPECT_FALSE(open()) << i;
        EXPECT_EQ(stored(), i);
    }
    completeALevel();
    EXPECT_TRUE(open());
    // Only the open height is the scene's; x and z stay the window's.
    EXPECT_FLOAT_EQ(game.find("Window")->position().x, 0);
    EXPECT_FLOAT_EQ(game.find("Window")->position().z, 0);

    // CloseWindow starts the count again: five more completions.
    vote().CloseWindow();
    game.seconds(1.0);
    EXPECT_FLOAT_EQ(height(), -7);
    EXPECT_EQ(stored(), 0);
    for (int i = 1; i <= 4; ++i) {
        completeALevel();
        // The window was open in an earlier scene, but this load has put a new one back at its
        // starting height.
        EXPECT_FALSE(open()) << i;
    }
    completeALevel();
    EXPECT_TRUE(open());

    // _Close keeps the count: it opens again at the next completion.
    vote()._Close();
    game.seconds(1.0);
    EXPECT_FLOAT_EQ(height(), -7);
    EXPECT_EQ(stored(), 5);
    completeALevel();
    EXPECT_TRUE(open());
    EXPECT_EQ(stored(), 6);
}

TEST_F(Vote, AThumbRetiresThePromptForGoodWhileTheCountGoesOn) {
    struct Case {
        const char* thumb;
        const char* appId;
        std::vector<std::string> opened;
    };
    // A store page is opened for a thumb up under either known edition id. Another id opens
    // nothing, and a thumb down opens nothing, but the prompt is retired in all four cases.
    const std::vector<Case> cases = {
        {"up", kFreeEditionId, {"market://details?id=com.Tarrowby.Quillmarshs.Free"}},
        {"up", kProEditionId, {"market://details?id=com.Tarrowby.Quillmarshs.Pro"}},
        {"up", "com.Someone.Else", {}},
        {"down", kFreeEditionId, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.thumb) + " " + c.appId);
        // The cases share one store. If the keys stayed, the first thumb would keep the window
        // shut in the next case and the check that it opens would fail.
        game.store.deleteKey(kFiveStarsCanShowKey);
        game.store.deleteKey(kFiveStarsCycleCountKey);
        game.app.opened.clear();
        game.app.appId = c.appId;
        for (int i = 0; i < 5; ++i) {
            completeALevel();
        }
        ASSERT_TRUE(open());
        std::string(c.thumb) == "up" ? vote().ThumbUp() : vote().ThumbsDown();
        game.seconds(1.0);
        EXPECT_FLOAT_EQ(height(), -7);
        EXPECT_EQ(game.app.opened, c.opened);
        // Just the key's presence is checked, not the value stored under it.
        EXPECT_TRUE(game.store.hasKey(kFiveStarsCanShowKey));
        // Thumbs down resets the count; thumbs up leaves it.
        EXPECT_EQ(stored(), std::string(c.thumb) == "up" ? 5 : 0);
        const int before = stored();
        // Six more completions take the count from 5 to 11 after a thumb up and from 0 to 6 after
        // a thumb down. Both end past the five that would open the window, so its absence comes
        // from being retired and not from a low count.
        for (int i = 1; i <= 6; ++i) {
            completeALevel();
            EXPECT_EQ(game.find("Window"), nullptr) << "the retired window stays away";
            EXPECT_EQ(stored(), before + i);
        }
    }
}

// ---------------------------------------------------------------- sharing

TEST(Share, TheFiveAddressesAreBuiltAsEachNetworkTakesThem) {
    const engine::ServiceSettings settings;
    const std::string g = gameStoreAddress(settings, kFreeEditionId);
    // The game address is checked by itself first because it is part of each expected address
    // below. A mistake in it would stand on both sides of those comparisons and go unseen.
    ASSERT_EQ(g, "https://play.google.com/store/apps/details?id=com.Tarrowby.Quillmarshs.Free");
    using T = ShareButton::ShareType;
    const std::vector<std::pair<T, std::string>> cases = {
        {T::Facebook, "https://www.facebook.com/sharer.php?s=100&p[url]=" + g},
        {T::Twitter, "https://twitter.com/share?&url=" + g + "&counturl=" + g},
        {T::Vkontakte, "https://vk.com/share.php?url=" + g + "&noparse=false"},
        {T::Odnoklassniki, "https://connect.ok.ru/dk?st.cmd=addShare&st.s=1&st._surl=" + g},
        {T::Mail, "https://connect.mail.ru/share?url=" + g},
    };
    for (const auto& [type, address] : cases) {
        EXPECT_EQ(shareAddress(settings, type, g), address);
        // Every one passes the opener's check as it is, the game address unescaped.
        EXPECT_TRUE(engine::allowedUrl(address)) << address;
    }
    // The hosts are settings.
    engine::ServiceSettings other;
    // The two hosts are changed separately from everything else, so the paths and parameters must
    // stay as they were. The store host has to turn up twice, as this address carries the game
    // address in both url and counturl.
    other.twitterShareHost = "x.example";
    other.storeHost = "store.example";
    const std::string g2 = gameStoreAddress(other, kProEditionId);
    EXPECT_EQ(shareAddress(other, T::Twitter, g2),
              "https://x.example/share?&url=https://store.example/store/apps/details?id=com."
              "Tarrowby.Quillmarshs.Pro&counturl=" +
                  g2);
}

TEST(Share, AClickOpensTheNetworksPageForThisEditionThroughTheOpener) {
    TestGame game;
    // Set before the click, because the address must follow the edition that is running.
    game.app.appId = kProEditionId;
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Share", "components": [
        {"type": "ShareButton", "shareType": "Twitter"}]}]})"));
    game.frame();
    game.component<ShareButton>("Share")->OnClick();
    ASSERT_EQ(game.app.opened.size(), 1u);
    // A reference into the list of opened addresses, valid here because nothing more is opened
    // afterwards.
    const std::string& a = game.app.opened[0];
    const std::string g =
        "https://play.google.com/store/apps/details?id=com.Tarrowby.Quillmarshs.Pro";
    // Adding 2 keeps the question mark and the character after it. Here the mark is at index 25,
    // so the first 27 characters are compared, up to and including the ampersand.
    EXPECT_EQ(a.substr(0, a.find('?') + 2), "https://twitter.com/share?&");
    EXPECT_EQ(a, "https://twitter.com/share?&url=" + g + "&counturl=" + g);
}

TEST(Share, ShareHostsInTheSettingsFileAreHostsOnly) {
    auto ok = engine::parseServiceSettings(
        R"({"storeHost": "s.example", "mailShareHost": "m.example"})", "Services.json");
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_EQ(ok->storeHost, "s.example");
    EXPECT_EQ(ok->mailShareHost, "m.example");
    // Each value breaks the host rule in its own way: a scheme, a path, a user part, a query, a
    // space and an empty string.
    for (const char* bad :
         {R"({"facebookShareHost": "https://f.example"})",
          R"({"facebookShareHost": "f.example/x"})", R"({"facebookShareHost": "a@f.example"})",
          R"({"facebookShareHost": "f.example?x=1"})", R"({"facebookShareHost": "f example"})",
          R"({"facebookShareHost": ""})"}) {
        auto r = engine::parseServiceSettings(bad, "Services.json");
        ASSERT_FALSE(r.ok()) << bad;
        // The message has to name the setting at fault, written as a path with a leading slash, so
        // that whoever edits the file can find it.
        EXPECT_NE(r.error().message.find("/facebookShareHost"), std::string::npos)
            << r.error().message;
    }
}

}  // namespace

// ---------------------------------------------------------------- the shipped scenes

namespace {

// The scene document keeps its top objects under "objects" and an object keeps its own under
// "children", so one function serves every level. With equal names the first one wins. The pointer
// leads into the document and is valid while that lives.
const nlohmann::json* childNamed(const nlohmann::json& o, const std::string& name) {
    const auto& list = o.contains("children") ? o["children"] : o["objects"];
    for (const auto& c : list) {
        if (c.value("name", "") == name) {
            return &c;
        }
    }
    return nullptr;
}

// Follows names parted by slashes. For "GameMenu/Rate window", 20 characters long, the first cut
// is at 8 and the next name starts at 9; no slash follows, so the second cut is at 20, from
// becomes 21 and the loop ends.
const nlohmann::json* path(const nlohmann::json& scene, const std::string& p) {
    const nlohmann::json* at = &scene;
    for (size_t from = 0; at && from <= p.size();) {
        // When no slash is left, find returns npos, the largest value there is, and min turns it
        // into the end of the string. A name that is not found makes the pointer null, which stops
        // the loop and is returned.
        const size_t cut = std::min(p.find('/', from), p.size());
        at = childNamed(*at, p.substr(from, cut - from));
        from = cut + 1;
    }
    return at;
}

// The first RandomShowInterstitial call on a UIItem decides: it must carry exactly 0.5, and
// another chance counts as false, just like no call at all.
bool callsInterstitial(const nlohmann::json& button) {
    for (const auto& c : button["components"]) {
        if (c["type"] == "UIItem") {
            for (const auto& e : c["OnClick"]) {
                // The op is compared before the arg is read, since other calls may carry text
                // there and reading text with a number as the default would throw.
                if (e.value("op", "") == "RandomShowInterstitial") {
                    return e.value("arg", 0.0) == 0.5;
                }
            }
        }
    }
    return false;
}

}  // namespace

// Every level has the ads, the rate window and the five share buttons; all but the last have a
// skip button; an interstitial may come on leaving a completed level from level 3 on only.
TEST(ShippedServices, EveryLevelCarriesThePlayerServicesByItsRules) {
    for (int n = 1; n <= 30; ++n) {
        SCOPED_TRACE("Level" + std::to_string(n));
        const nlohmann::json scene = testing_support::shippedSceneDoc("Level" + std::to_string(n));
        // The JSON library marks a document that failed to parse without an exception as
        // discarded.
        ASSERT_FALSE(scene.is_discarded());
        ASSERT_NE(path(scene, "Ads"), nullptr);
        EXPECT_NE(path(scene, "GameMenu/Rate window"), nullptr);
        for (const char* network : {"Facebook", "Twitter", "Vkontakte", "Odnoklassniki", "Mail"}) {
            EXPECT_NE(
                path(scene, std::string("GameMenu/Level complete/Share ") + network + " button"),
                nullptr)
                << network;
        }
        // One comparison checks both sides of the rule: levels 1 to 29 must have the button and
        // level 30 must not.
        EXPECT_EQ(path(scene, "GameMenu/Controls/Upper right/Skip button") != nullptr, n < 30);
        // Level 30 has no level after it, so the way out of its completed window is the Home
        // button and the interstitial is looked for there.
        const nlohmann::json* leave = path(scene, n < 30 ? "GameMenu/Level complete/Next button"
                                                         : "GameMenu/Level complete/Home button");
        ASSERT_NE(leave, nullptr);
        EXPECT_EQ(callsInterstitial(*leave), n >= 3);
    }
}
