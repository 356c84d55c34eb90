// Game state: what load reads, what save writes, and how the switches read back.

#include "level/global_vars.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "platform/engine/engine.h"
#include "platform/store/sqlite_store.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

using testing_support::TestGame;
using Write = engine::MemorySettingsStore::Write;

namespace {

// Sets no fields on the component, so whatever a test reads back comes from the defaults or from
// the store.
const char* kScene =
    R"({"objects": [{"name": "Scripts", "components": [{"type": "GlobalVars"}]}]})";

// The text decides the kind: when s is set the value is stored as text and i is ignored, so the 0
// in rows like {"sounds", 0, "False"} is filler.
struct Seed {
    const char* key;
    int i;
    const char* s;  // text value when not null
};

// Must run before the scene is loaded, because the game state reads the store during the load.
// Seeded values do not show up in writes(), which leaves that list to what the game itself writes.
void seed(engine::MemorySettingsStore& store, std::initializer_list<Seed> values) {
    for (const Seed& v : values) {
        if (v.s) {
            store.seedString(v.key, v.s);
        } else {
            store.seedInt(v.key, v.i);
        }
    }
}

// Completing a level: the finish runs load, then save, on the scene's game state.
void complete(GlobalVars& g, int level) {
    // The level is set before save, which offers it as the new progress. With 7 stored, completing
    // 8 leaves 8 in the store and completing 3 leaves 7.
    g.level = level;
    g.load();
    g.save();
}

// A game state on an engine over a real store, as a game over that file has it.
class OnStore {
  public:
    // The caller owns the store and the log; the app services and the audio belong to this object.
    OnStore(engine::SettingsStore& store, engine::Log& log, const std::filesystem::path& root)
        : eng_(registry(), root, {log, store, app_, audio_}) {}
    // The scene name is passed apart from the text, so the same small scene can stand for "Level4"
    // in one test and "Level3" in another.
    bool load(const std::string& sceneName) {
        return eng_.loadSceneFromText(kScene, "inline", sceneName).ok();
    }
    GlobalVars* vars() { return eng_.world().find("Scripts")->getComponent<GlobalVars>(); }

  private:
    // Called from the constructor's initializer list, so the component type is known before the
    // engine gets the registry and well before a scene names it.
    engine::Registry& registry() {
        reg_.add<GlobalVars>("GlobalVars");
        return reg_;
    }
    // Declared before eng_, as are app_ and audio_: members are built in this order, and the
    // engine's constructor receives all three.
    engine::Registry reg_;
    engine::RecordingAppServices app_;
    engine::SilentAudio audio_;
    engine::Engine eng_;
};

}  // namespace

TEST(GlobalVars, LoadReadsProgressAndEachSwitchWhenItsKeyExists) {
    struct Case {
        const char* what;
        std::initializer_list<Seed> store;
        int levelsPass, levelsSkip;
        bool sounds, music;
    };
    // The numbers are levelsPass, then levelsSkip, then the sounds and music switches. The first
    // row gives the defaults 0, 5, on, on; the later rows show that a missing key keeps its
    // default without stopping the other keys from being read.
    const Case cases[] = {
        {"fresh install", {}, 0, 5, true, true},
        {"no music key", {{"Levels", 9, nullptr}, {"sounds", 0, "False"}}, 9, 5, false, true},
        {"switches without progress",
         {{"sounds", 0, "True"}, {"music", 0, "False"}},
         0,
         5,
         true,
         false},
        {"only Skip", {{"Skip", 2, nullptr}}, 0, 2, true, true},
        {"all keys",
         {{"Levels", 4, nullptr},
          {"sounds", 0, "False"},
          {"music", 0, "True"},
          {"Skip", 3, nullptr}},
         4,
         3,
         false,
         true},
        {"other letter case",
         {{"Levels", 1, nullptr}, {"sounds", 0, "TRUE"}, {"music", 0, "false"}},
         1,
         5,
         true,
         false},
        {"Levels stored as a decimal text reads as its number",
         {{"Levels", 0, " 7"}, {"sounds", 0, "True"}, {"music", 0, "True"}},
         7,
         5,
         true,
         true},
    };
    for (const Case& c : cases) {
        // A new game for each row, so no key from an earlier row is left in the store.
        TestGame game;
        seed(game.store, c.store);
        ASSERT_TRUE(game.load(kScene));
        GlobalVars* g = game.component<GlobalVars>("Scripts");
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->levelsPass, c.levelsPass) << c.what;
        EXPECT_EQ(g->levelsSkip, c.levelsSkip) << c.what;
        EXPECT_EQ(g->sounds, c.sounds) << c.what;
        EXPECT_EQ(g->music, c.music) << c.what;
        // The engine's UI audio follows the sounds switch and not music: in the "no music key" row
        // music is on, yet the UI audio is off.
        EXPECT_EQ(game.engine().uiAudio().enabled(), c.sounds) << c.what;
        EXPECT_FALSE(g->levelStart) << c.what;
        EXPECT_EQ(g->buildType, "Rail") << c.what;
        EXPECT_TRUE(game.store.writes().empty()) << c.what << ": load writes nothing";
    }
}

TEST(GlobalVars, AStoredSwitchThatIsNotABooleanWordKeepsItsValueAndIsLogged) {
    TestGame game;
    // "maybe" is no boolean word, so sounds keeps its default of true and the error names both key
    // and value. " False " is trimmed and read normally.
    seed(game.store, {{"Levels", 2, nullptr}, {"sounds", 0, "maybe"}, {"music", 0, " False "}});
    ASSERT_TRUE(game.load(kScene));
    GlobalVars* g = game.component<GlobalVars>("Scripts");
    EXPECT_TRUE(g->sounds);
    EXPECT_FALSE(g->music) << "surrounding spaces are forgiven";
    EXPECT_EQ(g->levelsPass, 2);
    EXPECT_TRUE(game.log.contains(engine::LogLevel::Error, "key \"sounds\" holds \"maybe\""));
    // Writes the value that was kept, so the unreadable word is replaced by "True".
    g->save();
    EXPECT_EQ(game.store.getString("sounds"), "True") << "save repairs it";
}

TEST(GlobalVars, CompletingALevelWritesProgressOnlyWhenItIsNotBelowTheStoredOne) {
    struct Case {
        int stored, completed, expected;
    };
    // Below, equal to and above the stored 7. Equal counts as not below, so it is written again
    // though the number stays the same.
    for (Case c : {Case{7, 3, 7}, Case{7, 7, 7}, Case{7, 8, 8}}) {
        TestGame game;
        // The switch is seeded in lower case so that the capitalised "False" checked below must
        // come from save.
        seed(game.store,
             {{"Levels", c.stored, nullptr}, {"sounds", 0, "false"}, {"music", 0, "True"}});
        ASSERT_TRUE(game.load(kScene));
        GlobalVars* g = game.component<GlobalVars>("Scripts");
        complete(*g, c.completed);
        EXPECT_EQ(game.store.getInt("Levels"), c.expected) << c.completed;
        // Even after 8 has been stored the field still holds the 7 that load read; a new value
        // reaches it through the next load.
        EXPECT_EQ(g->levelsPass, c.stored) << "save leaves levelsPass alone";
        EXPECT_EQ(game.store.getString("sounds"), "False") << "always the capitalised form";
        EXPECT_EQ(game.store.getString("music"), "True");
        EXPECT_EQ(game.store.getInt("Skip"), 5);
        // One transaction for the whole save.
        const auto& w = game.store.writes();
        // Levels, sounds, music and Skip make four writes. Completing 3 over 7 leaves Levels out,
        // hence three.
        ASSERT_EQ(w.size(), c.completed >= c.stored ? 4u : 3u);
        for (const Write& x : w) {
            EXPECT_EQ(x.batch, 1) << x.key;
        }
    }
}

// Progress never goes down, whatever load could or could not read.
TEST(GlobalVars, ProgressInTheStoreIsNeverLowered) {
    struct Case {
        const char* what;
        std::initializer_list<Seed> store;
        int completed;
        int expected;
    };
    // Missing switches must not hide the progress: with only Levels = 3 stored, completing 2 keeps
    // 3. Text that reads as a number is compared as that number, while "three" gives nothing to
    // compare with, so the completed 2 is written.
    const Case cases[] = {
        {"no music key", {{"Levels", 3, nullptr}, {"sounds", 0, "True"}}, 1, 3},
        {"no switches at all", {{"Levels", 3, nullptr}}, 2, 3},
        {"no music key, a higher level", {{"Levels", 3, nullptr}, {"sounds", 0, "True"}}, 4, 4},
        {"Levels as text", {{"Levels", 0, "3"}, {"sounds", 0, "True"}, {"music", 0, "True"}}, 1, 3},
        {"Levels as text, no switches", {{"Levels", 0, "3"}}, 1, 3},
        {"Levels as text, a higher level", {{"Levels", 0, "3"}}, 5, 5},
        {"Levels unreadable", {{"Levels", 0, "three"}}, 2, 2},
    };
    for (const Case& c : cases) {
        TestGame game;
        seed(game.store, c.store);
        ASSERT_TRUE(game.load(kScene));
        complete(*game.component<GlobalVars>("Scripts"), c.completed);
        // The fallback of -1 keeps a missing key apart from a real level.
        EXPECT_EQ(game.store.getInt("Levels", -1), c.expected) << c.what;
    }
}

TEST(GlobalVars, TogglingTheSoundSwitchInTheMainMenuOfAFreshInstallWritesEverything) {
    TestGame game;
    ASSERT_TRUE(game.load(kScene, "Main menu"));
    GlobalVars* g = game.component<GlobalVars>("Scripts");
    // Neither load nor a completion comes before this save, unlike in complete(). On an empty
    // store it still writes Levels, as 1, along with both switches and Skip.
    g->sounds = !g->sounds;
    g->save();
    EXPECT_EQ(game.store.getInt("Levels"), 1);
    EXPECT_EQ(game.store.getString("sounds"), "False");
    EXPECT_EQ(game.store.getString("music"), "True");
    EXPECT_EQ(game.store.getInt("Skip"), 5);
    // The UI audio has followed the toggled switch although the scene was not loaded again.
    EXPECT_FALSE(game.engine().uiAudio().enabled());
}

TEST(GlobalVars, ProgressSurvivesAReopenedSqliteStore) {
    testing_support::TempDir dir;
    const auto file = dir.path() / "settings.db";
    {
        // The inner block ends the first session: the game goes first, then its store, then the
        // log. The values read below therefore come from the file through a newly opened store.
        engine::RecordingLog log;
        auto store = engine::SqliteSettingsStore::open(file, log);
        ASSERT_TRUE(store);
        OnStore game(*store, log, dir.path());
        ASSERT_TRUE(game.load("Level4"));
        complete(*game.vars(), 4);
    }
    engine::RecordingLog log;
    auto store = engine::SqliteSettingsStore::open(file, log);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->getInt("Levels"), 4);
    // The switch was not in the new file either; the save on completion wrote it together with the
    // progress.
    EXPECT_EQ(store->getString("sounds"), "True");
}

TEST(GlobalVars, SceneValuesReplaceTheDefaultsBeforeTheStoreIsRead) {
    TestGame game;
    seed(game.store, {{"Skip", 1, nullptr}});
    // The scene's 9 differs from both the default 5 and the stored 1, so the result shows which
    // source won. The level and buildType have no stored value here and keep what the scene says.
    ASSERT_TRUE(game.load(R"({"objects": [{"name": "Scripts", "components": [
        {"type": "GlobalVars", "level": 3, "buildType": "Rope", "levelsSkip": 9}]}]})"));
    GlobalVars* g = game.component<GlobalVars>("Scripts");
    EXPECT_EQ(g->level, 3);
    EXPECT_EQ(g->buildType, "Rope");
    EXPECT_EQ(g->levelsSkip, 1) << "the store wins over the scene for what load reads";
}

// "Levels" as another build, a tool or a hand edit may leave it in a real store: a whole number
// in another form reads as that number; anything else is kept under "LevelsBad" (never over an
// earlier one) when the next completion writes "Levels".
TEST(GlobalVars, AStoredProgressTheGameCannotReadIsKeptAsideAndTheNextCompletionIsStored) {
    struct Case {
        const char* what;
        const char* sql;  // the stored value, as an SQL literal
        int levelsPass;   // what load reads
        int afterLevel3;  // "Levels" once level 3 is completed
        const char* bad;  // "LevelsBad" then, quoted as SQLite quotes it; null when absent
    };
    // 1099511627776 is 2 to the power 40, far above the largest 32-bit int. Rows that load cannot
    // read give progress 0, so completing level 3 stores 3; rows that read as 12 stay at 12 and
    // leave nothing aside.
    const Case cases[] = {
        {"a whole real", "12.0", 12, 12, nullptr},
        {"a decimal text", "'12.0'", 12, 12, nullptr},
        {"an integer beyond an int", "1099511627776", 0, 3, "1099511627776"},
        {"a blob", "x'0c'", 0, 3, "X'0C'"},
        {"a real that is no whole number", "12.5", 0, 3, "12.5"},
        {"a word", "'abc'", 0, 3, "'abc'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const auto file = dir.path() / "settings.db";
        engine::RecordingLog log;
        // Opened and closed at once, so that the file and its settings table exist before the raw
        // INSERT below.
        engine::SqliteSettingsStore::open(file, log).reset();
        const auto sql = [&](const std::string& statement) {
            sqlite3* db = nullptr;
            EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            std::string out = "<none>";
            sqlite3_stmt* stmt = nullptr;
            EXPECT_EQ(sqlite3_prepare_v2(db, statement.c_str(), -1, &stmt, nullptr), SQLITE_OK)
                << statement;
            if (sqlite3_step(stmt) == SQLITE_ROW) {
                // Copied into the string here, because SQLite's text pointer is no longer valid
                // once the statement is finalized.
                out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            }
            sqlite3_finalize(stmt);
            sqlite3_close_v2(db);
            return out;
        };
        // The literal goes into the statement unquoted, so SQLite itself sees a real, a text or a
        // blob. Adding quotes here would turn them all into text.
        sql(std::string("INSERT INTO settings VALUES ('Levels', ") + c.sql + ")");
        // Completed twice: a second bad value finds the first one's place taken.
        for (int round = 0; round < (c.bad ? 2 : 1); ++round) {
            auto store = engine::SqliteSettingsStore::open(file, log);
            ASSERT_TRUE(store);
            OnStore game(*store, log, dir.path());
            ASSERT_TRUE(game.load("Level3"));
            GlobalVars* g = game.vars();
            // Holds in both rounds, because the UPDATE at the end of the first one puts the
            // unreadable value back.
            EXPECT_EQ(g->levelsPass, c.levelsPass);
            complete(*g, 3);
            EXPECT_EQ(store->getInt("Levels", -1), c.afterLevel3);
            if (c.bad && round == 0) {
                EXPECT_TRUE(log.contains(engine::LogLevel::Error, "\"LevelsBad\""));
                // Closes the game's store before the statement below changes the file through
                // another connection.
                store.reset();
                // Makes the second completion meet a bad value again while "LevelsBad" is already
                // taken.
                sql(std::string("UPDATE settings SET value = ") + c.sql + " WHERE key = 'Levels'");
            }
        }
        EXPECT_EQ(engine::SqliteSettingsStore::open(file, log)->getInt("Levels", -1),
                  c.afterLevel3);
        // quote() shows the type along with the value, so a blob must have been kept as a blob:
        // x'0c' comes back as X'0C', not as text.
        EXPECT_EQ(sql("SELECT quote(value) FROM settings WHERE key = 'LevelsBad'"),
                  c.bad ? c.bad : "<none>");
        // The second bad value went to a numbered key instead of over the first. Readable rows ran
        // one round and have neither key.
        EXPECT_EQ(sql("SELECT quote(value) FROM settings WHERE key = 'LevelsBad2'"),
                  c.bad ? c.bad : "<none>");
    }
}
