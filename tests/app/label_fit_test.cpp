// Every localised word on a button of the shipped scenes fits its button in every language the
// game ships, as the renderer lays it out (shrunk, then broken into lines where needed), on a
// 16:9 and a 4:3 screen: the text's box lies inside the button's with a margin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/localizator.h"
#include "platform/core/world.h"
#include "platform/physics3d/physics3d.h"
#include "platform/render/renderer.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

const char* kLanguages[] = {"English",           "German",  "French",    "Spanish", "Italian",
                            "Portuguese",        "Russian", "Ukrainian", "Polish",  "Turkish",
                            "ChineseSimplified", "Japanese"};

struct Screen {
    const char* name;
    int width, height;
    float pixelsPerUnit;  // the UI camera's: 720 pixels show 7.2 units, or 12.8 units across
};
const Screen kScreens[] = {{"1280x720", 1280, 720, 100}, {"800x600", 800, 600, 62.5f}};

// The scene's own button around a label: the label's nearest ancestor with a click collider.
const GameObject* buttonOf(const GameObject& label) {
    for (const GameObject* o = label.parent(); o; o = o->parent()) {
        if (o->getComponent<engine::UIItem>() && o->getComponent<engine::BoxCollider3D>()) {
            return o;
        }
    }
    return nullptr;
}

struct Box {
    float x0, y0, x1, y1;
};

// The text's box in its button's own units (the panel around may be scaled to nothing while
// it is closed), from its laid-out size, alignment and place under the button.
Box textBox(const GameObject& label, const GameObject& button, const engine::CanvasText& text,
            Vec2 size) {
    Vec3 p;
    for (const GameObject* o = &label; o && o != &button; o = o->parent()) {
        p = p + o->localPosition();
    }
    float x0 = p.x - size.x / 2;
    if (text.alignment.find("Left") != std::string::npos) {
        x0 = p.x;
    } else if (text.alignment.find("Right") != std::string::npos) {
        x0 = p.x - size.x;
    }
    return {x0, p.y - size.y / 2, x0 + size.x, p.y + size.y / 2};
}

Box buttonBox(const GameObject& b) {
    const auto* box = b.getComponent<engine::BoxCollider3D>();
    const Vec3 c = box->center;
    const float hw = box->size.x / 2, hh = box->size.y / 2;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}

}  // namespace

TEST(LabelFit, EveryButtonsWordFitsItInEveryLanguageOnA16By9AndA4By3Screen) {
    // Room the word leaves to its button's edges, world units (3 design pixels).
    constexpr float kMargin = 0.03f;
    int checked = 0;
    std::vector<std::string> scenes{"Main menu"};
    for (int n = 1; n <= 30; ++n) {
        scenes.push_back("Level" + std::to_string(n));
    }
    for (const std::string& scene : scenes) {
        testing_support::TestGame game;
        auto renderer = engine::Renderer::create(game.engine(),
                                                 {.headless = true, .width = 1280, .height = 720});
        ASSERT_TRUE(renderer.ok()) << renderer.error().message;
        ASSERT_TRUE(game.loadScene(scene));
        for (const char* language : kLanguages) {
            for (const Screen& screen : kScreens) {
                SCOPED_TRACE(scene + " in " + language + " at " + screen.name);
                for (GameObject* root : game.world().roots()) {
                    for (auto* text : root->getComponentsInChildren<engine::CanvasText>(true)) {
                        const GameObject& o = text->gameObject();
                        const auto* field = o.getComponent<LocalizedTextField>();
                        const GameObject* button = buttonOf(o);
                        if (!field) {
                            continue;
                        }
                        // What the label shows once it starts in that language.
                        const std::string words = Localizator::GetText(field->fieldId, language);
                        ASSERT_FALSE(words.empty()) << field->fieldId;
                        if (!button) {
                            // A title or a hint: at least on the narrowest screen, 12.8 units.
                            text->setText(words);
                            const Vec2 size =
                                (*renderer)->canvasTextSize(*text, screen.pixelsPerUnit);
                            EXPECT_LE(size.x * o.lossyScale().x, 12.8f - 2 * kMargin)
                                << "\"" << words << "\" (" << field->fieldId << ")";
                            continue;
                        }
                        text->setText(words);
                        const Vec2 size = (*renderer)->canvasTextSize(*text, screen.pixelsPerUnit);
                        ASSERT_GT(size.x, 0) << field->fieldId;
                        const Box t = textBox(o, *button, *text, size);
                        const Box b = buttonBox(*button);
                        // Nor over the button's icon (every icon is an 80-pixel region).
                        if (const GameObject* icon = button->findChild("Icon")) {
                            const auto* sprite = icon->getComponent<engine::Sprite>();
                            const Vec3 at = icon->localPosition();
                            const float half = sprite ? 0.4f * sprite->scale.x : 0;
                            const bool clear = t.x0 >= at.x + half || t.x1 <= at.x - half ||
                                               t.y0 >= at.y + half || t.y1 <= at.y - half;
                            EXPECT_TRUE(clear || o.parent() != button)
                                << "\"" << words << "\" (" << field->fieldId << ") runs over the "
                                << "icon of " << button->name();
                        }
                        EXPECT_TRUE(t.x0 >= b.x0 + kMargin && t.x1 <= b.x1 - kMargin &&
                                    t.y0 >= b.y0 + kMargin && t.y1 <= b.y1 - kMargin)
                            << "\"" << words << "\" (" << field->fieldId << ") on "
                            << button->name() << ": text x " << t.x0 << " … " << t.x1 << ", y "
                            << t.y0 << " … " << t.y1 << "; button x " << b.x0 << " … " << b.x1
                            << ", y " << b.y0 << " … " << b.y1;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 5000);
}
