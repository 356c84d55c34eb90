#include "menus/screen_helpers.h"

#include "menus/services_file.h"
#include "platform/app/services.h"
#include "platform/core/world.h"
#include "platform/engine/engine.h"
#include "platform/toolkit/ui_controls.h"

void TKOffsetChange::describe(engine::TypeBuilder<TKOffsetChange>& t) {
    t.field("cameraAnchor", &TKOffsetChange::cameraAnchor);
    t.op("ChangeOffset", &TKOffsetChange::ChangeOffset);
}

void TKOffsetChange::onCreated() {
    if (!cameraAnchor) {
        cameraAnchor =
            engine::Ref<engine::CameraAnchor>(gameObject().getComponent<engine::CameraAnchor>());
    }
}

void TKOffsetChange::ChangeOffset(float Yoffset) {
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
    const engine::Resources& resources = engine().resources();
    engine::Result<std::string> host = readServicesText(resources, "storeHost");
    engine::Result<std::string> maker = readServicesText(resources, "makerStoreName");
    for (const auto* read : {&host, &maker}) {
        if (!*read) {
            report_.error(*this, "OurGames", read->error().message + "; nothing opened");
            return;
        }
    }
    engine().app().openUrl(*host + kDeveloperPath + "?id=" + queryEscape(*maker));
}
