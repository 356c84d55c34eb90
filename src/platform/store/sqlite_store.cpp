#include "platform/store/sqlite_store.h"

#include <sqlite3.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// "QMST" in the file header marks a store as ours. Never change it: every existing store
// would then look foreign and be moved aside.
constexpr int kApplicationId = 0x514D5354;
// Stored as user_version for a later layout change to migrate from; nothing reads it yet.
constexpr int kSchemaVersion = 1;
// Another copy of the game may hold the write lock; wait this long on the main thread, then
// log and carry on with the value in memory.
constexpr int kBusyTimeoutMs = 250;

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
#ifdef __EMSCRIPTEN__
// In a browser the store's folder is copied to the page's storage after every write: with a
// rollback journal the database file is whole after each commit, and one page is the only
// writer, so WAL would only add a file to copy.
constexpr std::string_view kJournalMode = "delete";
#else
constexpr std::string_view kJournalMode = "wal";
#endif
// The companions SQLite keeps beside a database; they belong to that file alone.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// After a write has reached the file: in a browser the page copies the folder to its
// persistent storage (web/pre.js), so progress outlives the tab.
void written() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.qmStoreWritten)
            Module.qmStoreWritten();
    });
#endif
}

using Value = std::variant<int, std::string>;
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
};

// Damage is what moving the file aside can cure; anything else (permissions, I/O, a lock
// held too long) may hit a perfectly good file, which must then be left alone.
Problem failure(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    if (primary == SQLITE_NOTADB) {
        return {Verdict::Damaged, "is not a database (" + errorOf(db) + ")"};
    }
    if (primary == SQLITE_CORRUPT) {
        return {Verdict::Damaged, "is damaged (" + errorOf(db) + ")"};
    }
    return {Verdict::Unusable, std::string(doing) + ": " + errorOf(db)};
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
                    "is damaged (integrity check: " + checkSummary(verdict) + ")"};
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
        return {Verdict::Damaged, "is another program's database (" + id + ", " +
                                      std::to_string(*objects) + " schema entries)"};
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
    std::vector<std::string> batchKeys;

    std::string prefix() const { return "settings store " + file.string() + ": "; }

    // Opens the file and makes it our store; on failure says why and leaves it closed.
    Problem connect();
    // Opens a store that cannot be written (a read-only folder or file) for reading only.
    Problem connectReadOnly();
    // Set by connectReadOnly: writes then change only the copy in memory.
    bool readOnly = false;
    Problem setUp(bool fresh);
    Problem load();
    Stmt prepare(const char* sql, Problem& problem, int& rc);

    // Applies one change to disk, then to the cache. value is null for a delete.
    void apply(std::string_view key, const Value* value);
    // Runs one shared write (sql with ?1 the key, the rest bound by bind) on disk. True when
    // it reached the disk (or the open batch); row is what it returned, changed whether a row
    // changed. A failure is logged as apply logs it.
    bool onDisk(const char* sql, std::string_view key,
                const std::function<void(sqlite3_stmt*)>& bind, std::optional<Value>& row,
                bool& changed);
    const int* cachedInt(std::string_view key) const;
    void cachePut(std::string_view key, const std::optional<Value>& value);
    void failBatch(std::string problem);
};

Stmt SqliteSettingsStore::Impl::prepare(const char* sql, Problem& problem, int& rc) {
    sqlite3_stmt* raw = nullptr;
    rc = sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
        problem = failure(db.get(), rc, "cannot prepare its statements");
    }
    return Stmt(raw);
}

Problem SqliteSettingsStore::Impl::connect() {
    sqlite3* raw = nullptr;
    const int rc =
        sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    db.reset(raw);
    if (rc != SQLITE_OK) {
        Problem problem{
            Verdict::Unusable,
            "cannot open it: " + (raw ? errorOf(raw) : std::string(sqlite3_errstr(rc)))};
        db.reset();
        return problem;
    }
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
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
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

// A file: URI for path, so SQLite takes its query parameters; the characters a URI gives a
// meaning to are escaped.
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
    // make the shared-memory file it needs for that (a read-only folder), as an immutable
    // file: nothing can change it while the game runs anyway.
    for (const bool immutable : {false, true}) {
        const std::string uri = fileUri(file) + (immutable ? "?immutable=1" : "");
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(uri.c_str(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        db.reset(raw);
        Problem problem;
        if (rc != SQLITE_OK) {
            problem = {Verdict::Unusable,
                       "cannot open it: " + (raw ? errorOf(raw) : std::string(sqlite3_errstr(rc)))};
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
    const std::string journal = "PRAGMA journal_mode = " + std::string(kJournalMode);
    if (sqlite3_prepare_v2(db.get(), journal.c_str(), -1, &raw, nullptr) == SQLITE_OK) {
        Stmt stmt(raw);
        if (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            mode = columnText(stmt.get(), 0);
        }
    }
    if (mode != kJournalMode) {
        // Still durable with a rollback journal, only slower; not worth refusing the file.
        log.error(prefix() + "could not switch to " + std::string(kJournalMode) + " journaling (" +
                  errorOf(db.get()) + "); continuing in mode '" + printable(mode) + "'");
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
        const int type = sqlite3_column_type(rows.get(), 1);
        if (type == SQLITE_TEXT) {
            cache.insert_or_assign(std::move(key), columnText(rows.get(), 1));
            continue;
        }
        const std::int64_t number = sqlite3_column_int64(rows.get(), 1);
        if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
            cache.insert_or_assign(std::move(key), static_cast<int>(number));
            continue;
        }
        const char* what = type == SQLITE_INTEGER ? "an integer too large for an int"
                           : type == SQLITE_FLOAT ? "a real number"
                           : type == SQLITE_BLOB  ? "a blob"
                                                  : "null";
        log.error(prefix() + "ignoring key " + keyName(key) + ": it holds " + what +
                  ", not an int or text");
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

void SqliteSettingsStore::Impl::apply(std::string_view key, const Value* value) {
    if (!readOnly && (depth == 0 || !batchFailed)) {
        sqlite3_stmt* stmt = value ? upsert.get() : remove.get();
        bindText(stmt, 1, key);
        if (const int* number = value ? std::get_if<int>(value) : nullptr) {
            sqlite3_bind_int(stmt, 2, *number);
        } else if (value) {
            bindText(stmt, 2, std::get<std::string>(*value));
        }
        const int rc = sqlite3_step(stmt);
        const std::string error = rc == SQLITE_DONE ? std::string() : errorOf(db.get());
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc != SQLITE_DONE) {
            if (depth > 0) {
                failBatch((value ? "writing key " : "deleting key ") + keyName(key) + ": " + error);
            } else if (value) {
                log.error(prefix() + "could not save key " + keyName(key) + " (" + error +
                          "); keeping the new value for this run only");
            } else {
                log.error(prefix() + "could not delete key " + keyName(key) + " (" + error +
                          "); it is gone for this run only");
            }
        } else if (depth == 0) {
            written();
        }
    }
    if (depth > 0 && std::find(batchKeys.begin(), batchKeys.end(), key) == batchKeys.end()) {
        batchKeys.emplace_back(key);
    }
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

// An int or a text from a column; nothing for what the store does not read (see load).
std::optional<Value> columnValue(sqlite3_stmt* stmt, int column) {
    const int type = sqlite3_column_type(stmt, column);
    if (type == SQLITE_TEXT) {
        return columnText(stmt, column);
    }
    const std::int64_t number = sqlite3_column_int64(stmt, column);
    if (type == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX) {
        return static_cast<int>(number);
    }
    return std::nullopt;
}

bool SqliteSettingsStore::Impl::onDisk(const char* sql, std::string_view key,
                                       const std::function<void(sqlite3_stmt*)>& bind,
                                       std::optional<Value>& row, bool& changed) {
    row.reset();
    changed = false;
    if (readOnly || (depth > 0 && batchFailed)) {
        return false;
    }
    if (depth > 0 && std::find(batchKeys.begin(), batchKeys.end(), key) == batchKeys.end()) {
        batchKeys.emplace_back(key);
    }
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
    if (rc != SQLITE_DONE) {
        const std::string error = errorOf(db.get());
        if (depth > 0) {
            failBatch("writing key " + keyName(key) + ": " + error);
        } else {
            log.error(prefix() + "could not save key " + keyName(key) + " (" + error +
                      "); keeping the new value for this run only");
        }
        return false;
    }
    // A read changes nothing (sqlite3_changes would still count the last write).
    changed = !sqlite3_stmt_readonly(stmt.get()) && sqlite3_changes(db.get()) > 0;
    if (changed && depth == 0) {
        written();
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
        std::string moveProblem;
        const auto aside = moveAside(file, moveProblem);
        if (!aside) {
            log.error(impl->prefix() + problem.what + "; " + moveProblem +
                      "; settings will not be saved");
            return nullptr;
        }
        log.error(impl->prefix() + problem.what + "; moved it to " + aside->string() +
                  " and started an empty store");
        problem = impl->connect();
    }
    std::error_code ec;
    if (problem.verdict == Verdict::Unusable && fs::is_regular_file(file, ec)) {
        // A good store where nothing can be written (a read-only folder) still holds the
        // player's progress: read it, and say that nothing new can be kept.
        if (impl->connectReadOnly().verdict == Verdict::Usable) {
            log.error(impl->prefix() + problem.what +
                      "; read it as it is, but progress and settings cannot be saved");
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

SqliteSettingsStore::~SqliteSettingsStore() = default;

const fs::path& SqliteSettingsStore::path() const {
    return impl_->file;
}

bool SqliteSettingsStore::hasKey(std::string_view key) const {
    return impl_->cache.find(key) != impl_->cache.end();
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
    Impl& s = *impl_;
    std::optional<Value> row;
    bool changed = false;
    const bool stored = s.onDisk(
        kRaise, key,
        [&](sqlite3_stmt* stmt) {
            sqlite3_bind_int(stmt, 2, value);
            sqlite3_bind_int(stmt, 3, ceiling);
        },
        row, changed);
    const int* returned = row ? std::get_if<int>(&*row) : nullptr;
    const int result = stored && returned ? *returned : raisedInt(s.cachedInt(key), value, ceiling);
    s.cachePut(key, Value(result));
    return result;
}

int SqliteSettingsStore::addInt(std::string_view key, int delta) {
    Impl& s = *impl_;
    std::optional<Value> row;
    bool changed = false;
    const bool stored = s.onDisk(
        kAdd, key, [&](sqlite3_stmt* stmt) { sqlite3_bind_int(stmt, 2, delta); }, row, changed);
    const int* returned = row ? std::get_if<int>(&*row) : nullptr;
    const int result = stored && returned ? *returned : addedInt(s.cachedInt(key), delta);
    s.cachePut(key, Value(result));
    return result;
}

bool SqliteSettingsStore::replaceString(std::string_view key,
                                        std::optional<std::string_view> expected,
                                        std::optional<std::string_view> value) {
    Impl& s = *impl_;
    const auto bind = [&](sqlite3_stmt* stmt) {
        if (expected) {
            bindText(stmt, 2, *expected);
        }
        if (value) {
            bindText(stmt, 3, *value);
        }
    };
    // Nothing to write when both are empty: only whether the key is absent on disk counts.
    const char* sql =
        value ? (expected ? kReplaceText : kInsertNew) : (expected ? kDeleteText : kSelectOne);
    std::optional<Value> row;
    bool changed = false;
    if (s.onDisk(sql, key, bind, row, changed)) {
        if (!changed && (value || expected || row)) {
            // Another copy wrote something else: show it, so this one does not build on what
            // it no longer is.
            if (sql == kSelectOne || s.onDisk(
                                         kSelectOne, key, [](sqlite3_stmt*) {}, row, changed)) {
                s.cachePut(key, row);
            }
            return false;
        }
        s.cachePut(key, value ? std::optional<Value>(std::string(*value)) : std::nullopt);
        return true;
    }
    // Not on disk (read-only, or a failure already logged): the copy in memory decides.
    const auto it = s.cache.find(key);
    const auto* text = it == s.cache.end() ? nullptr : std::get_if<std::string>(&it->second);
    if (it == s.cache.end() ? expected.has_value() : !expected || !text || *text != *expected) {
        return false;
    }
    s.cachePut(key, value ? std::optional<Value>(std::string(*value)) : std::nullopt);
    return true;
}

void SqliteSettingsStore::batch(const std::function<void()>& writes) {
    Impl& s = *impl_;
    if (s.readOnly) {
        // Nothing reaches the disk; a throwing callback still undoes its writes in memory.
        Cache before = s.cache;
        try {
            if (writes) {
                writes();
            }
        } catch (...) {
            s.cache = std::move(before);
            throw;
        }
        return;
    }
    sqlite3* db = s.db.get();
    const bool outermost = s.depth == 0;
    if (outermost) {
        s.batchFailed = false;
        s.batchProblem.clear();
        s.batchKeys.clear();
        if (exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
            s.failBatch("could not start it: " + errorOf(db));
        }
    } else if (!s.batchFailed && exec(db, "SAVEPOINT nested") != SQLITE_OK) {
        s.failBatch("could not start a nested batch: " + errorOf(db));
    }
    // A throwing callback undoes its own writes; settings are a few dozen keys, so a copy
    // is the simplest undo record.
    Cache before = s.cache;
    const size_t keysBefore = s.batchKeys.size();
    ++s.depth;
    try {
        if (writes) {
            writes();
        }
    } catch (...) {
        --s.depth;
        s.cache = std::move(before);
        s.batchKeys.resize(keysBefore);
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
        written();
        return;
    }
    if (!sqlite3_get_autocommit(db)) {
        exec(db, "ROLLBACK");
    }
    if (!s.batchKeys.empty()) {
        std::string keys;
        for (const auto& key : s.batchKeys) {
            keys += (keys.empty() ? "" : ", ") + keyName(key);
        }
        s.log.error(s.prefix() + "batch not saved, none of its writes are on disk (" +
                    s.batchProblem + "); keeping them for this run only: " + keys);
    }
}

}  // namespace engine
