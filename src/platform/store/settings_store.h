#pragma once
// The persistent key-value settings store: int and string values under text
// keys. A value stored under one type and read under the other reads as the
// caller's default, as a store written by another build would be.

#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class SettingsStore {
  public:
    virtual ~SettingsStore() = default;

    // True when the key holds a value of either type.
    virtual bool hasKey(std::string_view key) const = 0;
    // The int under key, or fallback when absent or stored as text.
    virtual int getInt(std::string_view key, int fallback = 0) const = 0;
    // The text under key, or fallback when absent or stored as an int.
    virtual std::string getString(std::string_view key, std::string_view fallback = {}) const = 0;
    // Stores value under key, replacing a value of either type. Durable once it returns
    // (outside a batch) or once the outermost batch ends.
    virtual void setInt(std::string_view key, int value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    // Removes the key; absent keys are ignored.
    virtual void deleteKey(std::string_view key) = 0;
    // The writes below decide on what the store holds when they run, not on what this copy of
    // the game read earlier: another copy (a second window on the same data folder) may have
    // written since. Each is atomic on its own and inside a batch.

    // Stores the larger of the int under key and value and returns what is then stored. An int
    // above ceiling, a text or no value counts as nothing and is replaced by value.
    virtual int raiseInt(std::string_view key, int value, int ceiling = INT_MAX) = 0;
    // Adds delta to the int under key (nothing or a text counts as 0), clamped to int's range,
    // and returns the new value.
    virtual int addInt(std::string_view key, int delta) = 0;
    // Stores value under key, or deletes the key when value is empty, only if the key holds the
    // text expected (nothing, when expected is empty). True when it did; when not, reads then
    // show what the key holds instead.
    virtual bool replaceString(std::string_view key, std::optional<std::string_view> expected,
                               std::optional<std::string_view> value) = 0;
    // Runs writes in one transaction: all of them are stored or none. Batches nest; only the
    // outermost one commits.
    virtual void batch(const std::function<void()>& writes) = 0;
    // True when key holds a value of a type this interface cannot read (a blob, an integer
    // beyond an int, a real number that is not whole), written by another program or by hand.
    // Such a key reads as absent; writing the key replaces the value.
    virtual bool holdsOtherType(std::string_view /*key*/) const { return false; }
    // Moves the value under from, of whatever type, to the key to (replacing what to held), so
    // a value the game cannot use is kept rather than overwritten. An absent from changes
    // nothing.
    virtual void moveKey(std::string_view from, std::string_view to) = 0;
    // Tries again, now, the writes that could not be made earlier (another program held the
    // file locked). Nothing to do for a store whose writes never wait.
    virtual void flushPending() {}
    // Where the values live, for messages about a bad stored value.
    virtual std::string location() const { return "settings store"; }
};

// The rules of raiseInt and addInt on a stored int (null when the key holds none), for the
// backends.
inline int raisedInt(const int* stored, int value, int ceiling) {
    return stored && *stored > value && *stored <= ceiling ? *stored : value;
}
inline int addedInt(const int* stored, int delta) {
    const long long sum = static_cast<long long>(stored ? *stored : 0) + delta;
    return sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
}

}  // namespace engine
