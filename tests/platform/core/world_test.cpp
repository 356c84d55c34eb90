// The object model: lifecycle order, lookups, deferred destruction, weak references.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

// Shared by all Probes, so that calls on different objects land in one list and their relative
// order can be checked.
std::vector<std::string> journal;

// Writes every lifecycle call to the journal as "<label>.<hook>".
class Probe : public engine::Component {
  public:
    // Filled from the scene data before onCreated runs, which is why even the first journal entry
    // carries the right label.
    std::string label = "?";
    engine::ObjectRef spawnOnStart;  // unused in data; set from tests
    bool spawnInUpdate = false;
    // Registers label alone, so spawnInUpdate has to be set from test code once the object exists.
    static void describe(engine::TypeBuilder<Probe>& t) { t.field("label", &Probe::label); }

  protected:
    void onCreated() override { journal.push_back(label + ".created"); }
    void onEnabled() override { journal.push_back(label + ".enabled"); }
    void onStart() override { journal.push_back(label + ".start"); }
    void onUpdate() override {
        journal.push_back(label + ".update");
        if (spawnInUpdate) {
            // Cleared before the spawn so that it happens once. A failed ASSERT returns from this
            // hook, and a flag cleared afterwards would then still be set in the next frame.
            spawnInUpdate = false;
            auto spawned = engine().instantiate("Prefabs/Probe");
            ASSERT_TRUE(spawned.ok()) << spawned.error().message;
        }
    }
    void onLateUpdate() override { journal.push_back(label + ".late"); }
    void onDisabled() override { journal.push_back(label + ".disabled"); }
    void onDestroyed() override { journal.push_back(label + ".destroyed"); }
};

// Has no data and no hooks; the lookup test needs a type that sits on the root alone.
class Marker : public engine::Component {
  public:
    static void describe(engine::TypeBuilder<Marker>&) {}
};

// Starts each test with an empty journal and registers both component types before a scene is
// loaded, because scene data refers to them by these names.
class WorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        journal.clear();
        game.registry.add<Probe>("Probe");
        game.registry.add<Marker>("Marker");
    }
    // Returns what was logged since the last call and leaves the journal empty, so each
    // expectation covers one step.
    std::vector<std::string> take() { return std::exchange(journal, {}); }
    // Must stay above game: members are built in order and game takes this path. Destruction runs
    // the other way, so the directory outlives the game.
    testing_support::TempDir assets;
    TestGame game{assets.path()};
};

// B1 sits under B, so walking depth first gives a, b, b1, the order the hooks are expected in.
const char* kTwoObjects = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "a"}]},
  {"name": "B", "components": [{"type": "Probe", "label": "b"}],
   "children": [{"name": "B1", "components": [{"type": "Probe", "label": "b1"}]}]}
]})";

}  // namespace

TEST_F(WorldTest, EveryComponentIsCreatedBeforeAnyStartsAndStartsBeforeItsFirstUpdate) {
    ASSERT_TRUE(game.load(kTwoObjects));
    // Loading creates and enables one component after another, so a is enabled before b is
    // created. Starting is left to the first frame.
    EXPECT_EQ(take(), (std::vector<std::string>{"a.created", "a.enabled", "b.created", "b.enabled",
                                                "b1.created", "b1.enabled"}));
    game.frame();
    // Each phase finishes for all three components before the next begins, so an onUpdate here can
    // count on the others having started.
    EXPECT_EQ(take(),
              (std::vector<std::string>{"a.start", "b.start", "b1.start", "a.update", "b.update",
                                        "b1.update", "a.late", "b.late", "b1.late"}));
}

TEST_F(WorldTest, InstantiateCreatesAtOnceAndStartsNextFrame) {
    assets.write("Prefabs/Probe.json",
                 R"({"name": "Spawned", "components": [{"type": "Probe", "label": "s"}]})");
    ASSERT_TRUE(game.load(kTwoObjects));
    game.frame();
    // Set after one full frame, so that the start calls are over and the next journal shows the
    // updates and the spawn alone.
    game.find("A")->getComponent<Probe>()->spawnInUpdate = true;
    take();
    game.frame();
    auto first = take();
    // Created inside a's update, but neither started nor updated in that frame.
    EXPECT_EQ(first, (std::vector<std::string>{"a.update", "s.created", "s.enabled", "b.update",
                                               "b1.update", "a.late", "b.late", "b1.late"}));
    game.frame();
    auto second = take();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), "s.start");
    // The spawned probe starts and updates in the same frame; its place among the other updates is
    // left open.
    EXPECT_NE(std::find(second.begin(), second.end(), "s.update"), second.end());
}

TEST_F(WorldTest, InactiveObjectsAreCreatedOnFirstActivation) {
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Hidden", "active": false, "components": [{"type": "Probe", "label": "h"}]}]})"));
    EXPECT_TRUE(take().empty());
    EXPECT_EQ(game.find("Hidden"), nullptr) << "lookups see active objects only";
    game.frame();
    EXPECT_TRUE(take().empty());
    // The object is reached through roots(), which lists inactive objects that find() skips.
    // Activation runs created and enabled inside this call, without waiting for a frame.
    game.world().roots().front()->setActive(true);
    EXPECT_EQ(take(), (std::vector<std::string>{"h.created", "h.enabled"}));
    game.frame();
    EXPECT_EQ(take().front(), "h.start");
    game.world().roots().front()->setActive(false);
    // Switching an object off disables its component but does not destroy it.
    EXPECT_EQ(take(), (std::vector<std::string>{"h.disabled"}));
}

TEST_F(WorldTest, DestructionWaitsForTheEndOfTheFrameThenReferencesReadAsAbsent) {
    ASSERT_TRUE(game.load(kTwoObjects));
    game.frame();
    GameObject* b = game.find("B");
    // Taken while B is alive. After the frame that destroys it, the bare pointer must not be used;
    // only these references may be asked.
    engine::ObjectRef bRef = b->ref();
    engine::ObjectRef childRef = b->findChild("B1")->ref();
    engine::Ref<Probe> probe(b->getComponent<Probe>());
    take();
    game.world().destroy(*b);
    EXPECT_TRUE(bRef) << "still present until the frame ends";
    EXPECT_TRUE(probe);
    game.frame();
    auto log = take();
    EXPECT_EQ(std::count(log.begin(), log.end(), "b.update"), 0)
        << "a component being destroyed still updates";
    EXPECT_FALSE(bRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probe);
    EXPECT_EQ(game.find("B"), nullptr);
    // B1 goes with its parent, so of three objects and three components just A and its Probe
    // remain.
    EXPECT_EQ(game.world().objectCount(), 1u);
    EXPECT_EQ(game.world().componentCount(), 1u);
}

TEST_F(WorldTest, AReusedSlotDoesNotReviveAnOldReference) {
    ASSERT_TRUE(game.load(kTwoObjects));
    engine::ObjectRef a = game.find("A")->ref();
    game.world().destroy(*game.find("A"));
    // Frees the slot at once instead of at the end of a frame, so createObject can take it over.
    game.world().flushDestroyed();
    GameObject& fresh = game.world().createObject("Fresh");
    // With equal indexes, a reference that compared the index alone would now lead to Fresh.
    EXPECT_EQ(fresh.id().index, a.id().index) << "the freed slot is reused";
    EXPECT_FALSE(a);
}

TEST_F(WorldTest, ComponentLookupsFollowTheHierarchy) {
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Root", "components": [{"type": "Marker"}], "children": [
        {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]},
        {"name": "Mid", "children": [{"name": "Leaf", "components": [{"type": "Probe", "label": "leaf"}]}]},
        {"name": "Last", "components": [{"type": "Probe", "label": "last"}, {"type": "Probe", "label": "last2"}]}
      ]},
      {"name": "Tagged1", "tag": "Wheel"},
      {"name": "Tagged2", "tag": "Wheel", "active": false},
      {"name": "Tagged3", "tag": "Wheel"}
    ]})"));
    GameObject* root = game.find("Root");
    ASSERT_NE(root, nullptr);
    // The walk goes Off, Mid, Leaf, Last. Off has a Probe but is inactive, so leaf is the first
    // match until passing true lets Off in.
    EXPECT_EQ(root->getComponentInChildren<Probe>()->label, "leaf") << "depth first, active only";
    EXPECT_EQ(root->getComponentInChildren<Probe>(true)->label, "off");
    std::vector<std::string> labels;
    for (Probe* p : root->getComponentsInChildren<Probe>()) {
        labels.push_back(p->label);
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"leaf", "last", "last2"}));
    GameObject* leaf = root->findChild("Mid/Leaf");
    ASSERT_NE(leaf, nullptr);
    // Climbs from Leaf past Mid to the Marker on Root. The same search from Root must not look
    // down, so it finds no Probe.
    EXPECT_NE(leaf->getComponentInParent<Marker>(), nullptr);
    EXPECT_EQ(root->getComponentInParent<Probe>(), nullptr);
    EXPECT_EQ(game.world().findWithTag("Wheel")->name(), "Tagged1");
    // Three objects carry the tag, but Tagged2 is inactive and not counted.
    EXPECT_EQ(game.world().findAllWithTag("Wheel").size(), 2u);
}

TEST_F(WorldTest, ChildTransformsComposeWithTheirParent) {
    GameObject& parent = game.world().createObject("P");
    parent.setLocalPosition({10, 0, 0});
    parent.setLocalRotation(engine::Quat::euler(0, 0, 90));
    parent.setLocalScale({2, 2, 1});
    GameObject& child = game.world().createObject("C", &parent);
    child.setLocalPosition({1, 0, 0});
    // Scale applies first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), turns to
    // (0, 2, 0) and lands on (10, 2, 0).
    engine::Vec3 p = child.position();
    EXPECT_NEAR(p.x, 10, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    // A world position has to be turned back into a local one. The offset from the parent is (-6,
    // 5, 0); undoing the turn gives (5, 6, 0) and halving it gives (2.5, 3, 0).
    child.setPosition({4, 5, 0});
    EXPECT_NEAR(child.position().x, 4, 1e-5);
    EXPECT_NEAR(child.position().y, 5, 1e-5);
    EXPECT_NEAR(child.eulerAngles().z, 90, 1e-3);
    // Detaching keeps the world pose, so the local position becomes the world one and the local
    // scale takes over the parent's 2.
    child.setParent(nullptr);
    EXPECT_NEAR(child.localPosition().x, 4, 1e-5);
    EXPECT_NEAR(child.localScale().x, 2, 1e-6);
}
