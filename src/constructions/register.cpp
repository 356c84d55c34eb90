#include "constructions/register.h"

#include "constructions/construction.h"
#include "constructions/constructions.h"
#include "constructions/pool.h"

void registerConstructionComponents(engine::Registry& registry) {
    registry.add<Construction>("Construction");
    registry.add<Pool>("Pool");
    registry.add<Constructions>("Constructions");
}
