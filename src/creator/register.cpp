/*
 * Registers the creator's components and chains the test-play scene maker in front of the one the
 * registry already holds.
 */
#include "creator/register.h"

#include "creator/creator.h"

void registerCreatorComponents(engine::Registry& registry) {
    registry.add<CreatePanel>("CreatePanel");
    registry.add<LevelEditor>("LevelEditor");
    registry.add<TestPlay>("TestPlay");
    // The test-play scene first; every other scene is the level makers' as before.
    engine::Registry::SceneMaker levels = registry.sceneMaker();
    // Must run after the level maker is set: levels is a copy of whatever the registry holds now.
    registry.setSceneMaker([levels](std::string_view name, const engine::Resources& resources)
                               -> std::optional<engine::Result<engine::Registry::MadeScene>> {
        if (auto made = makeTestPlayScene(name, resources)) {
            return made;
        }
        return levels ? levels(name, resources) : std::nullopt;
    });
}
