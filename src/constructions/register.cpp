/*
 * Adds the bridge components to the registry, each under a string that repeats its class name
 * exactly.
 */
#include "constructions/register.h"

#include "constructions/construction.h"
#include "constructions/constructions.h"
#include "constructions/cr_spline.h"
#include "constructions/dynamic_batcher.h"
#include "constructions/pool.h"
#include "constructions/rope.h"

void registerConstructionComponents(engine::Registry& registry) {
    registry.add<Construction>("Construction");
    registry.add<Pool>("Pool");
    registry.add<Constructions>("Constructions");
    registry.add<CRSpline>("CRSpline");
    registry.add<Rope>("Rope");
    registry.add<DynamicBatcher>("DynamicBatcher");
}
