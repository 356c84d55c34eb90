/*
 * Passes one registry in turn to the toolkit, 2D physics, 3D physics and camera registration
 * functions, and adds AudioSource itself, directly under that name.
 */
#include "platform/register_platform.h"

#include "platform/camera/camera.h"
#include "platform/physics2d/physics2d.h"
#include "platform/physics3d/physics3d.h"
#include "platform/sound/audio_source.h"
#include "platform/toolkit/sprites.h"

void registerPlatformComponents(engine::Registry& registry) {
    engine::registerToolkit(registry);
    engine::registerPhysics2D(registry);
    engine::registerPhysics3D(registry);
    registry.add<engine::AudioSource>("AudioSource");
    engine::registerCamera(registry);
}
