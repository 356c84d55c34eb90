/*
 * Copies the look and placement of three child sprites into plain entries, then hands them to the
 * batcher to build. FillBatchedSprite both reads and destroys a child, so each can be converted
 * just once, and built_ guards the whole path.
 */
#include "constructions/dynamic_batcher.h"

#include "constructions/element_kind.h"
#include "platform/core/world.h"
#include "platform/physics3d/physics3d.h"

using engine::BatchedSprite;
using engine::GameObject;

void DynamicBatcher::describe(engine::TypeBuilder<DynamicBatcher>& t) {
    t.field("batcher", &DynamicBatcher::batcher);
    t.op("build", &DynamicBatcher::build);
}

void DynamicBatcher::build() {
    engine::StaticSpriteBatcher* b = batcher.get();
    // The children are gone after the first bake; a second one would only empty the batch.
    if (!b || built_) {
        return;
    }
    // Set only once a batcher is present, so a call made without one leaves the children alone and
    // a later call can still bake.
    built_ = true;
    const engine::Mat4 m = b->gameObject().worldToLocalMatrix();
    const GameObject& self = gameObject();
    std::vector<BatchedSprite> entries;
    entries.reserve(3);
    for (const char* part : {kMiddlePart, kBeginPivotPart, kEndPivotPart}) {
        // A missing child still adds a default entry, so the others keep their index.
        entries.push_back(FillBatchedSprite(self.findChild(part), m));
    }
    b->batchedSprites = std::move(entries);
    b->build();
}

BatchedSprite DynamicBatcher::FillBatchedSprite(GameObject* go,
                                                const engine::Mat4& batcherWorldToLocal) {
    BatchedSprite e;
    if (!go) {
        return e;
    }
    // These fields are shared by the sprite types; the chain further down adds what is particular
    // to one type.
    if (const auto* s = go->getComponent<engine::BaseSprite>()) {
        e.spriteId = s->sprite;
        e.collection = s->collection;
        e.baseScale = s->scale;
        e.color = s->color;
        e.renderLayer = s->sortingOrder;
    }
    e.position = go->localPosition();
    e.rotation = go->localRotation();
    // Goes from the child's space to the world and then into the batcher's, while position and
    // rotation above stay relative to the child's parent.
    e.relativeMatrix = batcherWorldToLocal * go->localToWorldMatrix();
    if (const auto* box = go->getComponent<engine::BoxCollider3D>()) {
        e.boxColliderOffsetZ = box->center.z;
        // The extent is half the depth: a box 0.4 deep gives 0.2. Without a box the extent is 1.
        e.boxColliderExtentZ = box->size.z * 0.5f;
    } else {
        e.boxColliderOffsetZ = 0;
        e.boxColliderExtentZ = 1;
    }
    if (go->getComponent<engine::Sprite>()) {
        e.type = BatchedSprite::Type::Sprite;
    } else if (const auto* t = go->getComponent<engine::TiledSprite>()) {
        e.type = BatchedSprite::Type::TiledSprite;
        e.dimensions = t->dimensions;
        e.anchor = t->anchor;
        e.createBoxCollider = t->createBoxCollider;
    } else if (const auto* sl = go->getComponent<engine::SlicedSprite>()) {
        e.type = BatchedSprite::Type::SlicedSprite;
        e.dimensions = sl->dimensions;
        e.anchor = sl->anchor;
        e.createBoxCollider = sl->createBoxCollider;
        e.borderOnly = sl->borderOnly;
        // extra0 and extra1 change meaning with the type: borders for a sliced sprite, clip
        // corners for a clipped one.
        e.extra0 = {sl->borderLeft, sl->borderBottom};
        e.extra1 = {sl->borderRight, sl->borderTop};
    } else if (const auto* c = go->getComponent<engine::ClippedSprite>()) {
        e.type = BatchedSprite::Type::ClippedSprite;
        e.extra0 = c->clipBottomLeft;
        e.extra1 = c->clipTopRight;
        e.createBoxCollider = c->createBoxCollider;
    }
    // Comes last because everything above reads from the object. Handles to its sprite go empty
    // afterwards, so sizes needed later must be kept elsewhere.
    world().destroy(*go);
    return e;
}
