// Scene and template files: what they build, and how bad ones are refused.

#include <gtest/gtest.h>

#include "platform/core/format.h"

#include <string>
#include <vector>

#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/engine/engine.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using engine::GameObject;
using testing_support::TestGame;

namespace {

// The enumerators stand in the same order as the names passed to enumField in Holder::describe, so
// "Busy" in a file becomes Mode::Busy. Keep the two lists in step.
enum class Mode { Calm, Busy };

// Carries one member for each kind of field these tests load: numbers, a flag, text, lists, a
// vector, references, events, an enum and a resource path. Its operations append to heard, so a
// test can tell which Holder an event reached, with what argument and in what order.
class Holder : public engine::Component {
  public:
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    std::vector<std::string> names;
    std::vector<int> levels;
    engine::Vec3 offset;
    engine::ObjectRef target;
    std::vector<engine::ObjectRef> targets;
    // Written in a file as an object path, like target, but it resolves to the Holder on that
    // object. A path to an object without one fails the load, as the "reference of the wrong type"
    // case expects.
    engine::Ref<Holder> peer;
    engine::EventList onFire;
    Mode mode = Mode::Calm;
    std::string prefab;
    // Not registered in describe, so it is filled by the operations below and not from a file.
    std::vector<std::string> heard;

    void Fire() { heard.push_back("Fire"); }
    void Add(int n) { heard.push_back("Add " + std::to_string(n)); }
    void Say(const std::string& s) { heard.push_back("Say " + s); }

    // The strings given here are the keys a file may use in a Holder entry. A key that is neither
    // registered nor retired makes the load fail, so renaming one breaks the JSON in the tests
    // below.
    static void describe(engine::TypeBuilder<Holder>& t) {
        t.field("count", &Holder::count);
        t.field("speed", &Holder::speed);
        t.field("flag", &Holder::flag);
        t.field("label", &Holder::label);
        t.field("names", &Holder::names);
        t.field("levels", &Holder::levels);
        t.field("offset", &Holder::offset);
        t.field("target", &Holder::target);
        t.field("targets", &Holder::targets);
        t.field("peer", &Holder::peer);
        t.field("onFire", &Holder::onFire);
        t.enumField("mode", &Holder::mode, {"Calm", "Busy"});
        // Registered as a resource and not as plain text, so its path is checked while loading:
        // "Prefabs/Pair" is accepted, while "/etc/passwd" is refused as absolute.
        t.resourceField("prefab", &Holder::prefab);
        // Retiring a name differs from dropping it: "weight" is skipped with a debug line whatever
        // its value, a number or a list, while the unregistered "wieght" stops the file.
        t.retired("weight");  // a field Holder had once
        t.op("Fire", &Holder::Fire);
        // The parameter type decides which "arg" an event entry may carry. The argument "x" for
        // Add is refused at load with "takes an integer", before any event is invoked.
        t.op("Add", &Holder::Add);
        t.op("Say", &Holder::Say);
    }
};

// Has no describe function and is therefore registered through addPlain. It lets a test add a
// component that the template does not have.
class Plain : public engine::Component {};

class SceneLoaderTest : public ::testing::Test {
  protected:
    // Component types are looked up by name when a file is loaded, so both must be registered
    // before a test loads anything. Pair's root refers to "End", a path relative to the template
    // itself, which later tests use to see whose End each copy finds.
    void SetUp() override {
        game.registry.add<Holder>("Holder");
        game.registry.addPlain<Plain>("Plain");
        assets.write("Prefabs/Pair.json", R"({
          "name": "Pair", "tag": "Rail",
          "components": [{"type": "Holder", "label": "pair", "target": "End", "peer": "End"}],
          "children": [{"name": "End", "position": [3, 0], "components": [{"type": "Holder", "label": "end"}]}]
        })");
    }
    // Declared before game because members are initialised in this order and game's constructor
    // needs the path. Destruction runs the other way, so the directory outlives the engine reading
    // from it.
    testing_support::TempDir assets;
    TestGame game{assets.path()};
};

}  // namespace

TEST_F(SceneLoaderTest, FieldsAndReferencesAreSetBeforeObjectsAreCreated) {
    // A refers to B/C, which comes later in the file and sits under an inactive parent. References
    // therefore cannot be resolved while A alone is being read; the whole list of objects has to
    // be known first.
    ASSERT_TRUE(game.load(R"({"objects": [
      {"name": "A", "tag": "BigPivot", "layer": "GUI", "position": [1, 2], "rotation": 90, "scale": [2, 3],
       "components": [{"type": "Holder", "count": 7, "speed": 2.5, "flag": true, "label": "a",
                       "names": ["x", "y"], "levels": [3, 12], "offset": [1, 2, 3], "target": "B/C", "targets": ["B", "B/C"],
                       "peer": "B/C", "mode": "Busy", "prefab": "Prefabs/Pair",
                       "onFire": [{"target": "B/C", "component": "Holder", "op": "Add", "arg": 4},
                                  {"target": "A", "component": "Holder", "op": "Fire"},
                                  {"target": "B/C", "component": "Holder", "op": "Say", "arg": "hi"}]}]},
      {"name": "B", "active": false, "children": [{"name": "C", "components": [{"type": "Holder", "label": "c"}]}]}
    ]})"));
    GameObject* a = game.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag(), "BigPivot");
    EXPECT_EQ(a->layer(), "GUI");
    // Two numbers are enough for a position or a scale. The missing z becomes 0 here and 1 for the
    // scale below, so a flat object keeps its depth.
    EXPECT_EQ(a->position(), (engine::Vec3{1, 2, 0}));
    // A single number for the rotation is an angle in degrees about z. It is compared with a
    // tolerance because the angle is converted on the way.
    EXPECT_NEAR(a->eulerAngles().z, 90, 1e-4);
    EXPECT_EQ(a->localScale(), (engine::Vec3{2, 3, 1}));
    Holder* h = a->getComponent<Holder>();
    EXPECT_EQ(h->count, 7);
    EXPECT_EQ(h->speed, 2.5f);
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->names, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(h->levels, (std::vector<int>{3, 12}));
    EXPECT_EQ(h->offset, (engine::Vec3{1, 2, 3}));
    EXPECT_EQ(h->mode, Mode::Busy);
    EXPECT_EQ(h->prefab, "Prefabs/Pair");
    // ASSERT and not EXPECT, since the next line dereferences the reference and would crash on an
    // empty one.
    ASSERT_TRUE(h->target) << "references reach inactive objects";
    EXPECT_EQ(h->target->name(), "C");
    ASSERT_EQ(h->targets.size(), 2u);
    EXPECT_EQ(h->targets[0]->name(), "B");
    ASSERT_TRUE(h->peer);
    EXPECT_EQ(h->peer->label, "c");
    // Runs all three entries. Fire lands on A's own Holder, while Add and Say land on C's, so the
    // two heard lists show that each entry kept its own target and argument, and that C's two came
    // in file order.
    h->onFire.invoke();
    EXPECT_EQ(h->heard, (std::vector<std::string>{"Fire"}));
    EXPECT_EQ(h->peer->heard, (std::vector<std::string>{"Add 4", "Say hi"}));
}

TEST_F(SceneLoaderTest, PlacedTemplatesTakeOverridesAndKeepTheirOwnReferences) {
    // P1 is placed almost as it is, to serve as the control. P2 changes a field on the root, adds
    // a component, overrides the child End and adds a child of its own, so anything leaking from
    // P2 into the template would show in P1 or in its End.
    ASSERT_TRUE(game.load(R"({"objects": [
      {"template": "Prefabs/Pair", "name": "P1", "position": [10, 0]},
      {"template": "Prefabs/Pair", "name": "P2", "position": [20, 0],
       "components": [{"type": "Holder", "count": 3}, {"type": "Plain"}],
       "overrides": {"End": {"position": [5, 0], "components": [{"type": "Holder", "label": "far", "target": "P1"}]}},
       "children": [{"name": "Extra"}]}
    ]})"));
    GameObject* p1 = game.find("P1");
    GameObject* p2 = game.find("P2");
    ASSERT_TRUE(p1 && p2);
    Holder* h1 = p1->getComponent<Holder>();
    Holder* h2 = p2->getComponent<Holder>();
    EXPECT_EQ(h1->target.get(), p1->findChild("End")) << "a template's paths start at its own root";
    EXPECT_EQ(h2->target.get(), p2->findChild("End"));
    EXPECT_EQ(h2->label, "pair") << "fields merge: untouched ones keep the template's value";
    EXPECT_EQ(h2->count, 3);
    EXPECT_NE(p2->getComponent<Plain>(), nullptr);
    EXPECT_EQ(p2->tag(), "Rail");
    GameObject* end2 = p2->findChild("End");
    // The override replaces End's local position of 3 with 5, and P2 stands at 20, which gives 25.
    // Adding the two local values would have given 28.
    EXPECT_EQ(end2->position(), (engine::Vec3{25, 0, 0}));
    EXPECT_EQ(end2->getComponent<Holder>()->label, "far");
    // The path "P1" is written in the scene, so it is looked up from the scene's root. Seen from
    // the template's root there would be no such object, unlike the "End" path above, which
    // belongs to the template file.
    EXPECT_EQ(end2->getComponent<Holder>()->target.get(), p1)
        << "an override's paths are the scene's";
    EXPECT_NE(p2->findChild("Extra"), nullptr);
    // P1 stands at 10 and still has the template's offset of 3, so P2's override did not alter the
    // shared template.
    EXPECT_EQ(p1->findChild("End")->position(), (engine::Vec3{13, 0, 0}));
}

TEST_F(SceneLoaderTest, InstantiatedTemplatesAreIndependentCopies) {
    ASSERT_TRUE(game.load(R"({"objects": []})"));
    // The copy stands at (1, 1) and is turned 90 degrees about z. End's local (3, 0) turns into
    // (0, 3), so it should appear at (1, 4), which the checks below expect.
    auto a = game.engine().instantiate("Prefabs/Pair", {1, 1, 0}, engine::Quat::euler(0, 0, 90));
    auto b = game.engine().instantiate("Prefabs/Pair");
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a->get()->getComponent<Holder>()->target.get(), a->get()->findChild("End"));
    EXPECT_EQ(b->get()->getComponent<Holder>()->target.get(), b->get()->findChild("End"));
    engine::Vec3 end = a->get()->findChild("End")->position();
    EXPECT_NEAR(end.x, 1, 1e-5);
    EXPECT_NEAR(end.y, 4, 1e-5);
    // Counted after the two good copies, so that the comparison at the end shows a failed
    // instantiate leaves no half-built objects in the world.
    size_t before = game.world().objectCount();
    auto bad = game.engine().instantiate("Prefabs/Missing");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().message.find("Prefabs/Missing.json"), std::string::npos)
        << bad.error().message;
    EXPECT_EQ(game.world().objectCount(), before);
}

// Files written while Holder still had "weight" load as they are: each place that carries it
// costs one debug line naming the file, the place and the field, and nothing else changes. A
// template read once says it once, however often it is placed.
TEST_F(SceneLoaderTest, OldFilesWithARetiredFieldLoadAndSayWhereItWasIgnored) {
    assets.write(
        "Prefabs/OldPair.json",
        R"({"name": "Pair", "components": [{"type": "Holder", "weight": 9, "count": 2}]})");
    // The retired field appears in three places: on a plain object, in the template, and in P2's
    // changes to that template. P2's entry holds nothing else, so its count must still be the
    // template's 2.
    assets.write("Scenes/Old.json", R"({"objects": [
      {"name": "A", "components": [{"type": "Holder", "label": "a", "weight": [1, 2]}]},
      {"template": "Prefabs/OldPair", "name": "P1"},
      {"template": "Prefabs/OldPair", "name": "P2", "components": [{"type": "Holder", "weight": 3}]}
    ]})");
    ASSERT_TRUE(game.loadScene("Old"));
    EXPECT_EQ(game.component<Holder>("A")->label, "a");
    EXPECT_EQ(game.component<Holder>("P1")->count, 2);
    EXPECT_EQ(game.component<Holder>("P2")->count, 2);
    // The order matters. The template is read when P1 first needs it, so its line falls between
    // those of objects 0 and 2, and placing it again for P2 adds no second one.
    const std::vector<std::string> expected = {
        "Scenes/Old.json: /objects/0/components/0/weight: component \"Holder\" no longer has "
        "field \"weight\"; ignored",
        "Prefabs/OldPair.json: /components/0/weight: component \"Holder\" no longer has field "
        "\"weight\"; ignored",
        "Scenes/Old.json: /objects/2/components/0/weight: component \"Holder\" no longer has "
        "field \"weight\"; ignored"};
    // Other debug lines may be logged during a load, so the ones about retired fields are picked
    // out before the exact comparison.
    std::vector<std::string> said;
    for (const std::string& line : game.log.texts(engine::LogLevel::Debug)) {
        if (line.find("no longer has field") != std::string::npos) {
            said.push_back(line);
        }
    }
    EXPECT_EQ(said, expected);
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
    // A field that never was still stops the file.
    EXPECT_NE(game.tryLoad(R"({"objects": [{"components": [{"type": "Holder", "wieght": 1}]}]})")
                  .find("no field \"wieght\""),
              std::string::npos);
}

// One refused input: a label for failure output, the scene text, and fragments that must all occur
// in the error. The pointers own nothing, so a string built at run time has to outlive the table
// that points into it.
struct BadFile {
    const char* what;
    const char* json;
    std::vector<const char*> mustSay;
};

TEST_F(SceneLoaderTest, BadDataIsRefusedWithFileAndPlaceAndTheCurrentSceneStays) {
    assets.write("Prefabs/Broken.json",
                 R"({"name": "X", "components": [{"type": "Holder", "count": "many"}]})");
    // Places itself, the shortest possible cycle. The loader has to notice it by name, as the
    // expected message speaks of a cycle and not of nesting depth.
    assets.write("Prefabs/Loop.json", R"({"template": "Prefabs/Loop"})");
    // Megabytes of letters overflow the font library's stack when drawn.
    const std::string longText = std::string(engine::kMaxTextBytes + 1, 'W');
    const std::string longLabel =
        R"({"objects": [{"components": [{"type": "Holder", "label": ")" + longText + R"("}]}]})";
    // The long text is the second entry of the list. The expected "entry 1" shows that entries are
    // counted from 0.
    const std::string longName =
        R"({"objects": [{"components": [{"type": "Holder", "names": ["a", ")" + longText +
        R"("]}]}]})";
    // Neighbouring cases differ on purpose. 1e39 fits a double but not a float, whose largest
    // value is about 3.4e38, so the field's place can be named; 1e999 exceeds even a double, and
    // there the error need only name the source and the number. Likewise 99999999999 is a whole
    // number but too large for a 32-bit int.
    const BadFile cases[] = {
        {"text beyond the limit",
         longLabel.c_str(),
         {"/objects/0/components/0/label", "4097 bytes, more than the 4096"}},
        {"text in a list beyond the limit",
         longName.c_str(),
         {"/objects/0/components/0/names", "entry 1", "4097 bytes"}},
        {"malformed JSON",
         "{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
         {"inline scene:2:", "malformed JSON"}},
        {"unknown component",
         R"({"objects": [{"components": [{"type": "Nope"}]}]})",
         {"inline scene", "/objects/0/components/0/type", "unknown component \"Nope\""}},
        {"unknown field",
         R"({"objects": [{"components": [{"type": "Holder", "bogus": 1}]}]})",
         {"/objects/0/components/0/bogus", "no field \"bogus\""}},
        {"unknown object key",
         R"({"objects": [{"nmae": "A"}]})",
         {"/objects/0/nmae", "unknown key"}},
        {"wrong type",
         R"({"objects": [{"components": [{"type": "Holder", "label": 5}]}]})",
         {"/objects/0/components/0/label", "expected a string, got an integer"}},
        {"number beyond any float",
         R"({"objects": [{"position": [1, 1e39]}]})",
         {"/objects/0/position", "finite"}},
        {"number beyond any double",
         R"({"objects": [{"position": [1, 1e999]}]})",
         {"inline scene", "1e999"}},
        {"a number list with a fraction",
         R"({"objects": [{"components": [{"type": "Holder", "levels": [3, 1.5]}]}]})",
         {"/objects/0/components/0/levels", "entry 1", "expected an integer"}},
        {"int out of range",
         R"({"objects": [{"components": [{"type": "Holder", "count": 99999999999}]}]})",
         {"/objects/0/components/0/count", "out of range"}},
        {"bad enum",
         R"({"objects": [{"components": [{"type": "Holder", "mode": "Asleep"}]}]})",
         {"/objects/0/components/0/mode", "Calm, Busy"}},
        {"dangling reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": "A/Gone"}]}]})",
         {"/objects/0/components/0/target", "dangling reference", "A/Gone"}},
        {"reference of the wrong type",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "peer": "B"}]}, {"name": "B"}]})",
         {"/objects/0/components/0/peer", "no component"}},
        {"event entry to a missing operation",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "onFire": [{"target": "A", "component": "Holder", "op": "Jump"}]}]}]})",
         {"/objects/0/components/0/onFire", "entry 0", "no operation \"Jump\""}},
        {"event entry with the wrong argument",
         R"({"objects": [{"name": "A", "components": [{"type": "Holder", "onFire": [{"target": "A", "component": "Holder", "op": "Add", "arg": "x"}]}]}]})",
         {"entry 0", "takes an integer"}},
        {"template path outside the root",
         R"({"objects": [{"template": "../../etc/passwd"}]})",
         {"/objects/0/template", "leaves the resource root"}},
        {"absolute resource path",
         R"({"objects": [{"components": [{"type": "Holder", "prefab": "/etc/passwd"}]}]})",
         {"/objects/0/components/0/prefab", "absolute"}},
        {"missing template",
         R"({"objects": [{"template": "Prefabs/Nowhere"}]})",
         {"/objects/0/template", "Prefabs/Nowhere.json"}},
        {"bad template",
         R"({"objects": [{"template": "Prefabs/Broken"}]})",
         {"Prefabs/Broken.json", "/components/0/count", "expected an integer"}},
        {"template cycle",
         R"({"objects": [{"template": "Prefabs/Loop"}]})",
         {"Prefabs/Loop.json", "cycle"}},
        {"override of a missing child",
         R"({"objects": [{"template": "Prefabs/Pair", "overrides": {"Nope": {}}}]})",
         {"/objects/0/overrides/Nope", "no child"}},
    };
    // Loaded once for all the cases, as the scene that must survive each of them. Object and scene
    // share the name, so both can be checked below.
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Current"}]})", "Current"));
    for (const BadFile& c : cases) {
        // tryLoad returns the error text, and an empty string means the load succeeded. The
        // attempted scene is called "Bad", so a switch that went ahead in spite of the error would
        // show in sceneName.
        std::string err = game.tryLoad(c.json, "Bad");
        ASSERT_FALSE(err.empty()) << c.what;
        for (const char* needle : c.mustSay) {
            EXPECT_NE(err.find(needle), std::string::npos) << c.what << ": " << err;
        }
        EXPECT_EQ(game.engine().sceneName(), "Current") << c.what;
        EXPECT_NE(game.find("Current"), nullptr) << c.what;
    }
}

// What one file may define, its templates included: nesting counted across files, the objects
// of templates placed several times over, and the size of a file.
TEST_F(SceneLoaderTest, FilesBeyondTheLimitsAreRefusedByNameAndTheCurrentSceneStays) {
    // A chain of files each placing the next: it used to nest without limit until the stack
    // ran out, and the object depth it reached was counted within each file only.
    for (int i = 0; i < 500; ++i) {
        // Chain0 places Chain1 and so on up to Chain500, 501 files in a row. No file repeats, so a
        // check for cycles cannot stop this; the depth limit must.
        assets.write("Prefabs/Chain" + std::to_string(i) + ".json",
                     R"({"name": "C", "children": [{"template": "Prefabs/Chain)" +
                         std::to_string(i + 1) + R"("}]})");
    }
    // Ends the chain with a real file, so that the refusal cannot come from a missing template.
    assets.write("Prefabs/Chain500.json", R"({"name": "End"})");
    // Each placing the next twice: 2^30 objects if expanded.
    for (int i = 0; i < 30; ++i) {
        const std::string next = "Prefabs/Double" + std::to_string(i + 1);
        // The nesting is just 31 levels, under the limit of 64, so the number of objects has to
        // stop this one. Each level doubles: 16 full levels hold 65535 objects and 17 hold 131071,
        // past the 100000 allowed.
        assets.write("Prefabs/Double" + std::to_string(i) + ".json",
                     R"({"name": "D", "children": [{"template": ")" + next +
                         R"("}, {"template": ")" + next + R"("}]})");
    }
    assets.write("Prefabs/Double30.json", R"({"name": "Leaf"})");
    // Fine alone, 40 deep; a scene that places it 30 deep reaches past the limit.
    std::string deep = R"({"name": "Deep"})";
    std::string placed = R"({"template": "Prefabs/Deep"})";
    // Each pass wraps both strings in one more object. After 40 passes the template is 41 levels
    // deep and the scene has 40 levels above the place where it goes. Each is within 64, but
    // together they make 81.
    for (int i = 0; i < 40; ++i) {
        deep = R"({"name": "L", "children": [)" + deep + "]}";
        placed = R"({"name": "P", "children": [)" + placed + "]}";
    }
    assets.write("Prefabs/Deep.json", deep);
    const std::string placedScene = R"({"objects": [)" + placed + "]}";
    // The tag alone is as long as the largest file allowed, so the JSON around it takes the file
    // over the limit.
    assets.write("Prefabs/Huge.json", R"({"name": "Huge", "tag": ")" +
                                          std::string(engine::kMaxDataFileBytes, 'x') + R"("})");

    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Current"}]})", "Current"));
    // Guards the case below: since the template loads by itself, its refusal there must come from
    // the depth at which it is placed.
    ASSERT_TRUE(game.engine().instantiate("Prefabs/Deep").ok()) << "40 deep on its own is fine";
    // Chain63 is the 64th file of its chain, counted from 0, where the depth limit is reached. For
    // the doubling templates no number is given, because the file in which the count runs out
    // depends on the order of expansion.
    const BadFile cases[] = {
        {"a chain of templates",
         R"({"objects": [{"template": "Prefabs/Chain0"}]})",
         {"Prefabs/Chain0.json", "Prefabs/Chain63.json", "nested more than 64 deep"}},
        {"templates doubling at every step",
         R"({"objects": [{"template": "Prefabs/Double0"}]})",
         {"Prefabs/Double", "more than 100000 objects"}},
        {"a template placed deeper than it may go",
         placedScene.c_str(),
         {"/objects/0/children/0", "Prefabs/Deep.json", "nested more than 64 deep"}},
        {"a file too large",
         R"({"objects": [{"template": "Prefabs/Huge"}]})",
         {"/objects/0/template", "Prefabs/Huge.json", "larger than 32 MB"}},
    };
    for (const BadFile& c : cases) {
        std::string err = game.tryLoad(c.json, "Bad");
        ASSERT_FALSE(err.empty()) << c.what;
        for (const char* needle : c.mustSay) {
            // The search covers the whole error; only the printed part is cut, as a message about
            // deep nesting can be very long.
            EXPECT_NE(err.find(needle), std::string::npos) << c.what << ": " << err.substr(0, 600);
        }
        EXPECT_EQ(game.engine().sceneName(), "Current") << c.what;
        EXPECT_NE(game.find("Current"), nullptr) << c.what;
    }
    std::string many = R"({"objects": [)";
    // The <= is deliberate: it writes one object more than the limit, 100001 in all. Counted from
    // 0, the first one too many is /objects/100000, the place the error must name.
    for (size_t i = 0; i <= engine::kMaxSceneObjects; ++i) {
        many += (i ? "," : "") + std::string("{}");
    }
    std::string err = game.tryLoad(many + "]}", "Many");
    EXPECT_NE(err.find("/objects/100000: more than 100000 objects"), std::string::npos) << err;
}

TEST_F(SceneLoaderTest, SyntaxErrorsInFilesNameTheFileAndLine) {
    assets.write("Scenes/Typo.json",
                 "{\n  \"objects\": [\n    {\"name\": \"A\"}\n    {\"name\": \"B\"}\n  ]\n}\n");
    engine::Status s = game.engine().loadSceneNow("Typo");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().message.find("Scenes/Typo.json:4:"), std::string::npos)
        << s.error().message;
}
