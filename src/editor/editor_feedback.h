#pragma once
// What the level's controls tell a player while building: the selected tool's button is
// lit, a tool with nothing left looks spent and shakes when it is asked for, and a short
// hint says why a gesture did nothing (too short, a duplicate, none left, the longest
// reach) or, after a run that failed, why it failed and that the player can try again. The
// hints are the level's "… hint" labels, shown by making their text opaque and hidden by
// making it clear.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "constructions/element_kind.h"
#include "editor/run_watch.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"

class Level;
namespace engine {
class BaseSprite;
class CanvasText;
class World;
}  // namespace engine

class EditorFeedback {
  public:
    enum class Hint { TooShort, Duplicate, NoneLeft, Longest, TryAgain, Count };
    // Where a hint's label is found, by object name.
    static const char* labelName(Hint hint);

    static constexpr engine::Color kSelected{1, 0.86f, 0.4f, 1};
    static constexpr engine::Color kSpent{0.5f, 0.5f, 0.5f, 0.55f};
    // How long a shake and a hint after a gesture last, seconds.
    static constexpr float kShakeTime = 0.35f;
    static constexpr float kHintTime = 1.6f;

    // Takes the element-kind buttons and the hint labels of the scene; missing ones are left
    // out and the rest still work.
    void find(engine::World& world);
    // One frame: lights the selected tool, greys spent ones, shakes the button of a kind the
    // level refused since the last frame (none left: it says so while building), moves shakes
    // on and fades hints whose time is up. dt in seconds.
    void update(std::optional<ElementKind> selected, const Level* level, float dt);
    // The tool chosen now, with what is left of its allowance: a newly chosen kind with none
    // left in build mode shakes and says so.
    void toolChosen(std::optional<ElementKind> tool, std::optional<int> remaining, bool building);
    // The button of kind shakes for kShakeTime.
    void shake(ElementKind kind);
    // Shows hint for seconds (hiding every other); 0 keeps it only until the next update.
    void show(Hint hint, float seconds = kHintTime);
    void hide(Hint hint);
    // The hint shown now, if any.
    std::optional<Hint> shown() const;
    // Undo and redo look usable only while there is something to take back or do again; the
    // "Undo button" and "Redo button" are greyed (kSpent, their arrows faded) otherwise.
    void history(bool canUndo, bool canRedo);
    // Whether the undo or redo button looks usable now.
    bool undoLooksOn() const { return undo_.on; }
    bool redoLooksOn() const { return redo_.on; }
    // "Try again" with the reason of a failed run ("Fell into the gap. Try again"), in the
    // player's language, kept until clearVerdict.
    void showVerdict(const RunVerdict& verdict);
    void clearVerdict();
    // The verdict on show, if any.
    const std::optional<RunVerdict>& verdict() const { return verdict_; }
    // The store of texts: the key of a failure's words and their English.
    static const char* verdictKey(RunFailure failure);
    static const char* verdictEnglish(RunFailure failure);
    // Where the icon of kind's button sits now relative to where it rests (a shake moves it).
    float shakeOffset(ElementKind kind) const;

  private:
    struct Tool {
        engine::Ref<engine::BaseSprite> face;
        engine::ObjectRef icon;
        engine::Vec3 iconRest;
        engine::Color normal;
        float shaking = 0;  // seconds of shake left
        float offset = 0;
    };
    struct HistoryButton {
        engine::Ref<engine::BaseSprite> face, icon;
        engine::Color normal, iconNormal;
        bool on = true;
    };
    static void setLook(HistoryButton& b, bool on);
    HistoryButton undo_, redo_;
    struct Label {
        engine::Ref<engine::CanvasText> text;
        engine::ObjectRef backing;  // the plate behind the words, shown with them
        float alpha = 1;            // the label's own opacity when shown
        float left = 0;             // seconds left to show; below 0 hidden
        bool held = false;          // shown for this frame only
    };
    void setVisible(Label& l, bool visible);

    std::vector<Tool> tools_;  // by ElementKind, Remove included
    std::optional<ElementKind> lastTool_;
    int refusalsSeen_ = 0;
    std::array<Label, static_cast<size_t>(Hint::Count)> labels_{};
    std::optional<RunVerdict> verdict_;
    std::array<std::string, std::size(kRunFailureWords)>
        verdictTexts_;  // by RunFailure, in the player's language
};
