#pragma once
// The game's texts in the device's language, from the comma-separated table "Languages"
// (assets/Languages.csv): the header row names the languages, every further row holds a key
// and its text in each of them. The table is read once per run and shared by every scene.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"
#include "shared/text_table.h"

namespace engine {
class AppServices;
class Log;
class CanvasText;
}  // namespace engine

// A grid of cells indexed [column][row]; a cell that no field of its row reaches is absent.
using CsvGrid = std::vector<std::vector<std::optional<std::string>>>;

class Localizator : public TextTable {
  public:
    // The table's text, as loaded from the text resource "Languages".
    static std::string csvFile;
    // Language name → key → text. A cell its row does not reach is stored as an empty text.
    static std::map<std::string, std::map<std::string, std::string>> texts;
    // True once the table has been built, or its building begun.
    static bool languageDetected;

    // The text for fieldId in the device's language: the language's column when it has a text
    // there, else the English column's (a language the table has but lacks this text in is
    // logged once per text), else empty. Builds the table first when that has not happened.
    static std::string GetText(const std::string& fieldId);
    // The same lookup for a given language name.
    static std::string GetText(const std::string& fieldId, const std::string& language);
    // Builds texts from csvFile, once per run; later calls return at once. Faults of the table
    // (a duplicate key or language, a blank row, a row wider than the header, no final line
    // break) go to log once each, naming the file and the line; the rest loads.
    static void FillArray(engine::Log* log = nullptr);
    // Cuts the whole text into cells: rows at line feeds, fields by SplitCsvLine; "" becomes ".
    static CsvGrid SplitCsvGrid(const std::string& csvText);
    // Cuts one line into fields (see the .cpp for the rules).
    static std::vector<std::string> SplitCsvLine(const std::string& line);

    // Forgets the table and the services, as at the start of a run. Tests only.
    static void resetForTests();

    // GetText in the language of this engine's device.
    std::string text(const std::string& key) const override;

  protected:
    void onCreated() override;
    void onDestroyed() override;

  private:
    // The services of the engine whose kept Localizator lives, for the device's language; null
    // when none lives (lookups then fall back to English).
    static engine::AppServices* services_;
    static int kept_;          // Localizators marked to survive scene loads, alive now
    static engine::Log* log_;  // the kept Localizator's engine log, for missing translations
    static std::set<std::string> reported_;  // language and key of those already logged
    bool keeping_ = false;
};

// Puts the text of fieldId into the CanvasText of its own object when it starts; once.
class LocalizedTextField : public engine::Component {
  public:
    std::string fieldId;
    engine::Ref<engine::CanvasText> textField;

    static void describe(engine::TypeBuilder<LocalizedTextField>& t);

  protected:
    void onStart() override;
};
