// The localised texts: cutting the table into lines and fields, the lookup in the device's
// language with English behind it, the labels that show them, and what a faulty table loads.

#include "menus/localizator.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/core/format.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using testing_support::TempDir;
using testing_support::TestGame;

namespace {

using Fields = std::vector<std::string>;

TEST(SplitCsvLineTest, CutsFieldsAsTheTableNeeds) {
    struct Case {
        const char* line;
        Fields fields;
    };
    const Case cases[] = {
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},  // a comma after a comma: an empty field
        {",a", {"", "a"}},
        {"a,b,", {"a", "b"}},       // a comma at the end: nothing after it
        {"a,b\r", {"a", "b", ""}},  // a carriage return at the end: one empty field
        {"a,\r", {"a", ""}},
        {"", {}},                     // an empty line: no fields
        {"\"x,y\",z", {"x,y", "z"}},  // a quoted field keeps its commas
        {"\"\"", {"\"\""}},           // two quotes alone are a plain field
        {"\"say \"\"hi\"\"\",b", {"say \"\"hi\"\"", "b"}},
        {"a\"b,c", {"a\"b", "c"}},          // quotes inside a plain field stay
        {"\"a\"\"", {"a", "\""}},           // no closing quote after the doubled one: it closes
        {"\"open,end", {"\"open", "end"}},  // never closed: a plain field
        {"\"a\"b", {"a", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Localizator::SplitCsvLine(c.line), c.fields) << testing::PrintToString(c.line);
    }
}

TEST(SplitCsvGridTest, RowsAtLineFeedsColumnsOneWiderThanTheWidestRow) {
    const CsvGrid grid = Localizator::SplitCsvGrid("k,a,b\nx,\"\"\ny\n");
    ASSERT_EQ(grid.size(), 4u);     // three fields at most, plus one
    ASSERT_EQ(grid[0].size(), 4u);  // three line feeds: four pieces, the last empty
    EXPECT_EQ(grid[1][1], "\"") << "\"\" is one quote";
    EXPECT_FALSE(grid[2][1]) << "a cell the row does not reach is absent";
    EXPECT_EQ(grid[0][2], "y");
    EXPECT_FALSE(grid[0][3]);
    EXPECT_FALSE(grid[3][0]);
}

class LocalizatorTest : public testing::Test {
  protected:
    void SetUp() override { Localizator::resetForTests(); }
    void TearDown() override { Localizator::resetForTests(); }

    static std::string text(const std::string& table, const std::string& key,
                            const std::string& language) {
        Localizator::resetForTests();
        Localizator::csvFile = table;
        return Localizator::GetText(key, language);
    }
};

TEST_F(LocalizatorTest, LooksUpTheDevicesLanguageWithEnglishWhereItHasNoText) {
    const std::string table = "Key,English,Russian\nplay,Play,Играть\nquit,Quit\nback,Back,\n";
    const std::string crlf =
        "Key,English,Russian\r\nplay,Play,Играть\r\nquit,Quit\r\n"
        "back,Back,\r\n";
    struct Case {
        std::string key, language, text;
    };
    const Case cases[] = {
        {"play", "Russian", "Играть"},
        {"play", "German", "Play"},  // no German column: English
        {"play", "Unknown", "Play"},
        {"quit", "Russian", "Quit"},  // beyond the end of its row: English
        {"back", "Russian", "Back"},  // an empty cell: English
        {"more", "Russian", ""},      // not in the table at all
        {"more", "German", ""},
    };
    for (const std::string& t : {table, crlf}) {
        for (const Case& c : cases) {
            EXPECT_EQ(text(t, c.key, c.language), c.text)
                << c.key << " in " << c.language << (t == crlf ? " (CRLF)" : "");
        }
    }
    text(crlf, "play", "English");
    EXPECT_EQ(Localizator::texts.count(""), 1u) << "CRLF: the header's extra column, unnamed";

    EXPECT_EQ(text("Key,English\nplay,Play\nquit,Quit", "quit", "English"), "")
        << "without a final line break the last row is lost";
    EXPECT_EQ(text("Key,English\nq,\"\"\nc,\"One, two\"\n", "q", "English"), "\"");
    EXPECT_EQ(text("Key,English\nq,\"\"\nc,\"One, two\"\n", "c", "English"), "One, two");
    EXPECT_EQ(text("Key,Russian\nplay,Играть\n", "play", "German"), "")
        << "neither the language nor English: empty";
}

TEST_F(LocalizatorTest, TheTableIsBuiltOncePerRun) {
    Localizator::csvFile = "Key,English\nplay,Play\n";
    Localizator::FillArray();
    Localizator::csvFile = "Key,English\nplay,Go\n";
    Localizator::FillArray();
    EXPECT_EQ(Localizator::GetText("play", "English"), "Play");
}

// A level's worth of labels over a resource root holding only the table.
constexpr const char* kLabels = R"({"objects": [
    {"name": "Localizator", "components": [{"type": "Localizator"}]},
    {"name": "Title", "components": [{"type": "CanvasText", "text": "?"},
                                     {"type": "LocalizedTextField", "fieldId": "title"}]},
    {"name": "Quit", "components": [{"type": "CanvasText", "text": "?"},
                                    {"type": "LocalizedTextField", "fieldId": "quit"}]}]})";

std::string label(TestGame& game, const char* name) {
    return game.component<engine::CanvasText>(name)->text;
}

TEST_F(LocalizatorTest, LabelsShowTheDevicesLanguageWhenTheyStartAndTheTableOutlivesScenes) {
    TempDir dir;
    dir.write("Languages.csv", "Key,English,Russian\ntitle,Bridges,Мосты\nquit,Quit,Выход\n");
    TestGame game(dir.path());
    game.app.language = "Russian";
    ASSERT_TRUE(game.load(kLabels));
    game.frame();
    EXPECT_EQ(label(game, "Title"), "Мосты");
    EXPECT_EQ(label(game, "Quit"), "Выход");
    EXPECT_EQ(Localizator::GetText("quit"), "Выход") << "the static lookup asks the same device";

    // The device changes language: the next scene's labels follow, the table stays as read.
    game.app.language = "German";
    ASSERT_TRUE(game.load(kLabels, "Again"));
    game.frame();
    EXPECT_EQ(label(game, "Title"), "Bridges");
    // The first Localizator survives every load; each later one goes with its own scene.
    ASSERT_TRUE(game.load(kLabels, "Third"));
    game.frame();
    int localizators = 0;
    for (engine::GameObject* root : game.world().roots()) {
        localizators += root->getComponent<Localizator>() ? 1 : 0;
    }
    EXPECT_EQ(localizators, 2);
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty());
}

TEST_F(LocalizatorTest, AFaultyTableLoadsItsSoundPartAndNamesEachFaultOnce) {
    TempDir dir;
    dir.write("Languages.csv",
              "Key,English,Russian,English\n"  // 1: English twice
              "title,Bridges,Мосты,Other\n"
              "\n"                           // 3: blank
              "title,Again,Снова\n"          // 4: the key again
              "quit,Quit,Выход,Out,Extra\n"  // 5: wider than the header
              ",Nameless\n"                  // 6: no key
              "long,Long," +
                  std::string(engine::kMaxTextBytes + 1, 'L') +  // 7: a text beyond the limit
                  "\n"
                  "back,Back,Назад");  // 8: no final line break
    TestGame game(dir.path());
    game.app.language = "Russian";
    ASSERT_TRUE(game.load(kLabels));
    game.frame();
    EXPECT_EQ(label(game, "Title"), "Мосты");
    EXPECT_EQ(label(game, "Quit"), "Выход");
    EXPECT_EQ(Localizator::GetText("long", "Russian"), "Long") << "the English stands in";
    EXPECT_EQ(Localizator::GetText("title", "English"), "Bridges") << "the first column is kept";
    EXPECT_EQ(Localizator::GetText("back", "English"), "");
    EXPECT_EQ(Localizator::texts.size(), 2u);

    // A second scene with a Localizator reads the file again but builds nothing, logs nothing.
    ASSERT_TRUE(game.load(kLabels, "Again"));
    game.frame();
    const std::vector<std::string> errors = game.log.texts(engine::LogLevel::Error);
    const char* expected[] = {"Languages.csv:1: language \"English\"",
                              "Languages.csv:3: blank",
                              "Languages.csv:4: key \"title\" repeats line 2",
                              "Languages.csv:5: row has 5 cells",
                              "Languages.csv:6: blank",
                              "Languages.csv:7: the Russian text of \"long\" holds 4097 bytes",
                              "Languages.csv:8: the table does not end"};
    ASSERT_EQ(errors.size(), std::size(expected)) << testing::PrintToString(errors);
    for (const char* line : expected) {
        int seen = 0;
        for (const std::string& e : errors) {
            seen += e.starts_with(line) ? 1 : 0;
        }
        EXPECT_EQ(seen, 1) << line << " in " << testing::PrintToString(errors);
    }
}

TEST_F(LocalizatorTest, AMissingTableIsLoggedAndLabelsKeepTheirScenesWords) {
    TempDir dir;
    TestGame game(dir.path());
    ASSERT_TRUE(game.load(kLabels));
    game.frame();
    EXPECT_EQ(label(game, "Title"), "?");
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "Languages"));
}

TEST_F(LocalizatorTest, AMissingTranslationShowsTheEnglishAndIsLoggedOnce) {
    TempDir dir;
    dir.write("Languages.csv", "Key,English,Russian\ntitle,Bridges,\nquit,Quit,Выход\n");
    TestGame game(dir.path());
    game.app.language = "Russian";
    for (const char* scene : {"One", "Two"}) {
        ASSERT_TRUE(game.load(kLabels, scene));
        game.frame();
        EXPECT_EQ(label(game, "Title"), "Bridges");
        EXPECT_EQ(label(game, "Quit"), "Выход");
    }
    const auto warnings = game.log.texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
    EXPECT_EQ(warnings[0], "Languages.csv: \"title\" has no Russian text; showing the English");
}

TEST_F(LocalizatorTest, TheShippedTableHasEveryKeyInEveryLanguage) {
    TestGame game;
    ASSERT_TRUE(game.load(kLabels));
    EXPECT_TRUE(game.log.texts(engine::LogLevel::Error).empty())
        << testing::PrintToString(game.log.texts(engine::LogLevel::Error));
    const char* languages[] = {"English",           "German",  "French",    "Spanish", "Italian",
                               "Portuguese",        "Russian", "Ukrainian", "Polish",  "Turkish",
                               "ChineseSimplified", "Japanese"};
    const auto& english = Localizator::texts["English"];
    EXPECT_EQ(english.size(), 66u);
    for (const char* language : languages) {
        ASSERT_EQ(Localizator::texts.count(language), 1u) << language;
        for (const auto& [key, words] : english) {
            EXPECT_FALSE(Localizator::texts[language][key].empty()) << key << " in " << language;
        }
    }
}

}  // namespace

// The level's number plate says "Level" in the player's language, as every other label does.
TEST_F(LocalizatorTest, TheLevelsNumberPlateIsInThePlayersLanguage) {
    for (const auto& [language, words] :
         {std::pair{"Russian", "Уровень: 3"}, {"Japanese", "レベル: 3"}, {"English", "Level: 3"}}) {
        TestGame game;
        game.app.language = language;
        ASSERT_TRUE(game.loadScene("Level3"));
        game.frame();
        const auto* plate = game.component<engine::TextMesh>("Level number text");
        ASSERT_NE(plate, nullptr);
        EXPECT_EQ(plate->text, words) << language;
    }
}
