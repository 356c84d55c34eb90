#pragma once
// Where the game's links lead: the store's web page, the maker's name on the store and the two
// privacy policies. They live in assets/Services.json so a new host needs no new build:
//
//   {"makerStoreName": "Tarrowby",
//    "storeWebPage": "https://play.google.com/store/apps/details",
//    "storeDeveloperPage": "https://play.google.com/store/apps/developer",
//    "privacyPolicyUrl": "Policies/privacy.html", "partnersPolicyUrl": "https://…",
//    "storeHost": "play.google.com", "facebookShareHost": "www.facebook.com", …}
//
// Keys left out keep their defaults; other keys belong to other readers of the file.

#include <string>
#include <string_view>

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace engine {

struct ServiceSettings {
    // The maker's name on the store, as the store's search for a publisher spells it.
    std::string makerStoreName = "Tarrowby";
    // The page an app's store entry opens on a desktop: this address followed by "?id=" and the
    // application identifier. http or https, without a query or fragment of its own.
    std::string storeWebPage = "https://play.google.com/store/apps/details";
    // The store's page of every game of a maker: this address followed by "?id=" and the
    // maker's name. http or https, without a query or fragment of its own.
    std::string storeDeveloperPage = "https://play.google.com/store/apps/developer";
    // The game's own privacy policy and the advertising partners' one: http or https, or a
    // page the game ships in its resources (shippedPage in services.h), which opens from the
    // installed files on a desktop and beside the page in a browser.
    std::string privacyPolicyUrl = "Policies/privacy.html";
    std::string partnersPolicyUrl = "Policies/partners-privacy.html";
    // Hosts (a name, no scheme or path) of the addresses the share buttons build: the store's
    // web pages of apps, and each network's share endpoint. Reached over https.
    std::string storeHost = "play.google.com";
    std::string facebookShareHost = "www.facebook.com";
    std::string twitterShareHost = "twitter.com";
    std::string vkontakteShareHost = "vk.com";
    std::string odnoklassnikiShareHost = "connect.ok.ru";
    std::string mailShareHost = "connect.mail.ru";
};

// The resource path of the settings file.
inline constexpr std::string_view kServiceSettingsPath = "Services.json";

// Reads settings from JSON text; label names it in messages, which give the place (a JSON
// pointer, or line:column). All or nothing.
Result<ServiceSettings> parseServiceSettings(std::string_view text, const std::string& label);
// Reads Services.json under the resources. A missing or broken file gives the defaults, with
// one error in log naming the file and the place.
ServiceSettings loadServiceSettings(const Resources& resources, Log& log);

}  // namespace engine
