// The device's language: locale codes as systems report them to the game's language names,
// and the command line's override.

#include "platform/app/services.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"

namespace {

TEST(LanguageNameTest, MapsLocaleCodesToTheGamesNames) {
    struct Case {
        const char* code;
        const char* name;
    };
    const Case cases[] = {
        {"de", "German"},
        {"de-AT", "German"},
        {"pt_BR", "Portuguese"},
        {"RU", "Russian"},
        {"uk_UA.UTF-8", "Ukrainian"},
        {"tr_TR@euro", "Turkish"},
        {"zh", "ChineseSimplified"},
        {"zh-CN", "ChineseSimplified"},
        {"zh_SG", "ChineseSimplified"},
        {"zh-Hans-HK", "ChineseSimplified"},  // the script wins over the region
        {"zh-TW", "ChineseTraditional"},
        {"zh_HK", "ChineseTraditional"},
        {"zh-Hant", "ChineseTraditional"},
        {"sr", "SerboCroatian"},
        {"hr-HR", "SerboCroatian"},
        {"bs", "SerboCroatian"},
        {"sh", "SerboCroatian"},
        {"nb", "Norwegian"},
        {"nn-NO", "Norwegian"},
        {"no", "Norwegian"},
        {"iw", "Hebrew"},
        {"ja-JP", "Japanese"},
        {"eo", "Unknown"},
        {"", "Unknown"},
        {"C", "Unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::languageName(c.code), c.name) << c.code;
        EXPECT_TRUE(engine::isLanguageName(engine::languageName(c.code))) << c.code;
    }
}

TEST(LanguageNameTest, TheListHoldsEveryNameOnceAndRefusesOtherSpellings) {
    const auto& names = engine::languageNames();
    EXPECT_EQ(names.size(), 43u);
    EXPECT_EQ(names.back(), "Unknown");
    for (const char* bad : {"russian", "Klingon", "", "English "}) {
        EXPECT_FALSE(engine::isLanguageName(bad)) << bad;
    }
}

TEST(DesktopAppServicesTest, AnOverrideStandsInForTheDevicesLanguage) {
    engine::RecordingLog log;
    engine::DesktopAppServices app("id", log);
    const std::string device = app.systemLanguage();
    EXPECT_TRUE(engine::isLanguageName(device)) << device;
    app.overrideLanguage("Japanese");
    EXPECT_EQ(app.systemLanguage(), "Japanese");
    app.overrideLanguage("");
    EXPECT_EQ(app.systemLanguage(), device);
}

}  // namespace
