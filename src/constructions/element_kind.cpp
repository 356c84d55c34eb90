/*
 * Turns a word into a kind by searching kElementKinds, and a kind into its row by direct indexing,
 * which the compile-time check keeps valid.
 */
#include "constructions/element_kind.h"

namespace {
constexpr bool inEnumerationOrder() {
    for (size_t i = 0; i < kElementKinds.size(); ++i) {
        if (kElementKinds[i].kind != static_cast<ElementKind>(i)) {
            return false;
        }
    }
    return true;
}
// elementKindInfo looks a kind up by its value.
static_assert(inEnumerationOrder());
}  // namespace

std::optional<ElementKind> parseElementKind(std::string_view word) {
    for (const ElementKindInfo& info : kElementKinds) {
        if (word == info.name) {
            return info.kind;
        }
    }
    return std::nullopt;
}

const ElementKindInfo& elementKindInfo(ElementKind kind) {
    // The kind's value is its row number: Rope is 2, and row 2 describes Rope.
    return kElementKinds[static_cast<size_t>(kind)];
}

const char* elementKindName(ElementKind kind) {
    return elementKindInfo(kind).name;
}
