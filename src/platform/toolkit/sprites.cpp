#include "platform/toolkit/sprites.h"

#include "platform/core/world.h"

namespace engine {

void ToolkitCamera::describe(TypeBuilder<ToolkitCamera>& t) {
    t.field("pixelsPerMeter", &ToolkitCamera::pixelsPerMeter);
    t.field("zoomFactor", &ToolkitCamera::zoomFactor);
}

float pixelScale(const World& world) {
    for (GameObject* root : world.roots()) {
        if (auto* cam = root->getComponentInChildren<ToolkitCamera>();
            cam && cam->pixelsPerMeter > 0 && std::isfinite(cam->pixelsPerMeter)) {
            return cam->pixelsPerMeter;
        }
    }
    return 100.0f;
}

void TiledSprite::describe(TypeBuilder<TiledSprite>& t) {
    t.field("sprite", &TiledSprite::sprite);
    t.field("dimensions", &TiledSprite::dimensions);
    t.field("anchor", &TiledSprite::anchor);
    t.field("color", &TiledSprite::color);
}

void Sprite::describe(TypeBuilder<Sprite>& t) {
    t.field("sprite", &Sprite::sprite);
    t.field("color", &Sprite::color);
    t.field("scale", &Sprite::scale);
}

void registerToolkit(Registry& registry) {
    registry.add<ToolkitCamera>("ToolkitCamera");
    registry.add<TiledSprite>("TiledSprite");
    registry.add<Sprite>("Sprite");
}

}  // namespace engine
