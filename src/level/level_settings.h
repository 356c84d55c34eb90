#pragma once
// A level's numbers as plain data for the scene; nothing reads them.

#include "platform/core/component.h"
#include "platform/data/registry.h"

class LevelSettings : public engine::Component {
  public:
    int levelNumber = 0;
    int ropes = 0;
    int rails = 0;
    int props = 0;

    // Fields for scene files.
    static void describe(engine::TypeBuilder<LevelSettings>& t) {
        t.field("levelNumber", &LevelSettings::levelNumber);
        t.field("ropes", &LevelSettings::ropes);
        t.field("rails", &LevelSettings::rails);
        t.field("props", &LevelSettings::props);
    }
};
