/*
 * Tests that a settings store keeps ints and texts under string keys, applies batches whole or not
 * at all, and survives locks, damage, failed commits and kills. The first group runs each case on
 * both the memory store and the SQLite store through one fixture. The second works on a SQLite
 * file: a test opens the store, changes the file or blocks it through a second raw connection,
 * then compares the store's answers, the rows on disk and the recorded log lines. Closing and
 * reopening a store stands for a later run, so tests release the store before they open it afresh.
 * Cases that need a resource limit, dropped privileges or a sudden death run in a forked child and
 * report by exit status.
 */
#include "platform/store/sqlite_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/data/registry.h"
#include "platform/engine/engine.h"
#include "platform/store/memory_store.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::MemorySettingsStore;
using engine::RecordingLog;
using engine::SettingsStore;
using engine::SqliteSettingsStore;

// ctest runs tests as parallel processes: the pid and a counter keep folders apart.
class TempDir {
  public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("quillmarsh-store-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        // Process ids get reused, so a folder left by an earlier run may have this very name; its
        // files would otherwise show up as settings or as moved-aside files.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload reports a failure without throwing, because an exception leaving
        // a destructor ends the process. A test that takes write permission from the folder has to
        // give it back before this runs.
        fs::remove_all(path_, ec);
    }
    // Each object owns its folder: a copy would delete it while the first was still in use.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// A file that is missing or cannot be opened reads as an empty string, not as a failure. Binary
// mode keeps the bytes as they are on disk, which the byte-for-byte comparisons rely on.
std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The stream closes on return, so the bytes are handed over before a
// caller opens the file with SQLite.
void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Appends to the file name itself, where operator/ would add a path component: "settings.db" with
// "-wal" gives "settings.db-wal", the name SQLite uses for the journal.
fs::path withSuffix(const fs::path& file, const std::string& suffix) {
    fs::path out = file;
    out += suffix;
    return out;
}

// A second, plain connection to a store's file: what another process would see.
class RawDb {
  public:
    // With keepWal the connection leaves the write-ahead log on disk when it closes. By default
    // SQLite copies the log into the main file and deletes it when the last connection closes, so
    // no "-wal" file would be left to test with.
    explicit RawDb(const fs::path& file, bool keepWal = false) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        // Waits up to two seconds for a lock another connection holds, rather than failing at once
        // with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 2000);
        if (keepWal) {
            sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
    }
    // Closing also rolls back a transaction that is still open and gives up the locks this
    // connection holds.
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs one or more statements separated by semicolons. The message stays null on success,
    // hence the check before printing it, and it belongs to the caller, who must hand it to
    // sqlite3_free; that accepts null.
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // The first column of the first row as text, or "<none>".
    std::string query(const std::string& sql, const std::string& param = {}) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        // The parameter is bound only when the SQL has a placeholder, so queries without one can
        // leave it out. SQLITE_TRANSIENT makes SQLite take its own copy of the text.
        if (sql.find('?') != std::string::npos) {
            sqlite3_bind_text(stmt, 1, param.c_str(), static_cast<int>(param.size()),
                              SQLITE_TRANSIENT);
        }
        std::string out = "<none>";
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The pointer lives only until the statement is stepped or finalized, so the text is
            // copied into out first. A null pointer means SQL NULL, which is told apart from
            // having no row at all.
            const auto* text = sqlite3_column_text(stmt, 0);
            out = text ? reinterpret_cast<const char*>(text) : "NULL";
        }
        sqlite3_finalize(stmt);
        return out;
    }
    bool hasRow(const std::string& key) {
        return query("SELECT count(*) FROM settings WHERE key = ?", key) == "1";
    }

  private:
    sqlite3* db_ = nullptr;
};

// Runs body in a forked child and returns its wait status. The child leaves by _exit so
// no test machinery runs twice.
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        // The body's own objects are destroyed when it returns, but _exit runs no destructors for
        // the test around it. The child therefore does not delete the temporary folder the parent
        // still uses.
        _exit(body());
    }
    int status = 0;
    // Waits for the child to end, so its locks and open files are gone before the parent looks at
    // the store. Callers decode the status with WIFEXITED or WIFSIGNALED.
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

// True when one error line contains every needle.
bool errorNames(const RecordingLog& log, const std::vector<std::string>& needles) {
    for (const auto& line : log.texts(LogLevel::Error)) {
        // Starts afresh for each line: needles spread over two lines do not count as a match,
        // which ties the file name, the reason and the key to one message.
        bool all = true;
        for (const auto& needle : needles) {
            all = all && line.find(needle) != std::string::npos;
        }
        if (all) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> errorLines(const RecordingLog& log) {
    return log.texts(LogLevel::Error);
}

// True for <stem>.corrupt-YYYYMMDDTHHMMSSZ exactly, which leaves out companions.
bool isAsideName(const std::string& name, const std::string& stem) {
    const std::string prefix = stem + ".corrupt-";
    const std::string shape = "ddddddddTddddddZ";  // d: any digit
    // The length check comes first so that the indexing below stays in range. For "settings.db"
    // the prefix has 20 characters and the shape 16, so a match has 36; the same name with "-wal"
    // has 40 and is turned down here.
    if (name.size() != prefix.size() + shape.size() || !name.starts_with(prefix)) {
        return false;
    }
    for (size_t i = 0; i < shape.size(); ++i) {
        const char c = name[prefix.size() + i];
        // std::isdigit is undefined for negative values, which a plain char can hold, hence the
        // cast. Positions other than 'd' must match the letter exactly.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) {
            return false;
        }
    }
    return true;
}

// The files in dir that a damaged settings.db was moved to.
std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (isAsideName(entry.path().filename().string(), "settings.db")) {
            out.push_back(entry.path());
        }
    }
    return out;
}

// ---- The rules every store keeps, run against the real store and the test double so the
// ---- double cannot drift from what the game gets.

enum class Backend { Memory, Sqlite };
// GoogleTest finds this overload by argument-dependent lookup and uses it to print the parameter
// by name in its messages instead of as raw bytes.
void PrintTo(Backend b, std::ostream* os) {
    *os << (b == Backend::Memory ? "Memory" : "Sqlite");
}

// Runs each TEST_P below once per backend. Tests get their store from make and use it through the
// SettingsStore interface, so the same expectations hold for both.
class SettingsContract : public ::testing::TestWithParam<Backend> {
  protected:
    // The name matters only to the SQLite backend, where a new name means a fresh file. The memory
    // store starts empty each time.
    std::unique_ptr<SettingsStore> make(const std::string& name = "settings.db") {
        if (GetParam() == Backend::Memory) {
            return std::make_unique<MemorySettingsStore>();
        }
        lastFile_ = dir_.path() / name;
        auto store = SqliteSettingsStore::open(lastFile_, log_);
        EXPECT_NE(store, nullptr);
        return store;
    }
    // What a later run of the game sees; the memory store has nothing to reopen.
    void reopen(std::unique_ptr<SettingsStore>& store) {
        if (GetParam() == Backend::Sqlite) {
            // The old store must be closed before the new one opens. Assigning directly would run
            // open first, with the old connection still holding the file and any late writes not
            // yet made.
            store.reset();
            store = SqliteSettingsStore::open(lastFile_, log_);
            // A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_NE(store, nullptr);
        }
    }
    // Shared by the stores a test makes, so one check at the end of the test covers all its cases.
    RecordingLog log_;

  private:
    TempDir dir_;
    // The file of the latest SQLite store from make. reopen goes back to it, so a test may reopen
    // only the store it made last.
    fs::path lastFile_;
};

// One row of the table: the writes to make, then what hasKey, getInt and getString must say about
// one key. An int must give the text fallback and a text the int fallback, so each case also
// checks that types are not converted.
struct ValueCase {
    const char* name;
    std::function<void(SettingsStore&)> writes;
    std::string key;
    bool has;
    int asInt;           // read with fallback kNoInt
    std::string asText;  // read with fallback kNoText
};
// No case in the tables stores this value or the text below, so seeing either means the store
// returned its fallback.
constexpr int kNoInt = -7;
const std::string kNoText = "<none>";
// The length is given because the constructor would otherwise stop at the NUL. The six bytes are
// 'a', NUL, 'b', a space and the two bytes of an accented e in UTF-8.
const std::string kNulText("a\0b \xC3\xA9", 6);
// Pasted into a quoted SQL literal, this key would close the quote and drop the table; the case
// passes only if keys are treated as data.
const std::string kSqlKey = "k'); DROP TABLE settings; --";

TEST_P(SettingsContract, ValuesReadBackByTypeWithFallbacks) {
    const std::vector<ValueCase> cases = {
        {"int", [](auto& s) { s.setInt("volume", 80); }, "volume", true, 80, kNoText},
        {"zero int", [](auto& s) { s.setInt("volume", 0); }, "volume", true, 0, kNoText},
        {"int min", [](auto& s) { s.setInt("v", INT_MIN); }, "v", true, INT_MIN, kNoText},
        {"int max", [](auto& s) { s.setInt("v", INT_MAX); }, "v", true, INT_MAX, kNoText},
        {"text", [](auto& s) { s.setString("name", "Ada"); }, "name", true, kNoInt, "Ada"},
        {"empty text", [](auto& s) { s.setString("name", ""); }, "name", true, kNoInt, ""},
        {"text that looks like an int", [](auto& s) { s.setString("n", "42"); }, "n", true, kNoInt,
         "42"},
        {"text with NUL and UTF-8", [](auto& s) { s.setString("t", kNulText); }, "t", true, kNoInt,
         kNulText},
        {"SQL in key and value", [](auto& s) { s.setString(kSqlKey, "'; --"); }, kSqlKey, true,
         kNoInt, "'; --"},
        {"empty key", [](auto& s) { s.setInt("", 5); }, "", true, 5, kNoText},
        {"null views as key and text",
         [](auto& s) { s.setString(std::string_view(), std::string_view()); }, "", true, kNoInt,
         ""},
        {"keys are case-sensitive", [](auto& s) { s.setInt("Volume", 1); }, "volume", false, kNoInt,
         kNoText},
        {"absent", [](auto&) {}, "missing", false, kNoInt, kNoText},
        {"int overwritten", [](auto& s) { s.setInt("v", 1), s.setInt("v", 2); }, "v", true, 2,
         kNoText},
        {"int replaced by text", [](auto& s) { s.setInt("v", 1), s.setString("v", "x"); }, "v",
         true, kNoInt, "x"},
        {"text replaced by int", [](auto& s) { s.setString("v", "x"), s.setInt("v", 2); }, "v",
         true, 2, kNoText},
        {"deleted", [](auto& s) { s.setInt("v", 1), s.deleteKey("v"); }, "v", false, kNoInt,
         kNoText},
        {"deleted then set",
         [](auto& s) { s.setInt("v", 1), s.deleteKey("v"), s.setString("v", "y"); }, "v", true,
         kNoInt, "y"},
        {"delete leaves other keys",
         [](auto& s) { s.setInt("a", 1), s.setInt("b", 2), s.deleteKey("a"); }, "b", true, 2,
         kNoText},
        {"delete of an absent key", [](auto& s) { s.deleteKey("never"); }, "never", false, kNoInt,
         kNoText},
        {"moved", [](auto& s) { s.setInt("a", 1), s.moveKey("a", "b"); }, "b", true, 1, kNoText},
        {"moved away", [](auto& s) { s.setInt("a", 1), s.moveKey("a", "b"); }, "a", false, kNoInt,
         kNoText},
        {"moved over another value",
         [](auto& s) { s.setString("a", "x"), s.setInt("b", 2), s.moveKey("a", "b"); }, "b", true,
         kNoInt, "x"},
        {"an absent key moved over a value", [](auto& s) { s.setInt("b", 2), s.moveKey("a", "b"); },
         "b", true, 2, kNoText},
        {"moved onto itself", [](auto& s) { s.setInt("a", 1), s.moveKey("a", "a"); }, "a", true, 1,
         kNoText},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const ValueCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case has a store of its own ("0.db", "1.db" and so on), so keys such as "v" that
        // many cases share cannot leak from one into the next.
        auto store = make(std::to_string(i) + ".db");
        ASSERT_NE(store, nullptr);
        c.writes(*store);
        // The first pass asks the store that made the writes, the second one opened again from the
        // same file. The memory store answers both passes from the same object.
        for (const char* when : {"as written", "after reopening"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(store->hasKey(c.key), c.has);
            EXPECT_EQ(store->getInt(c.key, kNoInt), c.asInt);
            EXPECT_EQ(store->getString(c.key, kNoText), c.asText);
            reopen(store);
        }
    }
    // Absent keys, type mismatches and deletes of missing keys are ordinary answers: none of them
    // may log an error.
    EXPECT_EQ(errorLines(log_), std::vector<std::string>{});
}

TEST_P(SettingsContract, BatchThatThrowsLeavesNothingAndTheStoreGoesOn) {
    auto store = make();
    store->setInt("kept", 1);
    store->setString("doomed", "still here");
    // The body changes a value, adds a key and deletes one before it throws, so the undo has to
    // cover all three kinds of write. The exception must also reach the caller unchanged in type.
    EXPECT_THROW(store->batch([&] {
        store->setInt("kept", 2);
        store->setString("new", "x");
        store->deleteKey("doomed");
        throw std::runtime_error("level editor gave up");
    }),
                 std::runtime_error);
    // A batch that did not end properly would trip up this one, so its write shows that the store
    // can begin and commit again.
    store->batch([&] { store->setInt("after", 3); });
    for (const char* when : {"as left", "after reopening"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(store->getInt("kept"), 1);
        EXPECT_FALSE(store->hasKey("new"));
        EXPECT_EQ(store->getString("doomed"), "still here");
        EXPECT_EQ(store->getInt("after"), 3);
        reopen(store);
    }
    EXPECT_EQ(errorLines(log_), std::vector<std::string>{});
}

// Checks three levels of outcome in one outer batch: an inner batch that succeeds, one that throws
// and is caught, and a plain write after both.
TEST_P(SettingsContract, NestedBatchesJoinAndAThrowingOneUndoesOnlyItsOwnWrites) {
    auto store = make();
    store->batch([&] {
        store->setInt("outer", 1);
        store->batch([&] { store->setInt("inner", 2); });
        // The exception is caught inside the outer batch. If it went further, the outer batch
        // would throw as well and its own writes would be undone.
        try {
            store->batch([&] {
                // Undoing this must bring back 1, the value written earlier in the same outer
                // batch, and not the state before that batch, when the key was absent.
                store->setInt("outer", 99);
                store->setInt("abandoned", 3);
                throw std::runtime_error("cancelled");
            });
        } catch (const std::runtime_error&) {
        }
        store->setInt("last", 4);
    });
    for (const char* when : {"as left", "after reopening"}) {
        SCOPED_TRACE(when);
        EXPECT_EQ(store->getInt("outer"), 1);
        EXPECT_EQ(store->getInt("inner"), 2);
        EXPECT_FALSE(store->hasKey("abandoned"));
        EXPECT_EQ(store->getInt("last"), 4);
        reopen(store);
    }
    EXPECT_EQ(errorLines(log_), std::vector<std::string>{});
}

TEST_P(SettingsContract, SharedWritesDecideOnWhatTheKeyHolds) {
    // One row of the table: the state of key "k" beforehand, the shared write to make, what it
    // must return, and what the key must hold afterwards.
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> before;
        std::function<int(SettingsStore&)> write;  // what it returned, as an int
        int returned;
        bool has;
        int asInt;
        std::string asText;
    };
    // raiseInt keeps the larger of the held and the offered int and returns what the key ends up
    // with: 9 held and 6 offered gives 9. A held value above the ceiling does not count, so 7 held
    // with 2 offered and a ceiling of 3 gives 2, while 3 held stays 3.
    const auto raise = [](int value, int ceiling = INT_MAX) {
        return [=](SettingsStore& s) { return s.raiseInt("k", value, ceiling); };
    };
    // addInt counts an absent key or a text as 0 and stops at the ends of the int range: INT_MAX
    // plus 1 stays INT_MAX rather than overflowing.
    const auto add = [](int delta) {
        return [=](SettingsStore& s) { return s.addInt("k", delta); };
    };
    using Text = std::optional<std::string_view>;
    // An empty optional means "no value": as expected it matches only an absent key, and as the
    // new value it deletes the key. The bool result becomes 1 or 0 to fit the table's int column.
    const auto replace = [](Text expected, Text value) {
        return [=](SettingsStore& s) { return int(s.replaceString("k", expected, value)); };
    };
    const auto holds = [](int v) { return [=](SettingsStore& s) { s.setInt("k", v); }; };
    // The text can look like a number, as "12" does; raise and add must still not read it as one.
    const auto holdsText = [](const char* t) {
        return [=](SettingsStore& s) { s.setString("k", t); };
    };
    const auto nothing = [](SettingsStore&) {};
    const std::vector<Case> cases = {
        {"raise over nothing", nothing, raise(6), 6, true, 6, kNoText},
        {"raise over less", holds(5), raise(6), 6, true, 6, kNoText},
        {"raise over more keeps it", holds(9), raise(6), 9, true, 9, kNoText},
        {"raise over a negative", holds(-3), raise(1), 1, true, 1, kNoText},
        {"raise over text replaces it", holdsText("12"), raise(6), 6, true, 6, kNoText},
        {"raise over more than the ceiling replaces it", holds(7), raise(2, 3), 2, true, 2,
         kNoText},
        {"raise over the ceiling itself keeps it", holds(3), raise(2, 3), 3, true, 3, kNoText},
        {"add to nothing", nothing, add(1), 1, true, 1, kNoText},
        {"add to an int", holds(4), add(1), 5, true, 5, kNoText},
        {"add to text counts from 0", holdsText("4"), add(1), 1, true, 1, kNoText},
        {"add stops at int max", holds(INT_MAX), add(1), INT_MAX, true, INT_MAX, kNoText},
        {"add stops at int min", holds(INT_MIN), add(-1), INT_MIN, true, INT_MIN, kNoText},
        {"replace nothing", nothing, replace({}, "a"), 1, true, kNoInt, "a"},
        {"replace nothing, but it holds text", holdsText("b"), replace({}, "a"), 0, true, kNoInt,
         "b"},
        {"replace the text seen", holdsText("a"), replace("a", "b"), 1, true, kNoInt, "b"},
        {"replace a text not seen", holdsText("c"), replace("a", "b"), 0, true, kNoInt, "c"},
        {"replace a text when nothing is there", nothing, replace("a", "b"), 0, false, kNoInt,
         kNoText},
        {"replace an int that reads like the text", holds(3), replace("3", "b"), 0, true, 3,
         kNoText},
        {"delete the text seen", holdsText("a"), replace("a", {}), 1, false, kNoInt, kNoText},
        {"delete a text not seen", holdsText("c"), replace("a", {}), 0, true, kNoInt, "c"},
        {"delete nothing, and nothing is there", nothing, replace({}, {}), 1, false, kNoInt,
         kNoText},
        {"delete nothing, but it holds text", holdsText("c"), replace({}, {}), 0, true, kNoInt,
         "c"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        auto store = make("shared" + std::to_string(i) + ".db");
        ASSERT_NE(store, nullptr);
        c.before(*store);
        // The return value is checked apart from the stored one because a refused replace returns
        // 0 and leaves the key as it was.
        EXPECT_EQ(c.write(*store), c.returned);
        for (const char* when : {"as written", "after reopening"}) {
            SCOPED_TRACE(when);
            EXPECT_EQ(store->hasKey("k"), c.has);
            EXPECT_EQ(store->getInt("k", kNoInt), c.asInt);
            EXPECT_EQ(store->getString("k", kNoText), c.asText);
            reopen(store);
        }
    }
    EXPECT_EQ(errorLines(log_), std::vector<std::string>{});
}

// Makes one instance of the suite per backend. The last argument names them, so a failure reads as
// Memory or Sqlite instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, SettingsContract,
                         ::testing::Values(Backend::Memory, Backend::Sqlite),
                         [](const auto& param) {
                             return param.param == Backend::Memory ? "Memory" : "Sqlite";
                         });

// ---- The SQLite store's own behaviour: the file, damage, failures and crashes.

class SqliteStore : public ::testing::Test {
  protected:
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. A test that
    // goes on to use the pointer after a likely failure checks it again itself.
    std::unique_ptr<SqliteSettingsStore> open() {
        auto store = SqliteSettingsStore::open(file, log);
        EXPECT_NE(store, nullptr);
        return store;
    }

    // Members are initialised in the order they are declared, and file is built from dir.path(),
    // so dir has to stay first.
    TempDir dir;
    fs::path file = dir.path() / "settings.db";
    // Collects lines from every open in a test. Tests that count errors clear it first or count
    // what has piled up so far.
    RecordingLog log;
};

// The id in every store's header. Changing it would make every player's store look foreign.
constexpr const char* kOurApplicationId = "1364022100";  // 0x514D5354, "QMST"

TEST_F(SqliteStore, NewOrEmptyFileBecomesOurStore) {
    struct Case {
        const char* name;
        bool emptyFileFirst;
    };
    for (const Case& c :
         {Case{"missing file in missing folders", false}, Case{"empty file", true}}) {
        SCOPED_TRACE(c.name);
        // For the first case neither the case folder nor "deeper" exists, so open has to create
        // both.
        const fs::path nested = dir.path() / c.name / "deeper" / "settings.db";
        if (c.emptyFileFirst) {
            fs::create_directories(nested.parent_path());
            // A file of zero bytes must be taken as new, not as damaged: the checks below want no
            // moved-aside file and no error line.
            writeBytes(nested, "");
        }
        auto store = SqliteSettingsStore::open(nested, log);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->path(), nested);
        store->setInt("volume", 80);
        store.reset();

        RawDb raw(nested);
        EXPECT_EQ(raw.query("PRAGMA application_id"), kOurApplicationId);
        // WAL mode is recorded in the database file, so a fresh connection that never set it still
        // reports "wal".
        EXPECT_EQ(raw.query("PRAGMA journal_mode"), "wal");
        EXPECT_TRUE(raw.hasRow("volume"));
        EXPECT_TRUE(asideFiles(nested.parent_path()).empty());
    }
    EXPECT_EQ(errorLines(log), std::vector<std::string>{});
}

TEST_F(SqliteStore, OpenFailsOnlyWhenNoDatabaseCanBeMadeThere) {
    writeBytes(dir.path() / "blocker", "a file where a folder should be");
    // The parent of this path is a regular file, so no folder can be created there and open has to
    // return null with one error naming the path.
    const fs::path impossible = dir.path() / "blocker" / "settings.db";
    EXPECT_EQ(SqliteSettingsStore::open(impossible, log), nullptr);
    ASSERT_EQ(errorLines(log).size(), 1u);
    EXPECT_TRUE(errorNames(log, {impossible.string()}));

    log.clear();
    const fs::path folder = dir.path() / "folder-named-settings.db";
    // The content inside shows whether the folder was left alone: moving or replacing it would
    // take this entry away.
    fs::create_directories(folder / "content");
    EXPECT_EQ(SqliteSettingsStore::open(folder, log), nullptr);
    EXPECT_TRUE(errorNames(log, {folder.string()}));
    EXPECT_TRUE(fs::exists(folder / "content")) << "a folder in the way must not be moved";
}

TEST_F(SqliteStore, DamagedFileIsMovedAsideWithItsBytesAndReplaced) {
    // A fixed seed gives the same noise on each run, since the standard fixes the output of
    // mt19937.
    std::mt19937 random(7);
    std::string noise(8192, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    // One kind of damage: make writes the damaged file and returns the bytes it should later be
    // found with, and why is a phrase the log line must contain.
    struct Case {
        const char* name;
        std::function<std::string()> make;  // writes `file`, returns its bytes
        const char* why;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         [&] {
             writeBytes(file, noise);
             return noise;
         },
         "is not a database"},
        {"a text file",
         [&] {
             writeBytes(file, "volume=80\nname=Ada\n");
             return readBytes(file);
         },
         "is not a database"},
        {"a SQLite header over noise",
         [&] {
             // The length 16 takes in the terminating NUL after the 15 visible characters;
             // together they are the magic string a SQLite file starts with. The noise after it
             // spoils the rest of the header.
             writeBytes(file, std::string("SQLite format 3", 16) + noise);
             return readBytes(file);
         },
         "is not a database"},
        {"our store with a garbled page",
         [&] {
             {
                 // The inner scope closes the store before the file is read, so the 200 rows are
                 // in the main file and not only in the journal.
                 auto store = SqliteSettingsStore::open(file, log);
                 if (!store) {
                     return std::string("<no store>");
                 }
                 store->batch([&] {
                     for (int i = 0; i < 200; ++i) {
                         store->setString("key" + std::to_string(i), std::string(100, 'v'));
                     }
                 });
             }
             std::string bytes = readBytes(file);
             // The garbled stretch ends at byte 8192, so the file has to reach beyond it; three
             // pages of 4096 bytes give at least 12288.
             EXPECT_GE(bytes.size(), 3 * 4096u);
             // Overwrites bytes 4096 to 8191 and leaves the first 4096, with the header, intact.
             // The file still passes for a database on opening, and only a check of its contents
             // finds the damage.
             std::fill(bytes.begin() + 4096, bytes.begin() + 2 * 4096, '\x5a');
             writeBytes(file, bytes);
             return bytes;
         },
         "damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string original = c.make();
        // Making the damaged file may open a store too; only lines from the open below should be
        // counted.
        log.clear();

        auto store = open();
        ASSERT_NE(store, nullptr);
        const auto aside = asideFiles(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(aside[0]), original);
        // One line has to tell the whole story: which file, what was wrong with it and where it
        // went.
        ASSERT_EQ(errorLines(log).size(), 1u) << ::testing::PrintToString(errorLines(log));
        EXPECT_TRUE(errorNames(log, {file.string(), c.why, aside[0].string()}))
            << ::testing::PrintToString(errorLines(log));

        EXPECT_FALSE(store->hasKey("key0"));
        store->setInt("after", 1);
        store.reset();
        // The replacement has to be a proper store in its own right, so it is closed, opened again
        // and read.
        store = open();
        EXPECT_EQ(store->getInt("after"), 1);
        EXPECT_EQ(errorLines(log).size(), 1u) << "the new store must open cleanly";

        store.reset();
        // The cases share one folder and the test wants exactly one moved-aside file each time.
        // Removing it also frees its name, which is only exact to the second.
        fs::remove(aside[0]);
        for (const char* companion : {"", "-wal", "-shm"}) {
            fs::remove(withSuffix(file, companion));
        }
    }
}

// Every row of a settings file as a plain reader gets it, up to the first it cannot read:
// "i:<n>" for an int (or a whole real), "t:<text>" for a text, "o" for any other value.
std::map<std::string, std::string> rowsAsRead(const fs::path& file) {
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    // Read-only, so looking at the rows neither creates a missing file nor changes the damaged one
    // before the store sees it.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &stmt, nullptr) ==
            SQLITE_OK) {
        // Ends at SQLITE_DONE and at an error alike, so a damaged table gives the rows that came
        // before the bad spot.
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            // The type is asked for before any value is fetched, because SQLite leaves it
            // undefined once a conversion has taken place.
            const int type = sqlite3_column_type(stmt, 1);
            const double real = sqlite3_column_double(stmt, 1);
            // Comparing this with the double shows whether a real is whole: 2.0 gives 2 and counts
            // as "i:2", while 0.5 gives 0 and ends up as "o". Ints outside the C++ int range are
            // "o" as well.
            const sqlite3_int64 number = sqlite3_column_int64(stmt, 1);
            std::string value = "o";
            if (type == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
                // The byte count keeps text after an embedded NUL, which a plain C string would
                // cut off.
                value =
                    "t:" + std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, 1)));
            } else if ((type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) ||
                       (type == SQLITE_FLOAT && real == static_cast<double>(number) &&
                        number >= INT_MIN && number <= INT_MAX)) {
                value = "i:" + std::to_string(number);
            }
            rows[key ? key : ""] = value;
        }
    }
    // Both calls are needed on the failure paths too: a failed open usually still hands back a
    // handle to close, and finalizing a null statement does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close_v2(db);
    return rows;
}

// Asks the store for the keys in like and writes the answers in the notation of rowsAsRead, so the
// two maps compare directly. A key the store lost is simply left out and shows up as a difference.
std::map<std::string, std::string> rowsOfStore(const SqliteSettingsStore& store,
                                               const std::map<std::string, std::string>& like) {
    std::map<std::string, std::string> rows;
    for (const auto& [key, value] : like) {
        // Values of other types read as absent through hasKey, so they have to be asked about
        // separately to be told apart from lost rows.
        if (store.holdsOtherType(key)) {
            rows[key] = "o";
        } else if (store.hasKey(key)) {
            // getString returns its fallback for an int, so getting "\x01" back means the key
            // holds an int and getInt is the right call.
            const std::string text = store.getString(key, "\x01");
            rows[key] = text == "\x01" ? "i:" + std::to_string(store.getInt(key)) : "t:" + text;
        }
    }
    return rows;
}

// A little damage (a cut-off end, a flipped bit) can fail the integrity check while every row
// still reads: the fresh store starts with every row that reads, and says how many.
TEST_F(SqliteStore, ADamagedStoreKeepsEveryRowThatStillReads) {
    {
        auto store = open();
        store->batch([&] {
            store->setInt("Levels", 12);
            store->setString("sounds", "True");
            for (int i = 1; i <= 24; ++i) {
                store->setInt("Stars" + std::to_string(i), 1 + i % 3);
            }
            // Longer texts spread the rows over more of the file: "rail 0 2 3 4;" has 13
            // characters, and the twenty pieces of Design1 come to 270.
            for (int i = 1; i <= 5; ++i) {
                std::string design;
                for (int j = 0; j < 20; ++j) {
                    design += "rail " + std::to_string(i * j) + " 2 3 4;";
                }
                store->setString("Design" + std::to_string(i), design);
            }
        });
    }
    // The store has been closed above, so these bytes are a complete store without a journal, and
    // each damage case starts from them.
    const std::string good = readBytes(file);
    // Levels and sounds, 24 stars and 5 designs make 31 rows.
    ASSERT_EQ(rowsAsRead(file).size(), 31u);

    struct Damage {
        std::string name;
        std::string bytes;
    };
    std::vector<Damage> damages = {
        {"the last 100 bytes cut off", good.substr(0, good.size() - 100)}};
    std::mt19937 random(30);
    for (int i = 0; i < 300; ++i) {
        // Picks one bit of the whole file: bit 4099 is in byte 512, and the shift by 3 gives the
        // mask 8, which the XOR below flips.
        const size_t bit = random() % (good.size() * 8);
        std::string bytes = good;
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
        damages.push_back({"bit " + std::to_string(bit) + " flipped", bytes});
    }
    int salvaged = 0;
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Files moved aside within one second take numbered names: start each case afresh.
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            fs::remove(entry.path());
        }
        writeBytes(file, d.bytes);
        // Has to be read before the store opens, since opening may move the damaged file away. It
        // sets the standard: whatever a plain reader still gets, the store must hold as well.
        const auto readable = rowsAsRead(file);
        log.clear();
        auto store = SqliteSettingsStore::open(file, log);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(rowsOfStore(*store, readable), readable);
        // Some flips pass the integrity check, for instance in the text of a value. Then the file
        // stays where it is, and the comparison above is all there is to ask.
        if (asideFiles(dir.path()).empty()) {
            continue;
        }
        EXPECT_TRUE(errorNames(log, {file.string(), "moved it to"}));
        // With nothing readable there are no rows to report as kept, so the message is required
        // only when some were.
        if (!readable.empty()) {
            ++salvaged;
            EXPECT_TRUE(errorNames(
                log, {"kept the " + std::to_string(readable.size()) + " settings that still read"}))
                << ::testing::PrintToString(errorLines(log));
            // The answers so far came through the store; closing it and reading the file shows
            // that the salvaged rows were really written to the new one.
            store.reset();
            EXPECT_EQ(rowsAsRead(file), readable) << "the rows are in the new file";
        }
        if (d.name.starts_with("the last")) {
            EXPECT_EQ(readable.size(), 31u) << "every row reads";
            EXPECT_FALSE(asideFiles(dir.path()).empty()) << "and yet the check fails";
        }
    }
    // Without this lower bound the loop could pass while no case ever reached the salvage checks.
    EXPECT_GE(salvaged, 2) << "the damage cases must include some that keep rows";
}

TEST_F(SqliteStore, ForeignDatabaseIsMovedAsideWithItsJournal) {
    // One foreign file: movedAside says whether the store must leave it alone under another name
    // or may take it over, which depends on whether it has anything in it.
    struct Case {
        const char* name;
        int applicationId;
        bool withTable;
        bool movedAside;
    };
    const std::vector<Case> cases = {
        {"no application id, with a table", 0, true, true},
        {"another application id, with a table", 0x12345678, true, true},
        {"another application id, nothing in it", 0x12345678, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Left with its rows still in the WAL, as a live program leaves it.
            RawDb foreign(file, /*keepWal=*/true);
            foreign.exec("PRAGMA journal_mode = WAL; PRAGMA application_id = " +
                         std::to_string(c.applicationId));
            if (c.withTable) {
                foreign.exec(
                    "CREATE TABLE levels (id INTEGER PRIMARY KEY, name TEXT);"
                    "INSERT INTO levels VALUES (1, 'bog')");
            }
        }
        // This short-lived connection keeps the WAL as well: an ordinary close here would fold the
        // journal into the main file and leave none to move.
        EXPECT_EQ(RawDb(file, /*keepWal=*/true).query("PRAGMA application_id"),
                  std::to_string(c.applicationId));
        // Both files are recorded after the last raw connection has closed and before the store
        // opens, so any later difference is the store's doing.
        const std::string dbBytes = readBytes(file);
        const std::string walBytes = readBytes(withSuffix(file, "-wal"));
        log.clear();

        auto store = open();
        ASSERT_NE(store, nullptr);
        store->setInt("volume", 80);
        const auto aside = asideFiles(dir.path());
        // An empty database with another id holds nothing to lose, so it becomes a store in place
        // and its id is overwritten.
        if (!c.movedAside) {
            EXPECT_TRUE(aside.empty());
            EXPECT_EQ(errorLines(log), std::vector<std::string>{});
            store.reset();
            EXPECT_EQ(RawDb(file).query("PRAGMA application_id"), kOurApplicationId);
        } else {
            ASSERT_EQ(aside.size(), 1u);
            ASSERT_EQ(errorLines(log).size(), 1u);
            EXPECT_TRUE(
                errorNames(log, {file.string(), "another program's database", aside[0].string()}))
                << ::testing::PrintToString(errorLines(log));
            // The bytes are compared before the moved file is opened: the RawDb below closes
            // normally, which merges the journal into the database and removes it.
            EXPECT_EQ(readBytes(aside[0]), dbBytes);
            EXPECT_EQ(readBytes(withSuffix(aside[0], "-wal")), walBytes);
            // The table and its row were left in the WAL, and SQLite looks for that under the
            // database's name plus "-wal". The row is found only if both files were moved under
            // matching names.
            EXPECT_EQ(RawDb(aside[0]).query("SELECT name FROM levels WHERE id = 1"), "bog")
                << "the moved file must still open with its journal";
            store.reset();
            for (const char* companion : {"", "-wal", "-shm"}) {
                fs::remove(withSuffix(aside[0], companion));
            }
        }
        store = open();
        EXPECT_EQ(store->getInt("volume"), 80);
        store.reset();
        for (const char* companion : {"", "-wal", "-shm"}) {
            fs::remove(withSuffix(file, companion));
        }
    }
}

TEST_F(SqliteStore, ValuesOfOtherTypesReadAsAbsentAndCanBeReplaced) {
    // Creates the file with its settings table and closes it again, so the raw insert has a table
    // to write to.
    open().reset();
    // None of the first three fits an int or a text: 0.5 is not whole, the blob has no text type,
    // and 1099511627776, which is 2 to the power 40, is beyond the int range. The fourth is an
    // ordinary int for comparison.
    RawDb(file).exec(
        "INSERT INTO settings VALUES ('ratio', 0.5), ('blob', x'00ff'), "
        "('huge', 1099511627776), ('ok', 3)");

    auto store = open();
    for (const char* key : {"ratio", "blob", "huge"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store->hasKey(key));
        EXPECT_EQ(store->getInt(key, -1), -1);
        EXPECT_EQ(store->getString(key, "fb"), "fb");
        EXPECT_TRUE(errorNames(log, {file.string(), std::string("'") + key + "'"}));
    }
    EXPECT_EQ(store->getInt("ok"), 3);
    // Each key was read three times but is complained about once, so frequent reads of a bad key
    // do not flood the log.
    EXPECT_EQ(errorLines(log).size(), 3u);

    // Both ways out are tried: overwriting a value of another type and deleting it have to work
    // although hasKey says there is nothing there.
    store->setInt("ratio", 2);
    store->deleteKey("blob");
    store.reset();
    log.clear();
    store = open();
    EXPECT_EQ(store->getInt("ratio"), 2);
    EXPECT_FALSE(RawDb(file).hasRow("blob"));
    // 'huge' was not read since the store was opened, so the line comes from opening it and
    // returns on each run until the value is replaced.
    EXPECT_EQ(errorLines(log).size(), 1u) << "only 'huge' is left to complain about";
}

TEST_F(SqliteStore, NothingReachesDiskUntilTheOutermostBatchEnds) {
    auto store = open();
    // A separate connection sees committed data only, which makes it the witness for when a batch
    // really ends.
    RawDb other(file);
    // Starts as true so that the check below fails if the batch body never gets to set it.
    bool innerVisible = true;
    store->batch([&] {
        store->batch([&] { store->setInt("inner", 1); });
        innerVisible = other.hasRow("inner");
        store->setInt("outer", 2);
    });
    EXPECT_FALSE(innerVisible);
    EXPECT_TRUE(other.hasRow("inner"));
    EXPECT_TRUE(other.hasRow("outer"));
}

// Two copies of the game on one file: each read it at start, and the other wrote since.
TEST_F(SqliteStore, SharedWritesDecideOnTheFileNotOnWhatThisCopyRead) {
    auto first = open();
    first->setInt("Levels", 5);
    first->setString("Design1", "a");
    // Opened before the next three writes, so this copy has read Levels 5, Design1 "a" and no
    // count at all.
    auto second = open();
    EXPECT_EQ(first->raiseInt("Levels", 9), 9);
    EXPECT_EQ(first->addInt("count", 2), 2);
    EXPECT_TRUE(first->replaceString("Design1", "a", "b"));

    second->batch([&] {
        // By its own copy the second store would go from 5 to 6; the file holds 9, so 9 stays. In
        // the same way the add gives 2 + 1 = 3, not 1.
        EXPECT_EQ(second->raiseInt("Levels", 6), 9);
        EXPECT_EQ(second->addInt("count", 1), 3);
    });
    EXPECT_EQ(second->getInt("Levels"), 9) << "the copy in memory takes what the file holds";
    // "a" matches what this copy read but not the "b" now in the file, so the replace is refused
    // and the copy catches up with the file.
    EXPECT_FALSE(second->replaceString("Design1", "a", "c"));
    EXPECT_EQ(second->getString("Design1"), "b") << "and shows the design it did not see";
    EXPECT_TRUE(second->replaceString("Design1", "b", "c"));

    // Blocked by a third writer: decided on the copy in memory, logged, and made again in SQL
    // when the store closes.
    {
        RawDb other(file);
        // Takes the write lock without changing anything, so the next two calls cannot reach the
        // file.
        other.exec("BEGIN IMMEDIATE");
        EXPECT_EQ(first->raiseInt("Levels", 4), 9);
        // The first store still remembers a count of 2 and answers 3, although the file already
        // holds 3. The two meet when the store closes and the add is made on the file's 3, giving
        // 4.
        EXPECT_EQ(first->addInt("count", 1), 3);
        other.exec("ROLLBACK");
    }
    EXPECT_EQ(errorLines(log).size(), 2u);
    EXPECT_TRUE(errorNames(log, {file.string(), "'count'"}));

    first.reset();
    second.reset();
    auto store = open();
    EXPECT_EQ(store->getInt("Levels"), 9);
    EXPECT_EQ(store->getInt("count"), 4) << "first's late add lands on second's";
    EXPECT_EQ(store->getString("Design1"), "c");
}

// A raise, an add or a replace that waited for a lock is made again as itself on what the file
// holds once the lock goes, not as a plain write of what this copy had in memory: another copy
// of the game writing meanwhile loses nothing.
TEST_F(SqliteStore, SharedWritesThatWaitedForALockAreMadeAgainOnWhatTheFileHolds) {
    // The two cases differ in when the lock appears: after the store has opened the file normally,
    // or before, so that the store starts without being able to use it.
    struct Case {
        const char* name;
        bool lockedAtOpen;
    };
    for (const Case& c : {Case{"locked at a write", false}, Case{"locked at open", true}}) {
        SCOPED_TRACE(c.name);
        // The journal files go with the database, so the second case cannot pick up anything from
        // the first.
        fs::remove(file);
        for (const char* companion : {"-wal", "-shm"}) {
            fs::remove(withSuffix(file, companion));
        }
        log.clear();
        {
            auto seed = open();
            seed->setInt("Levels", 3);
            seed->setInt("count", 3);
            seed->setString("Design1", "a");
            seed->setString("Design2", "a");
        }
        std::unique_ptr<SqliteSettingsStore> store;
        if (!c.lockedAtOpen) {
            store = open();
        }
        // Held by pointer so it can be closed midway: in exclusive locking mode a connection keeps
        // its lock after COMMIT until it closes.
        auto other = std::make_unique<RawDb>(file);
        // Another copy of the game raises "Levels" to 9 meanwhile, holding the lock.
        other->exec(std::string(c.lockedAtOpen ? "PRAGMA locking_mode = EXCLUSIVE; " : "") +
                    "BEGIN EXCLUSIVE; UPDATE settings SET value = 9 WHERE key = 'Levels'");
        if (c.lockedAtOpen) {
            store = open();
            ASSERT_NE(store, nullptr);
        }
        // The answers come from the copy in memory, which last saw Levels 3 and count 3: raising
        // to 5 gives 5, and two adds give 4 and 5. The 9 in the open transaction is not visible
        // yet.
        EXPECT_EQ(store->raiseInt("Levels", 5), 5);
        EXPECT_EQ(store->addInt("count", 1), 4);
        EXPECT_EQ(store->addInt("count", 1), 5);
        EXPECT_TRUE(store->replaceString("Design1", "a", "b"));
        EXPECT_TRUE(store->replaceString("Design2", "a", "b"));
        EXPECT_TRUE(store->hasPending());
        // Changes the values the waiting writes were based on. Design2 is left alone, so one of
        // the two replaces can still succeed.
        other->exec(
            "UPDATE settings SET value = 10 WHERE key = 'count'; "
            "UPDATE settings SET value = 'z' WHERE key = 'Design1'; COMMIT");
        other.reset();

        // Each waiting write is decided anew: raising 9 to 5 leaves 9, 10 plus two adds is 12,
        // Design1 is no longer "a" so "z" stays, and Design2 still is and becomes "b".
        store->flushPending();
        EXPECT_FALSE(store->hasPending());
        RawDb disk(file);
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'Levels'"), "9");
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'count'"), "12")
            << "two adds arrive as +2";
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'Design1'"), "z")
            << "the design stored meanwhile wins";
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'Design2'"), "b");
        // The copy in memory has to follow the outcome as well, or the game would go on with the
        // 5, 5 and "b" it was told earlier.
        EXPECT_EQ(store->getInt("Levels"), 9);
        EXPECT_EQ(store->getInt("count"), 12);
        EXPECT_EQ(store->getString("Design1"), "z");
        EXPECT_EQ(store->getString("Design2"), "b");
        EXPECT_TRUE(errorNames(log, {file.string(), "not saved late", "'Design1'"}))
            << ::testing::PrintToString(errorLines(log));
        // Only a write that was really dropped may be reported as such.
        EXPECT_FALSE(errorNames(log, {"not saved late", "'Design2'"}));
        EXPECT_TRUE(log.contains(LogLevel::Info, "saved late: 'Levels' = 9, 'count' = 12"))
            << ::testing::PrintToString(log.texts(LogLevel::Info));
    }
}

// Another program holding the file locked: the store's writes wait in memory and reach the file
// at whichever retry comes first once the lock is gone.
TEST_F(SqliteStore, WritesBlockedByALockAreSavedLateAtTheNextChance) {
    struct Case {
        const char* name;
        // Takes the owning pointer by reference so that one of the cases can close the store by
        // resetting it.
        std::function<void(std::unique_ptr<SqliteSettingsStore>&)> retry;
    };
    const std::vector<Case> cases = {
        {"the next write", [](auto& s) { s->setInt("later", 5); }},
        {"the next batch", [](auto& s) { s->batch([&] { s->setInt("later", 5); }); }},
        {"flushPending", [](auto& s) { s->flushPending(); }},
        {"the timer's retry", [](auto& s) { s->tryFlushPending(); }},
        {"a scene change",
         [](auto& s) {
             // The engine works on the waiting store, and loading a scene is what makes it retry.
             // It gets a log of its own, so its lines do not disturb the counts taken from the
             // store's log below.
             engine::Registry registry;
             engine::RecordingAppServices app;
             engine::SilentAudio audio;
             RecordingLog engineLog;
             engine::Engine eng(registry, fs::temp_directory_path(), {engineLog, *s, app, audio});
             EXPECT_TRUE(eng.loadSceneFromText(R"({"objects": []})", "inline", "Next").ok());
         }},
        {"closing the store", [](auto& s) { s.reset(); }},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / (std::to_string(i) + ".db");
        log.clear();
        auto store = SqliteSettingsStore::open(path, log);
        ASSERT_NE(store, nullptr);
        store->setInt("volume", 80);
        store->setInt("doomed", 1);
        {
            RawDb other(path);
            // In WAL mode this shuts out other writers but not readers, so the store's writes fail
            // while its file can still be read.
            other.exec("BEGIN EXCLUSIVE");
            store->setInt("volume", 20);
            store->setString("name", "Bo");
            store->setString("name", "Cy");  // the last value wins
            store->deleteKey("doomed");
            store->batch([&] { store->setInt("Levels", 4); });
            store->tryFlushPending();  // still locked: nothing changes, nothing waits
            EXPECT_EQ(other.query("SELECT value FROM settings WHERE key = 'volume'"), "80");
            other.exec("ROLLBACK");
        }
        EXPECT_TRUE(store->hasPending());
        EXPECT_EQ(store->getInt("volume"), 20);
        // One line for each blocked write: volume, name twice, the delete, and the batch as one.
        // The attempted flush under the lock adds none.
        EXPECT_EQ(errorLines(log).size(), 5u) << ::testing::PrintToString(errorLines(log));
        EXPECT_TRUE(errorNames(log, {path.string(), "'name'", "database is locked", "again"}));

        c.retry(store);
        // The last case has reset the pointer, so there may be no store left to ask.
        EXPECT_TRUE(!store || !store->hasPending());
        RawDb disk(path);
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'volume'"), "20");
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'name'"), "Cy");
        EXPECT_EQ(disk.query("SELECT value FROM settings WHERE key = 'Levels'"), "4");
        EXPECT_FALSE(disk.hasRow("doomed"));
        const auto late = log.texts(LogLevel::Info);
        // All late writes share one line, with each key in its final state, so "Bo" does not
        // matter any more.
        ASSERT_EQ(late.size(), 1u) << ::testing::PrintToString(late);
        for (const char* part : {"saved late", "'volume' = 20", "'name' = \"Cy\"",
                                 "'doomed' deleted", "'Levels' = 4"}) {
            EXPECT_NE(late[0].find(part), std::string::npos) << part << " in " << late[0];
        }
        EXPECT_EQ(late[0].find("'later'"), std::string::npos)
            << "the write that retried is not late";
        EXPECT_EQ(errorLines(log).size(), 5u);
    }
}

// The game quitting while the lock is still held waits for it a while before giving up.
TEST_F(SqliteStore, ClosingWaitsForALockThatGoesSoonAndLogsWhatALongerOneLoses) {
    auto store = open();
    store->setInt("Levels", 3);
    {
        RawDb other(file);
        other.exec("BEGIN EXCLUSIVE");
        store->setInt("Levels", 4);
        // The main thread is about to block in the store's destructor, so the lock has to be let
        // go from another thread, half a second later.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            other.exec("ROLLBACK");
        });
        store.reset();
        // The thread must have finished before the connection it uses is destroyed at the end of
        // this scope.
        release.join();
    }
    EXPECT_EQ(RawDb(file).query("SELECT value FROM settings WHERE key = 'Levels'"), "4");

    // Held past the last wait: the loss is named rather than silent.
    const int status = inChild([&] {
        RecordingLog childLog;
        auto child = SqliteSettingsStore::open(file, childLog);
        RawDb other(file);
        other.exec("BEGIN EXCLUSIVE");
        child->setInt("Levels", 5);
        // Nothing lets go of the lock this time: the connection holding it outlives the store, so
        // the wait runs out and the pending write has to be named as lost.
        child.reset();
        return errorNames(childLog, {file.string(), "lost", "'Levels'"}) ? 0 : 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The 5 never reached the file, and the 4 saved before it is unharmed.
    EXPECT_EQ(RawDb(file).query("SELECT value FROM settings WHERE key = 'Levels'"), "4");
}

// A lock that keeps even readers out when the game starts (another program in exclusive
// locking mode): the store reads what the file last saved, and opens it for writing once the
// lock is gone, keeping what the other program wrote meanwhile.
TEST_F(SqliteStore, AStoreLockedAtOpenIsReadAndWritesArriveOnceTheLockIsGone) {
    {
        auto store = open();
        store->setInt("Levels", 3);
        store->setString("sounds", "True");
    }
    auto other = std::make_unique<RawDb>(file);
    // The insert is not yet committed, so the store must start without 'elsewhere' and pick it up
    // only after the COMMIT.
    other->exec(
        "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
        "INSERT INTO settings VALUES ('elsewhere', 1)");
    auto store = open();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->getInt("Levels"), 3);
    ASSERT_EQ(errorLines(log).size(), 1u) << ::testing::PrintToString(errorLines(log));
    EXPECT_TRUE(errorNames(
        log, {file.string(), "another program holds it locked", "saved once the lock is gone"}));
    EXPECT_FALSE(errorNames(log, {"cannot read it"})) << "it was read";

    store->setInt("Levels", 4);
    store->batch([&] { store->setString("sounds", "False"); });
    EXPECT_EQ(store->getInt("Levels"), 4);
    // The line from opening already said that writes will wait. A store locked out only later logs
    // each blocked write instead.
    EXPECT_EQ(errorLines(log).size(), 1u) << "writes under the lock wait without a line each";
    other->exec("COMMIT");
    // The COMMIT alone is not enough: a connection in exclusive locking mode holds on to its lock
    // until it is closed.
    other.reset();

    // This write is the chance on which the store opens the file properly, takes in what the other
    // program saved and makes the waiting writes along with its own.
    store->setInt("Skip", 2);
    EXPECT_FALSE(store->hasPending());
    EXPECT_EQ(store->getInt("elsewhere"), 1) << "what the other program saved is read";
    EXPECT_TRUE(log.contains(LogLevel::Info, "saved late: 'Levels' = 4, 'sounds' = \"False\""))
        << ::testing::PrintToString(log.texts(LogLevel::Info));
    store.reset();
    store = open();
    EXPECT_EQ(store->getInt("Levels"), 4);
    EXPECT_EQ(store->getString("sounds"), "False");
    EXPECT_EQ(store->getInt("Skip"), 2);
    EXPECT_EQ(store->getInt("elsewhere"), 1);
    EXPECT_EQ(errorLines(log).size(), 1u);
}

TEST_F(SqliteStore, BatchWhoseCommitFailsSavesNoneOfItsWrites) {
    // A file-size limit in a child process stands in for a full disk: the batch fits in
    // memory, so the first write to disk that fails is the commit itself.
    const int status = inChild([&] {
        // The child reports by exit code, a different number for each step, so a failure shows
        // which one went wrong without any test output from the child.
        RecordingLog childLog;
        auto store = SqliteSettingsStore::open(file, childLog);
        if (!store) {
            return 10;
        }
        store->setString("kept", "before");
        std::uintmax_t largest = 0;
        for (const char* companion : {"", "-wal", "-shm"}) {
            std::error_code ec;
            const auto size = fs::file_size(withSuffix(file, companion), ec);
            // A companion that does not exist sets ec and leaves the largest size as it was.
            largest = ec ? largest : std::max(largest, size);
        }
        // By default this signal kills a process that exceeds the file-size limit. Ignored, it
        // lets the write fail with an error that SQLite can pass on.
        signal(SIGXFSZ, SIG_IGN);
        // Leaves 16 KiB above the largest file. The batch writes 8 texts of 64 KiB, 512 KiB in
        // all, so it cannot fit, while small writes such as the one before it could.
        const rlimit limit{largest + 16384, largest + 16384};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 11;
        }
        const std::string big(64 * 1024, 'x');
        store->batch([&] {
            store->setString("kept", "after");
            for (int i = 0; i < 8; ++i) {
                store->setString("big" + std::to_string(i), big);
            }
        });
        // The values stay readable for this run although saving them failed; the loss shows only
        // in the log and at the next start.
        if (store->getString("kept") != "after" || store->getString("big7") != big) {
            return 12;
        }
        if (!errorNames(childLog, {file.string(), "commit failed", "'kept'", "'big7'"})) {
            return 13;
        }
        return 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto store = open();
    // The parent reads the file without the child's limit: the batch must have left no trace,
    // neither the changed key nor any of the big ones.
    EXPECT_EQ(store->getString("kept"), "before");
    EXPECT_FALSE(store->hasKey("big0"));
    EXPECT_EQ(errorLines(log), std::vector<std::string>{});
}

// A good store where nothing can be written is read, and the game says progress cannot be saved.
// Root writes anywhere, so the child gives up root first.
TEST_F(SqliteStore, AStoreInAReadOnlyFolderIsReadAndWritesLastForTheRun) {
    {
        auto store = open();
        store->setInt("Levels", 3);
        store->setString("sounds", "False");
    }
    // Done after the store has closed. With the folder read-only too, SQLite cannot create its
    // journal files next to the database.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    const int status = inChild([&] {
        // The group is given up first, because after setuid the process no longer has the right to
        // change it.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return 20;
        }
        RecordingLog childLog;
        auto store = SqliteSettingsStore::open(file, childLog);
        if (!store) {
            return 10;
        }
        if (store->getInt("Levels") != 3 || store->getString("sounds") != "False") {
            return 11;
        }
        // Exactly one line at opening, and the count is still one after the writes below: they are
        // kept in memory without repeating the complaint.
        if (!errorNames(childLog, {file.string(), "cannot be saved"}) ||
            errorLines(childLog).size() != 1) {
            return 12;
        }
        store->setInt("Levels", 4);
        store->batch([&] { store->setString("music", "True"); });
        if (store->getInt("Levels") != 4 || store->getString("music") != "True" ||
            errorLines(childLog).size() != 1) {
            return 13;
        }
        return 0;
    });
    // Permissions come back before any assertion can end the test early, since the store opened
    // below and the removal of the folder both need them.
    fs::permissions(dir.path(), fs::perms::owner_all, fs::perm_options::add);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto store = open();
    EXPECT_EQ(store->getInt("Levels"), 3) << "nothing was written";
}

TEST_F(SqliteStore, CompletedWriteSurvivesSigkillRightAfterIt) {
    // Each file starts with volume 10 and doomed present; volume and doomedKept are what a later
    // run must find after the write and the kill.
    struct Case {
        const char* name;
        std::function<void(SettingsStore&)> write;
        int volume;
        bool doomedKept;
    };
    const std::vector<Case> cases = {
        {"single write", [](SettingsStore& s) { s.setInt("volume", 55); }, 55, true},
        {"delete", [](SettingsStore& s) { s.deleteKey("doomed"); }, 10, false},
        {"batch",
         [](SettingsStore& s) {
             s.batch([&] {
                 s.setInt("volume", 55);
                 s.deleteKey("doomed");
             });
         },
         55, false},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const fs::path path = dir.path() / (std::to_string(i) + ".db");
        {
            auto store = SqliteSettingsStore::open(path, log);
            ASSERT_NE(store, nullptr);
            store->setInt("volume", 10);
            // Both values are saved and the store is closed before the fork, so no open SQLite
            // connection is carried into the child.
            store->setInt("doomed", 1);
        }
        const int status = inChild([&] {
            RecordingLog childLog;
            auto store = SqliteSettingsStore::open(path, childLog);
            if (!store) {
                return 10;
            }
            c.write(*store);
            // SIGKILL cannot be caught and runs no destructors, so the store is never closed. A
            // write held back for closing time would be missing afterwards.
            raise(SIGKILL);
            return 11;
        });
        // Makes sure the child died from the signal: the codes 10 and 11 mean it could not open
        // the store or outlived the kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        ASSERT_EQ(WTERMSIG(status), SIGKILL);

        // Opening here has to recover the write from the journal the dead process left behind.
        auto store = SqliteSettingsStore::open(path, log);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->getInt("volume"), c.volume);
        EXPECT_EQ(store->hasKey("doomed"), c.doomedKept);
    }
    EXPECT_EQ(errorLines(log), std::vector<std::string>{})
        << "a journal left by a crash is not damage";
}

}  // namespace
