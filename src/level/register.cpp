/*
 * Gives the registry the level scene maker and the level's component types, each under a text name
 * equal to its class name.
 */
#include "level/register.h"

#include "level/back_key.h"
#include "level/button_events.h"
#include "level/finish.h"
#include "level/global_vars.h"
#include "level/in_game_menu.h"
#include "level/level.h"
#include "level/level_builder.h"
#include "level/level_settings.h"
#include "level/panel_shade.h"
#include "level/plane_construction.h"
#include "level/smooth_follow.h"
#include "level/stars.h"
#include "level/teaching_tip.h"
#include "level/vehicle.h"

void registerLevelComponents(engine::Registry& registry) {
    // A level with a description is built from it (Levels/LevelN.json).
    registry.setSceneMaker(leveldata::makeLevelScene);
    registry.add<GlobalVars>("GlobalVars");
    registry.add<ButtonEvents>("ButtonEvents");
    registry.add<InGameMenu>("InGameMenu");
    registry.add<Level>("Level");
    registry.add<PlaneConstruction>("PlaneConstruction");
    registry.add<LevelSettings>("LevelSettings");
    registry.add<Vehicle>("Vehicle");
    // Some classes, such as this one, CenterOfMass and CameraZoom, have no include above under
    // their own name.
    registry.add<EngineSound>("EngineSound");
    registry.add<CenterOfMass>("CenterOfMass");
    registry.add<Finish>("Finish");
    registry.add<SmoothFollow>("SmoothFollow");
    registry.add<CameraZoom>("CameraZoom");
    // The one type here added through addPlain instead of add.
    registry.addPlain<BackKey>("BackKey");
    registry.add<LevelStars>("LevelStars");
    registry.add<TeachingTip>("TeachingTip");
    registry.add<PanelShade>("PanelShade");
}
