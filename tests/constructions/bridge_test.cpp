// The bridge model: the kind table (the shipped file, a broken one, a kind added as a row) and
// the model's own allowances, placement and undo.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "constructions/bridge.h"
#include "constructions/bridge_kit.h"
#include "constructions/construction.h"
#include "platform/data/resources.h"
#include "platform/physics2d/physics2d.h"
#include "support/temp_dir.h"

using engine::Vec2;
using testing_support::BridgeKit;
using testing_support::kindTableWith;
using testing_support::TestGame;

namespace {

// A file that cannot be opened gives an empty string and no error here, so a wrong path has to
// show up in the caller's check of the parse.
std::string shippedKindFile() {
    std::ifstream in(testing_support::shippedAssets() / kKindTableFile);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Rows are matched by position, so their order in the file counts as much as their content. The
// fields are listed by hand: one added to ElementKindInfo goes unchecked until it gets a line
// here.
TEST(KindTableTest, TheShippedFileIsTheBuiltInTable) {
    // The built-in rows are what a broken file falls back to: the same game.
    auto shipped = KindTable::parse(shippedKindFile(), kKindTableFile);
    ASSERT_TRUE(shipped) << shipped.error().message;
    const auto& want = KindTable::builtIn()->rows();
    // Stops the test on a mismatch, since the loop indexes both tables with the same i.
    ASSERT_EQ(shipped->rows().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const ElementKindInfo& a = shipped->rows()[i];
        const ElementKindInfo& b = want[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.kind, b.kind);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.templatePath, b.templatePath);
        EXPECT_EQ(a.button, b.button);
        EXPECT_EQ(a.allowance, b.allowance);
        EXPECT_EQ(a.ropeLike, b.ropeLike);
        EXPECT_EQ(a.keepsBoxInRun, b.keepsBoxInRun);
        EXPECT_EQ(a.centreOfMassAtMiddle, b.centreOfMassAtMiddle);
        EXPECT_EQ(a.breakForce, b.breakForce);
        EXPECT_EQ(a.stress, b.stress);
    }
}

// Each message must name the file and the place. Text that is not JSON is placed by line, as in
// kinds.json:1:, and a bad member by its path, as in /kinds/4/body. A missing allowance has no
// member to point at, so the row itself is named. The last two cases spell out whole tables
// because kindTableWith always supplies the four named rows with their templates.
TEST(KindTableTest, ABrokenTableIsRefusedNamingThePlace) {
    const struct {
        std::string text;
        std::string place;  // part of the message
    } cases[] = {
        {"{\"kinds\": [", "kinds.json:1:"},
        {R"({"kinds": {}})", "/kinds"},
        {kindTableWith(R"(, {"name": "Cable", "template": "T", "button": "B", "alowance": "c"})"),
         "/kinds/4/alowance"},
        {kindTableWith(R"(, {"name": "Cable", "template": "T", "button": "B", "allowance": "c",
                       "body": "chain"})"),
         "/kinds/4/body"},
        {kindTableWith(R"(, {"name": "Cable", "template": "T", "button": "B", "allowance": "c",
                       "breakForce": -3})"),
         "/kinds/4/breakForce"},
        {kindTableWith(R"(, {"name": "Cable", "template": "T", "button": "B"})"), "/kinds/4"},
        {kindTableWith(R"(, {"name": "Rope", "template": "T", "button": "B", "allowance": "c"})"),
         "/kinds/4/name"},
        {R"({"kinds": [{"name": "Rail", "template": "T", "button": "B", "allowance": "rails"}]})",
         "\"Prop\""},
        {R"({"kinds": [{"name": "Rail", "button": "B"}]})", "needs a template"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto table = KindTable::parse(c.text, "kinds.json");
        // Has to stop the test here, because the checks below read error(), which is there only
        // after a failed parse.
        ASSERT_FALSE(table);
        EXPECT_NE(table.error().message.find("kinds.json"), std::string::npos)
            << table.error().message;
        EXPECT_NE(table.error().message.find(c.place), std::string::npos) << table.error().message;
    }
}

// The cable row has nothing but a name, which makes the whole file fail, including its four good
// rows.
TEST(KindTableTest, ABrokenFileIsReportedOnceAndTheBuiltInKindsStay) {
    testing_support::TempDir root;
    root.write(kKindTableFile, kindTableWith(R"(, {"name": "Cable"})"));
    const engine::Resources resources(root.path());
    const std::string problem = loadKindTable(resources);
    EXPECT_NE(problem.find(kKindTableFile), std::string::npos) << problem;
    EXPECT_NE(problem.find("/kinds/4"), std::string::npos) << problem;
    // Compares addresses: the table in use must be the built-in object itself, not a copy with
    // equal rows.
    EXPECT_EQ(&KindTable::current(), KindTable::builtIn().get());
    // The file is still broken at this point, so an empty result does not mean that the table was
    // read well.
    EXPECT_EQ(loadKindTable(resources), "") << "once per root";
    EXPECT_EQ(parseElementKind("Cable"), std::nullopt);
}

// Takes one cable through refusal, drawing, a run, the return to build mode, undo and redo. Each
// stage starts from the state the one before it left, so the steps cannot be reordered or split up
// freely.
TEST(BridgeTest, AKindAddedAsARowIsPlacedRunAndUndoneWithoutCodeOfItsOwn) {
    // A cable: rope-like, made from the rope's template, with its own allowance, a break force
    // fixed in its row and a stress that only pulls.
    auto table = KindTable::parse(kindTableWith(R"(,
      {"name": "Cable", "template": "Prefabs/Constructions/Rope", "button": "4_Cable button",
       "allowance": "cables", "body": "rope", "breakForce": 1234, "stress": "pull"})"),
                                  "the test's kinds");
    ASSERT_TRUE(table) << table.error().message;
    // Parsing alone does not put a table to use; the lookup of "Cable" below works because of this
    // object. It is declared before the game and so is destroyed after it, which keeps the kind
    // known for as long as the game lives.
    const KindTable::Override inUse(std::move(*table));
    const std::optional<ElementKind> cable = parseElementKind("Cable");
    ASSERT_TRUE(cable);
    // Kinds are numbered by row: the four fixed rows are 0 to 3, so the first added one is 4.
    EXPECT_EQ(static_cast<int>(*cable), 4);
    TestGame game;
    ASSERT_TRUE(game.load(testing_support::levelScene({{0, 2}, {4, 2}}), "Level1"));
    game.frame();
    BridgeKit kit(game);
    Bridge& bridge = kit.pool().bridge();
    // A kind starts with no allowance until one is set, and place answers with the reason for its
    // refusal; an empty string would mean success.
    EXPECT_EQ(bridge.allowance(*cable), 0);
    EXPECT_EQ(bridge.place({*cable, {0, 2}, {4, 2}}), "no Cable left");
    bridge.setAllowance(*cable, 1);

    // Drawn the way the editor does: made at its start, shaped, let go of.
    std::string problem;
    Construction* c = bridge.make(*cable, {0, 2, 0}, problem);
    ASSERT_TRUE(c) << problem;
    bridge.shape(*c, {0, 2, 0}, {4, 2, 0});
    ASSERT_EQ(bridge.commit(*c, *cable, {0, 2}, {4, 2}), CommitOutcome::Keep);
    EXPECT_EQ(c->gameObject().tag(), "Cable");
    EXPECT_TRUE(c->ropeLike());
    EXPECT_EQ(c->breakForce, 1234);
    // The commit spent the single cable allowed above, taking the count from 1 to 0.
    EXPECT_EQ(bridge.allowance(*cable), 0);
    EXPECT_EQ(bridge.allowance(ElementKind::Rope), 0) << "a cable spends no rope";
    EXPECT_EQ(bridge.strokes(), (std::vector<Stroke>{{*cable, {0, 2}, {4, 2}}}));
    EXPECT_NE(bridge.place({*cable, {0, 2}, {4, 2}}), "") << "none left, and a duplicate";

    // A run: hung between the two big pivots by its end parts, its middle tied to both.
    kit.vars().levelStart = true;
    bridge.holdForSwitch();
    bridge.joinForRun();
    game.world().flushDestroyed();
    ASSERT_TRUE(c->beginHinge && c->endHinge);
    // The big pivots have levelScene's default force of 1000, so the larger of 1234 and 1000 is
    // the cable's.
    EXPECT_EQ(c->beginHinge->breakForce, 1234) << "the stronger of the cable and the pivot";
    const engine::GameObject* middle = c->gameObject().findChild(kMiddlePart);
    ASSERT_TRUE(middle);
    EXPECT_EQ(middle->getComponents<engine::DistanceJoint2D>().size(), 2u);
    game.seconds(1);
    const engine::Vec3 sagged = middle->position();
    EXPECT_LT(sagged.y, 2) << "it hangs";
    // The cable is 4 long and hangs from y = 2, so its middle can drop by about 2; the extra 0.1
    // leaves room for the solver and puts the limit at -0.1.
    EXPECT_GT(sagged.y, 2 - 2.1f) << "slack by no more than half its length";
    kit.vars().levelStart = false;
    bridge.holdForSwitch();
    bridge.restoreAll();
    game.world().flushDestroyed();
    // The pointer was taken during the run, so this also relies on the middle part staying the
    // same object when the element is restored.
    EXPECT_EQ(middle->getComponents<engine::DistanceJoint2D>().size(), 0u);

    // Undone it goes and its allowance comes back; done again it is back under its key.
    std::string undoProblem;
    ASSERT_TRUE(bridge.undo(undoProblem));
    EXPECT_EQ(undoProblem, "");
    // The undone element is cleared out before the redo, so that the count of 1 below can only
    // come from the new one.
    game.world().flushDestroyed();
    EXPECT_TRUE(bridge.strokes().empty());
    EXPECT_EQ(bridge.allowance(*cable), 1);
    ASSERT_TRUE(bridge.redo(undoProblem));
    EXPECT_EQ(undoProblem, "");
    EXPECT_EQ(bridge.strokes(), (std::vector<Stroke>{{*cable, {0, 2}, {4, 2}}}));
    EXPECT_EQ(kit.pool().constructionsCount, 1);
    EXPECT_EQ(bridge.allowance(*cable), 0);
}
