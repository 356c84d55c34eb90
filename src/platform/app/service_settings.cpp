#include "platform/app/service_settings.h"

#include "platform/app/services.h"
#include "platform/data/json_util.h"

#include <cctype>

namespace engine {

namespace {

bool webAddress(const std::string& s) {
    if (!allowedUrl(s)) {
        return false;
    }
    std::string scheme = s.substr(0, s.find(':'));
    for (char& c : scheme) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return scheme == "http" || scheme == "https";
}

}  // namespace

Result<ServiceSettings> parseServiceSettings(std::string_view text, const std::string& label) {
    auto parsed = parseJson(text, label);
    if (!parsed) {
        return parsed.error();
    }
    const nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        return dataError(label, "", "expected an object of settings");
    }
    ServiceSettings out;
    struct Key {
        const char* name;
        std::string ServiceSettings::*field;
        bool web;  // an http or https address, rather than a name
    };
    static constexpr Key kKeys[] = {
        {"makerStoreName", &ServiceSettings::makerStoreName, false},
        {"storeWebPage", &ServiceSettings::storeWebPage, true},
        {"storeDeveloperPage", &ServiceSettings::storeDeveloperPage, true},
        {"privacyPolicyUrl", &ServiceSettings::privacyPolicyUrl, true},
        {"partnersPolicyUrl", &ServiceSettings::partnersPolicyUrl, true},
    };
    for (const Key& key : kKeys) {
        auto it = doc.find(key.name);
        if (it == doc.end()) {
            continue;
        }
        const std::string at = std::string("/") + key.name;
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            return dataError(label, at,
                             key.web ? "expected an http or https address"
                                     : "expected the maker's name, a text");
        }
        const std::string& value = it->get_ref<const std::string&>();
        if (key.web && !webAddress(value)) {
            return dataError(label, at, "\"" + value + "\" is not an http or https address");
        }
        // The name goes into store addresses: letters, digits, spaces and a little punctuation.
        if (!key.web &&
            value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789 .-_") != std::string::npos) {
            return dataError(label, at,
                             "the maker's name may hold letters, digits, spaces, '.', '-' and '_'");
        }
        const bool takesId = key.field == &ServiceSettings::storeWebPage ||
                             key.field == &ServiceSettings::storeDeveloperPage;
        if (takesId && value.find_first_of("?#") != std::string::npos) {
            return dataError(label, at,
                             "a store page takes \"?id=\" itself; give it without a query or "
                             "fragment");
        }
        out.*key.field = value;
    }
    return out;
}

ServiceSettings loadServiceSettings(const Resources& resources, Log& log) {
    const std::string label(kServiceSettingsPath);
    auto text = resources.readFile(kServiceSettingsPath);
    if (!text) {
        log.error(text.error().message + "; the links use their built-in addresses");
        return {};
    }
    auto settings = parseServiceSettings(*text, label);
    if (!settings) {
        log.error(settings.error().message + "; the links use their built-in addresses");
        return {};
    }
    return *settings;
}

}  // namespace engine
