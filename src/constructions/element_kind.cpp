/*
 * Keeps the table of element kinds and looks up what a tag or an id stands for. It starts on
 * built-in rows, loadKindTable may swap in rows parsed from the resources, and an Override goes in
 * front of either for as long as it lives; lookups go through current, which picks between them. A
 * row's index is its ElementKind value, so parse must keep the four named kinds at their fixed
 * places and put others behind them. References to rows last only as long as the table they came
 * from.
 */
#include "constructions/element_kind.h"

#include <map>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/data/json_util.h"
#include "platform/data/resources.h"

using nlohmann::json;

namespace {

// The four rows the code names, at their fixed ids.
constexpr const char* kNamed[] = {"Rail", "Prop", "Rope", "Remove"};

// The values are given by position, so their order has to follow the fields of ElementKindInfo,
// and each row's index has to equal its kind. An empty break force leaves the strength from the
// element's template in place.
std::vector<ElementKindInfo> builtInRows() {
    std::vector<ElementKindInfo> rows(4);
    rows[0] = {ElementKind::Rail,
               "Rail",
               "Prefabs/Constructions/Rail",
               "2_Rail button",
               "rails",
               false,
               true,
               false,
               std::nullopt,
               StressSign::Axial};
    rows[1] = {ElementKind::Prop,
               "Prop",
               "Prefabs/Constructions/Prop",
               "1_Prop button",
               "props",
               false,
               false,
               true,
               std::nullopt,
               StressSign::Axial};
    rows[2] = {ElementKind::Rope,
               "Rope",
               "Prefabs/Constructions/Rope",
               "3_Rope button",
               "ropes",
               true,
               false,
               false,
               std::nullopt,
               StressSign::Pull};
    rows[3] = {ElementKind::Remove, "Remove",         "", "Remove button", "", false, false, false,
               std::nullopt,        StressSign::Axial};
    return rows;
}

// The table loadKindTable last made current, and a test's in front of it.
std::shared_ptr<const KindTable>& loadedTable() {
    // Begins with the built-in rows, so lookups work before any table has been loaded.
    static std::shared_ptr<const KindTable> table = KindTable::builtIn();
    return table;
}
std::shared_ptr<const KindTable>& overrideTable() {
    // Empty while no Override is alive, which current takes as the sign to use the loaded table.
    static std::shared_ptr<const KindTable> table;
    return table;
}

// One row of the file; an error text (with its place below at) or nothing.
std::optional<std::string> readRow(const json& j, ElementKindInfo& row, std::string& problemAt,
                                   const std::string& at) {
    // Points at the whole row to begin with and is narrowed to a key when the value under it is
    // wrong. A missing key has no place of its own, so it is reported at the row.
    problemAt = at;
    if (!j.is_object()) {
        return "expected a kind object with \"name\"";
    }
    // "setter", "icon", "art", "sound" and "stroke" are the level tools' own columns.
    if (auto unknown = engine::unknownKey(
            j,
            {"template", "button", "allowance", "body", "keepsBoxInRun", "centreOfMassAtMiddle",
             "breakForce", "stress", "setter", "icon", "art", "sound", "stroke"},
            "a kind", "name")) {
        problemAt = unknown->pointer(at);
        return unknown->problem;
    }
    // A needed text must be there and not be empty. An optional one may be left out or empty, but
    // a value of another type is still an error.
    auto text = [&](const char* key, std::string& out, bool needed) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end()) {
            return needed ? std::optional<std::string>(std::string("a kind needs \"") + key + "\"")
                          : std::nullopt;
        }
        if (!it->is_string() || (needed && it->get<std::string>().empty())) {
            problemAt = at + "/" + key;
            return std::string("expected a text");
        }
        out = it->get<std::string>();
        return std::nullopt;
    };
    auto flag = [&](const char* key, bool& out) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end()) {
            return std::nullopt;
        }
        if (!it->is_boolean()) {
            problemAt = at + "/" + key;
            return std::string("expected true or false");
        }
        out = it->get<bool>();
        return std::nullopt;
    };
    // Gives the position of the matching word in the list. A missing key leaves out untouched, so
    // the caller's starting value is the default. For body the error reads: expected "rigid" or
    // "rope".
    auto word = [&](const char* key, std::initializer_list<const char*> words,
                    int& out) -> std::optional<std::string> {
        auto it = j.find(key);
        if (it == j.end()) {
            return std::nullopt;
        }
        int i = 0;
        std::string expected;
        for (const char* w : words) {
            if (it->is_string() && it->get<std::string>() == w) {
                out = i;
                return std::nullopt;
            }
            expected += (i++ ? " or \"" : "\"") + std::string(w) + "\"";
        }
        problemAt = at + "/" + key;
        return "expected " + expected;
    };
    for (auto check : {text("name", row.name, true), text("template", row.templatePath, false),
                       text("button", row.button, true), text("allowance", row.allowance, false),
                       flag("keepsBoxInRun", row.keepsBoxInRun),
                       flag("centreOfMassAtMiddle", row.centreOfMassAtMiddle)}) {
        if (check) {
            return check;
        }
    }
    int body = 0;
    int stress = 0;
    for (auto check :
         {word("body", {"rigid", "rope"}, body), word("stress", {"axial", "pull"}, stress)}) {
        if (check) {
            return check;
        }
    }
    // Both numbers start at 0, so a kind that leaves these keys out is rigid and axial.
    row.ropeLike = body == 1;
    row.stress = stress == 1 ? StressSign::Pull : StressSign::Axial;
    if (auto it = j.find("breakForce"); it != j.end()) {
        float force = 0;
        if (it->is_string() && it->get<std::string>() == "template") {
            // Same result as leaving the key out: takeKindTraits finds no force and the element
            // keeps its template's. Zero and negative forces are refused below.
            row.breakForce.reset();
        } else if (engine::readFloat(*it, force) && force > 0) {
            row.breakForce = force;
        } else {
            problemAt = at + "/breakForce";
            return "expected \"template\" or a force above 0 (N)";
        }
    }
    // True when just one of the two is given. Optional texts that were left out are still empty
    // here, so a tool passes with neither.
    if (row.templatePath.empty() != row.allowance.empty()) {
        problemAt = at;
        return "a drawn kind needs both \"template\" and \"allowance\", a tool neither";
    }
    return std::nullopt;
}

}  // namespace

// The rows are made at the first call and the same table is shared afterwards.
std::shared_ptr<const KindTable> KindTable::builtIn() {
    static const std::shared_ptr<const KindTable> table = [] {
        auto t = std::make_shared<KindTable>();
        t->rows_ = builtInRows();
        return std::shared_ptr<const KindTable>(std::move(t));
    }();
    return table;
}

// Returns either a complete table or an error, and does not touch the current table; making the
// result current is up to the caller.
engine::Result<KindTable> KindTable::parse(std::string_view text, const std::string& label) {
    auto parsed = engine::parseJson(text, label);
    if (!parsed) {
        return parsed.error();
    }
    const json& doc = *parsed;
    if (!doc.is_object()) {
        return engine::dataError(label, "", "expected an object with \"kinds\"");
    }
    if (auto unknown = engine::unknownKey(doc, {"kinds"})) {
        return engine::dataError(label, unknown->pointer(""), unknown->problem);
    }
    auto kinds = doc.find("kinds");
    if (kinds == doc.end() || !kinds->is_array()) {
        return engine::dataError(label, kinds == doc.end() ? "" : "/kinds",
                                 "expected \"kinds\", an array of kinds");
    }
    // One empty slot for each named kind, so the file may list them in any order and a gap shows
    // up afterwards.
    std::vector<std::optional<ElementKindInfo>> byId(std::size(kNamed));
    for (size_t i = 0; i < kinds->size(); ++i) {
        ElementKindInfo row;
        std::string at;
        if (auto problem = readRow((*kinds)[i], row, at, "/kinds/" + std::to_string(i))) {
            return engine::dataError(label, at, *problem);
        }
        // Starts as the next free id and changes only if the name is one of the four. With Prop,
        // Beam and Rail in the file, Prop goes to 1, Beam to 4 and Rail to 0; the empty slot 2
        // then fails as a missing Rope.
        size_t id = byId.size();
        for (size_t n = 0; n < std::size(kNamed); ++n) {
            id = row.name == kNamed[n] ? n : id;
        }
        // Has to come before the row is stored, or a second Rail would silently replace the first
        // in its slot.
        for (const auto& other : byId) {
            if (other && other->name == row.name) {
                return engine::dataError(label, "/kinds/" + std::to_string(i) + "/name",
                                         "a second kind named \"" + row.name + "\"");
            }
        }
        if (id == byId.size()) {
            byId.emplace_back();
        }
        row.kind = static_cast<ElementKind>(id);
        byId[id] = std::move(row);
    }
    KindTable table;
    for (size_t n = 0; n < byId.size(); ++n) {
        // Only the first four slots can be empty, as later ones are filled as soon as they are
        // added, so the index into kNamed stays in range.
        if (!byId[n]) {
            return engine::dataError(
                label, "/kinds", std::string("the game needs a kind named \"") + kNamed[n] + "\"");
        }
        // The two sides must differ: the removal tool may not be placeable, and each other kind
        // must be.
        if ((n == size_t(ElementKind::Remove)) == byId[n]->placeable()) {
            return engine::dataError(
                label, "/kinds",
                "\"" + byId[n]->name +
                    (n == size_t(ElementKind::Remove) ? "\" is the removal tool: it has no template"
                                                      : "\" is drawn: it needs a template"));
        }
        table.rows_.push_back(std::move(*byId[n]));
    }
    return table;
}

const KindTable& KindTable::current() {
    const std::shared_ptr<const KindTable>& over = overrideTable();
    return over ? *over : *loadedTable();
}

// The table that was in front is kept and put back at the end, so overrides can nest. They have to
// end in the reverse order of their making.
KindTable::Override::Override(KindTable table)
    : previous_(
          std::exchange(overrideTable(), std::make_shared<const KindTable>(std::move(table)))) {}

KindTable::Override::~Override() {
    overrideTable() = std::move(previous_);
}

// An exact match, upper and lower case included. A tag that names no row gives nothing.
std::optional<ElementKind> KindTable::find(std::string_view word) const {
    for (const ElementKindInfo& info : rows_) {
        if (word == info.name) {
            return info.kind;
        }
    }
    return std::nullopt;
}

const ElementKindInfo* KindTable::info(ElementKind kind) const {
    // A negative value turns into a huge index here and fails the range test like any other
    // unknown id.
    const auto i = static_cast<size_t>(kind);
    return i < rows_.size() ? &rows_[i] : nullptr;
}

// Returns an empty text when all went well and the reason otherwise. An Override stays in front
// whatever is loaded here.
std::string loadKindTable(const engine::Resources& resources) {
    // Each root is read once: every level scene asks.
    struct Loaded {
        std::shared_ptr<const KindTable> table;
    };
    static std::map<std::string, Loaded> loaded;
    const std::string root = resources.root().string();
    // A root whose file failed is remembered too, with the built-in rows, so its error text is
    // returned only the first time.
    if (auto it = loaded.find(root); it != loaded.end()) {
        loadedTable() = it->second.table;
        return {};
    }
    // A map's entries do not move, so this reference stays good until the end of the function.
    Loaded& entry = loaded[root];
    // A broken file leaves the game on the rows it was built with.
    entry.table = KindTable::builtIn();
    loadedTable() = entry.table;
    auto text = resources.readFile(kKindTableFile);
    if (!text) {
        return text.error().message + "; the built-in kinds stay";
    }
    auto table = KindTable::parse(*text, (resources.root() / kKindTableFile).string());
    if (!table) {
        return table.error().message + "; the built-in kinds stay";
    }
    entry.table = std::make_shared<const KindTable>(std::move(*table));
    loadedTable() = entry.table;
    return {};
}

std::optional<ElementKind> parseElementKind(std::string_view word) {
    return KindTable::current().find(word);
}

const ElementKindInfo& elementKindInfo(ElementKind kind) {
    const KindTable& table = KindTable::current();
    const ElementKindInfo* info = table.info(kind);
    // An id outside the table is answered with the Remove row, which both builtIn and parse put in
    // place, so callers get a valid row without a null test.
    return info ? *info : table.rows()[size_t(ElementKind::Remove)];
}

// The name belongs to the current table, so copy it if it must outlive an Override.
const std::string& elementKindName(ElementKind kind) {
    return elementKindInfo(kind).name;
}
