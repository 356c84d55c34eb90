#include "platform/app/services.h"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <thread>
#include <utility>

#include "platform/core/log.h"

extern char** environ;

namespace engine {

namespace {
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}
}  // namespace

bool allowedUrl(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    // Control characters have no place in an address handed to another program.
    for (char c : url) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    std::string scheme = lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "http" || scheme == "https") {
        return rest.starts_with("//") && rest.size() > 2;
    }
    return scheme == "market" && rest.size() > 0;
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

std::string languageName(std::string_view code) {
    // "zh_TW.UTF-8@euro": the encoding and modifier say nothing about the language.
    code = code.substr(0, code.find_first_of(".@"));
    std::vector<std::string> parts;
    for (size_t at = 0; at <= code.size();) {
        size_t cut = std::min(code.find_first_of("-_", at), code.size());
        parts.push_back(lower(code.substr(at, cut - at)));
        at = cut + 1;
    }
    const std::string& language = parts[0];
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

bool isLanguageName(std::string_view name) {
    const auto& names = languageNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool RecordingAppServices::openUrl(std::string_view url) {
    if (!allowedUrl(url)) {
        refused.emplace_back(url);
        return false;
    }
    opened.emplace_back(url);
    return true;
}

DesktopAppServices::DesktopAppServices(std::string appId, Log& log, std::string storeWebPage)
    : appId_(std::move(appId)), log_(log), storeWebPage_(std::move(storeWebPage)) {}

bool DesktopAppServices::openUrl(std::string_view url) {
    if (!allowedUrl(url)) {
        log_.error("refused to open \"" + std::string(url) +
                   "\": only http, https and market addresses");
        return false;
    }
    std::string target(url);
    // A desktop has no store app: show the store's web page for the same id.
    if (lower(target.substr(0, 7)) == "market:") {
        std::string query;
        if (size_t q = target.find('?'); q != std::string::npos) {
            query = target.substr(q);
        }
        target = storeWebPage_ + query;
    }
    // An argument vector, never a shell: the address cannot become a command.
    std::array<char*, 3> argv{const_cast<char*>("xdg-open"), target.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        log_.error("cannot start xdg-open for \"" + target + "\"");
        return false;
    }
    // Reap the opener off the main thread so neither a zombie nor a slow browser start holds
    // up the frame.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

bool DesktopAppServices::internetReachable() {
    // Any interface other than loopback that is up counts, as a phone counts any network.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        if (entry.path().filename() == "lo") {
            continue;
        }
        std::ifstream state(entry.path() / "operstate");
        std::string s;
        if (state >> s && (s == "up" || s == "unknown")) {
            return true;
        }
    }
    return false;
}

std::string DesktopAppServices::systemLanguage() {
    if (!languageOverride_.empty()) {
        return languageOverride_;
    }
    // The first preferred locale the game has a name for; a player who lists a language the
    // game does not know before one it does gets the one it does.
    std::string name = "Unknown";
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        for (const SDL_Locale* l = locales; l->language && name == "Unknown"; ++l) {
            std::string code = l->language;
            if (l->country) {
                code += std::string("-") + l->country;
            }
            name = languageName(code);
        }
        SDL_free(locales);
    }
    return name;
}

}  // namespace engine
