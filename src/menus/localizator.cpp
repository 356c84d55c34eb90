#include "menus/localizator.h"

#include <filesystem>
#include <set>

#include "platform/app/services.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/ui_controls.h"

std::string Localizator::csvFile;
std::map<std::string, std::map<std::string, std::string>> Localizator::texts;
bool Localizator::languageDetected = false;
engine::AppServices* Localizator::services_ = nullptr;
int Localizator::kept_ = 0;
engine::Log* Localizator::log_ = nullptr;
std::set<std::string> Localizator::reported_;

namespace {

constexpr const char* kResource = "Languages";
// What the messages about the table call it when it cannot tell which file was read.
constexpr const char* kDefaultLabel = "Languages.csv";
std::string tableLabel = kDefaultLabel;

bool lineEnd(char c) {
    return c == ',' || c == '\r' || c == '\n';
}

// The quoted alternative at p (s[p] is a double quote): one or more units, each a character
// other than a double quote or two double quotes, then the closing quote. Greedy, and giving
// units back from the end until a quote can close, as a backtracking regex does. The end of
// the inner text, or npos when no closing quote can be found.
size_t quotedEnd(const std::string& s, size_t p) {
    std::vector<size_t> unitStarts;
    size_t i = p + 1;
    while (i < s.size()) {
        if (s[i] != '"') {
            unitStarts.push_back(i);
            i += 1;
        } else if (i + 1 < s.size() && s[i + 1] == '"') {
            unitStarts.push_back(i);
            i += 2;
        } else {
            break;
        }
    }
    if (i < s.size()) {
        return unitStarts.empty() ? std::string::npos : i;  // s[i] is the closing quote
    }
    // The line ended inside the units: a doubled quote given back can close the field, as long
    // as one unit stays before it.
    for (size_t k = unitStarts.size(); k-- > 1;) {
        if (s[unitStarts[k]] == '"') {
            return unitStarts[k];
        }
    }
    return std::string::npos;
}

std::string unquoteDoubled(std::string field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        out += field[i];
        if (field[i] == '"' && i + 1 < field.size() && field[i + 1] == '"') {
            ++i;
        }
    }
    return out;
}

}  // namespace

// Fields one after another, the first alternative that fits at each place winning:
//   an empty field, when the next character is a comma, a carriage return or a line feed;
//   a quoted field, "…" with "" standing for a quote inside, given without the outer quotes;
//   a plain field, every character up to a comma or a line end, quotes included.
// One comma after the field is consumed. An empty field that consumed nothing moves the search
// on by one character, so a carriage return ends a line with one empty field, a comma at the
// very end gives no field after it, and an empty line gives none.
std::vector<std::string> Localizator::SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    size_t p = 0;
    while (p < line.size()) {
        if (lineEnd(line[p])) {
            // The comma is consumed; after a line end the search moves on by one all the same.
            fields.emplace_back();
            ++p;
            continue;
        }
        size_t end = std::string::npos;
        if (line[p] == '"') {
            end = quotedEnd(line, p);
        }
        if (end != std::string::npos) {
            fields.push_back(line.substr(p + 1, end - p - 1));
            p = end + 1;
        } else {
            end = p;
            while (end < line.size() && !lineEnd(line[end])) {
                ++end;
            }
            fields.push_back(line.substr(p, end - p));
            p = end;
        }
        if (p < line.size() && line[p] == ',') {
            ++p;
        }
    }
    return fields;
}

CsvGrid Localizator::SplitCsvGrid(const std::string& csvText) {
    std::vector<std::string> pieces;
    for (size_t at = 0;;) {
        size_t cut = csvText.find('\n', at);
        if (cut == std::string::npos) {
            pieces.push_back(csvText.substr(at));
            break;
        }
        pieces.push_back(csvText.substr(at, cut - at));
        at = cut + 1;
    }
    std::vector<std::vector<std::string>> rows;
    size_t width = 0;
    for (const std::string& piece : pieces) {
        rows.push_back(SplitCsvLine(piece));
        width = std::max(width, rows.back().size());
    }
    CsvGrid grid(width + 1, std::vector<std::optional<std::string>>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            // Plain fields too: "" in a cell is always one quote.
            grid[c][r] = unquoteDoubled(std::move(rows[r][c]));
        }
    }
    return grid;
}

void Localizator::FillArray(engine::Log* log) {
    if (languageDetected) {
        return;
    }
    languageDetected = true;
    auto fault = [&](size_t row, const std::string& what) {
        if (log) {
            log->error(tableLabel + ":" + std::to_string(row + 1) + ": " + what);
        }
    };

    const CsvGrid grid = SplitCsvGrid(csvFile);
    const size_t width = grid.size() - 1;  // the widest row's fields
    const size_t rows = grid.empty() ? 0 : grid[0].size();
    if (rows > 0 && grid[0][rows - 1] && !grid[0][rows - 1]->empty()) {
        fault(rows - 1, "the table does not end with a line break, so this line is not read");
    }

    // The header: one language per column; a repeated name keeps its first column.
    size_t headerWidth = 0;
    while (headerWidth < width && grid[headerWidth][0]) {
        ++headerWidth;
    }
    std::vector<size_t> columns;
    std::set<std::string> languages;
    for (size_t c = 1; c < headerWidth; ++c) {
        if (languages.insert(*grid[c][0]).second) {
            columns.push_back(c);
        } else {
            fault(0, "language \"" + *grid[c][0] + "\" appears again in column " +
                         std::to_string(c + 1) + "; its first column is kept");
        }
    }

    // The rows: each needs a key of its own, and no more cells than the header has names.
    std::vector<size_t> keyRows;
    std::map<std::string, size_t> firstRow;
    for (size_t r = 1; r + 1 < rows; ++r) {
        const std::optional<std::string>& key = grid[0][r];
        if (!key || key->empty()) {
            fault(r, "blank row or a row without a key; it is left out");
            continue;
        }
        if (auto [it, fresh] = firstRow.try_emplace(*key, r); !fresh) {
            fault(r, "key \"" + *key + "\" repeats line " + std::to_string(it->second + 1) +
                         "; the first is kept");
            continue;
        }
        if (headerWidth < width && grid[headerWidth][r]) {
            size_t cells = headerWidth;
            while (cells < width && grid[cells][r]) {
                ++cells;
            }
            fault(r, "row has " + std::to_string(cells) + " cells but the header names only " +
                         std::to_string(headerWidth) + " columns; the extra cells are left out");
        }
        keyRows.push_back(r);
    }

    for (size_t c : columns) {
        std::map<std::string, std::string>& inner = texts[*grid[c][0]];
        for (size_t r : keyRows) {
            const std::optional<std::string>& cell = grid[c][r];
            if (cell && cell->size() > engine::kMaxTextBytes) {
                // Drawn, megabytes of letters overflow the font library's stack.
                fault(r, "the " + *grid[c][0] + " text of " + engine::quoted(*grid[0][r]) +
                             " holds " + std::to_string(cell->size()) + " bytes, more than the " +
                             std::to_string(engine::kMaxTextBytes) + " a text may; it is left out");
                continue;
            }
            inner.emplace(*grid[0][r], cell.value_or(std::string()));
        }
    }
}

std::string Localizator::GetText(const std::string& fieldId, const std::string& language) {
    FillArray();
    auto lookup = [&](const std::string& column) -> const std::string* {
        auto lang = texts.find(column);
        if (lang == texts.end()) {
            return nullptr;
        }
        auto text = lang->second.find(fieldId);
        return text != lang->second.end() && !text->second.empty() ? &text->second : nullptr;
    };
    if (const std::string* text = lookup(language)) {
        return *text;
    }
    const std::string* english = lookup("English");
    // A language the table has, missing this text: English stands in, said once per text.
    if (language != "English" && texts.count(language) && log_ &&
        reported_.insert(language + "\n" + fieldId).second) {
        log_->warning(tableLabel + ": \"" + fieldId + "\" has no " + language + " text; " +
                      (english ? "showing the English" : "nor an English one"));
    }
    return english ? *english : std::string();
}

std::string Localizator::GetText(const std::string& fieldId) {
    return GetText(fieldId, services_ ? services_->systemLanguage() : std::string("Unknown"));
}

std::string Localizator::text(const std::string& key) const {
    return GetText(key, engine().app().systemLanguage());
}

void Localizator::resetForTests() {
    csvFile.clear();
    texts.clear();
    reported_.clear();
    languageDetected = false;
    tableLabel = kDefaultLabel;
}

void Localizator::onCreated() {
    // The first Localizator of a run holds the table's services for the rest of it. Later ones
    // (each level brings one) go with their scene rather than pile up, one more with every load.
    engine::AppServices* mine = &engine().app();
    keeping_ = kept_ == 0 || services_ != mine;
    services_ = mine;
    if (keeping_) {
        ++kept_;
        world().keepOnLoad(gameObject());
        log_ = &engine().log();
    }
    const engine::Resources& resources = engine().resources();
    if (auto text = resources.readText(kResource)) {
        // Another table than the one built (another resource root in the same process) is
        // built anew rather than answered from the old one.
        if (languageDetected && *text != csvFile) {
            texts.clear();
            reported_.clear();
            languageDetected = false;
        }
        csvFile = std::move(*text);
        std::error_code ec;
        tableLabel = std::filesystem::is_regular_file(resources.root() / "Languages.csv", ec)
                         ? "Languages.csv"
                         : "Languages.txt";
    } else if (!languageDetected) {
        engine().log().error(text.error().message);
    }
    FillArray(&engine().log());
}

void Localizator::onDestroyed() {
    if (keeping_) {
        --kept_;
        if (services_ == &engine().app()) {
            services_ = nullptr;
        }
        if (log_ == &engine().log()) {
            log_ = nullptr;
        }
    }
}

void LocalizedTextField::describe(engine::TypeBuilder<LocalizedTextField>& t) {
    t.field("fieldId", &LocalizedTextField::fieldId);
}

void LocalizedTextField::onStart() {
    textField = engine::Ref<engine::CanvasText>(gameObject().getComponent<engine::CanvasText>());
    if (engine::CanvasText* label = textField.get()) {
        // Read anew: the player may have changed the device's language since the table loaded.
        // A key the table lacks altogether keeps the scene's own (English) words.
        std::string text = Localizator::GetText(fieldId, engine().app().systemLanguage());
        if (!text.empty()) {
            label->setText(std::move(text));
        }
    }
}
