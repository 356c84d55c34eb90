/*
 * Gives the toolkit's components the field and operation names that scene data uses, and turns an
 * anchor and a pixel size into a placed rectangle. The describe() functions share the common
 * sprite fields through two templates, and registerToolkit() enters the types in the registry. A
 * RectSprite's start and its setDimensions() both end in followCollider(), which recomputes the
 * box collider from dimensions, anchor and the world's pixel scale.
 */
#include "platform/toolkit/sprites.h"
#include "platform/camera/toolkit_camera.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/physics3d/physics3d.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"

namespace engine {

namespace {
template <class T>
void describeBase(TypeBuilder<T>& t) {
    t.field("collection", &T::collection);
    t.field("sprite", &T::sprite);
    t.field("color", &T::color);
    t.field("scale", &T::scale);
    t.field("sortingOrder", &T::sortingOrder);
    // setSprite is inherited, so &T::setSprite is a member pointer of BaseSprite; the cast turns
    // it into one of T, the type being described.
    t.op("setSprite", static_cast<void (T::*)(const std::string&)>(&T::setSprite));
}
}  // namespace

Anchor anchorFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, Anchor> kNames[] = {
        {"LowerLeft", Anchor::LowerLeft},       {"LowerCenter", Anchor::LowerCenter},
        {"LowerRight", Anchor::LowerRight},     {"MiddleLeft", Anchor::MiddleLeft},
        {"MiddleCenter", Anchor::MiddleCenter}, {"MiddleRight", Anchor::MiddleRight},
        {"UpperLeft", Anchor::UpperLeft},       {"UpperCenter", Anchor::UpperCenter},
        {"UpperRight", Anchor::UpperRight}};
    for (const auto& [n, a] : kNames) {
        if (n == name) {
            return a;
        }
    }
    return Anchor::MiddleCenter;
}

Vec2 centreFromAnchor(Anchor anchor, Vec2 size) {
    // Depends on Anchor listing its values in rows of three, lower row first and left to right;
    // reordering the enum breaks this. UpperLeft is 6, so col 0 and row 2: a 100 by 32 rectangle
    // has its centre at (50, -16), right of and below its anchor point.
    const int col = static_cast<int>(anchor) % 3;  // 0 left, 1 centre, 2 right
    const int row = static_cast<int>(anchor) / 3;  // 0 lower, 1 middle, 2 upper
    return {(1 - col) * size.x * 0.5f, (1 - row) * size.y * 0.5f};
}

void RectSprite::setDimensions(Vec2 d) {
    dimensions = d;
    followCollider();
}

// Dimensions filled in as a plain field don't pass through setDimensions(), so the collider
// catches up with them here.
void RectSprite::onStart() {
    followCollider();
}

// Keeps the object's GUI collider on the sprite's rectangle, so what is drawn is what is
// clicked. Only touches the collider when the rectangle changed: a resize rebuilds its shape.
void RectSprite::followCollider() const {
    auto* box = createBoxCollider ? gameObject().getComponent<BoxCollider3D>() : nullptr;
    // Written as !(x > 0) so that NaN is refused along with zero and negative sizes; the collider
    // then keeps its last shape.
    if (!box || !(dimensions.x > 0) || !(dimensions.y > 0)) {
        return;
    }
    const float p = pixelScale(world());
    // With a pixel scale of 50, 100 by 32 sprite pixels become 2 by 0.64 units, and a MiddleLeft
    // anchor puts the centre at (1, 0).
    const Vec2 size = dimensions * (1 / p);
    const Vec2 centre = centreFromAnchor(anchorFromName(anchor), size);
    if (box->size.x != size.x || box->size.y != size.y) {
        box->setSize({size.x, size.y, box->size.z});
    }
    if (box->center.x != centre.x || box->center.y != centre.y) {
        box->setCenter({centre.x, centre.y, box->center.z});
    }
}

void Sprite::describe(TypeBuilder<Sprite>& t) {
    describeBase(t);
}

namespace {
template <class T>
void describeRect(TypeBuilder<T>& t) {
    describeBase(t);
    t.field("dimensions", &T::dimensions);
    t.field("anchor", &T::anchor);
    t.field("createBoxCollider", &T::createBoxCollider);
}
}  // namespace

void TiledSprite::describe(TypeBuilder<TiledSprite>& t) {
    describeRect(t);
}

void SlicedSprite::describe(TypeBuilder<SlicedSprite>& t) {
    describeRect(t);
    t.field("borderLeft", &SlicedSprite::borderLeft);
    t.field("borderBottom", &SlicedSprite::borderBottom);
    t.field("borderRight", &SlicedSprite::borderRight);
    t.field("borderTop", &SlicedSprite::borderTop);
    t.field("borderOnly", &SlicedSprite::borderOnly);
}

void ClippedSprite::describe(TypeBuilder<ClippedSprite>& t) {
    describeBase(t);
    t.field("clipBottomLeft", &ClippedSprite::clipBottomLeft);
    t.field("clipTopRight", &ClippedSprite::clipTopRight);
    t.field("createBoxCollider", &ClippedSprite::createBoxCollider);
}

void TextMesh::describe(TypeBuilder<TextMesh>& t) {
    t.field("text", &TextMesh::text);
    t.field("color", &TextMesh::color);
    t.field("size", &TextMesh::size);
    t.field("anchor", &TextMesh::anchor);
    t.field("sortingOrder", &TextMesh::sortingOrder);
    t.op("setText", &TextMesh::setText);
}

void StaticSpriteBatcher::describe(TypeBuilder<StaticSpriteBatcher>& t) {
    t.field("sortingOrder", &StaticSpriteBatcher::sortingOrder);
    t.op("build", &StaticSpriteBatcher::build);
}

void LineRenderer::describe(TypeBuilder<LineRenderer>& t) {
    // The registered name differs from the member: positionCount sets initialPositionCount.
    t.field("positionCount", &LineRenderer::initialPositionCount);
    t.field("width", &LineRenderer::width);
    t.field("color", &LineRenderer::color);
    t.field("sortingOrder", &LineRenderer::sortingOrder);
}

// The strings are the keys scene data uses, so changing one cuts off scenes that name it. UIInput
// has no describe() and goes in through addPlain().
void registerToolkit(Registry& registry) {
    registry.add<TextMesh>("TextMesh");
    registry.add<TiledSprite>("TiledSprite");
    registry.add<Sprite>("Sprite");
    registry.add<SlicedSprite>("SlicedSprite");
    registry.add<ClippedSprite>("ClippedSprite");
    registry.add<StaticSpriteBatcher>("StaticSpriteBatcher");
    registry.add<LineRenderer>("LineRenderer");
    registry.add<ToggleButton>("ToggleButton");
    registry.add<CameraAnchor>("CameraAnchor");
    registry.add<CanvasText>("CanvasText");
    registry.add<UIItem>("UIItem");
    registry.addPlain<UIInput>("UIInput");
}

}  // namespace engine
