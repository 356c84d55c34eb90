/*
 * Links the sound and music switches to the game state and the settings store, and plays the
 * menu's sounds as the store allows. A toggle copies the button's state into a GlobalVars flag and
 * saves it; MusicManager::mute and SoundManager::PlaySound then read the store, not the flag, so
 * saving has to come before either can notice the change. AudioManager::play consults neither
 * switch itself.
 */
#include "menus/sound_controls.h"

#include "level/global_vars.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/sound/audio_source.h"
#include "platform/store/settings_store.h"
#include "platform/toolkit/ui_item.h"
#include "shared/store_keys.h"

namespace {

// Finds the game state by the object name "Scripts"; the result is null when the object or its
// component is absent, and callers have to test for that.
GlobalVars* scriptsVars(engine::World& world) {
    engine::GameObject* scripts = world.find("Scripts");
    return scripts ? scripts->getComponent<GlobalVars>() : nullptr;
}

// Both switches start the same way: the game state read afresh, the button showing its flag.
// Setting the state from code runs no OnToggle, so nothing is written here.
void startSwitch(engine::Component& self, engine::Ref<GlobalVars>& vars,
                 engine::Ref<engine::ToggleButton>& button, bool GlobalVars::*flag) {
    vars = engine::Ref<GlobalVars>(scriptsVars(self.world()));
    button =
        engine::Ref<engine::ToggleButton>(self.gameObject().getComponent<engine::ToggleButton>());
    GlobalVars* g = vars.get();
    // The error is logged once, at start. Later toggles find the same empty reference in toggled
    // and return without a word.
    if (!g) {
        self.engine().log().error("a sound switch on \"" + self.gameObject().name() +
                                  "\" finds no GlobalVars on \"Scripts\"; it does nothing");
        return;
    }
    g->load();
    if (engine::ToggleButton* b = button.get()) {
        b->setOn(g->*flag);
    }
}

// The new state into the game state, then the switches saved (nothing else: progress is
// written only by a completion).
bool toggled(engine::Ref<GlobalVars>& vars, engine::Ref<engine::ToggleButton>& button,
             bool GlobalVars::*flag) {
    GlobalVars* g = vars.get();
    engine::ToggleButton* b = button.get();
    // Both ends are needed to copy a state. The false result tells MusicButton that nothing was
    // saved, so it leaves the music alone.
    if (!g || !b) {
        return false;
    }
    g->*flag = b->isOn();
    g->saveSwitches();
    return true;
}

}  // namespace

void MusicManager::describe(engine::TypeBuilder<MusicManager>& t) {
    t.op("mute", &MusicManager::mute);
}

void MusicManager::mute() {
    auto* source = gameObject().getComponent<engine::AudioSource>();
    if (!source) {
        report_.error(*this, "MusicManager", "no AudioSource on this object; nothing to mute");
        return;
    }
    // A missing key reads as on: the music plays. A word that is neither True nor False keeps
    // what the music does now.
    const engine::SettingsStore& store = engine().store();
    const StoredSwitch read = store.hasKey(kMusicKey)
                                  ? readStoredSwitch(store, kMusicKey, !source->mute)
                                  : StoredSwitch{true, {}};
    if (!read.problem.empty()) {
        report_.error(*this, "MusicManager", read.problem);
    }
    // For a word that could not be read, the fallback was the source's present state: with mute
    // false, read.on is true and setMute(false) changes nothing. The problem has still been
    // reported above.
    source->setMute(!read.on);
}

void SoundsButton::describe(engine::TypeBuilder<SoundsButton>& t) {
    t.op("onToggle", &SoundsButton::onToggle);
}

void SoundsButton::onStart() {
    startSwitch(*this, globalVars, button, &GlobalVars::sounds);
}

void SoundsButton::onToggle() {
    toggled(globalVars, button, &GlobalVars::sounds);
}

void MusicButton::describe(engine::TypeBuilder<MusicButton>& t) {
    t.field("musicManager", &MusicButton::musicManager);
    t.op("onToggle", &MusicButton::onToggle);
}

void MusicButton::onStart() {
    startSwitch(*this, globalVars, button, &GlobalVars::music);
}

void MusicButton::onToggle() {
    // mute() takes the switch from the store, so it may run only after toggled has saved the new
    // state; called earlier, it would apply the old one.
    if (toggled(globalVars, button, &GlobalVars::music)) {
        if (MusicManager* m = musicManager.get()) {
            m->mute();
        }
    }
}

void SoundManager::describe(engine::TypeBuilder<SoundManager>& t) {
    t.field("uiItem",
            static_cast<engine::Ref<engine::UIItem> SoundManager::*>(&SoundManager::uiItem));
    t.resourceField("clickButtonSound", &SoundManager::clickButtonSound);
    t.op("PlayClickSound", &SoundManager::PlayClickSound);
    t.op("PlaySound", &SoundManager::PlaySound);
}

void SoundManager::onEnabled() {
    engine::UIItem* item = uiItem.get();
    // A handler_ of 0 means none is registered. Testing it keeps a repeated enable from adding a
    // second handler, which would play each click twice.
    if (!item || clickButtonSound.empty() || handler_ != 0) {
        return;
    }
    engine::Ref<SoundManager> self(this);
    // The handler holds a reference instead of a bare this, so a click that comes after the
    // manager is gone finds null and does nothing; one that is not live stays silent too.
    handler_ = item->addClickHandler([self] {
        if (SoundManager* s = self.get(); s && s->live()) {
            s->PlayClickSound();
        }
    });
}

void SoundManager::onDisabled() {
    if (engine::UIItem* item = uiItem.get(); item && handler_ != 0) {
        item->removeClickHandler(handler_);
    }
    // Reset even when the item no longer exists, so that the next onEnabled can register again.
    handler_ = 0;
}

void SoundManager::PlayClickSound() {
    PlaySound(clickButtonSound);
}

void SoundManager::PlaySound(const std::string& source) {
    // Read at every sound, so a changed switch counts from the next one on. An unreadable word is
    // reported and kSoundsAtStart serves as the fallback.
    const StoredSwitch read =
        readStoredSwitch(engine().store(), kSoundsKey, GlobalVars::kSoundsAtStart);
    if (!read.problem.empty()) {
        report_.error(*this, "SoundManager", read.problem);
    }
    if (read.on) {
        engine().uiAudio().play(source, gameObject().position());
    }
}

void AudioManager::play(engine::Engine& engine, std::string_view audio, engine::Vec3 point) {
    // An empty name means no sound is set, and nothing is played.
    if (!audio.empty()) {
        engine.audio().playOneShot(audio, point);
    }
}
