#pragma once
// The sound-effects and music switches, the music player that follows the stored choice,
// the click sound of a UI item and a one-shot clip at a position.

#include <string>
#include <string_view>

#include "constructions/report_once.h"
#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"
#include "platform/toolkit/ui_controls.h"

class GlobalVars;
namespace engine {
class Engine;
class ToggleButton;
}  // namespace engine

// Mutes the audio source on its own object when "music" reads as false; a missing key
// unmutes it. Applies the stored choice when it starts, so a scene starts muted.
class MusicManager : public engine::Component {
  public:
    void mute();
    static void describe(engine::TypeBuilder<MusicManager>& t);

  protected:
    void onStart() override { mute(); }

  private:
    ReportOnce report_;
};

// The sound-effects switch: shows "sounds" from the game state and saves each toggle.
class SoundsButton : public engine::Component {
  public:
    engine::Ref<engine::ToggleButton> button;
    engine::Ref<GlobalVars> globalVars;

    // Bound to the toggle button's OnToggle.
    void onToggle();
    static void describe(engine::TypeBuilder<SoundsButton>& t);

  protected:
    void onStart() override;
};

// The music switch: the same with "music", then the music player follows at once.
class MusicButton : public engine::Component {
  public:
    engine::Ref<GlobalVars> globalVars;
    engine::Ref<engine::ToggleButton> button;
    engine::Ref<MusicManager> musicManager;

    void onToggle();
    static void describe(engine::TypeBuilder<MusicButton>& t);

  protected:
    void onStart() override;
};

// Plays clickButtonSound on every click of its UI item while enabled, when sound effects are
// on by the store at that moment.
class SoundManager : public engine::UIItemControl {
  public:
    std::string clickButtonSound;  // clip resource path without extension

    void PlayClickSound();
    void PlaySound(const std::string& source);
    static void describe(engine::TypeBuilder<SoundManager>& t);

  protected:
    void onEnabled() override;
    void onDisabled() override;

  private:
    int handler_ = 0;
    ReportOnce report_;
};

class AudioManager : public engine::Component {
  public:
    // Plays a clip once at a world position, whatever the sound switch says.
    static void play(engine::Engine& engine, std::string_view audio, engine::Vec3 point);
};
