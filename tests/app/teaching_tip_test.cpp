// The first levels' teaching tips, in the shipped scenes: on a fresh store a level's tip shows
// and, once the player has dismissed it (Got it, a tap, on Level 1 the first element placed),
// stays gone in every later visit; the pause menu shows it again; the hand drags between the
// pivots as they stand; a stored value the game cannot read is reported and the tips show
// again, the value kept aside.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/play.h"
#include "level/teaching_tip.h"
#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "shared/store_keys.h"
#include "support/test_game.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using testing_support::TestGame;

// An empty patch of sky on the default 1280×720 screen: a tap there touches nothing else.
constexpr Vec2 kSky{200, 440};

GameObject* rootNamed(engine::World& world, const std::string& name) {
    for (GameObject* root : world.roots()) {
        if (root->name() == name) {
            return root;
        }
    }
    return nullptr;
}

struct Tips {
    TestGame game;
    engine::ScriptedInput input;
    bool added = false;

    ~Tips() { leave(); }
    void open(const std::string& level) {
        leave();
        ASSERT_TRUE(play::startLevel(game.engine(), input, level, 1).ok()) << level;
        added = true;
        game.frames(2);
    }
    void leave() {
        if (added) {
            game.engine().removeSystem(&input);
            added = false;
        }
    }
    GameObject* card() {
        // The hand's card over the gap, a line's in the lower row.
        GameObject* menu = game.find("GameMenu");
        GameObject* c = menu ? menu->findChild("Controls/Tip") : nullptr;
        return c || !menu ? c : menu->findChild("Controls/Tip corner/Tip");
    }
    bool cardShown() {
        GameObject* c = card();
        return c && c->activeInHierarchy();
    }
    bool handShown() {
        GameObject* h = rootNamed(game.world(), "Tip hand");
        return h && h->activeInHierarchy();
    }
    void click(const std::string& name) {
        ASSERT_TRUE(play::clickItem(game.engine(), input, name).ok()) << name;
    }
    void drawSolution(const std::string& level) {
        auto s =
            play::loadSolution(testing_support::shippedAssets() / "Solutions" / (level + ".json"));
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(play::drawSolution(game.engine(), input, *s).ok());
    }
    std::string stored() { return game.store.getString(kTipsKey, "(none)"); }
};

enum class Dismiss { GotIt, Tap, FirstElement, Start };

TEST(TeachingTipTest, EachFirstLevelShowsItsTipUntilDismissedAndNeverAgainAfter) {
    struct Case {
        const char* level;
        const char* tip;
        bool hand;
        Dismiss how;
    };
    const Case cases[] = {
        {"Level1", "drag", true, Dismiss::GotIt},
        {"Level1", "drag", true, Dismiss::FirstElement},
        {"Level2", "prop", false, Dismiss::Tap},
        {"Level3", "rope", false, Dismiss::GotIt},
        {"Level4", "platform", false, Dismiss::Start},
        {"Level13", "truck", false, Dismiss::Tap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " dismissed by #" + std::to_string(int(c.how)));
        Tips t;
        t.open(c.level);
        EXPECT_TRUE(t.cardShown());
        EXPECT_EQ(t.handShown(), c.hand);
        EXPECT_EQ(t.stored(), "(none)") << "showing is not seeing";
        switch (c.how) {
            case Dismiss::GotIt:
                t.click("Got it button");
                break;
            case Dismiss::Tap:
                t.input.tap(kSky);
                break;
            case Dismiss::FirstElement:
                t.drawSolution(c.level);
                break;
            case Dismiss::Start:
                t.click("Start button");
                break;
        }
        t.game.frames(2);
        EXPECT_FALSE(t.cardShown());
        EXPECT_FALSE(t.handShown());
        EXPECT_EQ(t.stored(), c.tip);
        t.open(c.level);
        EXPECT_FALSE(t.cardShown()) << "seen once, never again";
        EXPECT_FALSE(t.handShown());
    }
}

TEST(TeachingTipTest, ALevelWithoutANewIdeaHasNoTipAndNoWayToShowOne) {
    Tips t;
    t.open("Level5");
    EXPECT_EQ(t.card(), nullptr);
    EXPECT_EQ(t.game.find("Tip again button"), nullptr);
    t.input.tap(kSky);
    t.game.frames(2);
    EXPECT_FALSE(t.game.store.hasKey(kTipsKey));
}

// A new player's first try is often a tap on the pivot: the hand stays for it, and it drags
// along the line between the pivots wherever they stand, from one to the other.
TEST(TeachingTipTest, TheHandStaysThroughTapsAndDragsBetweenThePivotsWhereTheyStand) {
    Tips t;
    t.open("Level1");
    GameObject* from = t.game.find("Big pivot 0");
    GameObject* to = t.game.find("Big pivot 1");
    ASSERT_TRUE(from && to);
    t.input.tap(kSky);
    t.game.frames(2);
    EXPECT_TRUE(t.cardShown());
    to->setPosition({4, 2, to->position().z});  // a level that moved its pivot
    GameObject* hand = rootNamed(t.game.world(), "Tip hand");
    ASSERT_NE(hand, nullptr);
    const Vec3 a = from->position(), b = to->position();
    float least = 1, most = 0;
    for (int i = 0; i < int(TeachingTip::kHandCycle * 60) + 2; ++i) {
        t.game.frame();
        const Vec3 p = hand->position();
        const float share = (p.x - a.x) / (b.x - a.x);
        EXPECT_NEAR(p.y, a.y + (b.y - a.y) * share, 1e-4f) << "off the line at frame " << i;
        least = std::min(least, share);
        most = std::max(most, share);
    }
    EXPECT_NEAR(least, 0, 1e-4f);
    EXPECT_NEAR(most, 1, 1e-4f);
    t.click("Start button");  // a run hides it; it is not the element the hand asks for
    EXPECT_FALSE(t.handShown());
    t.click("Start button");
    EXPECT_TRUE(t.handShown());
    EXPECT_FALSE(t.game.store.hasKey(kTipsKey));
}

TEST(TeachingTipTest, ThePauseMenuShowsASeenTipAgainUntilItIsDismissedOnceMore) {
    Tips t;
    t.game.store.setString(kTipsKey, "drag");
    t.open("Level1");
    EXPECT_FALSE(t.cardShown());
    t.click("Menu button");
    t.click("Tip again button");
    EXPECT_TRUE(t.cardShown()) << "the menu closes on the tip";
    EXPECT_TRUE(t.handShown());
    EXPECT_FALSE(t.game.engine().gamePaused());
    t.drawSolution("Level1");
    t.game.frames(2);
    EXPECT_FALSE(t.cardShown());
    EXPECT_EQ(t.stored(), "drag");
}

TEST(TeachingTipTest, AStoredValueItCannotReadIsReportedKeptAsideAndTheTipShowsAgain) {
    struct Case {
        const char* what;
        void (*seed)(engine::MemorySettingsStore&);
        const char* aside;  // where the bad value is then kept
    };
    const Case cases[] = {
        {"a number", [](engine::MemorySettingsStore& s) { s.setInt(kTipsKey, 3); }, "TipsBad"},
        {"a semicolon list",
         [](engine::MemorySettingsStore& s) { s.setString(kTipsKey, "drag;prop"); }, "TipsBad"},
        {"an empty name", [](engine::MemorySettingsStore& s) { s.setString(kTipsKey, ",drag"); },
         "TipsBad"},
        {"capitals, an earlier bad value kept",
         [](engine::MemorySettingsStore& s) {
             s.setString(kTipsKey, "Prop");
             s.setString("TipsBad", "older");
         },
         "TipsBad2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tips t;
        c.seed(t.game.store);
        t.open("Level2");
        int told = 0;
        for (const std::string& line : t.game.log.texts(engine::LogLevel::Error)) {
            told += line.find("\"Tips\"") != std::string::npos;
        }
        EXPECT_EQ(told, 1) << "one clear line naming the key";
        EXPECT_TRUE(t.cardShown());
        t.click("Got it button");
        EXPECT_EQ(t.stored(), "prop");
        EXPECT_TRUE(t.game.store.hasKey(c.aside)) << "the bad value is not lost";
    }
}

// Names this build does not know (a later one's tips) are kept with the rest.
TEST(TeachingTipTest, TipsSeenElsewhereAreKeptAndOnlyTheNewOneIsAdded) {
    Tips t;
    t.game.store.setString(kTipsKey, "drag,bridge_2");
    t.open("Level1");
    EXPECT_FALSE(t.cardShown());
    t.open("Level3");
    EXPECT_TRUE(t.cardShown());
    t.click("Menu button");
    t.click("Resume button");
    EXPECT_TRUE(t.cardShown()) << "the pause menu's taps are not taps on the tip";
    t.input.tap(kSky);
    t.game.frames(2);
    EXPECT_EQ(t.stored(), "drag,bridge_2,rope");
    EXPECT_TRUE(t.game.log.texts(engine::LogLevel::Error).empty());
}

}  // namespace
