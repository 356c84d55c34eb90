#pragma once
// Small helpers of single buttons and anchors: a vertical shift of an anchored piece of the
// screen, and the store buttons of the other-games panel.

#include <string>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/data/registry.h"

namespace engine {
class CameraAnchor;
}

class TKOffsetChange : public engine::Component {
  public:
    engine::Ref<engine::CameraAnchor> cameraAnchor;  // the scene's, else the one on this object

    // Sets the anchor's vertical pixel offset, keeping its horizontal one; the anchor moves
    // its object at its next placing.
    void ChangeOffset(float Yoffset);
    static void describe(engine::TypeBuilder<TKOffsetChange>& t);

  protected:
    void onCreated() override;
};

// Opens another game's page in the store app.
class GameUrlButton : public engine::Component {
  public:
    static constexpr const char* kStoreApp = "market://details?id=";

    std::string IOSUrl;  // kept for scene data
    std::string androidBundleId;

    void Click();
    static void describe(engine::TypeBuilder<GameUrlButton>& t);
};

// Opens the store's web page that lists every game of the maker; the page and the maker's name
// are the app services' settings (assets/Services.json).
class OurGames : public engine::Component {
  public:
    void Click();
    static void describe(engine::TypeBuilder<OurGames>& t);
};
