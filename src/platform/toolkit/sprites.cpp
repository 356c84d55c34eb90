#include "platform/toolkit/sprites.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/toolkit/ui_item.h"

namespace engine {

void ToolkitCamera::describe(TypeBuilder<ToolkitCamera>& t) {
    t.field("pixelsPerMeter", &ToolkitCamera::pixelsPerMeter);
    t.field("zoomFactor", &ToolkitCamera::zoomFactor);
}

Vec2 ToolkitCamera::viewHalfExtents(Vec2 screenPixels) const {
    const bool usable = screenPixels.x > 0 && screenPixels.y > 0 && std::isfinite(screenPixels.x) &&
                        std::isfinite(screenPixels.y);
    const Vec2 screen = usable ? screenPixels : kDefaultScreen;
    const float zoom = zoomFactor > 0 && std::isfinite(zoomFactor) ? zoomFactor : 1.0f;
    const float yMax = kDesignHeight / 2 / pixelScale(this) / zoom;
    return {yMax * screen.x / screen.y, yMax};
}

ToolkitCamera* findToolkitCamera(const World& world) {
    for (GameObject* root : world.roots()) {
        if (auto* cam = root->getComponentInChildren<ToolkitCamera>()) {
            return cam;
        }
    }
    return nullptr;
}

float pixelScale(const ToolkitCamera* cam) {
    return cam && cam->pixelsPerMeter > 0 && std::isfinite(cam->pixelsPerMeter)
               ? cam->pixelsPerMeter
               : 100.0f;
}

float pixelScale(const World& world) {
    return pixelScale(findToolkitCamera(world));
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

void TextMesh::describe(TypeBuilder<TextMesh>& t) {
    t.field("text", &TextMesh::text);
    t.field("color", &TextMesh::color);
    t.field("size", &TextMesh::size);
}

void registerToolkit(Registry& registry) {
    registry.add<TextMesh>("TextMesh");
    registry.add<ToolkitCamera>("ToolkitCamera");
    registry.add<TiledSprite>("TiledSprite");
    registry.add<Sprite>("Sprite");
    registry.add<UIItem>("UIItem");
    registry.addPlain<UIInput>("UIInput");
}

}  // namespace engine
