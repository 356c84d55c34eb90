/*
 * Adds the service components to the registry, each under its own class name, the string that a
 * "type" entry in scene data uses to ask for one.
 */
#include "services/register.h"

#include "services/ad_components.h"
#include "services/player_services.h"
#include "services/privacy_policy.h"

void registerServicesComponents(engine::Registry& registry) {
    registry.add<PrivacyPolicy>("PrivacyPolicy");
    registry.add<AdsManager>("AdsManager");
    registry.add<AdBanner>("AdBanner");
    registry.add<AdInterstitial>("AdInterstitial");
    registry.add<AdRewardedVideo>("AdRewardedVideo");
    registry.add<SkipButton>("SkipButton");
    registry.add<VoteManager>("VoteManager");
    registry.add<ShareButton>("ShareButton");
}
