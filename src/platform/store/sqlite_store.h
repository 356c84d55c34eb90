#pragma once
// The settings store on disk: one SQLite file, read through an in-memory copy
// so the main thread never waits on the disk for a read. A damaged or foreign
// file is moved aside and replaced (keeping a damaged store's readable rows)
// rather than stopping the game. Use from one thread.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/store/settings_store.h"

namespace engine {

class SqliteSettingsStore : public SettingsStore {
  public:
    // Opens or creates the store at file, creating its folders. The log must outlive the
    // store. A damaged store is moved aside and its rows that still read are kept in a fresh
    // one. A good store that cannot be written is read and logged: in a read-only folder its
    // writes then last for this run only; locked by another program, they wait until the lock
    // is gone. Null only when no database can be read or made at that path at all (logged).
    static std::unique_ptr<SqliteSettingsStore> open(const std::filesystem::path& file, Log& log);

    // Tries the waiting writes a last time, waiting up to 5 s for a lock (what still cannot be
    // saved is logged as lost), and closes the file.
    ~SqliteSettingsStore() override;
    SqliteSettingsStore(const SqliteSettingsStore&) = delete;
    SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

    // The database file, as given to open().
    const std::filesystem::path& path() const;
    // The database file.
    std::string location() const override { return path().string(); }

    // Reads come from the copy loaded at open; no disk access.
    bool hasKey(std::string_view key) const override;
    // The int under key, or fallback when absent or stored as text.
    int getInt(std::string_view key, int fallback = 0) const override;
    // The text under key, or fallback when absent or stored as an int.
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    // Writes go to disk at once. One that cannot be made (another program holds the file
    // locked) is logged and kept in memory, and tried again with the next write, at
    // flushPending and when the store closes; one line is logged when it is saved late.
    void setInt(std::string_view key, int value) override;
    // As setInt, for text; the value may hold any bytes.
    void setString(std::string_view key, std::string_view value) override;
    // Removes the key from memory and disk; absent keys are ignored.
    void deleteKey(std::string_view key) override;
    // Shared writes: decided in SQL on the row as the file holds it, then the copy in memory
    // takes the result. Read-only or blocked, they decide on the copy in memory; a blocked one
    // waits as the write it is (a raise, the adds summed, a replace over the text it expected)
    // and is made so on what the file holds when it is tried again.
    int raiseInt(std::string_view key, int value, int ceiling = INT_MAX) override;
    int addInt(std::string_view key, int delta) override;
    bool replaceString(std::string_view key, std::optional<std::string_view> expected,
                       std::optional<std::string_view> value) override;
    // True for a value stored as neither an int nor a text; it is kept as SQLite holds it.
    bool holdsOtherType(std::string_view key) const override;
    // Moves the value under from, of any type, to to, in one transaction.
    void moveKey(std::string_view from, std::string_view to) override;
    // True while writes wait to be tried again.
    bool hasPending() const;
    // Tries the waiting writes again, waiting for a lock as long as a write does (250 ms). A
    // store opened read-only because of a lock first tries to open the file for writing.
    void flushPending() override;
    // As flushPending without waiting for a lock at all: for a retry on a timer.
    void tryFlushPending();
    // One transaction around writes. If writes throws, its changes are undone here and on
    // disk and the exception goes on to the caller; a failed commit is logged instead.
    void batch(const std::function<void()>& writes) override;

  private:
    struct Impl;
    explicit SqliteSettingsStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
