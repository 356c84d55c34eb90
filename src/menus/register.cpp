/*
 * Enters the menus' component types in the registry, each under a string equal to its class name.
 * The strings are separate literals, so renaming a class does not change the name it is registered
 * under.
 */
#include "menus/register.h"

#include "menus/app_buttons.h"
#include "menus/localizator.h"
#include "menus/menu_back_key.h"
#include "menus/message_controller.h"
#include "menus/page_strip.h"
#include "menus/screen_helpers.h"
#include "menus/selection_buttons.h"
#include "menus/sound_controls.h"

void registerMenuComponents(engine::Registry& registry) {
    registry.add<MessageController>("MessageController");
    registry.add<LevelButton>("LevelButton");
    registry.add<LevelButtonStars>("LevelButtonStars");
    registry.add<TimedHint>("TimedHint");
    registry.add<VehicleButton>("VehicleButton");
    registry.add<SoundsButton>("SoundsButton");
    registry.add<MusicButton>("MusicButton");
    registry.add<MusicManager>("MusicManager");
    registry.add<SoundManager>("SoundManager");
    // addPlain takes the type without a describe function: sound_controls.cpp defines none for
    // AudioManager, while MessageController and the other types added with add there and in the
    // list files have one.
    registry.addPlain<AudioManager>("AudioManager");
    registry.add<TKOffsetChange>("TKOffsetChange");
    registry.add<GameUrlButton>("GameUrlButton");
    registry.add<OurGames>("OurGames");
    registry.add<MenuBackKey>("MenuBackKey");
    registry.add<PageStrip>("PageStrip");
    registry.addPlain<Localizator>("Localizator");
    registry.add<LocalizedTextField>("LocalizedTextField");
    registry.add<FullscreenButton>("FullscreenButton");
    registry.addPlain<QuitButton>("QuitButton");
    registry.add<QuitQuestion>("QuitQuestion");
}
