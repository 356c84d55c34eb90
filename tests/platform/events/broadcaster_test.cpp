/*
 * Checks which event handlers a broadcast runs, in what order, and what changes to the
 * registrations do to it. The handlers append to a vector local to the test, so one comparison
 * shows who ran, how often and in which order. The first test registers through components in a
 * TestGame, which gives each handler an owner; the second uses a bare broadcaster with null owners
 * and changes its table from inside the handlers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/events/broadcaster.h"
#include "support/test_game.h"

namespace {

// The handler captures this and reads out and label when it runs, so both must be set before the
// broadcast, not before listen().
class Listener : public engine::Component {
  public:
    std::vector<std::string>* out = nullptr;
    std::string label;
    void listen(const std::string& name, const std::string& op) {
        engine().events().addListener(
            name, engine::listener(*this, op, [this, op] { out->push_back(label + "." + op); }));
    }
};

}  // namespace

TEST(EventBroadcaster, RunsHandlersInOrderTwiceWhenAddedTwiceAndRemovesOneAtATime) {
    testing_support::TestGame game;
    std::vector<std::string> out;
    engine::GameObject& o = game.world().createObject("L");
    auto& a = o.addComponent<Listener>();
    auto& b = o.addComponent<Listener>();
    a.out = b.out = &out;
    a.label = "a";
    b.label = "b";
    a.listen("E", "one");
    b.listen("E", "one");
    a.listen("E", "one");
    a.listen("E", "two");
    a.listen("Other", "one");
    engine::EventBroadcaster& ev = game.engine().events();
    ev.broadcast("E");
    EXPECT_EQ(out, (std::vector<std::string>{"a.one", "b.one", "a.one", "a.two"}));

    out.clear();
    EXPECT_TRUE(ev.removeListener("E", a.id(), "one"));  // the first of a's two
    ev.broadcast("E");
    EXPECT_EQ(out, (std::vector<std::string>{"b.one", "a.one", "a.two"}));
    EXPECT_FALSE(ev.removeListener("E", a.id(), "three"));
    EXPECT_FALSE(ev.removeListener("Nobody", a.id(), "one"));
    ev.broadcast("Nobody");  // no registration: nothing happens

    // A handler of a destroyed owner is skipped, not called through a dangling pointer.
    out.clear();
    game.world().destroy(b);
    game.world().flushDestroyed();
    ev.broadcast("E");
    EXPECT_EQ(out, (std::vector<std::string>{"a.one", "a.two"}));
}

TEST(EventBroadcaster, HandlersChangingTheTableDuringABroadcastAffectTheNextOne) {
    engine::EventBroadcaster ev;
    std::vector<int> out;
    ev.addListener("E", {nullptr, {}, "first", [&] {
                             out.push_back(1);
                             ev.addListener("E", {nullptr, {}, "late", [&] { out.push_back(3); }});
                         }});
    ev.addListener("E", {nullptr, {}, "second", [&] {
                             out.push_back(2);
                             ev.clear();
                         }});
    ev.broadcast("E");
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    // The table is empty by now: clear() in "second" also dropped "late", which "first" had added
    // moments before, so out gains nothing.
    ev.broadcast("E");
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
}
