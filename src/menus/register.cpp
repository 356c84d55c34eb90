#include "menus/register.h"

#include "menus/localizator.h"

void registerMenuComponents(engine::Registry& registry) {
    registry.addPlain<Localizator>("Localizator");
    registry.add<LocalizedTextField>("LocalizedTextField");
}
