#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "platform/store/sqlite_store_platform.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// "QMST" in the file header marks a store as ours. Never change it: every existing store
// would then look foreign and be moved aside.
constexpr int kApplicationId = 0x514D5354;
// Stored as user_version for a later layout change to migrate from; nothing reads it yet.
constexpr int kSchemaVersion = 1;
// Another copy of the game may hold the write lock; wait this long on the main thread, then
// keep the value in memory and try again later.
constexpr int kBusyTimeoutMs = 250;
// The last try when the game quits waits longer: after it, an unsaved write is lost.
constexpr int kQuitWaitMs = 5000;

// One row per key. The value column has no type (ANY in a STRICT table), so a value keeps the
// storage class it was bound with: INTEGER is an int setting, TEXT a text one, and text that
// looks like a number stays text.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    "key TEXT PRIMARY KEY NOT NULL, value ANY NOT NULL) STRICT";
constexpr const char* kSelectAll = "SELECT key, value FROM settings";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
// The shared writes decide in SQL, on the row as it is inside the write transaction, so a
// second copy of the game writing meanwhile is never overwritten with less.
constexpr const char* kRaise =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "CASE WHEN typeof(value) = 'integer' AND value > excluded.value AND value <= ?3 "
    "THEN value ELSE excluded.value END RETURNING value";
constexpr const char* kAdd =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = "
    "CASE WHEN typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647 "
    "THEN max(-2147483648, min(2147483647, value + excluded.value)) ELSE excluded.value END "
    "RETURNING value";
constexpr const char* kReplaceText =
    "UPDATE settings SET value = ?3 WHERE key = ?1 AND typeof(value) = 'text' AND value = ?2";
constexpr const char* kInsertNew =
    "INSERT INTO settings (key, value) VALUES (?1, ?3) ON CONFLICT (key) DO NOTHING";
constexpr const char* kDeleteText =
    "DELETE FROM settings WHERE key = ?1 AND typeof(value) = 'text' AND value = ?2";
constexpr const char* kSelectOne = "SELECT value FROM settings WHERE key = ?1";
// The companions SQLite keeps beside a database; they belong to that file alone.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// A value of a type the game cannot read (a blob, an integer beyond an int, a real number),
// kept as SQLite holds it so that moving or copying it loses nothing.
struct Other {
    int type = SQLITE_BLOB;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;
};
using Value = std::variant<int, std::string, Other>;
using Cache = std::map<std::string, Value, std::less<>>;

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// Keys and SQLite messages can hold anything; a log line must stay one line.
std::string printable(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string keyName(std::string_view key) {
    std::string out = printable(key);
    out.insert(out.begin(), '\'');
    out += '\'';
    return out;
}

std::string errorOf(sqlite3* db) {
    return printable(sqlite3_errmsg(db));
}

std::string hex(int value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(value));
    return buf;
}

int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Binds text by length, so empty and NUL-holding strings survive (a null pointer binds NULL).
int bindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                               SQLITE_STATIC, SQLITE_UTF8);
}

std::string columnText(sqlite3_stmt* stmt, int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return bytes ? std::string(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)))
                 : std::string();
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

fs::path withSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    out += std::string(suffix);
    return out;
}

// Renames file and its companions to <file>.corrupt-<UTC time>, keeping the companions'
// suffixes so the old database still opens whole with its journal.
std::optional<fs::path> moveAside(const fs::path& file, std::string& problem) {
    const std::string stamp = utcStamp();
    fs::path aside;
    for (int n = 1;; ++n) {
        std::string suffix = ".corrupt-" + stamp;
        if (n > 1) {
            suffix += '-';
            suffix += std::to_string(n);
        }
        aside = withSuffix(file, suffix);
        std::error_code ec;
        bool taken = fs::exists(fs::symlink_status(aside, ec));
        for (const char* companion : kCompanions) {
            taken = taken || fs::exists(fs::symlink_status(withSuffix(aside, companion), ec));
        }
        if (!taken) {
            break;
        }
    }
    std::error_code ec;
    fs::rename(file, aside, ec);
    if (ec) {
        problem = "could not move it aside: " + ec.message();
        return std::nullopt;
    }
    for (const char* companion : kCompanions) {
        const fs::path from = withSuffix(file, companion);
        if (!fs::exists(fs::symlink_status(from, ec))) {
            continue;
        }
        // A journal left beside the new file would be replayed into it, so failing here
        // must fail the open.
        fs::rename(from, withSuffix(aside, companion), ec);
        if (ec) {
            problem = "moved it to " + aside.string() + " but could not move " + from.string() +
                      ": " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

enum class Verdict { Usable, Damaged, Unusable };

struct Problem {
    Verdict verdict = Verdict::Usable;
    std::string what;
    // SQLite's own words, and whether another connection holding the file locked was the cause.
    std::string error;
    bool locked = false;
};

// Damage is what moving the file aside can cure; anything else (permissions, I/O, a lock
// held too long) may hit a perfectly good file, which must then be left alone.
Problem failure(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    const std::string error = errorOf(db);
    if (primary == SQLITE_NOTADB) {
        return {Verdict::Damaged, "is not a database (" + error + ")", error};
    }
    if (primary == SQLITE_CORRUPT) {
        return {Verdict::Damaged, "is damaged (" + error + ")", error};
    }
    const bool locked = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
    return {Verdict::Unusable, std::string(doing) + ": " + error, error, locked};
}

// One stored value exactly as SQLite holds it: an int or a text where it is one, else Other.
Value columnValue(sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_TEXT) {
        return columnText(stmt, column);
    }
    const std::int64_t number = sqlite3_column_int64(stmt, column);
    if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
        return static_cast<int>(number);
    }
    Other other;
    other.type = type;
    other.integer = number;
    other.real = sqlite3_column_double(stmt, column);
    if (type == SQLITE_BLOB) {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        other.bytes.assign(bytes ? bytes : "",
                           static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
    }
    return other;
}

int bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    if (const int* number = std::get_if<int>(&value)) {
        return sqlite3_bind_int(stmt, index, *number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        return bindText(stmt, index, *text);
    }
    const Other& other = std::get<Other>(value);
    switch (other.type) {
        case SQLITE_INTEGER:
            return sqlite3_bind_int64(stmt, index, other.integer);
        case SQLITE_FLOAT:
            return sqlite3_bind_double(stmt, index, other.real);
        default:
            return other.bytes.empty() ? sqlite3_bind_zeroblob(stmt, index, 0)
                                       : sqlite3_bind_blob64(stmt, index, other.bytes.data(),
                                                             other.bytes.size(), SQLITE_STATIC);
    }
}

// What a log line says of a value.
std::string describe(const Value& value) {
    if (const int* number = std::get_if<int>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        constexpr size_t kShown = 40;
        return "\"" + printable(text->substr(0, kShown)) + (text->size() > kShown ? "...\"" : "\"");
    }
    const Other& other = std::get<Other>(value);
    return other.type == SQLITE_INTEGER ? "an integer too large for an int"
           : other.type == SQLITE_FLOAT ? "a real number"
           : other.type == SQLITE_BLOB  ? "a blob"
                                        : "null";
}

// Every row of our settings table in file that still reads, in table order, stopping at the
// first that does not: what a damaged store can hand on to its replacement. Nothing from a
// file that is not ours.
std::vector<std::pair<std::string, Value>> readableRows(const fs::path& file) {
    std::vector<std::pair<std::string, Value>> rows;
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        return rows;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    sqlite3_stmt* rawStmt = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA application_id", -1, &rawStmt, nullptr) != SQLITE_OK) {
        return rows;
    }
    Stmt id(rawStmt);
    if (sqlite3_step(id.get()) != SQLITE_ROW || sqlite3_column_int(id.get(), 0) != kApplicationId) {
        return rows;
    }
    if (sqlite3_prepare_v2(db.get(), kSelectAll, -1, &rawStmt, nullptr) != SQLITE_OK) {
        return rows;
    }
    Stmt select(rawStmt);
    while (sqlite3_step(select.get()) == SQLITE_ROW) {
        rows.emplace_back(columnText(select.get(), 0), columnValue(select.get(), 1));
    }
    return rows;
}

// quick_check reports one finding a line, often dozens; the first few say enough.
std::string checkSummary(std::string_view report) {
    constexpr size_t kMaxFindings = 3;
    std::string out;
    size_t findings = 0;
    while (!report.empty()) {
        const size_t end = report.find('\n');
        const std::string_view line = report.substr(0, end);
        report = end == std::string_view::npos ? std::string_view() : report.substr(end + 1);
        if (line.empty() || line.starts_with("***")) {
            continue;
        }
        if (++findings > kMaxFindings) {
            out += "; ...";
            break;
        }
        out += (out.empty() ? "" : "; ") + printable(line);
    }
    return out;
}

// Reads one integer from a pragma or query.
std::optional<std::int64_t> queryInt(sqlite3* db, const char* sql, Problem& problem) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) {
            return sqlite3_column_int64(stmt.get(), 0);
        }
    }
    problem = failure(db, rc, "cannot read it");
    return std::nullopt;
}

// Decides whether the file at db can be our store: empty, or ours and sound. empty is set
// when it holds no schema yet and so needs ours.
Problem examineNow(sqlite3* db, bool& empty) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    Stmt check(raw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check.get());
    }
    if (rc == SQLITE_ROW) {
        const std::string verdict = columnText(check.get(), 0);
        if (verdict != "ok") {
            return {Verdict::Damaged,
                    "is damaged (integrity check: " + checkSummary(verdict) + ")",
                    {}};
        }
    } else if (rc != SQLITE_DONE) {
        return failure(db, rc, "cannot read it");
    }
    check.reset();

    Problem problem;
    const auto appId = queryInt(db, "PRAGMA application_id", problem);
    if (!appId) {
        return problem;
    }
    const auto objects = queryInt(db, "SELECT count(*) FROM sqlite_master", problem);
    if (!objects) {
        return problem;
    }
    empty = *objects == 0;
    if (*appId != kApplicationId && !empty) {
        const std::string id =
            *appId == 0 ? "no application id" : "application id " + hex(static_cast<int>(*appId));
        return {Verdict::Damaged,
                "is another program's database (" + id + ", " + std::to_string(*objects) +
                    " schema entries)",
                {}};
    }
    return {};
}

// examineNow in one read transaction: another copy of the game making the store at the same
// moment is seen before or after, never half made (its table without its application id).
Problem examine(sqlite3* db, bool& empty) {
    const bool snapshot = exec(db, "BEGIN") == SQLITE_OK;
    Problem problem = examineNow(db, empty);
    if (snapshot) {
        exec(db, "COMMIT");
    }
    return problem;
}

// A write that waits for the file (another program holds it locked). A plain write is made
// again from the cache, so the last value wins; a shared write is made again as the write it
// was, on what the file then holds, so a copy of the game that wrote meanwhile loses nothing.
struct Pending {
    enum class Kind { Set, Raise, Add, Replace };
    std::string key;
    Kind kind = Kind::Set;
    // Raise: the largest value asked for; Add: the deltas summed.
    int number = 0;
    int ceiling = INT_MAX;
    // Replace: the text the first waiting write expected, and what the last one writes (none
    // for a delete).
    std::optional<std::string> expected;
    std::optional<std::string> text;
};

Pending plainWrite(std::string_view key) {
    Pending op;
    op.key = key;
    return op;
}

// Folds op into what waits for its key in list.
void merge(std::vector<Pending>& list, Pending op) {
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const Pending& waiting) { return waiting.key == op.key; });
    if (it == list.end()) {
        list.push_back(std::move(op));
        return;
    }
    if (it->kind != op.kind) {
        // Two kinds of write on one key (no caller mixes them): the value in memory stands.
        it->kind = Pending::Kind::Set;
        return;
    }
    switch (op.kind) {
        case Pending::Kind::Raise:
            it->number = std::max(it->number, op.number);
            it->ceiling = op.ceiling;
            break;
        case Pending::Kind::Add:
            it->number = addedInt(&it->number, op.number);
            break;
        case Pending::Kind::Replace:
            it->text = std::move(op.text);
            break;
        case Pending::Kind::Set:
            break;
    }
}

std::vector<std::string> keysOf(const std::vector<Pending>& list) {
    std::vector<std::string> keys;
    for (const Pending& op : list) {
        keys.push_back(op.key);
    }
    return keys;
}

// What one write made of a key on disk.
struct Outcome {
    // The cache takes value (none: the key is absent); false for a plain write, whose value
    // the cache already holds.
    bool takes = false;
    std::optional<Value> value;
    // A replace the file turned down: the key held another text.
    bool refused = false;
    bool changed = false;
};

}  // namespace

struct SqliteSettingsStore::Impl {
    Impl(fs::path f, Log& l) : file(std::move(f)), log(l) {}

    fs::path file;
    Log& log;
    Db db;
    Stmt upsert;
    Stmt remove;
    Cache cache;

    // Batch state: depth of nesting, and whether the disk side of the outermost batch is
    // already lost (later writes then only touch the cache).
    int depth = 0;
    bool batchFailed = false;
    std::string batchProblem;
    std::vector<Pending> batchOps;

    // Writes that have not reached the file (another program held it locked), oldest first,
    // one per key.
    std::vector<Pending> pending;

    std::string prefix() const { return "settings store " + file.string() + ": "; }

    // Opens the file and makes it our store, waiting up to waitMs for a lock; on failure says
    // why and leaves it closed.
    Problem connect(int waitMs = kBusyTimeoutMs);
    // Opens a store that cannot be written (a read-only folder or file, or one another program
    // holds locked) for reading only.
    Problem connectReadOnly();
    // Set by connectReadOnly: writes then change only the copy in memory.
    bool readOnly = false;
    // Read only because another program held the file locked at open: writes wait in pending
    // until the file opens for writing again.
    bool lockedOut = false;
    Problem setUp(bool fresh);
    Problem load();
    Stmt prepare(const char* sql, Problem& problem, int& rc);

    // Applies one change to the cache, then to disk. value is null for a delete.
    void apply(std::string_view key, const Value* value);
    // A raise, add or replace: on disk now when it can be, else decided on the cache and kept
    // to be made again as itself. True unless it is a replace that did not take place.
    bool share(Pending op);
    // Decides op on the cache alone; false for a replace whose expected text it does not hold.
    bool inMemory(const Pending& op);
    // Writes the cache's value of key (a delete when absent) in the open transaction or on
    // its own; SQLite's result code.
    int writeRow(std::string_view key);
    // Makes op on disk (a plain write from the cache, the others in SQL); SQLite's result code,
    // with lastError set.
    int replay(const Pending& op, Outcome& outcome);
    // Runs sql with ?1 the key and the rest bound by bind; row is the value it returned.
    int runShared(const char* sql, std::string_view key,
                  const std::function<void(sqlite3_stmt*)>& bind, std::optional<Value>& row,
                  bool& changed);
    // Makes every pending write in the open transaction, the cache taking what each stored;
    // refused gets the replaces the file turned down. False at the first that fails.
    bool replayPending(std::vector<std::string>& refused);
    const int* cachedInt(std::string_view key) const;
    void cachePut(std::string_view key, const std::optional<Value>& value);
    void failBatch(std::string problem);
    void addPending(Pending op) { merge(pending, std::move(op)); }
    // Writes every pending key in one transaction, waiting up to waitMs for a lock, and logs
    // what was saved late (all but except, the write that asked). True when nothing is left.
    bool flush(int waitMs, const std::string_view* except = nullptr);
    // After pending reached the file: logs one line of what was saved late (all but notLate,
    // the writes that just asked), one of the replaces refused, and empties it.
    void savedLate(const std::vector<std::string>& notLate,
                   const std::vector<std::string>& refused);
    // The file opened for writing again after a lock at open: what it holds now, with the
    // pending writes on top. False while it cannot be.
    bool reopen(int waitMs);
    std::string lastError;
};

Stmt SqliteSettingsStore::Impl::prepare(const char* sql, Problem& problem, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
        problem = failure(db.get(), rc, "cannot prepare its statements");
    }
    return Stmt(raw);
}

Problem SqliteSettingsStore::Impl::connect(int waitMs) {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
        const std::string error = raw ? errorOf(raw) : std::string(sqlite3_errstr(rc));
        Problem problem{Verdict::Unusable, "cannot open it: " + error, error};
        db.reset();
        return problem;
    }
    sqlite3_busy_timeout(db.get(), waitMs);
    // Until the file is known to be ours, closing must not checkpoint or delete a WAL: the
    // file and its companions may be moved aside and should keep the bytes they had.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    bool empty = false;
    Problem problem = examine(db.get(), empty);
    if (problem.verdict == Verdict::Usable) {
        problem = setUp(empty);
    }
    if (problem.verdict == Verdict::Usable) {
        problem = load();
    }
    if (problem.verdict != Verdict::Usable) {
        upsert.reset();
        remove.reset();
        db.reset();
        cache.clear();
        return problem;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

std::string fileUri(const fs::path& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    std::string out = "file:";
    for (unsigned char c : (ec ? path : full).string()) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7f) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

Problem SqliteSettingsStore::Impl::connectReadOnly() {
    // First as a reader that still sees a journal left beside the file; where SQLite cannot
    // make the shared-memory file it needs for that (a read-only folder), or another program
    // holds the file locked, as an immutable file: the last state saved in it.
    for (const bool immutable : {false, true}) {
        const std::string uri = fileUri(file) + (immutable ? "?immutable=1" : "");
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        db.reset(raw);
        Problem problem;
        if (rc != SQLITE_OK) {
            problem = {Verdict::Unusable,
                       "cannot open it: " + (raw ? errorOf(raw) : std::string(sqlite3_errstr(rc))),
                       {}};
        } else {
            sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
            bool empty = false;
            problem = examine(db.get(), empty);
            if (problem.verdict == Verdict::Usable && !empty) {
                problem = load();
            }
        }
        if (problem.verdict == Verdict::Usable) {
            readOnly = true;
            return {};
        }
        db.reset();
        cache.clear();
        if (immutable) {
            return problem;
        }
    }
    return {};
}

Problem SqliteSettingsStore::Impl::setUp(bool fresh) {
    sqlite3_stmt* raw = nullptr;
    std::string mode;
    const std::string journal = "PRAGMA journal_mode = " + std::string(platform::journalMode());
    if (sqlite3_prepare_v2(db.get(), journal.c_str(), -1, &raw, nullptr) == SQLITE_OK) {
        Stmt stmt(raw);
        if (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            mode = columnText(stmt.get(), 0);
        }
    }
    if (mode != platform::journalMode()) {
        // Still durable with a rollback journal, only slower; not worth refusing the file.
        log.error(prefix() + "could not switch to " + std::string(platform::journalMode()) +
                  " journaling (" + errorOf(db.get()) + "); continuing in mode '" +
                  printable(mode) + "'");
    }
    exec(db.get(), "PRAGMA synchronous = FULL");

    if (fresh) {
        const std::string create =
            "BEGIN IMMEDIATE; PRAGMA application_id = " + std::to_string(kApplicationId) +
            "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + "; " + kCreateTable +
            "; COMMIT";
        const int rc = exec(db.get(), create.c_str());
        if (rc != SQLITE_OK) {
            Problem problem = failure(db.get(), rc, "cannot create the store");
            if (!sqlite3_get_autocommit(db.get())) {
                exec(db.get(), "ROLLBACK");
            }
            return problem;
        }
    }
    Problem problem;
    int rc = SQLITE_OK;
    upsert = prepare(kUpsert, problem, rc);
    if (problem.verdict == Verdict::Usable) {
        remove = prepare(kDelete, problem, rc);
    }
    if ((rc & 0xff) == SQLITE_ERROR && !fresh) {
        // Our id but not our table (SQLITE_ERROR is a schema mismatch, not I/O or a lock):
        // a store we cannot read is as good as damaged.
        problem.verdict = Verdict::Damaged;
        problem.what = "has an unknown table layout (" + errorOf(db.get()) + ")";
    }
    return problem;
}

Problem SqliteSettingsStore::Impl::load() {
    Problem problem;
    int rc = SQLITE_OK;
    Stmt rows = prepare(kSelectAll, problem, rc);
    if (!rows) {
        return problem;
    }
    while ((rc = sqlite3_step(rows.get())) == SQLITE_ROW) {
        std::string key = columnText(rows.get(), 0);
        Value value = columnValue(rows.get(), 1);
        if (const Other* other = std::get_if<Other>(&value)) {
            // A whole number kept as a real (a tool that writes every number so) means that
            // number.
            const double real = other->real;
            if (other->type == SQLITE_FLOAT && std::isfinite(real) && std::trunc(real) == real &&
                real >= INT_MIN && real <= INT_MAX) {
                value = static_cast<int>(real);
            } else {
                log.error(prefix() + "key " + keyName(key) + " holds " + describe(value) +
                          ", not an int or text: it reads as absent");
            }
        }
        cache.insert_or_assign(std::move(key), std::move(value));
    }
    if (rc != SQLITE_DONE) {
        return failure(db.get(), rc, "cannot read its settings");
    }
    return {};
}

void SqliteSettingsStore::Impl::failBatch(std::string problem) {
    if (!batchFailed) {
        batchFailed = true;
        batchProblem = std::move(problem);
    }
}

int SqliteSettingsStore::Impl::writeRow(std::string_view key) {
    const auto it = cache.find(key);
    sqlite3_stmt* stmt = it != cache.end() ? upsert.get() : remove.get();
    bindText(stmt, 1, key);
    if (it != cache.end()) {
        bindValue(stmt, 2, it->second);
    }
    const int rc = sqlite3_step(stmt);
    lastError = rc == SQLITE_DONE ? std::string() : errorOf(db.get());
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
}

int SqliteSettingsStore::Impl::runShared(const char* sql, std::string_view key,
                                         const std::function<void(sqlite3_stmt*)>& bind,
                                         std::optional<Value>& row, bool& changed) {
    row.reset();
    changed = false;
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc == SQLITE_OK) {
        bindText(stmt.get(), 1, key);
        bind(stmt.get());
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            row = columnValue(stmt.get(), 0);
        }
    }
    lastError = rc == SQLITE_DONE ? std::string() : errorOf(db.get());
    // A read changes nothing (sqlite3_changes would still count the last write).
    changed =
        rc == SQLITE_DONE && !sqlite3_stmt_readonly(stmt.get()) && sqlite3_changes(db.get()) > 0;
    return rc;
}

int SqliteSettingsStore::Impl::replay(const Pending& op, Outcome& outcome) {
    outcome = {};
    std::optional<Value> row;
    bool changed = false;
    int rc = SQLITE_DONE;
    switch (op.kind) {
        case Pending::Kind::Set:
            rc = writeRow(op.key);
            outcome.changed = rc == SQLITE_DONE;
            return rc;
        case Pending::Kind::Raise:
            rc = runShared(
                kRaise, op.key,
                [&](sqlite3_stmt* stmt) {
                    sqlite3_bind_int(stmt, 2, op.number);
                    sqlite3_bind_int(stmt, 3, op.ceiling);
                },
                row, changed);
            break;
        case Pending::Kind::Add:
            rc = runShared(
                kAdd, op.key, [&](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 2, op.number); },
                row, changed);
            break;
        case Pending::Kind::Replace: {
            // Nothing to write when both are empty: only whether the key is absent counts.
            const char* sql = op.text ? (op.expected ? kReplaceText : kInsertNew)
                                      : (op.expected ? kDeleteText : kSelectOne);
            rc = runShared(
                sql, op.key,
                [&](sqlite3_stmt* stmt) {
                    if (op.expected) {
                        bindText(stmt, 2, *op.expected);
                    }
                    if (op.text) {
                        bindText(stmt, 3, *op.text);
                    }
                },
                row, changed);
            if (rc != SQLITE_DONE) {
                return rc;
            }
            if (!changed && (op.text || op.expected || row)) {
                // Another copy wrote something else: show it, so this one does not build on
                // what it no longer is.
                bool unused = false;
                if (sql != kSelectOne &&
                    (rc = runShared(
                         kSelectOne, op.key, [](sqlite3_stmt*) {}, row, unused)) != SQLITE_DONE) {
                    return rc;
                }
                outcome.refused = true;
            } else {
                row = op.text ? std::optional<Value>(*op.text) : std::nullopt;
            }
            break;
        }
    }
    if (rc == SQLITE_DONE) {
        outcome.takes = true;
        outcome.value = std::move(row);
        outcome.changed = changed;
    }
    return rc;
}

bool SqliteSettingsStore::Impl::replayPending(std::vector<std::string>& refused) {
    for (const Pending& op : pending) {
        Outcome outcome;
        if (replay(op, outcome) != SQLITE_DONE) {
            return false;
        }
        if (outcome.takes) {
            cachePut(op.key, outcome.value);
        }
        if (outcome.refused) {
            refused.push_back(op.key);
        }
    }
    return true;
}

bool SqliteSettingsStore::Impl::flush(int waitMs, const std::string_view* except) {
    if (pending.empty()) {
        return true;
    }
    if (depth > 0 || (lockedOut && !reopen(waitMs)) || readOnly) {
        return false;
    }
    sqlite3* raw = db.get();
    sqlite3_busy_timeout(raw, waitMs);
    int rc = exec(raw, "BEGIN IMMEDIATE");
    lastError = rc == SQLITE_OK ? std::string() : errorOf(raw);
    std::vector<std::string> refused;
    if (rc == SQLITE_OK && !replayPending(refused)) {
        rc = SQLITE_ERROR;
    }
    if (rc == SQLITE_OK && (rc = exec(raw, "COMMIT")) != SQLITE_OK) {
        lastError = errorOf(raw);
    }
    sqlite3_busy_timeout(raw, kBusyTimeoutMs);
    if (rc != SQLITE_OK) {
        if (!sqlite3_get_autocommit(raw)) {
            exec(raw, "ROLLBACK");
        }
        return false;
    }
    platform::storeWritten();
    savedLate(except ? std::vector<std::string>{std::string(*except)} : std::vector<std::string>{},
              refused);
    return true;
}

void SqliteSettingsStore::Impl::savedLate(const std::vector<std::string>& notLate,
                                          const std::vector<std::string>& refused) {
    const auto among = [](const std::vector<std::string>& keys, const std::string& key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };
    std::string saved;
    std::string kept;
    for (const Pending& op : pending) {
        if (among(notLate, op.key)) {
            continue;
        }
        const auto it = cache.find(op.key);
        const std::string entry =
            keyName(op.key) + (it == cache.end() ? " deleted" : " = " + describe(it->second));
        std::string& line = among(refused, op.key) ? kept : saved;
        line += (line.empty() ? "" : ", ") + entry;
    }
    if (!saved.empty()) {
        log.info(prefix() + "saved late: " + saved);
    }
    if (!kept.empty()) {
        log.error(prefix() + "not saved late, another copy of the game changed it meanwhile and " +
                  "its value stays: " + kept);
    }
    pending.clear();
}

bool SqliteSettingsStore::Impl::reopen(int waitMs) {
    Cache kept = std::move(cache);
    cache.clear();
    db.reset();
    readOnly = false;
    const Problem problem = connect(waitMs);
    if (problem.verdict != Verdict::Usable) {
        cache = std::move(kept);
        readOnly = true;
        lastError = problem.error;
        if (!problem.locked) {
            lockedOut = false;
            pending.clear();
            log.error(prefix() + "could not open it for writing once the lock was gone (" +
                      problem.what + "); changes made since the start last for this run only");
        }
        return false;
    }
    // What the file holds now (another program may have written it), and our changes on top;
    // a shared write then takes what it stores when it is made again.
    for (const Pending& op : pending) {
        if (auto it = kept.find(op.key); it != kept.end()) {
            cache.insert_or_assign(op.key, std::move(it->second));
        } else if (auto gone = cache.find(op.key); gone != cache.end()) {
            cache.erase(gone);
        }
    }
    lockedOut = false;
    log.info(prefix() + "the lock is gone; opened it for writing");
    return true;
}

void SqliteSettingsStore::Impl::apply(std::string_view key, const Value* value) {
    cachePut(key, value ? std::optional<Value>(*value) : std::nullopt);
    if (depth > 0) {
        merge(batchOps, plainWrite(key));
        if (!readOnly && !batchFailed && writeRow(key) != SQLITE_DONE) {
            failBatch((value ? "writing key " : "deleting key ") + keyName(key) + ": " + lastError);
        }
        return;
    }
    if (lockedOut) {
        // Logged once at open; the write waits with the others.
        addPending(plainWrite(key));
        flush(kBusyTimeoutMs, &key);
        return;
    }
    if (readOnly) {
        return;
    }
    bool saved = false;
    if (pending.empty()) {
        saved = writeRow(key) == SQLITE_DONE;
        if (saved) {
            platform::storeWritten();
        } else {
            addPending(plainWrite(key));
        }
    } else {
        addPending(plainWrite(key));
        saved = flush(kBusyTimeoutMs, &key);
    }
    if (!saved) {
        log.error(prefix() + "could not " + (value ? "save" : "delete") + " key " + keyName(key) +
                  " (" + lastError + "); keeping the change in memory and trying again later");
    }
}

bool SqliteSettingsStore::Impl::inMemory(const Pending& op) {
    switch (op.kind) {
        case Pending::Kind::Raise:
            cachePut(op.key, Value(raisedInt(cachedInt(op.key), op.number, op.ceiling)));
            return true;
        case Pending::Kind::Add:
            cachePut(op.key, Value(addedInt(cachedInt(op.key), op.number)));
            return true;
        case Pending::Kind::Replace: {
            const auto it = cache.find(op.key);
            const auto* text = it == cache.end() ? nullptr : std::get_if<std::string>(&it->second);
            if (it == cache.end() ? op.expected.has_value()
                                  : !op.expected || !text || *text != *op.expected) {
                return false;
            }
            cachePut(op.key, op.text ? std::optional<Value>(*op.text) : std::nullopt);
            return true;
        }
        case Pending::Kind::Set:
            return true;
    }
    return true;
}

bool SqliteSettingsStore::Impl::share(Pending op) {
    const std::string key = op.key;
    if (depth > 0) {
        if (!readOnly && !batchFailed) {
            Outcome outcome;
            if (replay(op, outcome) == SQLITE_DONE) {
                cachePut(key, outcome.value);
                if (!outcome.refused) {
                    merge(batchOps, std::move(op));
                }
                return !outcome.refused;
            }
            failBatch("writing key " + keyName(key) + ": " + lastError);
        }
        if (!inMemory(op)) {
            return false;
        }
        merge(batchOps, std::move(op));
        return true;
    }
    if (readOnly && !lockedOut) {
        return inMemory(op);
    }
    if (!lockedOut && pending.empty()) {
        Outcome outcome;
        if (replay(op, outcome) == SQLITE_DONE) {
            cachePut(key, outcome.value);
            if (outcome.changed) {
                platform::storeWritten();
            }
            return !outcome.refused;
        }
        if (!inMemory(op)) {
            return false;
        }
        addPending(std::move(op));
        log.error(prefix() + "could not save key " + keyName(key) + " (" + lastError +
                  "); keeping the change in memory and trying again later");
        return true;
    }
    // Others wait already: this one goes in with them, in order.
    const bool wasLockedOut = lockedOut;
    const Pending asked = op;
    if (!inMemory(op)) {
        return false;
    }
    addPending(std::move(op));
    const std::string_view except = key;
    if (flush(kBusyTimeoutMs, &except)) {
        if (asked.kind != Pending::Kind::Replace) {
            return true;
        }
        // Turned down when the file held another text: the cache then shows that.
        const auto it = cache.find(key);
        const auto* text = it == cache.end() ? nullptr : std::get_if<std::string>(&it->second);
        return asked.text ? text && *text == *asked.text : it == cache.end();
    }
    if (!wasLockedOut) {
        log.error(prefix() + "could not save key " + keyName(key) + " (" + lastError +
                  "); keeping the change in memory and trying again later");
    }
    return true;
}

const int* SqliteSettingsStore::Impl::cachedInt(std::string_view key) const {
    const auto it = cache.find(key);
    return it == cache.end() ? nullptr : std::get_if<int>(&it->second);
}

void SqliteSettingsStore::Impl::cachePut(std::string_view key, const std::optional<Value>& value) {
    if (!value) {
        if (auto it = cache.find(key); it != cache.end()) {
            cache.erase(it);
        }
    } else if (auto it = cache.find(key); it != cache.end()) {
        it->second = *value;
    } else {
        cache.emplace(std::string(key), *value);
    }
}

std::unique_ptr<SqliteSettingsStore> SqliteSettingsStore::open(const fs::path& file, Log& log) {
    auto impl = std::make_unique<Impl>(file, log);
    if (file.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        if (ec) {
            log.error(impl->prefix() + "cannot create its folder " + file.parent_path().string() +
                      ": " + ec.message() + "; settings will not be saved");
            return nullptr;
        }
    }
    Problem problem = impl->connect();
    if (problem.verdict == Verdict::Damaged) {
        // Damage often leaves most rows readable (a cut-off end, a flipped bit): they go into
        // the fresh store, and the old file aside keeps the rest.
        const auto rows = readableRows(file);
        std::string moveProblem;
        const auto aside = moveAside(file, moveProblem);
        if (!aside) {
            log.error(impl->prefix() + problem.what + "; " + moveProblem +
                      "; settings will not be saved");
            return nullptr;
        }
        Problem damage = problem;
        problem = impl->connect();
        std::string kept = "started an empty store";
        if (problem.verdict == Verdict::Usable && !rows.empty()) {
            Impl& s = *impl;
            int rc = exec(s.db.get(), "BEGIN IMMEDIATE");
            for (const auto& [key, value] : rows) {
                s.cache.insert_or_assign(key, value);
                rc = rc == SQLITE_OK && s.writeRow(key) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
            }
            if (rc == SQLITE_OK && (rc = exec(s.db.get(), "COMMIT")) == SQLITE_OK) {
                kept = "kept the " + std::to_string(rows.size()) +
                       " settings that still read in a fresh store";
            } else {
                kept = "could not copy the " + std::to_string(rows.size()) +
                       " settings that still read (" + errorOf(s.db.get()) +
                       "); started an empty store";
                if (!sqlite3_get_autocommit(s.db.get())) {
                    exec(s.db.get(), "ROLLBACK");
                }
            }
            // The cache reads what the file holds, with the types load gives them.
            s.cache.clear();
            problem = s.load();
            platform::storeWritten();
        }
        log.error(impl->prefix() + damage.what + "; moved it to " + aside->string() + " and " +
                  kept);
    }
    std::error_code ec;
    if (problem.verdict == Verdict::Unusable && fs::is_regular_file(file, ec)) {
        // A good store where nothing can be written (a read-only folder, or another program
        // holding it locked) still holds the player's progress: read it. A lock goes away, so
        // its writes wait to be made; a read-only folder keeps nothing new.
        if (impl->connectReadOnly().verdict == Verdict::Usable) {
            if (problem.locked) {
                impl->lockedOut = true;
                impl->db.reset();
                log.error(impl->prefix() + "another program holds it locked (" + problem.error +
                          "); read what it last saved, and changes will be saved once the "
                          "lock is gone");
            } else {
                log.error(impl->prefix() + "cannot be opened for writing (" + problem.what +
                          "); read it as it is, but progress and settings cannot be saved");
            }
            return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(std::move(impl)));
        }
    }
    if (problem.verdict != Verdict::Usable) {
        log.error(impl->prefix() + problem.what + "; settings will not be saved");
        return nullptr;
    }
    return std::unique_ptr<SqliteSettingsStore>(new SqliteSettingsStore(std::move(impl)));
}

SqliteSettingsStore::SqliteSettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqliteSettingsStore::~SqliteSettingsStore() {
    Impl& s = *impl_;
    if (s.pending.empty() || s.flush(kQuitWaitMs)) {
        return;
    }
    std::string keys;
    for (const Pending& op : s.pending) {
        keys += (keys.empty() ? "" : ", ") + keyName(op.key);
    }
    s.log.error(s.prefix() + "could not save before closing (" + s.lastError +
                "); these changes are lost: " + keys);
}

const fs::path& SqliteSettingsStore::path() const {
    return impl_->file;
}

bool SqliteSettingsStore::hasKey(std::string_view key) const {
    const auto it = impl_->cache.find(key);
    return it != impl_->cache.end() && !std::holds_alternative<Other>(it->second);
}

bool SqliteSettingsStore::holdsOtherType(std::string_view key) const {
    const auto it = impl_->cache.find(key);
    return it != impl_->cache.end() && std::holds_alternative<Other>(it->second);
}

int SqliteSettingsStore::getInt(std::string_view key, int fallback) const {
    const auto it = impl_->cache.find(key);
    const int* value = it == impl_->cache.end() ? nullptr : std::get_if<int>(&it->second);
    return value ? *value : fallback;
}

std::string SqliteSettingsStore::getString(std::string_view key, std::string_view fallback) const {
    const auto it = impl_->cache.find(key);
    const auto* value = it == impl_->cache.end() ? nullptr : std::get_if<std::string>(&it->second);
    return value ? *value : std::string(fallback);
}

void SqliteSettingsStore::setInt(std::string_view key, int value) {
    const Value v = value;
    impl_->apply(key, &v);
}

void SqliteSettingsStore::setString(std::string_view key, std::string_view value) {
    const Value v = std::string(value);
    impl_->apply(key, &v);
}

void SqliteSettingsStore::deleteKey(std::string_view key) {
    impl_->apply(key, nullptr);
}

int SqliteSettingsStore::raiseInt(std::string_view key, int value, int ceiling) {
    impl_->share(Pending{std::string(key), Pending::Kind::Raise, value, ceiling, {}, {}});
    const int* stored = impl_->cachedInt(key);
    return stored ? *stored : value;
}

int SqliteSettingsStore::addInt(std::string_view key, int delta) {
    impl_->share(Pending{std::string(key), Pending::Kind::Add, delta, INT_MAX, {}, {}});
    const int* stored = impl_->cachedInt(key);
    return stored ? *stored : delta;
}

bool SqliteSettingsStore::replaceString(std::string_view key,
                                        std::optional<std::string_view> expected,
                                        std::optional<std::string_view> value) {
    return impl_->share(Pending{std::string(key), Pending::Kind::Replace, 0, INT_MAX,
                                expected ? std::optional<std::string>(*expected) : std::nullopt,
                                value ? std::optional<std::string>(*value) : std::nullopt});
}

void SqliteSettingsStore::moveKey(std::string_view from, std::string_view to) {
    const auto it = impl_->cache.find(from);
    if (it == impl_->cache.end() || from == to) {
        return;
    }
    const Value value = it->second;
    batch([&] {
        impl_->apply(to, &value);
        impl_->apply(from, nullptr);
    });
}

bool SqliteSettingsStore::hasPending() const {
    return !impl_->pending.empty();
}

void SqliteSettingsStore::flushPending() {
    impl_->flush(kBusyTimeoutMs);
}

void SqliteSettingsStore::tryFlushPending() {
    impl_->flush(0);
}

void SqliteSettingsStore::batch(const std::function<void()>& writes) {
    Impl& s = *impl_;
    const bool outermost = s.depth == 0;
    if (outermost) {
        s.batchFailed = false;
        s.batchProblem.clear();
        s.batchOps.clear();
        if (s.lockedOut) {
            s.reopen(kBusyTimeoutMs);
        }
    }
    if (s.readOnly) {
        // Nothing reaches the disk now; a throwing callback still undoes its writes in memory.
        Cache before = s.cache;
        std::vector<Pending> opsBefore = s.batchOps;
        ++s.depth;
        try {
            if (writes) {
                writes();
            }
        } catch (...) {
            --s.depth;
            s.cache = std::move(before);
            s.batchOps = std::move(opsBefore);
            throw;
        }
        --s.depth;
        if (outermost && s.lockedOut) {
            for (Pending& op : s.batchOps) {
                s.addPending(std::move(op));
            }
        }
        return;
    }
    sqlite3* db = s.db.get();
    // Writes that waited for a lock go first, so the batch's own writes land on top of them.
    std::vector<std::string> refused;
    if (outermost) {
        if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
            s.failBatch("could not start it: " + errorOf(db));
        } else if (!s.replayPending(refused)) {
            s.failBatch("writing what waited: " + s.lastError);
        }
    } else if (!s.batchFailed && exec(db, "SAVEPOINT nested") != SQLITE_OK) {
        s.failBatch("could not start a nested batch: " + errorOf(db));
    }
    // A throwing callback undoes its own writes; settings are a few dozen keys, so a copy
    // is the simplest undo record.
    Cache before = s.cache;
    std::vector<Pending> opsBefore = s.batchOps;
    ++s.depth;
    try {
        if (writes) {
            writes();
        }
    } catch (...) {
        --s.depth;
        s.cache = std::move(before);
        s.batchOps = std::move(opsBefore);
        if (outermost) {
            if (!sqlite3_get_autocommit(db)) {
                exec(db, "ROLLBACK");
            }
        } else if (!s.batchFailed && exec(db, "ROLLBACK TO nested; RELEASE nested") != SQLITE_OK) {
            s.failBatch("could not undo a nested batch: " + errorOf(db));
        }
        throw;
    }
    --s.depth;
    if (!outermost) {
        if (!s.batchFailed && exec(db, "RELEASE nested") != SQLITE_OK) {
            s.failBatch("could not end a nested batch: " + errorOf(db));
        }
        return;
    }
    if (!s.batchFailed && exec(db, "COMMIT") != SQLITE_OK) {
        s.failBatch("commit failed: " + errorOf(db));
    }
    if (!s.batchFailed) {
        platform::storeWritten();
        s.savedLate(keysOf(s.batchOps), refused);
        return;
    }
    if (!sqlite3_get_autocommit(db)) {
        exec(db, "ROLLBACK");
    }
    if (!s.batchOps.empty()) {
        std::string keys;
        for (Pending& op : s.batchOps) {
            keys += (keys.empty() ? "" : ", ") + keyName(op.key);
            s.addPending(std::move(op));
        }
        s.log.error(s.prefix() + "batch not saved, none of its writes are on disk (" +
                    s.batchProblem + "); keeping them in memory and trying again later: " + keys);
    }
}

}  // namespace engine
