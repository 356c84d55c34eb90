#pragma once
// The settings store for tests: values in memory with the same type rules as the
// SQLite store, and a record of every write so a test can check what was saved
// and in which batch.

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/store/settings_store.h"

namespace engine {

class MemorySettingsStore : public SettingsStore {
  public:
    // One write that took effect. batch is the 1-based number of the outermost batch it was
    // in (batches numbered in commit order), or 0 outside any batch.
    struct Write {
        enum class Kind { Int, String, Delete } kind;
        std::string key;
        int intValue;
        std::string textValue;
        int batch;
        bool operator==(const Write&) const = default;
    };

    // True when the key holds a value of either type.
    bool hasKey(std::string_view key) const override;
    // The int under key, or fallback when absent or stored as text.
    int getInt(std::string_view key, int fallback = 0) const override;
    // The text under key, or fallback when absent or stored as an int.
    std::string getString(std::string_view key, std::string_view fallback = {}) const override;
    // Stores value under key and records the write.
    void setInt(std::string_view key, int value) override;
    // Stores text under key and records the write.
    void setString(std::string_view key, std::string_view value) override;
    // Removes the key and records the delete, even for an absent key.
    void deleteKey(std::string_view key) override;
    // The stored result of each is recorded as an Int write.
    int raiseInt(std::string_view key, int value, int ceiling = INT_MAX) override;
    int addInt(std::string_view key, int delta) override;
    // Records the String or Delete write when it takes place.
    bool replaceString(std::string_view key, std::optional<std::string_view> expected,
                       std::optional<std::string_view> value) override;
    // Moves the value under from to to, recorded as a write of to and a delete of from.
    void moveKey(std::string_view from, std::string_view to) override;
    // Runs writes as one batch. If writes throws, its values and records are undone and the
    // exception goes on to the caller, as the SQLite store rolls back.
    void batch(const std::function<void()>& writes) override;

    // Sets a value without recording a write, for test set-up.
    void seedInt(std::string_view key, int value);
    // Sets text without recording a write, for test set-up.
    void seedString(std::string_view key, std::string_view value);

    // Every write that took effect, oldest first.
    const std::vector<Write>& writes() const { return writes_; }
    // Forgets the record; values and the batch count stay.
    void clearWrites() { writes_.clear(); }
    // Outermost batches that completed.
    int batchesCommitted() const { return batchesCommitted_; }

  private:
    using Value = std::variant<int, std::string>;
    void put(std::string_view key, Value value);
    const int* storedInt(std::string_view key) const;
    void record(Write::Kind kind, std::string_view key, int intValue, std::string_view text);

    std::map<std::string, Value, std::less<>> values_;
    std::vector<Write> writes_;
    int depth_ = 0;
    int batchesCommitted_ = 0;
};

}  // namespace engine
