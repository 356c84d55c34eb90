// Every panel of the shipped main menu, and the consent window, drawn in English and in Russian:
// each picture shows something, and the two languages differ.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "menus/message_controller.h"
#include "platform/render/renderer.h"
#include "support/png_image.h"
#include "support/temp_dir.h"
#include "support/test_game.h"

namespace {

struct Panel {
    const char* name;
    // Brings the panel into view; empty for what a fresh store shows first.
    std::function<void(MessageController&)> show;
};

const Panel kPanels[] = {
    {"consent window", nullptr},
    {"main menu", [](MessageController&) {}},
    {"options", [](MessageController& m) { m.optionsMainMenuClick(); }},
    {"level list", [](MessageController& m) { m.playMainMenuClick(); }},
    {"vehicle list",
     [](MessageController& m) {
         m.HideMainMenu();
         m.ShowVehiclesList();
     }},
    {"credits", [](MessageController& m) { m.creditsMainMenuClick(); }},
    {"other games", [](MessageController& m) { m.gamesMainMenuClick(); }},
};

// The panel drawn in the language, as PNG bytes; the picture is checked for content.
std::string draw(const Panel& panel, const std::string& language,
                 const testing_support::TempDir& dir) {
    testing_support::TestGame game;
    game.app.language = language;
    if (panel.show) {
        game.store.setString("PrivacyPolicy", "True");
    }
    EXPECT_TRUE(game.loadScene("Main menu"));
    game.frame();
    if (panel.show) {
        auto* menu = game.component<MessageController>("Scripts");
        EXPECT_NE(menu, nullptr);
        if (!menu) {
            return {};
        }
        panel.show(*menu);
        game.seconds(1.2);  // a slide's delay and its second
    }
    // Drawn on request only, so the slides above cost no drawing.
    auto r =
        engine::Renderer::create(game.engine(), {.headless = true, .width = 640, .height = 360});
    EXPECT_TRUE(r.ok()) << r.error().message;
    if (!r) {
        return {};
    }
    const auto file = dir.path() / (std::string(panel.name) + " " + language + ".png");
    const engine::Status s = (*r)->saveScreenshot(file);
    EXPECT_TRUE(s.ok()) << s.error().message;
    const testing_support::PngImage image(file);
    EXPECT_TRUE(image.ok());
    if (image.ok()) {
        // A blank or one-colour frame has a handful of colours; text, buttons and art many.
        EXPECT_GT(image.colours(0, 0, image.width(), image.height()).size(), 50u)
            << panel.name << " in " << language << " looks blank";
    }
    EXPECT_EQ(game.log.texts(engine::LogLevel::Error), std::vector<std::string>{})
        << panel.name << " in " << language;
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MenuRenderTest, EveryPanelShowsInEnglishAndInRussianAndTheTwoDiffer) {
    testing_support::TempDir dir;
    for (const Panel& panel : kPanels) {
        SCOPED_TRACE(panel.name);
        const std::string english = draw(panel, "English", dir);
        const std::string russian = draw(panel, "Russian", dir);
        ASSERT_FALSE(english.empty());
        ASSERT_FALSE(russian.empty());
        EXPECT_NE(english, russian) << "the words did not change with the language";
    }
}

}  // namespace
