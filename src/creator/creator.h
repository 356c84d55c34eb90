#pragma once
// "Create": the player's own levels. CreatePanel is the main menu's list of them (New, Import,
// and per level Edit, Play, Share, Delete); LevelEditor is the editor screen ("Level editor":
// a grid on the backdrop, the tools, the allowances, undo, test-play); TestPlay rides along in
// the level screen a test-play builds, with the way back and the author's completion, which
// verifies the level and gives it its par.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "creator/level_draft.h"
#include "creator/saved_levels.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/routine.h"
#include "platform/data/registry.h"

// The scenes of this folder.
inline constexpr const char* kEditorScene = "Level editor";
inline constexpr const char* kTestPlayScene = "Test play";

// What lives across the scenes of one session of making: the level open in the editor (its
// undo steps too, so a test-play comes back to the same editor), and where a test-play returns.
struct CreatorSession {
    int id = 0;  // the saved level (SavedLevels) being edited or played
    std::string name;
    std::optional<LevelDraft> draft;  // while the editor or its test-play is open
    bool fromEditor = false;          // the test-play returns to the editor, else to the panel
    bool openPanel = false;           // the main menu opens on the Create panel
    std::optional<nlohmann::json> playing;  // the description the test-play scene builds
};
CreatorSession& creatorSession();

// Shows text on the CanvasText of message for a few seconds (and keeps it for tests).
class CreatorMessage {
  public:
    void show(engine::Component& owner, engine::GameObject* message, const std::string& text);
    const std::string& last() const { return last_; }

  private:
    std::string last_;
};

class CreatePanel : public engine::Component {
  public:
    static constexpr int kRows = 3;  // levels per page

    engine::ObjectRef panel;  // "UI/Create": rows "Row 1".."Row 3", each with "Name" and "Verified"
    engine::ObjectRef covered;  // the main menu's first panel, hidden while the list shows
    engine::ObjectRef message;  // a CanvasText for what a button did

    void open();
    void back();
    void newLevel();
    void importCode();
    void previousPage();
    void nextPage();
    // Per row of the page shown (0 to kRows - 1).
    void edit(int row);
    void play(int row);
    void share(int row);
    void remove(int row);  // asks first: a second tap on the same row deletes

    bool showing() const;
    const std::vector<SavedLevel>& levels() const { return levels_; }
    int page() const { return page_; }
    const std::string& lastMessage() const { return message_.last(); }

    static void describe(engine::TypeBuilder<CreatePanel>& t);

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    std::vector<SavedLevel> levels_;
    int page_ = 0;
    int deleteAsked_ = -1;  // the level id whose delete waits for a second tap
    CreatorMessage message_;

    SavedLevels store();
    void refresh();
    const SavedLevel* at(int row) const;
    void say(const std::string& key, const std::string& english);
};

class LevelEditor : public engine::Component {
  public:
    enum class Tool { Ground, Water, Pivot, Platform, Spawn, Flag, Erase };

    engine::ObjectRef camera;    // the canvas camera
    engine::ObjectRef gui;       // the controls' camera; a press on a "GUI" collider is no edit
    engine::ObjectRef canvas;    // drawn objects of the level go under it
    engine::ObjectRef message;   // a CanvasText
    engine::ObjectRef toolMark;  // moved over the chosen tool's button
    std::vector<engine::ObjectRef> tools;                  // the tool buttons, in Tool's order
    engine::ObjectRef railsCount, propsCount, ropesCount;  // TextMesh counts
    engine::ObjectRef vehicleIcon;                         // a Sprite showing the vehicle
    engine::ObjectRef title;                               // the level's name (CanvasText)
    // The camera's background under each backdrop (LevelDraft::kBackdrops).
    engine::Color meadowSky, duskSky, winterSky;

    void toolGround() { choose(Tool::Ground); }
    void toolWater() { choose(Tool::Water); }
    void toolPivot() { choose(Tool::Pivot); }
    void toolPlatform() { choose(Tool::Platform); }
    void toolSpawn() { choose(Tool::Spawn); }
    void toolFlag() { choose(Tool::Flag); }
    void toolErase() { choose(Tool::Erase); }
    // Each tap raises the allowance by one, and past the most back to none.
    void moreRails() { cycle("rails"); }
    void moreProps() { cycle("props"); }
    void moreRopes() { cycle("ropes"); }
    void nextVehicle();
    void nextBackdrop();
    void undo();
    void redo();
    void testPlay();
    void back();

    // A press at world cell from and a release at to, as the canvas takes them.
    void apply(int fromX, int fromY, int toX, int toY);
    Tool tool() const { return tool_; }
    LevelDraft& draft();
    const std::string& lastMessage() const { return message_.last(); }

    static void describe(engine::TypeBuilder<LevelEditor>& t);

  protected:
    void onStart() override;
    void onUpdate() override;

  private:
    Tool tool_ = Tool::Ground;
    bool pressed_ = false;
    int pressX_ = 0, pressY_ = 0;
    CreatorMessage message_;
    std::vector<engine::ObjectRef> drawn_;
    engine::ObjectRef preview_;  // what letting go now would change, while a press lasts

    void choose(Tool t);
    void cycle(const std::string& kind);
    void changed();
    void redraw();
    void showPreview(int x, int y);
    void save();
    bool overControl() const;
    // The grid cell under a screen point: false beyond the canvas unless clamp, which takes the
    // nearest cell on it.
    bool cellAt(engine::Vec2 pixels, int& x, int& y, bool clamp) const;
};

class TestPlay : public engine::Component {
  public:
    // Back where the test-play came from, the level unchanged.
    void backToEditor();
    // The elements of the last completion (0 before one).
    int completedWith() const { return completedWith_; }
    static void describe(engine::TypeBuilder<TestPlay>& t);

  protected:
    void onStart() override;
    void onDestroyed() override;

  private:
    void completed();
    int completedWith_ = 0;
};

// The scene maker of kTestPlayScene: the level builder's scene of the session's level (as a
// shared level plays: level 0, no next level), with TestPlay and its back button.
std::optional<engine::Result<engine::Registry::MadeScene>> makeTestPlayScene(
    std::string_view name, const engine::Resources& resources);
