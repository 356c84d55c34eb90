// The level controller: start-up, the build/run switch, the vehicle's spawn and the
// next-level request.

#include "level/level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "constructions/bridge_kit.h"
#include "constructions/construction.h"
#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/plane_construction.h"
#include "level/smooth_follow.h"
#include "level/vehicle.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/sound/audio_source.h"
#include "platform/toolkit/sprites.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::GameObject;
using engine::RigidBody2D;
using engine::RigidBody3D;
using engine::Vec2;
using engine::Vec3;
using testing_support::BridgeKit;
using testing_support::TestGame;

namespace {

// A level with ground on both sides of a gap, big pivots at (-4, 0), (0, 0) and (4, 0),
// one platform in the gap, the level's labels and buttons, and the camera that follows.
std::string levelScene(bool endLevel = false) {
    // The literal is split in two so that endLevel goes in as a bare JSON true or false. Tests
    // depend on details of this text: the allowances 4, 2 and 1 come back as label texts, and the
    // kind-table test below inserts JSON in front of "follow": "Camera", and of the "Next button"
    // object, so both must stay spelled exactly as here. If either is not found,
    // std::string::replace gets npos and throws.
    return std::string(R"({"objects": [
  {"name": "Scripts", "components": [
    {"type": "GlobalVars"},
    {"type": "Level", "levelNumber": 3, "rails": 4, "props": 2, "ropes": 1, "follow": "Camera",
     "endLevel": )") +
           (endLevel ? "true" : "false") + R"(},
    {"type": "Pool"}, {"type": "Constructions"}]},
  {"name": "Camera", "position": [0, 0, -5], "components": [
    {"type": "ToolkitCamera", "pixelsPerMeter": 100},
    {"type": "SmoothFollow", "left": "Bounds/Left", "right": "Bounds/Right", "top": "Bounds/Top",
     "bottom": "Bounds/Bottom"}]},
  {"name": "Bounds", "children": [
    {"name": "Left", "position": [-14, 0]}, {"name": "Right", "position": [24, 0]},
    {"name": "Top", "position": [0, 12]}, {"name": "Bottom", "position": [0, -6]}]},
  {"name": "UI", "children": [
    {"name": "Level number text", "components": [{"type": "TextMesh", "text": "?"}]},
    {"name": "2_Rail button", "children": [{"name": "Count", "components": [{"type": "TextMesh"}]}]},
    {"name": "1_Prop button", "components": [{"type": "TextMesh"}]},
    {"name": "3_Rope button", "children": [{"name": "Icon"}, {"name": "Count", "components": [{"type": "TextMesh"}]}]},
    {"name": "Next button"}]},
  {"name": "Spawn", "tag": "Respawn", "position": [-9, 0.6, 0]},
  {"name": "Ground left", "position": [-8, -2], "components": [{"type": "BoxCollider2D", "size": [8, 4]}]},
  {"name": "Ground right", "position": [16, -2], "components": [{"type": "BoxCollider2D", "size": [8, 4]}]},
  {"name": "Platform", "tag": "Plane", "position": [8, -1, 0], "components": [
    {"type": "RigidBody3D", "mass": 10, "freezePositionX": true, "freezePositionY": true,
     "freezePositionZ": true, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
    {"type": "BoxCollider3D", "size": [3, 0.5, 1]}, {"type": "PlaneConstruction"}]},
  {"template": "Prefabs/BigPivot", "name": "Big pivot 0", "position": [-4, 0]},
  {"template": "Prefabs/BigPivot", "name": "Big pivot 1", "position": [0, 0]},
  {"template": "Prefabs/BigPivot", "name": "Big pivot 2", "position": [4, 0]}
]})";
}

// The six constraint flags as one value, so that a single comparison covers them all. It is filled
// by position, so freezeOf and the two constants below must keep this field order.
struct Freeze {
    bool px, py, pz, rx, ry, rz;
    friend bool operator==(const Freeze&, const Freeze&) = default;
};
Freeze freezeOf(const RigidBody3D& b) {
    return {b.freezePositionX, b.freezePositionY, b.freezePositionZ,
            b.freezeRotationX, b.freezeRotationY, b.freezeRotationZ};
}
// How the scene sets up the platform, and what the end of a run has to restore.
constexpr Freeze kAllFrozen{true, true, true, true, true, true};
// The platform during a run: free to move in x and y and to turn about z, still held in depth and
// against tipping out of the plane.
constexpr Freeze kInPlane{false, false, true, true, true, false};

class LevelTest : public ::testing::Test {
  protected:
    // Opens the level with vehicle 1 chosen unless the test chose one, or none (chooseVehicle).
    void open(bool chooseVehicle = true) {
        // A stored choice wins, so a test that wants another vehicle seeds the key before calling
        // open(). Seeding has to come before the frames below, because the spawn happens in the
        // first of them.
        if (chooseVehicle && !game.store.hasKey("Vehicle")) {
            game.store.seedInt("Vehicle", 1);
        }
        // A failed ASSERT returns from open() alone, not from the test that called it, so the test
        // would carry on without its scene.
        ASSERT_TRUE(game.load(levelScene(), "Level3"));
        game.frame();  // the level starts and spawns the vehicle
        game.frame();  // the vehicle starts, braked
    }
    // This accessor and the ones below look the component up again on each call and dereference it
    // unchecked, so they need a scene loaded by open().
    Level& level() { return *game.component<Level>("Scripts"); }
    GlobalVars& vars() { return *game.component<GlobalVars>("Scripts"); }
    SmoothFollow& follow() { return *game.component<SmoothFollow>("Camera"); }
    // The start button: its frame ends (destroying what the switch let go) before the next step.
    void press() {
        // The same call goes both ways: with the level standing it starts the run, and during a
        // run it ends it. A vehicle pointer taken before a press that ends a run must not be
        // dereferenced afterwards, as that vehicle has been replaced.
        level().startLevel();
        game.world().flushDestroyed();
    }
    std::vector<float> wheelSpeeds() {
        std::vector<float> out;
        for (const auto& w : level().vehicle()->wheels) {
            // A wheel whose motor is off is recorded as NAN, which equals nothing, itself
            // included. An expected {0, 0} therefore means two motors actively holding at speed 0,
            // and a freely rolling wheel fails the comparison.
            out.push_back(w->useMotor ? w->motorSpeed : NAN);
        }
        return out;
    }
    // Goes through the current vehicle each time, so after a respawn it gives the new car's torso
    // and not the old one's.
    GameObject* torso() { return level().vehicle()->gameObject().findChild("Torso"); }

    // The game must be declared before the kit, which is built from a reference to it; members are
    // constructed in this order and destroyed in reverse. GoogleTest makes a new fixture for each
    // test, so stores, logs and worlds do not carry over.
    TestGame game;
    BridgeKit kit{game};
};

// The path is relative to "UI", with a slash stepping down to a child. The rail and rope counts
// sit on a "Count" child, while the prop count is on the button itself.
std::string textOf(TestGame& game, const char* path) {
    GameObject* o = game.find("UI")->findChild(path);
    return o->getComponent<engine::TextMesh>()->text;
}

}  // namespace

TEST_F(LevelTest, StartShowsTheNumbersSpawnsTheChosenVehicleBrakedAndListensForNextLevel) {
    // Vehicle 2 rather than 1, because 1 is also the fallback and would not show that the stored
    // choice was read.
    game.store.seedInt("Vehicle", 2);
    open();
    EXPECT_EQ(textOf(game, "Level number text"), "Level: 3");
    EXPECT_EQ(textOf(game, "2_Rail button/Count"), "4");
    EXPECT_EQ(textOf(game, "1_Prop button"), "2");
    EXPECT_EQ(textOf(game, "3_Rope button/Count"), "1");
    EXPECT_EQ(vars().level, 3);
    EXPECT_NE(game.find("UI")->findChild("Next button"), nullptr);

    ASSERT_NE(level().vehicle(), nullptr);
    GameObject& car = level().vehicle()->gameObject();
    EXPECT_EQ(car.name(), "Vehicle2");
    EXPECT_EQ(car.position(), (Vec3{-9, 0.6f, 0}));
    // The camera follows the torso, not the root object of the vehicle.
    EXPECT_EQ(follow().vehicle, car.findChild("Torso")->ref());
    EXPECT_FALSE(follow().start);
    EXPECT_EQ(wheelSpeeds(), (std::vector<float>{0, 0}));
    EXPECT_EQ(game.engine().events().count("NextLevel"), 1u);
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());

    // Calls the deactivation hook directly to show that it takes back the one subscription counted
    // above.
    level().OnDeactivate();
    EXPECT_EQ(game.engine().events().count("NextLevel"), 0u);
}

TEST_F(LevelTest, ARunWithoutElementsReleasesThePlatformAndDrivesAndItsEndPutsEverythingBack) {
    open();
    // This reference can be held across both presses because the platform is put back in place,
    // whereas the vehicle is replaced by a new object.
    RigidBody3D& platform = *game.component<RigidBody3D>("Platform");
    Vehicle* first = level().vehicle();
    const float velocity = first->velocity;
    // Guards the checks below: with a velocity of 0, a driving vehicle could not be told from a
    // braked one. Negative is also the sign that goes with driving to the right.
    ASSERT_LT(velocity, 0);

    press();
    EXPECT_TRUE(vars().levelStart);
    EXPECT_TRUE(follow().start);
    EXPECT_EQ(freezeOf(platform), kInPlane);
    EXPECT_EQ(wheelSpeeds(), (std::vector<float>{velocity, velocity}));
    EXPECT_TRUE(torso()->getComponent<engine::AudioSource>()->isPlaying());
    game.seconds(1);
    // The spawn point is at x = -9, so the bound lies half a metre to the right of it.
    EXPECT_GT(torso()->position().x, -8.5f) << "the vehicle drives right";
    game.find("Platform")->setPosition({8, -3, 0});  // as if it had sunk during the run

    press();
    EXPECT_FALSE(vars().levelStart);
    EXPECT_FALSE(follow().start);
    EXPECT_EQ(freezeOf(platform), kAllFrozen);
    EXPECT_EQ(game.find("Platform")->position(), (Vec3{8, -1, 0}));
    ASSERT_NE(level().vehicle(), nullptr);
    // The old pointer is used for its address alone here; the object behind it is gone since the
    // press.
    EXPECT_NE(level().vehicle(), first);
    // Two tagged objects make one car, so a leftover old car would raise the count to four. The
    // count relies on press() having flushed the destroyed objects.
    EXPECT_EQ(game.world().findAllWithTag("Vehicle").size(), 2u) << "root and torso of one car";
    EXPECT_EQ(level().vehicle()->gameObject().position(), (Vec3{-9, 0.6f, 0}));
    EXPECT_EQ(follow().vehicle, torso()->ref());
    // The new vehicle brakes in its own start, which needs a frame to run, as in open().
    game.frame();
    EXPECT_EQ(wheelSpeeds(), (std::vector<float>{0, 0}));
    EXPECT_FALSE(torso()->getComponent<engine::AudioSource>()->isPlaying());
}

// The run's camera leaves from wherever the player had the view and the run's end puts the
// view back exactly, zoom included, even in the middle of a shake.
TEST_F(LevelTest, TheRunsEndPutsTheViewBackAsThePlayerLeftIt) {
    open();
    GameObject& camera = *game.find("Camera");
    // Both the position and the zoom differ from what the scene starts with, so putting back the
    // scene's values instead of the player's would be noticed.
    const Vec3 panned{3, 2, -5};
    camera.setPosition(panned);
    camera.getComponent<engine::ToolkitCamera>()->zoomFactor = 0.8f;

    press();
    EXPECT_EQ(camera.position(), panned) << "nothing moves at the press itself";
    game.seconds(1);
    EXPECT_NE(camera.position(), panned) << "the camera went to find the vehicle";
    // Changes the zoom during the run, so that finding 0.8 afterwards proves it was written back.
    // The few frames after shake() leave the shake still under way when the run ends.
    camera.getComponent<engine::ToolkitCamera>()->zoomFactor = 1;
    follow().shake(1, 0.5f);
    game.frames(3);

    press();
    EXPECT_FALSE(follow().start);
    EXPECT_EQ(camera.position(), panned);
    EXPECT_EQ(camera.getComponent<engine::ToolkitCamera>()->zoomFactor, 0.8f);
    // A shake that outlived the run would shift the camera in these frames, even if the press
    // itself had restored it correctly.
    game.frames(3);
    EXPECT_EQ(camera.position(), panned) << "no shake left over";
}

TEST_F(LevelTest, TwoPressesLeaveEveryElementWhereItWasDrawnAndAFreshBrakedVehicle) {
    open();
    // The three form a chain: the rail joins two big pivots, the prop rises from (0, 0) to a point
    // without a big pivot, and the rope goes from that point to the pivot at (4, 0). The prop has
    // to be drawn before the rope, which begins at its end.
    Construction* rail = kit.draw("Rail", {-4, 0}, {0, 0});
    Construction* prop = kit.draw("Prop", {0, 0}, {2, 2});
    Construction* rope = kit.draw("Rope", {2, 2}, {4, 0});
    ASSERT_TRUE(rail && prop && rope);
    game.frame();
    const Vec3 railAt = rail->gameObject().position();
    const Vec3 propAt = prop->gameObject().position();
    // A rope is made of separate parts, so its end part is compared, not its root.
    const Vec3 ropeEndAt = rope->gameObject().findChild("EndPivot")->position();

    press();
    EXPECT_FALSE(rail->thisRigidBody2D->isKinematic) << "the run frees the elements";
    EXPECT_TRUE(rail->beginHinge && prop->beginHinge && rope->endHinge);
    game.seconds(2);
    // Without real movement during the run, the position checks after the second press would pass
    // even if nothing were restored.
    EXPECT_NE(prop->gameObject().position(), propAt) << "the bridge sagged during the run";

    press();
    game.frame();
    EXPECT_EQ(rail->gameObject().position(), railAt);
    EXPECT_EQ(prop->gameObject().position(), propAt);
    const Vec3 ropeEnd = rope->gameObject().findChild("EndPivot")->position();
    EXPECT_NEAR(ropeEnd.x, ropeEndAt.x, 1e-5);
    EXPECT_NEAR(ropeEnd.y, ropeEndAt.y, 1e-5);
    // The rope is left out because the switch does not touch its root body. Looking for joint
    // components, and not at beginHinge, also catches a joint left on the object after the field
    // was cleared.
    for (Construction* c : {rail, prop}) {
        EXPECT_TRUE(c->thisRigidBody2D->isKinematic);
        EXPECT_TRUE(c->gameObject().getComponents<engine::HingeJoint2D>().empty());
    }
    // Ending a run neither drops pool entries nor registers the elements a second time.
    EXPECT_EQ(kit.pool().constructionsCount, 3);
    EXPECT_EQ(level().vehicle()->gameObject().position(), (Vec3{-9, 0.6f, 0}));
    EXPECT_EQ(wheelSpeeds(), (std::vector<float>{0, 0}));
}

TEST_F(LevelTest, EmptyPoolEntriesAreSkippedAndLaterKeysStillVisited) {
    open();
    Construction* a = kit.draw("Rail", {-4, 0}, {0, 0});
    Construction* removed = kit.draw("Rail", {0, 0}, {4, 0});
    Construction* last = kit.draw("Prop", {0, 0}, {2, 2});
    ASSERT_TRUE(a && removed && last);
    // Leaves a gap at key 1 between the live keys 0 and 2. A walk over the pool that stopped at
    // the gap would miss the last element. The frame below then completes the destruction before
    // the run starts.
    kit.pool().removeConstruction(removed->gameObject());
    game.world().destroy(removed->gameObject());
    game.frame();

    press();
    EXPECT_FALSE(last->thisRigidBody2D->isKinematic) << "key 2 joined the run";
    EXPECT_TRUE(last->beginHinge);
    game.seconds(0.5);
    press();
    EXPECT_TRUE(last->thisRigidBody2D->isKinematic);
    // A prop's position is the point where its drawing began, here (0, 0).
    EXPECT_EQ(last->gameObject().position(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
}

TEST_F(LevelTest, ARopesOwnBodyIsLeftAloneByTheSwitch) {
    open();
    Construction* rope = kit.draw("Rope", {-4, 0}, {0, 0});
    ASSERT_NE(rope, nullptr);
    game.frame();
    RigidBody2D& own = *rope->gameObject().getComponent<RigidBody2D>();
    own.setSimulated(false);
    own.setKinematic(false);  // a state the switch never sets, so any touch shows
    // The first pass starts the run and the second ends it, so the root body is checked after both
    // directions of the switch.
    for (int i = 0; i < 2; ++i) {
        press();
        EXPECT_FALSE(own.isKinematic);
        EXPECT_FALSE(own.simulated);
        game.frames(10);
    }
    // The contrast to the root body: the rope's parts do go through the switch and are back in
    // their build state, kinematic and out of the simulation.
    for (const char* part : {"BeginPivot", "Middle", "EndPivot"}) {
        auto* body = rope->gameObject().findChild(part)->getComponent<RigidBody2D>();
        EXPECT_TRUE(body->isKinematic) << part;
        EXPECT_FALSE(body->simulated) << part;
    }
}

TEST_F(LevelTest, NextLevelLoadsTheFollowingSceneExceptOnTheLastLevel) {
    for (bool last : {false, true}) {
        SCOPED_TRACE(last ? "last level" : "not the last level");
        // The test deletes and writes scene files, so it works on a copy of the assets. The
        // directory is declared before the game that reads it and so is removed after that game is
        // destroyed.
        testing_support::TempDir assets;
        std::filesystem::copy(testing_support::shippedAssets(), assets.path(),
                              std::filesystem::copy_options::recursive);
        // Scene files of their own: the shipped descriptions would come first.
        std::filesystem::remove(assets.path() / "Levels/Level3.json");
        std::filesystem::remove(assets.path() / "Levels/Level4.json");
        assets.write("Scenes/Level3.json", levelScene(last));
        assets.write("Scenes/Level4.json", R"({"objects": [{"name": "Level four"}]})");
        TestGame g{assets.path()};
        g.store.seedInt("Vehicle", 1);
        ASSERT_TRUE(g.loadScene("Level3"));
        g.frames(2);
        // The comparison covers both passes: the button is gone on the last level and present
        // otherwise.
        EXPECT_EQ(g.find("UI")->findChild("Next button") == nullptr, last);
        // The event is what the level listens for. With levelNumber 3 the target is "Level4"; on
        // the last level the same broadcast must leave the scene as it is.
        g.engine().events().broadcast("NextLevel");
        g.frame();
        EXPECT_EQ(g.engine().sceneName(), last ? "Level3" : "Level4");
    }
}

TEST_F(LevelTest, WithoutAStoredVehicleTheFirstVehicleComesQuietly) {
    open(false);  // a fresh store: no "Vehicle" key
    ASSERT_NE(level().vehicle(), nullptr);
    EXPECT_EQ(level().vehicle()->gameObject().name(), "Vehicle1");
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
    // A run and its end, so that the respawn has to choose a vehicle without a stored key as well,
    // and again without an error.
    press();
    press();
    EXPECT_EQ(level().vehicle()->gameObject().name(), "Vehicle1");
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
}

TEST_F(LevelTest, AStoredVehicleWithoutATemplateIsReportedOnceAndVehicle1TakesItsPlace) {
    // The key exists here, unlike in the test above, so the fallback is not quiet: a stored choice
    // that cannot be honoured is reported.
    game.store.seedInt("Vehicle", 0);  // "Prefabs/Vehicles/Vehicle0" is not shipped
    open(false);
    ASSERT_NE(level().vehicle(), nullptr);
    EXPECT_EQ(level().vehicle()->gameObject().name(), "Vehicle1");
    auto errors = game.log.texts(engine::LogLevel::Error);
    // Has to be an ASSERT, since the next lines index errors[0]. The message must name both the
    // missing template and the vehicle used instead.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("\"Prefabs/Vehicles/Vehicle0\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Vehicle1"), std::string::npos) << errors[0];

    press();
    press();  // a respawn meets the same missing template without a second line
    EXPECT_EQ(level().vehicle()->gameObject().name(), "Vehicle1");
    EXPECT_EQ(game.log.texts(engine::LogLevel::Error).size(), 1u);
}

TEST_F(LevelTest, APlatformDestroyedDuringTheRunIsSkippedWhenItEnds) {
    open();
    press();
    // The frame after this carries out the destruction, so the second press meets a platform that
    // is already gone and has nothing to restore.
    game.world().destroy(*game.find("Platform"));
    game.frame();
    press();
    game.frame();
    EXPECT_FALSE(vars().levelStart);
    EXPECT_NE(level().vehicle(), nullptr);
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
}

TEST_F(LevelTest, ElementKindButtonsSetTheBuildType) {
    open();
    // Each kind differs from the one before it, so from the second case on, a button that did
    // nothing would leave the previous word and fail.
    const std::pair<void (Level::*)(), const char*> cases[] = {{&Level::setProp, "Prop"},
                                                               {&Level::setRope, "Rope"},
                                                               {&Level::setRemove, "Remove"},
                                                               {&Level::setRail, "Rail"}};
    for (const auto& [button, kind] : cases) {
        (level().*button)();
        EXPECT_EQ(vars().buildType, kind);
    }
}

TEST(LevelMissingObjectsTest, AMissingLabelSpawnPointOrCameraIsLoggedOnceAndTheLevelStillRuns) {
    TestGame game;
    game.store.seedInt("Vehicle", 1);
    // The scene has no labels, buttons, spawn point or camera, and the level has no "follow"
    // entry. endLevel is true, and the absent "Next button" is among the names expected in the
    // log.
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "Scripts", "components": [{"type": "GlobalVars"}, {"type": "Pool"},
        {"type": "Level", "levelNumber": 9, "endLevel": true}]},
      {"name": "Ground", "components": [{"type": "EdgeCollider2D", "points": [[-20, -0.5], [20, -0.5]]}]}
    ]})",
                          "Level9"));
    game.frames(2);
    Level& level = *game.component<Level>("Scripts");
    // Four presses make two complete runs, so the level needs the missing objects again and would
    // repeat its messages if it did not remember having logged them.
    for (int i = 0; i < 4; ++i) {
        level.startLevel();
        game.frames(5);
    }
    ASSERT_NE(level.vehicle(), nullptr);
    const auto errors = game.log.texts(engine::LogLevel::Error);
    const char* expected[] = {"\"Level number text\"",
                              "\"2_Rail button\"",
                              "\"1_Prop button\"",
                              "\"3_Rope button\"",
                              "\"Next button\"",
                              "\"Respawn\"",
                              "follow"};
    // Seven messages in total, and below exactly one for each of the seven names; together these
    // rule out repeats and unrelated errors.
    EXPECT_EQ(errors.size(), std::size(expected));
    for (const char* what : expected) {
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& e) {
                                    return e.find(what) != std::string::npos &&
                                           e.find("Level on \"Scripts\"") == 0;
                                }),
                  1)
            << what;
    }
}

TEST(LevelTemplateTest, ATemplateWithoutVehicleIsStillReplacedWholeOnEveryRespawn) {
    testing_support::TempDir assets;
    std::filesystem::copy(testing_support::shippedAssets(), assets.path(),
                          std::filesystem::copy_options::recursive);
    // The root is named "Crate" and has no Vehicle component, so the spawned object can be found
    // by name but not through level.vehicle().
    assets.write("Prefabs/Vehicles/Vehicle7.json",
                 R"({"name": "Crate", "children": [{"name": "Torso"}]})");
    assets.write("Scenes/Level3.json", levelScene());
    TestGame game{assets.path()};
    game.store.seedInt("Vehicle", 7);
    ASSERT_TRUE(game.loadScene("Level3"));
    game.frames(2);
    Level& level = *game.component<Level>("Scripts");
    // Two runs and their ends, with a frame after each press to finish any destruction.
    for (int i = 0; i < 4; ++i) {
        level.startLevel();
        game.frame();
    }
    size_t crates = 0;
    for (GameObject* root : game.world().roots()) {
        // Adds 1 for each root with that name. As vehicle() is null here, a respawn that found the
        // old object through it would leave crates standing and push the count above one.
        crates += root->name() == "Crate";
    }
    EXPECT_EQ(crates, 1u);
    EXPECT_EQ(level.vehicle(), nullptr);
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "has no Vehicle on its root"));
}

TEST(LevelKindsTest, AKindAddedToTheTableTakesItsAllowanceFromTheSceneAndItsButtonChoosesIt) {
    auto table = KindTable::parse(testing_support::kindTableWith(R"(,
      {"name": "Cable", "template": "Prefabs/Constructions/Rope", "button": "4_Cable button",
       "allowance": "cables", "body": "rope"})"),
                                  "the test's kinds");
    ASSERT_TRUE(table) << table.error().message;
    // The enlarged table must be in force before the scene loads and stay so throughout. Being
    // declared before the game, the override outlives it.
    const KindTable::Override inUse(std::move(*table));
    std::string scene = levelScene();
    // Replacing zero characters inserts in front of the match. Of the four entries, only number 0,
    // "cables 2", can be taken: "ropes" already has a field of its own, "x" is not a number, and
    // no kind uses "chains".
    scene.replace(scene.find(R"("follow": "Camera",)"), 0,
                  R"("otherAllowances": ["cables 2", "ropes 3", "cables x", "chains 1"], )");
    scene.replace(scene.find(R"({"name": "Next button"})"), 0,
                  R"({"name": "4_Cable button", "components": [{"type": "TextMesh"}]}, )");
    TestGame game;
    game.store.seedInt("Vehicle", 1);
    ASSERT_TRUE(game.load(scene, "Level3"));
    game.frame();
    Level& level = *game.component<Level>("Scripts");
    const ElementKind cable = parseElementKind("Cable").value();
    EXPECT_EQ(level.allowance(cable), 2);
    EXPECT_EQ(game.component<engine::TextMesh>("4_Cable button")->text, "2");
    // No frame runs between the spending and the check, so the label has to change within the
    // call.
    level.spendAllowance(cable);
    EXPECT_EQ(game.component<engine::TextMesh>("4_Cable button")->text, "1");
    EXPECT_EQ(level.ropes, 1) << "a slot the level has a field for is the field's";

    // Each entry that cannot be taken is named and left out.
    const auto errors = game.log.texts(engine::LogLevel::Error);
    // The number after the slash is the entry's position counted from 0, so entry 0, the accepted
    // one, is not listed.
    for (const char* bad : {"otherAllowances/1", "otherAllowances/2", "otherAllowances/3"}) {
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [&](const std::string& e) { return e.find(bad) != e.npos; }),
                  1)
            << bad;
    }

    level.setBuildKind("Cable");
    EXPECT_EQ(game.component<GlobalVars>("Scripts")->buildType, "Cable");
    // "Chain" is not in the table in use, so the earlier choice has to survive.
    level.setBuildKind("Chain");
    EXPECT_EQ(game.component<GlobalVars>("Scripts")->buildType, "Cable") << "an unknown word";
}
