#include "constructions/element_kind.h"

#include <gtest/gtest.h>

#include <string>

TEST(ElementKindTest, StoredWordsReadBackAsTheirKindAndNothingElseDoes) {
    for (const ElementKindInfo& info : elementKinds()) {
        SCOPED_TRACE(info.name);
        EXPECT_EQ(parseElementKind(info.name), info.kind);
        EXPECT_EQ(elementKindName(info.kind), info.name);
        EXPECT_EQ(&elementKindInfo(info.kind), &info);
        // Templates are found by kind, so a placed element's tag names its own template.
        if (info.placeable()) {
            EXPECT_EQ(info.templatePath, std::string("Prefabs/Constructions/") + info.name);
        }
    }
    // Scenes and solution files are written with these exact words: no case folding, no blanks.
    for (const char* other : {"", "rail", "ROPE", " Prop", "Prop ", "BigPivot", "Untagged"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(parseElementKind(other), std::nullopt);
    }
}
