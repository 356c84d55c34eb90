/*
 * Reads one text from the services file, parsing it afresh on each call and handing back the first
 * failure as the error, and separately encodes text for a URL query.
 */
#include "menus/services_file.h"

#include <cstdio>

#include "platform/data/json_util.h"
#include "platform/data/resources.h"

engine::Result<std::string> readServicesText(const engine::Resources& resources,
                                             std::string_view key) {
    engine::Result<std::string> text = resources.readFile(kServicesFile);
    if (!text) {
        return text.error();
    }
    engine::Result<nlohmann::json> doc = engine::parseJson(*text, kServicesFile);
    if (!doc) {
        return doc.error();
    }
    if (!doc->is_object()) {
        return engine::dataError(kServicesFile, "", "expected an object");
    }
    // Appended rather than "/" + …: GCC 12 warns falsely on that in Release builds.
    std::string pointer = "/";
    pointer += engine::escapeJsonKey(key);
    // The lookup takes the key as given; the escaped form serves only the error messages.
    const auto it = doc->find(std::string(key));
    if (it == doc->end()) {
        return engine::dataError(kServicesFile, pointer, "missing");
    }
    if (!it->is_string()) {
        return engine::dataError(kServicesFile, pointer, "expected a string");
    }
    return it->get<std::string>();
}

std::string queryEscape(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        // Unsigned first: a negative char would widen to int and print as FFFFFFC3 instead of C3.
        // Bytes are encoded one by one, so a UTF-8 é becomes %C3%A9.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += ch;
        } else {
            // A percent sign, two digits and the terminator.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}
