/*
 * Holds three small click or event targets: one rewrites the vertical offset of a camera anchor,
 * the other two build a store address and pass it to the app services to open. They share no
 * state.
 */
#include "menus/screen_helpers.h"

#include <cstdio>
#include <string_view>

#include "platform/app/services.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/ui_controls.h"

namespace {

// Percent-encodes text for a query value (unreserved characters stay as they are).
std::string queryEscape(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        // A plain char may be signed, so bytes above 127 would turn negative and print as more
        // than two hex digits.
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += ch;
        } else {
            // Room for the percent sign, two digits and the terminating zero: a space becomes %20.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

void TKOffsetChange::describe(engine::TypeBuilder<TKOffsetChange>& t) {
    t.field("cameraAnchor", &TKOffsetChange::cameraAnchor);
    t.op("ChangeOffset", &TKOffsetChange::ChangeOffset);
}

void TKOffsetChange::onCreated() {
    // A reference that is already set wins; the lookup on this object is only the fallback.
    if (!cameraAnchor) {
        cameraAnchor =
            engine::Ref<engine::CameraAnchor>(gameObject().getComponent<engine::CameraAnchor>());
    }
}

void TKOffsetChange::ChangeOffset(float Yoffset) {
    // With no anchor found, the call does nothing.
    if (engine::CameraAnchor* anchor = cameraAnchor.get()) {
        anchor->setAnchorOffsetPixels({anchor->anchorOffsetPixels().x, Yoffset});
    }
}

void GameUrlButton::describe(engine::TypeBuilder<GameUrlButton>& t) {
    t.field("IOSUrl", &GameUrlButton::IOSUrl);
    t.field("androidBundleId", &GameUrlButton::androidBundleId);
    t.op("Click", &GameUrlButton::Click);
}

void GameUrlButton::Click() {
    engine().app().openUrl(kStoreApp + androidBundleId);
}

void OurGames::describe(engine::TypeBuilder<OurGames>& t) {
    t.op("Click", &OurGames::Click);
}

void OurGames::Click() {
    // The maker's name is escaped because spaces or an ampersand in it would break the query.
    const engine::ServiceSettings& links = engine().app().settings();
    engine().app().openUrl(links.storeDeveloperPage + "?id=" + queryEscape(links.makerStoreName));
}
