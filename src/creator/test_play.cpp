/*
 * Builds the scene in which a player tries out a level of their own, and runs it.
 * makeTestPlayScene() turns the session's playing level into a shared-level scene and adds an
 * object with the TestPlay component and a back button that calls it. While the scene runs,
 * completed() writes the verified level to the store, and backToEditor() picks the scene to return
 * to. The creator session carries the level's number, name and draft between scenes, so it has to
 * be filled before this scene is made.
 */
#include "constructions/pool.h"
#include "creator/creator.h"
#include "creator/creator_words.h"
#include "level/level_builder.h"
#include "level/level_code.h"
#include "platform/engine/engine.h"
#include "shared/gui_events.h"

using creator::kMainMenuScene;
using creator::setText;
using nlohmann::json;

namespace {

// The elements the player's bridge holds, as the stars count them.
int placedElements(engine::World& world) {
    engine::GameObject* scripts = world.find("Scripts");
    const Pool* pool = scripts ? scripts->getComponent<Pool>() : nullptr;
    int used = 0;
    if (pool) {
        for (const engine::ObjectRef& o : pool->constructions) {
            // The pool can hold references whose object is gone or on its way out; neither counts
            // as an element.
            used += o.get() && !o.get()->destroying() ? 1 : 0;
        }
    }
    return used;
}

}  // namespace

void TestPlay::describe(engine::TypeBuilder<TestPlay>& t) {
    // The back button's OnClick finds the method by this name, so the two strings must stay the
    // same.
    t.op("backToEditor", &TestPlay::backToEditor);
}

void TestPlay::onStart() {
    // The player's level goes by its name, not by the number it plays as (started after the
    // level, which writes "Level: 0" there).
    if (engine::GameObject* plate = world().find("Level number text")) {
        setText(plate, creatorSession().name);
    }
    engine().events().addListener(
        std::string(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelComplete)),
        engine::listener(*this, "TestPlay", [this] { completed(); }));
}

// The author's completion verifies the level; its par is the fewest elements it was completed
// with since its last change.
void TestPlay::completed() {
    completedWith_ = placedElements(world());
    CreatorSession& s = creatorSession();
    // Without a positive number the level has no place in the store, so the completion is only
    // kept in completedWith_.
    if (s.id <= 0) {
        return;
    }
    SavedLevels saved = creator::savedLevels(engine());
    // An open draft is verified itself and then stored, so the editor and the store agree. Without
    // one, the stored level is read, verified and written back; if it can't be read, nothing is
    // written.
    if (s.draft) {
        s.draft->verify(completedWith_);
        saved.put({s.id, s.name, s.draft->description()});
    } else if (auto level = saved.get(s.id)) {
        LevelDraft d = LevelDraft::fromDescription(level->level, nullptr);
        d.verify(completedWith_);
        saved.put({s.id, s.name, d.description()});
    }
}

// However the test-play ends (back, the pause menu's main menu), the bridge goes back to its
// level.
void TestPlay::onDestroyed() {
    // The number is read only now, so the session must still name the level that was played. If
    // the played key is empty of any entry, keepDesign() deletes the level's own design too.
    if (const int id = creatorSession().id; id > 0) {
        creator::savedLevels(engine()).keepDesign(id);
    }
}

void TestPlay::backToEditor() {
    CreatorSession& s = creatorSession();
    if (s.fromEditor && s.draft) {
        engine().loadScene(kEditorScene);
    } else {
        // Set before the load, so that the flag is already there when the main menu starts.
        s.openPanel = true;
        engine().loadScene(kMainMenuScene);
    }
}

// Nothing means the name is another scene's and the next maker is asked; an error means the name
// is ours but no scene could be made, and stops the search.
std::optional<engine::Result<engine::Registry::MadeScene>> makeTestPlayScene(
    std::string_view name, const engine::Resources& resources) {
    if (name != kTestPlayScene) {
        return std::nullopt;
    }
    const CreatorSession& s = creatorSession();
    if (!s.playing) {
        return engine::Error{"test play: no level to play"};
    }
    auto scene =
        leveldata::buildScene(leveldata::asSharedLevel(*s.playing), resources, "test play");
    if (!scene) {
        return scene.error();
    }
    // A reference into the scene, so what is added below is part of the text dumped at the end.
    json& objects = (*scene)["objects"];
    // The button's OnClick targets this object by name and component type; renaming either here
    // breaks the way back.
    objects.push_back(
        {{"name", "Test play"}, {"components", json::array({{{"type", "TestPlay"}}})}});
    // The way back, beside the pause menu's button in the upper right.
    const json back = {
        {"name", "Back to editor button"},
        {"layer", "GUI"},
        {"position", json::array({-1.95, -0.7, 0})},
        {"components",
         json::array({{{"type", "BoxCollider3D"}, {"size", json::array({1.1, 1.1, 1})}},
                      {{"type", "SlicedSprite"},
                       {"sprite", "button"},
                       {"dimensions", json::array({110, 110})},
                       {"borderLeft", 32},
                       {"borderRight", 32},
                       {"borderTop", 32},
                       {"borderBottom", 32}},
                      {{"type", "UIItem"},
                       {"OnClick", json::array({{{"target", "Test play"},
                                                 {"component", "TestPlay"},
                                                 {"op", "backToEditor"}}})}}})},
        {"children", json::array({{{"name", "Icon"},
                                   {"position", json::array({-0.02, 0.05, -0.03})},
                                   {"components",
                                    json::array({{{"type", "Sprite"},
                                                  {"sprite", "icon_back"},
                                                  {"scale", json::array({0.95, 0.95, 1})}}})}}})}};
    for (json& o : objects) {
        if (o.value("name", "") == "GameMenu") {
            // A menu without children gets them here: [] adds a null, which push_back turns into
            // an array. Only the inner list grows, so the loop over objects stays valid.
            o["children"].push_back({{"name", "Test play corner"},
                                     {"position", json::array({0, 0, 10})},
                                     {"components", json::array({{{"type", "CameraAnchor"},
                                                                  {"anchor", "UpperRight"},
                                                                  {"anchorCamera", "GameMenu"}}})},
                                     {"children", json::array({back})}});
        }
    }
    return engine::Registry::MadeScene{scene->dump(), "test play"};
}
