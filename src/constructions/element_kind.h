#pragma once
// The kinds of bridge element the editor places or removes, one row each in the kind table
// (assets/ElementKinds.json, read by the game and by the level tools alike): the tag of a placed
// element's root and the word stored in the game state and in solution files, its template, its
// button, the allowance it spends, and how it behaves (one rigid body or a rope's three, whether
// it keeps its box in a run, where its break force comes from, how its stress reads). The words
// stay strings at the edges; inside, the game works with ElementKind, a row of the table.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace engine {
class Resources;
}

// The rows the code and the scenes name have these ids whatever their place in the file; any
// further row gets the next free id (4, 5, …) in file order.
enum class ElementKind : int { Rail, Prop, Rope, Remove };

// How an element's load reads in the stress view: along its axis (tension or compression), or
// as a pull only (a member that cannot be pushed).
enum class StressSign { Axial, Pull };

struct ElementKindInfo {
    ElementKind kind = ElementKind::Remove;
    std::string name;            // tag and stored word: "Rail", "Prop", "Rope", "Remove", …
    std::string templatePath;    // the element's template; empty for a tool (Remove)
    std::string button;          // the scene object of its button
    std::string allowance;       // the allowance it spends ("rails"); empty: none
    bool ropeLike = false;       // three bodies tied by slack distance joints; else one rigid body
    bool keepsBoxInRun = false;  // its box collider stays for the run (a deck the car drives on)
    // With its box gone for the run, its centre of mass moves to the middle of the member.
    bool centreOfMassAtMiddle = false;
    std::optional<float> breakForce;  // nothing: the template's Construction::breakForce
    StressSign stress = StressSign::Axial;

    // A kind that is drawn; a tool (removal) is not.
    bool placeable() const { return !templatePath.empty(); }
};

class KindTable {
  public:
    // The rows the game was built with; what it runs on when the file is missing or broken.
    static std::shared_ptr<const KindTable> builtIn();
    // A table from the text of a kind file: {"kinds": [{"name": …, …}, …]}. It must hold the
    // rows the code names (Rail, Prop, Rope, Remove); an error names label and the place.
    static engine::Result<KindTable> parse(std::string_view text, const std::string& label);

    // The table the game uses now: an Override's while there is one, else the resource root's
    // file once loadKindTable has read it, until then the built-in one.
    static const KindTable& current();

    // While it lives, its table is the current one whatever loadKindTable reads (a test's own
    // kinds); the one before comes back when it goes.
    class Override {
      public:
        explicit Override(KindTable table);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

      private:
        std::shared_ptr<const KindTable> previous_;
    };

    // Every row, by id.
    const std::vector<ElementKindInfo>& rows() const { return rows_; }
    // The kind a word names, exactly as written; nothing for any other text.
    std::optional<ElementKind> find(std::string_view word) const;
    // The row of a kind; nullptr for an id the table has no row for.
    const ElementKindInfo* info(ElementKind kind) const;

  private:
    std::vector<ElementKindInfo> rows_;
};

// The kind table's file under the resource root.
inline constexpr const char* kKindTableFile = "ElementKinds.json";
// Makes the table of the resource root's kind file current (read once per root). Returns why
// it cannot be read, naming the file and the place, the first time only; the game then keeps
// the table it had.
std::string loadKindTable(const engine::Resources& resources);

// Every row of the current table, by id.
inline const std::vector<ElementKindInfo>& elementKinds() {
    return KindTable::current().rows();
}
// The kind a stored word or tag names, exactly as written; nothing for any other text.
std::optional<ElementKind> parseElementKind(std::string_view word);
// The word a kind is stored and tagged as.
const std::string& elementKindName(ElementKind kind);
// The row of a kind in the current table (the Remove row for an id it lacks).
const ElementKindInfo& elementKindInfo(ElementKind kind);

// The children of every element's template; a rope's three bodies are these children.
inline constexpr const char* kBeginPivotPart = "BeginPivot";
inline constexpr const char* kEndPivotPart = "EndPivot";
inline constexpr const char* kMiddlePart = "Middle";
