/*
 * Passes one JSON value per row to unknownKey and checks both the place and the wording it reports
 * for a key outside the known list. Rows that expect an empty pointer must report nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/data/json_util.h"

using nlohmann::json;

TEST(JsonUtil, UnknownKeyNamesTheKeyAndWhatIsTaken) {
    struct Case {
        const char* object;
        std::vector<std::string_view> known;
        std::string_view owner;
        // A key that is accepted without being offered as a choice: with "op" implied, {"op":
        // "back", "x": 1} complains about x alone.
        std::string_view implied;
        const char* pointer;  // "" when every key is known
        const char* problem;
    };
    const Case cases[] = {
        {R"({"a": 1, "b": 2})", {"a", "b"}, "", "", "", ""},
        {R"({})", {}, "", "", "", ""},
        {R"([1, 2])", {"a"}, "", "", "", ""},
        {R"({"x": 1})", {"a"}, "", "", "/x", R"(unknown key "x" (expected a))"},
        {R"({"a": 1, "x": 1})", {"a", "b"}, "", "", "/x", R"(unknown key "x" (expected a or b))"},
        {R"({"x": 1})", {"a", "b", "c"}, "", "", "/x", R"(unknown key "x" (expected a, b or c))"},
        {R"({"op": "back", "x": 1})",
         {},
         "back",
         "op",
         "/x",
         R"(unknown key "x" for back (it takes none))"},
        {R"({"op": "tap", "at": 1})", {"at"}, "tap", "op", "", ""},
        {R"({"a/b~": 1})", {"a"}, "", "", "/a~1b~0", R"(unknown key "a/b~" (expected a))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        auto unknown = engine::unknownKey(json::parse(c.object), c.known, c.owner, c.implied);
        if (std::string_view(c.pointer).empty()) {
            EXPECT_FALSE(unknown) << unknown->problem;
            continue;
        }
        ASSERT_TRUE(unknown);
        // JSON Pointer writes ~ as ~0 and / as ~1, so the key a/b~ becomes /a~1b~0 here, while the
        // message keeps the key as written.
        EXPECT_EQ(unknown->pointer(""), c.pointer);
        EXPECT_EQ(unknown->problem, c.problem);
    }
}
