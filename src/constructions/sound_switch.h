#pragma once
// What a bridge element asks of the game state before it makes a sound: the sound-effects
// switch. The game state implements it, so elements need nothing else of the level.

#include "platform/core/component.h"

class SoundSwitch : public engine::Component {
  public:
    // True while element sounds (placing, breaking) are on.
    virtual bool soundsOn() const = 0;
};
