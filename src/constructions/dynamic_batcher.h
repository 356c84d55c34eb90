#pragma once
// Bakes a placed rail's or prop's three child sprites into the static sprite
// batcher on its root and drops the children: a placed element never changes
// shape again, so it draws as one mesh.

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/core/math.h"
#include "platform/data/registry.h"
#include "platform/toolkit/sprites.h"

class DynamicBatcher : public engine::Component {
  public:
    engine::Ref<engine::StaticSpriteBatcher> batcher;  // set in the template

    // Fills the batcher with the entries of "Middle", "BeginPivot" and "EndPivot", in this order,
    // builds it and destroys the three children. Runs once; later calls do nothing.
    void build();
    // One entry from go's sprite, placed in the batcher's space by batcherWorldToLocal; go is
    // destroyed (gone at the end of the frame). A null go gives a fresh, empty entry.
    engine::BatchedSprite FillBatchedSprite(engine::GameObject* go,
                                            const engine::Mat4& batcherWorldToLocal);

    static void describe(engine::TypeBuilder<DynamicBatcher>& t);

  private:
    bool built_ = false;
};
