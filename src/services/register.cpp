#include "services/register.h"

#include "services/privacy_policy.h"

void registerServicesComponents(engine::Registry& registry) {
    registry.add<PrivacyPolicy>("PrivacyPolicy");
}
