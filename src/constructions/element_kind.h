#pragma once
// The kinds of bridge element the editor places or removes, and what each kind
// is called in the data: the tag of a placed element's root, the word stored
// in the game state and in solution files, its template, its button and the
// allowance it spends. The words stay strings at the edges; inside, the game
// works with ElementKind.

#include <array>
#include <optional>
#include <string_view>

enum class ElementKind { Rail, Prop, Rope, Remove };

// Which of a level's three allowances a kind spends.
enum class Allowance { Rails, Props, Ropes, None };

struct ElementKindInfo {
    ElementKind kind;
    const char* name;          // tag and stored word: "Rail", "Prop", "Rope", "Remove"
    const char* templatePath;  // the element's template; nullptr for Remove
    const char* button;        // the scene object of its button
    Allowance allowance;
};

inline constexpr std::array<ElementKindInfo, 4> kElementKinds{{
    {ElementKind::Rail, "Rail", "Prefabs/Constructions/Rail", "2_Rail button", Allowance::Rails},
    {ElementKind::Prop, "Prop", "Prefabs/Constructions/Prop", "1_Prop button", Allowance::Props},
    {ElementKind::Rope, "Rope", "Prefabs/Constructions/Rope", "3_Rope button", Allowance::Ropes},
    {ElementKind::Remove, "Remove", nullptr, "Remove button", Allowance::None},
}};

// The kind a stored word or tag names, exactly as written; nothing for any other text.
std::optional<ElementKind> parseElementKind(std::string_view word);
// The word a kind is stored and tagged as.
const char* elementKindName(ElementKind kind);
const ElementKindInfo& elementKindInfo(ElementKind kind);

// The children of every element's template; a rope's three bodies are these children.
inline constexpr const char* kBeginPivotPart = "BeginPivot";
inline constexpr const char* kEndPivotPart = "EndPivot";
inline constexpr const char* kMiddlePart = "Middle";
