/*
 * Decides which addresses the game may open, opens them, and turns system locale codes into the
 * game's language names. Both openUrl methods first sort an address with shippedPage and
 * allowedUrl, which are pure text checks. The desktop one then works out what a browser can show,
 * be it the address itself, a shipped page or the store's web page for a market address, and
 * passes it to launch. HeadlessAppServices reuses that class with a launch that prints.
 * systemLanguage feeds the locales SDL reports through languageName until one is known.
 */
#include "platform/app/services.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <utility>

#include "platform/app/services_platform.h"
#include "platform/core/log.h"

namespace engine {

namespace {
// The cast is needed because tolower is undefined for negative values other than EOF, and a plain
// char outside ASCII can be negative.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}
}  // namespace

namespace {

// Fixed ranges do not change with the C locale, as isalpha may, so the address checks give the
// same answer under any locale.
bool asciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool asciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool hexDigit(char c) {
    return asciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// RFC 3986's unreserved and reserved characters and '%'; nothing else may appear in an address.
bool addressChar(char c) {
    if (asciiLetter(c) || asciiDigit(c)) {
        return true;
    }
    // Spaces, double quotes, backslashes, control characters and bytes beyond ASCII are not listed
    // and so are refused. '%' is let through here; allowedUrl checks the two digits after it.
    static constexpr std::string_view kOthers = "-._~:/?#[]@!$&'()*+,;=%";
    return kOthers.find(c) != std::string_view::npos;
}

// "//host[:port]" at the start of rest, followed by nothing or a path, query or fragment. A
// user part ("//a@b") is refused: it makes an address look as if it led to another host.
bool webAuthority(std::string_view rest) {
    if (!rest.starts_with("//")) {
        return false;
    }
    rest.remove_prefix(2);
    // For "//shop:443/x" the authority is "shop:443" and the host "shop". Where no delimiter is
    // found, substr takes all that is left, so "//shop" works too.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = authority.substr(0, authority.find(':'));
    if (host.empty() || host.front() == '.' || host.front() == '-') {
        return false;
    }
    // The '@' of a user part is caught here or, when a colon stands before it, by the port check:
    // "//a:1@b" has the host "a" and the port "1@b".
    for (char c : host) {
        if (!asciiLetter(c) && !asciiDigit(c) && c != '-' && c != '.') {
            return false;
        }
    }
    // A host shorter than its authority means a colon was found. A colon with nothing after it is
    // refused, not read as the default port.
    if (host.size() < authority.size()) {
        std::string_view port = authority.substr(host.size() + 1);
        if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), asciiDigit)) {
            return false;
        }
    }
    return true;
}

// An application identifier: dot-separated names of letters, digits and '_', each starting
// with a letter. Nothing in it can end the query or start another part of an address.
bool applicationIdentifier(std::string_view id) {
    if (id.empty() || id.size() > 255) {
        return false;
    }
    // True while a name still waits for its first letter. "a.b2" ends with it false and passes;
    // "a..b" fails at the second dot, and "a." ends with it still true.
    bool start = true;
    for (char c : id) {
        if (c == '.') {
            if (start) {
                return false;
            }
            start = true;
        } else if (start ? asciiLetter(c) : (asciiLetter(c) || asciiDigit(c) || c == '_')) {
            start = false;
        } else {
            return false;
        }
    }
    return !start;
}

}  // namespace

// An address must name its scheme, so a bare "shop/x" fails, and so does "shop:80/x", where "shop"
// is read as the scheme. Schemes compare without regard to case.
bool allowedUrl(std::string_view url) {
    for (size_t i = 0; i < url.size(); ++i) {
        if (!addressChar(url[i])) {
            return false;
        }
        // The bound is tested before the digits are read: for a text that is just "%4", i + 2 is 2
        // and so is the size, and it is refused without reading past the end.
        if (url[i] == '%' &&
            (i + 2 >= url.size() || !hexDigit(url[i + 1]) || !hexDigit(url[i + 2]))) {
            return false;
        }
    }
    const size_t colon = url.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const std::string scheme = lower(url.substr(0, colon));
    const std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return webAuthority(rest);
    }
    // For market addresses the form of the rest is left open; marketWebPage decides which of them
    // have a web page.
    return scheme == "market" && !rest.empty();
}

// Judges the text alone and does not look whether the page exists. Refusing empty names rules out
// a leading '/', and refusing ".." rules out climbing to a parent folder. The ending is matched in
// lower case, so "a.HTML" is no page.
bool shippedPage(std::string_view path) {
    if (!path.ends_with(".html")) {
        return false;
    }
    size_t at = 0;
    while (at <= path.size()) {
        // For "Policies/a.html" the first cut is 8, giving "Policies"; then at is 9, no slash is
        // left, and min makes the cut 15, the size, giving "a.html". The next at is 16, which ends
        // the loop.
        const size_t cut = std::min(path.find('/', at), path.size());
        const std::string_view name = path.substr(at, cut - at);
        if (name.empty() || name == "." || name == "..") {
            return false;
        }
        for (char c : name) {
            if (!asciiLetter(c) && !asciiDigit(c) && c != '-' && c != '_' && c != '.') {
                return false;
            }
        }
        at = cut + 1;
    }
    return true;
}

std::optional<std::string> marketWebPage(std::string_view url, std::string_view storeWebPage) {
    static constexpr std::string_view kDetails = "//details?id=";
    // 7 is the length of "market:". Once the comparison has held, the url is at least that long,
    // so the substr(7) below cannot throw.
    if (!allowedUrl(url) || lower(url.substr(0, 7)) != "market:") {
        return std::nullopt;
    }
    const std::string_view rest = url.substr(7);
    // Everything after "id=" must be the identifier. A further parameter, as in "id=a.b&x=1",
    // gives no page at all, since '&' cannot stand in an identifier.
    if (!rest.starts_with(kDetails) || !applicationIdentifier(rest.substr(kDetails.size()))) {
        return std::nullopt;
    }
    return std::string(storeWebPage) + "?id=" + std::string(rest.substr(kDetails.size()));
}

namespace {
// ISO 639-1 codes (and the old codes some systems still report) to the names the game knows.
// Chinese and the Serbo-Croatian family are decided in languageName from more than the code.
constexpr std::array<std::pair<const char*, const char*>, 42> kLanguageCodes{{
    {"af", "Afrikaans"},  {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"},
    {"bg", "Bulgarian"},  {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"nl", "Dutch"},      {"en", "English"},    {"et", "Estonian"},   {"fo", "Faroese"},
    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},     {"el", "Greek"},
    {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hu", "Hungarian"},  {"is", "Icelandic"},
    {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
    {"ko", "Korean"},     {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},
    {"nn", "Norwegian"},  {"no", "Norwegian"},  {"pl", "Polish"},     {"pt", "Portuguese"},
    {"ro", "Romanian"},   {"ru", "Russian"},    {"sk", "Slovak"},     {"sl", "Slovenian"},
    {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
}};
}  // namespace

// "pt_BR.UTF-8" is cut to "pt_BR", split into "pt" and "br", and gives "Portuguese"; outside
// Chinese the later parts are ignored. A code with no match, an empty one included, gives
// "Unknown".
std::string languageName(std::string_view code) {
    // "zh_TW.UTF-8@euro": the encoding and modifier say nothing about the language.
    code = code.substr(0, code.find_first_of(".@"));
    std::vector<std::string> parts;
    // The <= makes the loop run once even for an empty code, so parts[0] below exists.
    for (size_t at = 0; at <= code.size();) {
        size_t cut = std::min(code.find_first_of("-_", at), code.size());
        parts.push_back(lower(code.substr(at, cut - at)));
        at = cut + 1;
    }
    const std::string& language = parts[0];
    // Starts at 1 to skip the language itself. The subtags must be given in lower case, as the
    // parts were lowered above.
    auto has = [&parts](std::initializer_list<const char*> subtags) {
        for (size_t i = 1; i < parts.size(); ++i) {
            for (const char* t : subtags) {
                if (parts[i] == t) {
                    return true;
                }
            }
        }
        return false;
    };
    // The script outranks the region: "zh_TW" and "zh-Hant" give the traditional name, but
    // "zh-Hans-HK" the simplified one, although "hk" is in the list.
    if (language == "zh") {
        // Traditional script where the region writes it; a bare "zh" is most often the mainland.
        return has({"hant", "tw", "hk", "mo"}) && !has({"hans"}) ? "ChineseTraditional"
                                                                 : "ChineseSimplified";
    }
    if (language == "sh" || language == "sr" || language == "hr" || language == "bs") {
        return "SerboCroatian";
    }
    for (const auto& [k, name] : kLanguageCodes) {
        if (language == k) {
            return name;
        }
    }
    return "Unknown";
}

// A name that languageName can return has to be here as well, or isLanguageName would refuse it.
// "Chinese" is accepted as a name, though languageName answers with one of the two more exact
// ones. The list is built on the first call and lives until the program ends, so the reference may
// be kept.
const std::vector<std::string>& languageNames() {
    static const std::vector<std::string> names{"Afrikaans",
                                                "Arabic",
                                                "Basque",
                                                "Belarusian",
                                                "Bulgarian",
                                                "Catalan",
                                                "Chinese",
                                                "Czech",
                                                "Danish",
                                                "Dutch",
                                                "English",
                                                "Estonian",
                                                "Faroese",
                                                "Finnish",
                                                "French",
                                                "German",
                                                "Greek",
                                                "Hebrew",
                                                "Hungarian",
                                                "Icelandic",
                                                "Indonesian",
                                                "Italian",
                                                "Japanese",
                                                "Korean",
                                                "Latvian",
                                                "Lithuanian",
                                                "Norwegian",
                                                "Polish",
                                                "Portuguese",
                                                "Romanian",
                                                "Russian",
                                                "SerboCroatian",
                                                "Slovak",
                                                "Slovenian",
                                                "Spanish",
                                                "Swedish",
                                                "Thai",
                                                "Turkish",
                                                "Ukrainian",
                                                "Vietnamese",
                                                "ChineseSimplified",
                                                "ChineseTraditional",
                                                "Unknown"};
    return names;
}

// The match is exact, case included, and "Unknown" counts as a name.
bool isLanguageName(std::string_view name) {
    const auto& names = languageNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Applies the same two checks as the desktop but opens nothing, noting the address in opened or
// refused. A market address without a web page, which the desktop turns down, is noted as opened
// here.
bool RecordingAppServices::openUrl(std::string_view url) {
    if (!allowedUrl(url) && !shippedPage(url)) {
        refused.emplace_back(url);
        return false;
    }
    opened.emplace_back(url);
    return true;
}

DesktopAppServices::DesktopAppServices(std::string appId, Log& log, ServiceSettings settings)
    : log_(log), appId_(std::move(appId)), settings_(std::move(settings)) {}

bool DesktopAppServices::openUrl(std::string_view url) {
    // Tested first because a page's path has no scheme and allowedUrl would refuse it.
    if (shippedPage(url)) {
        // With no pageRoot_ set there is nowhere to look, and the request ends in the same error
        // as a page that is not found.
        std::optional<std::string> address =
            pageRoot_.empty() ? std::nullopt : platform::pageAddress(pageRoot_, url);
        if (!address) {
            log_.error("cannot open \"" + std::string(url) +
                       "\": the game ships no such page in its resources");
            return false;
        }
        return launch(*address);
    }
    if (!allowedUrl(url)) {
        log_.error("refused to open \"" + std::string(url) +
                   "\": only http, https and market addresses and the game's own pages are "
                   "opened");
        return false;
    }
    // allowedUrl has left three schemes, so what is not market is http or https and goes out
    // unchanged.
    if (lower(url.substr(0, 7)) != "market:") {
        return launch(std::string(url));
    }
    // No store app here: an app's store entry opens as the store's web page.
    std::optional<std::string> page = marketWebPage(url, settings_.storeWebPage);
    if (!page) {
        log_.error("cannot open \"" + std::string(url) +
                   "\": without a store app only market://details?id=<application id> "
                   "addresses open, as the store's web page");
        return false;
    }
    return launch(*page);
}

bool DesktopAppServices::launch(const std::string& address) {
    // SDL starts the desktop's opener with an argument vector, never through a shell, and
    // does not wait for the browser.
    if (SDL_OpenURL(address.c_str()) != 0) {
        // SDL's error text is read straight away, before another SDL call can replace it. A true
        // result from launch means that the opener was started, not that the page was shown.
        log_.error("cannot open \"" + address + "\": " + SDL_GetError());
        return false;
    }
    return true;
}

HeadlessAppServices::HeadlessAppServices(std::string appId, Log& log, ServiceSettings settings,
                                         std::function<void(const std::string&)> print)
    : DesktopAppServices(std::move(appId), log, std::move(settings)), print_(std::move(print)) {}

// Receives the address openUrl has already worked out, so a market address is printed as its web
// page. print_ is called without a test and must hold a function.
bool HeadlessAppServices::launch(const std::string& address) {
    print_("open " + address);
    return true;
}

// When offline_ is set the answer is false and the platform is not asked.
bool DesktopAppServices::internetReachable() {
    return !offline_ && platform::networkReachable();
}

std::string DesktopAppServices::systemLanguage() {
    // The override is returned as it stands, without a look at languageNames.
    if (!languageOverride_.empty()) {
        return languageOverride_;
    }
    // The first preferred locale the game has a name for; a player who lists a language the
    // game does not know before one it does gets the one it does.
    std::string name = "Unknown";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // SDL marks the end of the list with an entry whose language is null. If there is no list
        // at all, the name stays "Unknown".
        for (const SDL_Locale* l = locales; l->language && name == "Unknown"; ++l) {
            std::string code = l->language;
            // The country may be null. When present it is joined with '-', so that "zh" with "TW"
            // reaches languageName as "zh-TW" and gets the traditional name.
            if (l->country) {
                code += std::string("-") + l->country;
            }
            name = languageName(code);
        }
        // The list is one allocation, so a single SDL_free releases the entries and their strings;
        // name is a copy and outlives it.
        SDL_free(locales);
    }
    return name;
}

}  // namespace engine
