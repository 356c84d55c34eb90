/*
 * Runs the panel that lists the player's saved levels page by page and acts on the chosen row.
 * refresh reloads the list from the store, brings page_ into range and fills the rows; at then
 * turns a row number into a level for edit, play, share and remove. New, edited and played levels
 * are handed on through creatorSession, which is filled before the next scene is loaded. Adding or
 * deleting a level goes through the store and, if the panel stays open, ends in refresh.
 */
#include <algorithm>

#include "creator/creator.h"
#include "creator/creator_words.h"
#include "level/level_code.h"
#include "platform/app/services.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"

using creator::setText;
using creator::words;

void CreatePanel::describe(engine::TypeBuilder<CreatePanel>& t) {
    t.field("panel", &CreatePanel::panel);
    t.field("covered", &CreatePanel::covered);
    t.field("message", &CreatePanel::message);
    t.op("open", &CreatePanel::open);
    t.op("back", &CreatePanel::back);
    t.op("newLevel", &CreatePanel::newLevel);
    t.op("importCode", &CreatePanel::importCode);
    t.op("previousPage", &CreatePanel::previousPage);
    t.op("nextPage", &CreatePanel::nextPage);
    t.op("edit", &CreatePanel::edit);
    t.op("play", &CreatePanel::play);
    t.op("share", &CreatePanel::share);
    t.op("remove", &CreatePanel::remove);
}

SavedLevels CreatePanel::store() {
    return creator::savedLevels(engine());
}

void CreatePanel::onStart() {
    // The request is cleared as it is met, so a later start does not open the panel again unless
    // it is set anew.
    if (creatorSession().openPanel) {
        creatorSession().openPanel = false;
        open();
    }
}

void CreatePanel::onUpdate() {
    const auto* input = engine().system<engine::InputSystem>();
    if (showing() && input && input->input().backPressed()) {
        back();
    }
}

bool CreatePanel::showing() const {
    const engine::GameObject* p = panel.get();
    return p && p->activeSelf();
}

void CreatePanel::open() {
    if (engine::GameObject* p = panel.get()) {
        p->setActive(true);
    }
    if (engine::GameObject* c = covered.get()) {
        c->setActive(false);
    }
    // Forgets a first delete tap made before the panel was closed, so reopening it asks again.
    deleteAsked_ = -1;
    refresh();
}

void CreatePanel::back() {
    if (engine::GameObject* p = panel.get()) {
        p->setActive(false);
    }
    if (engine::GameObject* c = covered.get()) {
        c->setActive(true);
    }
}

void CreatePanel::refresh() {
    levels_ = store().load();
    // Rounds up, with at least one page: if kRows were 5, 11 levels would give (11 + 4) / 5 = 3
    // pages, and an empty list 0, raised to 1.
    const int pages = std::max(1, (int(levels_.size()) + kRows - 1) / kRows);
    // Callers may leave page_ out of range and rely on this: stepping past either end stays on the
    // first or last page, and deleting the last page's only level falls back to the page before.
    page_ = std::clamp(page_, 0, pages - 1);
    engine::GameObject* p = panel.get();
    if (!p) {
        return;
    }
    for (int row = 0; row < kRows; ++row) {
        // Scene rows are named from 1 while row counts from 0, so row 0 is "Row 1".
        engine::GameObject* r = p->findChild("Row " + std::to_string(row + 1));
        if (!r) {
            continue;
        }
        const SavedLevel* level = at(row);
        r->setActive(level != nullptr);
        if (level) {
            setText(r->findChild("Name"), level->name);
            if (engine::GameObject* v = r->findChild("Verified")) {
                v->setActive(level->verified());
            }
        }
    }
    if (engine::GameObject* e = p->findChild("Empty")) {
        e->setActive(levels_.empty());
    }
    for (const char* name : {"Previous page button", "Next page button"}) {
        if (engine::GameObject* b = p->findChild(name)) {
            b->setActive(pages > 1);
        }
    }
}

// If kRows were 5, row 1 on page_ 2 would be level 2 * 5 + 1 = 11. A row outside the page or past
// the end of the list gives nullptr. The pointer leads into levels_, so it must not be used after
// refresh has reloaded the list.
const SavedLevel* CreatePanel::at(int row) const {
    const size_t i = size_t(page_ * kRows + row);
    return row >= 0 && row < kRows && i < levels_.size() ? &levels_[i] : nullptr;
}

void CreatePanel::say(const std::string& key, const std::string& english) {
    message_.show(*this, message.get(), words(world(), key, english));
}

void CreatePanel::previousPage() {
    --page_;
    refresh();
}

void CreatePanel::nextPage() {
    ++page_;
    refresh();
}

void CreatePanel::newLevel() {
    SavedLevels saved = store();
    const std::string name = saved.freshName(words(world(), "create_level_name", "My level"));
    LevelDraft draft;
    // The level is stored before the editor opens, so the session has an id from the start. The
    // description is taken here, ahead of the move of draft into the session below.
    const auto id = saved.add(name, draft.description());
    if (!id) {
        say("create_full", "No room for more levels: delete one first");
        return;
    }
    CreatorSession& s = creatorSession();
    s.id = *id;
    s.name = name;
    s.draft = std::move(draft);
    engine().loadScene(kEditorScene);
}

void CreatePanel::edit(int row) {
    const SavedLevel* level = at(row);
    if (!level) {
        return;
    }
    std::vector<std::string> problems;
    LevelDraft draft = LevelDraft::fromDescription(level->level, &problems);
    // Problems in the stored description are logged under the level's key but do not stop the
    // edit: the editor opens with the draft that was read.
    for (const std::string& p : problems) {
        engine().log().error(SavedLevels::key(level->id) + ": " + p);
    }
    CreatorSession& s = creatorSession();
    s.id = level->id;
    s.name = level->name;
    s.draft = std::move(draft);
    engine().loadScene(kEditorScene);
}

void CreatePanel::play(int row) {
    const SavedLevel* level = at(row);
    if (!level) {
        return;
    }
    CreatorSession& s = creatorSession();
    s.id = level->id;
    s.name = level->name;
    // Unlike edit, this leaves the session without a draft and passes on a copy of the stored
    // description instead.
    s.draft.reset();
    s.fromEditor = false;
    s.playing = level->level;
    store().lendDesign(level->id);
    engine().loadScene(kTestPlayScene);
}

void CreatePanel::share(int row) {
    const SavedLevel* level = at(row);
    if (!level) {
        return;
    }
    // The check comes before encoding, so an unverified level never reaches the clipboard from
    // here.
    if (!level->verified()) {
        say("create_share_verify", "Complete your level first: then it can be shared");
        return;
    }
    const std::string code = leveldata::encodeLevel(level->level);
    if (engine().app().copyText(code)) {
        say("create_copied", "Level code copied: paste it to a friend");
    } else {
        say("create_no_clipboard", "This device has no clipboard to copy the code to");
    }
}

void CreatePanel::remove(int row) {
    const SavedLevel* level = at(row);
    if (!level) {
        return;
    }
    // Deleting takes two taps on the same level. The id is remembered rather than the row, so
    // turning pages in between cannot redirect the second tap. Tapping 7, 9, 7 deletes nothing, as
    // each tap replaces the remembered id; one more tap on 7 deletes it.
    if (deleteAsked_ != level->id) {
        deleteAsked_ = level->id;
        say("create_delete_again", "Tap delete again to delete this level");
        return;
    }
    deleteAsked_ = -1;
    store().remove(level->id);
    refresh();
}

void CreatePanel::importCode() {
    const std::optional<std::string> text = engine().app().clipboardText();
    if (!text || text->empty()) {
        say("create_import_empty", "Copy a level code first then tap Import");
        return;
    }
    // A code pasted from a message often comes with spaces or a line break around it.
    std::string code = *text;
    const size_t b = code.find_first_not_of(" \t\r\n");
    const size_t e = code.find_last_not_of(" \t\r\n");
    // For " AB\n" b is 1 and e is 2, so two characters are kept from position 1. Text of blanks
    // alone has no b and becomes an empty code, which goes through decodeLevel like the rest.
    code = b == std::string::npos ? std::string() : code.substr(b, e - b + 1);
    auto shared = leveldata::decodeLevel(code);
    if (!shared) {
        // The decoder's exact reason goes to the log, while the player gets a plain message.
        engine().log().error("Import: " + shared.error().message);
        say("create_import_bad", "That is no level code (it may be cut short)");
        return;
    }
    SavedLevels saved = store();
    const auto id = saved.add(
        saved.freshName(words(world(), "create_imported_name", "Friend's level")), shared->level);
    if (!id) {
        say("create_full", "No room for more levels: delete one first");
        return;
    }
    say("create_imported", "Level imported");
    page_ = 1 << 20;  // the last page, where the new level is
    // Reloads the list with the new level in it and clamps the oversized page_ to the real last
    // page.
    refresh();
}
