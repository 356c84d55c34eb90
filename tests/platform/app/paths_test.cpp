// Where the settings live when nothing names the folder: never at the file system's root.

#include "platform/app/paths.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets (or with nullptr unsets) an environment variable for the test's life.
class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) {
        // The old value is copied before the variable is changed, since the pointer from getenv
        // may not survive setenv. An empty old_ means the variable was not set.
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // Puts the old value back, or removes the variable if there was none, so later tests see the
    // environment they started with.
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(DataDirTest, AnEmptyOrRelativeHomeFallsBackToTheAccountsHome) {
    // Read from the account database, which does not depend on the HOME that the cases below
    // change.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const std::filesystem::path expected =
        std::filesystem::path(account->pw_dir) / ".local/share/Tarrowby/Quillmarsh";
    // This variable wins over the others, so a value from the developer's shell would hide what is
    // tested here.
    EnvVar unsetOurs("QUILLMARSH_DATA_DIR", nullptr);
    struct Case {
        const char* xdg;
        const char* home;
    };
    for (const Case& c : {Case{nullptr, ""}, Case{"", ""}, Case{"relative", nullptr},
                          Case{nullptr, "relative/home"}}) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME ") + (c.xdg ? c.xdg : "unset") + ", HOME " +
                     (c.home ? c.home : "unset"));
        EnvVar xdg("XDG_DATA_HOME", c.xdg);
        EnvVar home("HOME", c.home);
        EXPECT_EQ(engine::dataDir(std::nullopt), expected);
        EXPECT_EQ(engine::dataDir(std::string()), expected) << "an empty override names nothing";
    }
    EnvVar xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(engine::dataDir(std::nullopt), "/srv/data/Tarrowby/Quillmarsh");
    // Each step outranks the one before: XDG_DATA_HOME, then this variable, then the argument.
    // Only the first gets the Tarrowby/Quillmarsh folders added.
    EnvVar ours("QUILLMARSH_DATA_DIR", "/srv/ours");
    EXPECT_EQ(engine::dataDir(std::nullopt), "/srv/ours");
    EXPECT_EQ(engine::dataDir(std::string("/srv/given")), "/srv/given");
}
