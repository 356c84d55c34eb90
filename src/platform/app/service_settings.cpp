/*
 * Turns JSON text into the addresses, host names and maker's name that the game's links are built
 * from, refusing values that would not fit such a link. parseServiceSettings starts from the
 * defaults, walks a table of known keys and stores a value once the check for its kind has passed.
 * The address checks rest on allowedUrl and shippedPage, so a setting meets the same rules as an
 * address about to be opened. loadServiceSettings serves callers that need settings whatever
 * happens: it logs a failure and answers with the defaults.
 */
#include "platform/app/service_settings.h"

#include "platform/app/services.h"
#include "platform/data/json_util.h"

#include <cctype>

namespace engine {

namespace {

// allowedUrl also takes market addresses, which no setting here may hold, so the scheme is looked
// at again. An address that passed it has a colon, so the cut gives the scheme, and "HTTPS" counts
// like "https".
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

// A host to put after "https://": a name the address check takes, with nothing after it.
bool hostName(const std::string& s) {
    // The character list keeps out ':', '/', '@' and '%', so the text cannot bring a port, path or
    // user part of its own: "shop:80" fails at the colon. allowedUrl then refuses an empty host
    // and one that begins with '.' or '-'.
    return s.find_first_not_of(
               "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.") ==
               std::string::npos &&
           allowedUrl("https://" + s + "/");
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
    enum class Kind { Name, Web, Page, Host };
    struct Key {
        const char* name;
        std::string ServiceSettings::*field;
        Kind kind;
    };
    // A row's kind picks both the check and the wording of the error. A new setting needs a row
    // here besides its field, or its key in the JSON is passed over without a message.
    static constexpr Key kKeys[] = {
        {"makerStoreName", &ServiceSettings::makerStoreName, Kind::Name},
        {"storeWebPage", &ServiceSettings::storeWebPage, Kind::Web},
        {"storeDeveloperPage", &ServiceSettings::storeDeveloperPage, Kind::Web},
        {"privacyPolicyUrl", &ServiceSettings::privacyPolicyUrl, Kind::Page},
        {"partnersPolicyUrl", &ServiceSettings::partnersPolicyUrl, Kind::Page},
        {"storeHost", &ServiceSettings::storeHost, Kind::Host},
        {"facebookShareHost", &ServiceSettings::facebookShareHost, Kind::Host},
        {"twitterShareHost", &ServiceSettings::twitterShareHost, Kind::Host},
        {"vkontakteShareHost", &ServiceSettings::vkontakteShareHost, Kind::Host},
        {"odnoklassnikiShareHost", &ServiceSettings::odnoklassnikiShareHost, Kind::Host},
        {"mailShareHost", &ServiceSettings::mailShareHost, Kind::Host},
    };
    for (const Key& key : kKeys) {
        auto it = doc.find(key.name);
        if (it == doc.end()) {
            continue;
        }
        const std::string at = std::string("/") + key.name;
        const bool web = key.kind == Kind::Web || key.kind == Kind::Page;
        // The type test has to come first, since get_ref throws on a value that is not a string.
        // An empty text is an error, not a way to ask for the default; for that the key is left
        // out.
        if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
            return dataError(label, at,
                             key.kind == Kind::Page
                                 ? "expected an http or https address or a page of the game's "
                                   "resources (Policies/name.html)"
                             : web                    ? "expected an http or https address"
                             : key.kind == Kind::Host ? "expected a host name, a text"
                                                      : "expected the maker's name, a text");
        }
        const std::string& value = it->get_ref<const std::string&>();
        if (key.kind == Kind::Host) {
            if (!hostName(value)) {
                return dataError(label, at,
                                 "\"" + value +
                                     "\" is not a host name: letters, digits, '-' and '.' only, "
                                     "without a scheme, port or path");
            }
            out.*key.field = value;
            continue;
        }
        // Comes before the web check, which "Policies/a.html" would fail for want of a scheme. The
        // two forms cannot overlap: shippedPage refuses ':'.
        if (key.kind == Kind::Page && shippedPage(value)) {
            out.*key.field = value;
            continue;
        }
        if (key.kind == Kind::Page && !webAddress(value)) {
            return dataError(label, at,
                             "\"" + value +
                                 "\" is neither an http or https address nor a page of the "
                                 "game's resources (Policies/name.html)");
        }
        if (web && !webAddress(value)) {
            return dataError(label, at, "\"" + value + "\" is not an http or https address");
        }
        // The name goes into store addresses: letters, digits, spaces and a little punctuation.
        if (!web && value.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                            "0123456789 .-_") != std::string::npos) {
            return dataError(label, at,
                             "the maker's name may hold letters, digits, spaces, '.', '-' and '_'");
        }
        const bool takesId = key.field == &ServiceSettings::storeWebPage ||
                             key.field == &ServiceSettings::storeDeveloperPage;
        // marketWebPage appends "?id=" to storeWebPage. After a '#' that text would be part of the
        // fragment, which a browser does not send to the server; after a '?' it would run into the
        // query already there.
        if (takesId && value.find_first_of("?#") != std::string::npos) {
            return dataError(label, at,
                             "a store page takes \"?id=\" itself; give it without a query or "
                             "fragment");
        }
        out.*key.field = value;
    }
    return out;
}

// The caller is not told of a failure except through the log. One bad value costs the whole file,
// good keys included, because the parser hands back nothing partial.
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
