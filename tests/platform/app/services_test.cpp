// Application services: which addresses may be opened and how, the links file, and the
// device's language (locale codes as systems report them, and the command line's override).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/service_settings.h"
#include "platform/app/services.h"
#include "platform/core/log.h"
#include "support/temp_dir.h"

namespace {

// Checks the application services from the address inwards: which addresses pass, how a store
// entry turns into a web page, what a headless run prints, how the links file is read, and how
// locale codes become language names. The address functions are called with tables of good and bad
// input, then again through a HeadlessAppServices whose output callback fills a vector, so a
// refusal shows up as a missing line plus a logged error. Each test builds its own log and
// services. The settings tests compare against a default-constructed ServiceSettings rather than
// literal values, so the defaults can change without touching them.
struct UrlCase {
    const char* url;
    bool allowed;
};

// The table pairs near misses with the good forms, so a rule that is loosened fails on a named
// case. The check after the loop gives its length by hand: 17 characters of address, the NUL and
// two more make 20. A view built from the literal alone would end at the NUL and test a good
// address instead.
TEST(AppServices, OnlyWebAndStoreAddressesAreAllowed) {
    const std::vector<UrlCase> cases = {
        {"https://play.google.com/store/apps/details?id=com.Tarrowby.Quillmarshs.Pro", true},
        {"http://example.com", true},
        {"http://example.com:8080/a%20b#top", true},
        {"HTTPS://Example.COM/", true},  // schemes and hosts have no letter case
        {"market://details?id=com.Tarrowby.Quillmarshs.Free", true},
        {"market://search?q=pub:Tarrowby", true},
        {"", false},
        {"example.com", false},
        {"://example.com", false},
        {"javascript:alert(1)", false},
        {"JavaScript://example.com/%0aalert(1)", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com", false},
        {"httpx://example.com", false},
        {" https://example.com", false},
        {"https ://example.com", false},
        {"https:example.com", false},                   // no authority
        {"https://", false},                            // empty host
        {"https:///etc/passwd", false},                 // empty host
        {"https://:80/", false},                        // empty host
        {"https://example.com:/", false},               // empty port
        {"https://example.com:8a/", false},             // port not a number
        {"https://good.example@evil.example/", false},  // a host in disguise
        {"https://exa mple.com", false},
        {"https://example.com/\n--help", false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\t", false},
        {"https://example.com/\"quoted\"", false},
        {"https://example.com\\@evil.example", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://ex\xc3\xa4mple.com", false},  // bytes outside ASCII
        {"https://-x.example", false},
        {"market:", false},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run lists every wrong
    // case. The address is printed in quotes because a leading space would otherwise be lost in
    // the message.
    for (const UrlCase& c : cases) {
        EXPECT_EQ(engine::allowedUrl(c.url), c.allowed) << '"' << c.url << '"';
    }
    // A NUL inside the view would cut the address short for the opener.
    EXPECT_FALSE(engine::allowedUrl(std::string_view("https://a.example\0/x", 20)));
}

TEST(AppServices, AStoreEntryBecomesTheStoresWebPageForTheSameApp) {
    const std::string page = "https://store.example/apps/details";
    EXPECT_EQ(engine::marketWebPage("market://details?id=com.Tarrowby.Quillmarshs.Pro", page),
              page + "?id=com.Tarrowby.Quillmarshs.Pro");
    EXPECT_EQ(engine::marketWebPage("MARKET://details?id=a_1.b2", page), page + "?id=a_1.b2");
    // Only a well-formed identifier: nothing in it may add to or end the query.
    for (const char* bad :
         {"market://details?id=", "market://details?id=com.x&evil=1",
          "market://details?id=com.x#frag", "market://details?id=com..x",
          "market://details?id=.com", "market://details?id=com.x.", "market://details?id=1com",
          "market://details?id=com/x", "market://details?id=com%2Fx", "market://details?ID=com.x",
          "market://search?q=pub:Tarrowby", "https://details?id=com.x",
          "market://details?id=com.x\n"}) {
        // A refusal is an empty result, which callers must test before using the page.
        EXPECT_FALSE(engine::marketWebPage(bad, page)) << bad;
    }
}

// What a headless run prints stands for what a desktop run opens.
TEST(AppServices, HeadlessRunsPrintWhatTheyWouldOpenAndOpenNothing) {
    // The log and the vector are declared before the services that use them, so they are destroyed
    // after them. The callback holds the vector by reference and needs that order.
    engine::RecordingLog log;
    std::vector<std::string> lines;
    engine::ServiceSettings links;
    links.storeWebPage = "https://store.example/details";
    engine::HeadlessAppServices app("com.Tarrowby.Quillmarshs.Free", log, links,
                                    [&lines](const std::string& line) { lines.push_back(line); });
    EXPECT_TRUE(app.openUrl("https://tarrowby.example/privacy"));
    EXPECT_TRUE(app.openUrl("market://details?id=com.Tarrowby.Quillmarshs.Pro"));
    EXPECT_FALSE(app.openUrl("file:///etc/passwd"));
    EXPECT_FALSE(app.openUrl("market://search?q=pub:Tarrowby"));  // no web page stands in
    // Comparing the whole vector proves two things at once: accepted addresses are printed in call
    // order, and the two refused ones left no line behind.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "open https://tarrowby.example/privacy",
                         "open https://store.example/details?id=com.Tarrowby.Quillmarshs.Pro"}));
    const auto errors = log.texts(engine::LogLevel::Error);
    // ASSERT stops the test here if an error is missing, because the next lines index the vector.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("file:///etc/passwd"), std::string::npos);
    EXPECT_NE(errors[1].find("market://search?q=pub:Tarrowby"), std::string::npos);
}

// Covers three outcomes: a full file, a file with keys left out, and files refused with a message
// that says where the trouble is. The unknown key "otherGames" must not fail the parse, since the
// same file serves other readers.
TEST(ServiceSettings, ReadsTheLinksAndRefusesWhatIsNoAddress) {
    auto ok = engine::parseServiceSettings(
        R"({"makerStoreName": "Some Maker", "storeWebPage": "https://s.example/details",
            "storeDeveloperPage": "https://s.example/dev",
            "privacyPolicyUrl": "https://p.example/a", "partnersPolicyUrl": "http://q.example/b",
            "otherGames": ["kept for other readers"]})",
        "Services.json");
    ASSERT_TRUE(ok.ok()) << ok.error().message;
    EXPECT_EQ(ok->makerStoreName, "Some Maker");
    EXPECT_EQ(ok->storeWebPage, "https://s.example/details");
    EXPECT_EQ(ok->storeDeveloperPage, "https://s.example/dev");
    EXPECT_EQ(ok->privacyPolicyUrl, "https://p.example/a");
    EXPECT_EQ(ok->partnersPolicyUrl, "http://q.example/b");
    auto partial = engine::parseServiceSettings(R"({"makerStoreName": "M"})", "Services.json");
    ASSERT_TRUE(partial.ok());
    // A key left out keeps its default, so a file may name just the links it changes.
    EXPECT_EQ(partial->storeWebPage, engine::ServiceSettings{}.storeWebPage);

    // The place is what the message must contain: a slash and the key for a bad value, "(top
    // level)" when the document is no object, and a line number when the text does not parse. The
    // last case breaks off after its one newline, hence "2:".
    struct Bad {
        const char* text;
        const char* place;
    };
    // A store page with a query is refused because the identifier is appended as "?id=...":
    // "details?x=1" would end up with two question marks. The policy links are stricter than
    // allowedUrl, which takes market addresses, while here one is an error.
    for (const Bad& b : std::vector<Bad>{
             {R"({"privacyPolicyUrl": "javascript:alert"})", "/privacyPolicyUrl"},
             {R"({"partnersPolicyUrl": "market://details?id=a.b"})", "/partnersPolicyUrl"},
             {R"({"privacyPolicyUrl": "../privacy.html"})", "/privacyPolicyUrl"},
             {R"({"storeWebPage": "Policies/privacy.html"})", "/storeWebPage"},
             {R"({"storeWebPage": "https://s.example/details?x=1"})", "/storeWebPage"},
             {R"({"storeWebPage": 3})", "/storeWebPage"},
             {R"({"storeDeveloperPage": "https://s.example/dev#x"})", "/storeDeveloperPage"},
             {R"({"makerStoreName": ""})", "/makerStoreName"},
             {R"({"makerStoreName": "a&b=c"})", "/makerStoreName"},
             {R"([])", "(top level)"},
             {"{\n \"storeWebPage\": ", "2:"}}) {
        auto r = engine::parseServiceSettings(b.text, "Services.json");
        ASSERT_FALSE(r.ok()) << b.text;
        EXPECT_NE(r.error().message.find("Services.json"), std::string::npos) << r.error().message;
        EXPECT_NE(r.error().message.find(b.place), std::string::npos) << r.error().message;
    }
}

// Loading, unlike parsing, hands back usable settings even on failure. The caller learns of the
// trouble from the log alone, so the test counts the errors as well as reading them.
TEST(ServiceSettings, ABrokenFileGivesTheDefaultsWithOneError) {
    testing_support::TempDir dir;
    engine::Resources res(dir.path());
    engine::RecordingLog log;
    dir.write("Services.json", R"({"privacyPolicyUrl": "file:///etc/passwd"})");
    engine::ServiceSettings s = engine::loadServiceSettings(res, log);
    EXPECT_EQ(s.privacyPolicyUrl, engine::ServiceSettings{}.privacyPolicyUrl);
    auto errors = log.texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Services.json: /privacyPolicyUrl"), std::string::npos) << errors[0];

    std::filesystem::remove(dir.path() / "Services.json");
    // Without clearing the log, the error from the broken file would still be there and the count
    // for the missing file would be two.
    log.clear();
    engine::loadServiceSettings(res, log);
    errors = log.texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Services.json"), std::string::npos);
}

TEST(ServiceSettings, TheShippedFileIsGood) {
    engine::RecordingLog log;
    engine::ServiceSettings s =
        engine::loadServiceSettings(engine::Resources(QM_TEST_ASSET_DIR), log);
    EXPECT_FALSE(log.contains(engine::LogLevel::Error, ""));
    // Each policy an address to open or a page the resources hold.
    for (const std::string* page : {&s.privacyPolicyUrl, &s.partnersPolicyUrl}) {
        // The order matters: shippedPage has to accept the text before it is joined to the asset
        // folder. Joining an absolute path with the slash operator drops the folder on the left,
        // so "/etc/x.html" would be looked up outside the assets.
        EXPECT_TRUE(
            engine::allowedUrl(*page) ||
            (engine::shippedPage(*page) &&
             std::filesystem::is_regular_file(std::filesystem::path(QM_TEST_ASSET_DIR) / *page)))
            << *page;
    }
}

// The policies the game ships open from its own files: a page path of the resource root, never
// one that leaves it or names anything but a page.
TEST(ShippedPages, OnlyPagesOfTheResourceRootOpen) {
    struct Case {
        const char* path;
        bool page;
    };
    // Dots are fine inside a name, as in "b-c_d.e", but a path part that is "." or ".." is
    // refused, even where "Policies/.." would still stay inside the root. Spaces, queries, doubled
    // slashes and a scheme are refused too.
    for (const Case& c : std::initializer_list<Case>{{"Policies/privacy.html", true},
                                                     {"privacy.html", true},
                                                     {"a/b-c_d.e/f.html", true},
                                                     {"../privacy.html", false},
                                                     {"Policies/../../x.html", false},
                                                     {"./privacy.html", false},
                                                     {"/etc/x.html", false},
                                                     {"Policies//x.html", false},
                                                     {"Policies/x.htm", false},
                                                     {"file:///x.html", false},
                                                     {"Policies/a b.html", false},
                                                     {"Policies/x.html?q", false},
                                                     {"", false}}) {
        EXPECT_EQ(engine::shippedPage(c.path), c.page) << c.path;
    }

    testing_support::TempDir dir;
    dir.write("Policies/privacy.html", "<p>x</p>");
    engine::RecordingLog log;
    std::vector<std::string> lines;
    // The settings are left at their defaults, since shipped pages depend on the page root and not
    // on the links.
    engine::HeadlessAppServices app("a.b", log, {},
                                    [&](const std::string& line) { lines.push_back(line); });
    // No resource root yet: nothing to open from.
    EXPECT_FALSE(app.openUrl("Policies/privacy.html"));
    // From here the same path that was just refused opens. "missing.html" is well formed but has
    // no file behind it, so the form of a path alone is not enough.
    app.setPageRoot(dir.path());
    EXPECT_TRUE(app.openUrl("Policies/privacy.html"));
    EXPECT_FALSE(app.openUrl("Policies/missing.html"));
    EXPECT_FALSE(app.openUrl("../privacy.html"));
    ASSERT_EQ(lines.size(), 1u);
    // The temporary folder may be reached through a symbolic link. The expected line is therefore
    // built from the resolved path, or the comparison could fail on such systems.
    const std::string want = "open file://" +
                             std::filesystem::weakly_canonical(dir.path()).string() +
                             "/Policies/privacy.html";
    EXPECT_EQ(lines[0], want);
    // Three errors for the three refused calls: the one before the root was set, the missing page
    // and the path that leaves the root.
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 3u);
}

// Codes come with a hyphen or an underscore, in either letter case, and may carry an encoding
// (".UTF-8") or a modifier ("@euro") that must not disturb the match. Chinese needs more than its
// language part: TW and HK give the traditional name, CN, SG or no region the simplified one.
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
        // Ties the two functions together: whatever the mapping returns, "Unknown" included, must
        // be a name the list accepts.
        EXPECT_TRUE(engine::isLanguageName(engine::languageName(c.code))) << c.code;
    }
}

// Adding or dropping a language means changing the count here, and "Unknown" has to stay last.
// Names match exactly, so a lower-case initial or a trailing space is refused.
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
    // Read before any override, since the value depends on the machine. The test can just check
    // that it is a listed name and keep it for the comparison at the end.
    const std::string device = app.systemLanguage();
    EXPECT_TRUE(engine::isLanguageName(device)) << device;
    app.overrideLanguage("Japanese");
    EXPECT_EQ(app.systemLanguage(), "Japanese");
    app.overrideLanguage("");
    EXPECT_EQ(app.systemLanguage(), device);
}

TEST(DesktopAppServicesTest, FullscreenIsOfferedOnlyOnceAWindowGivesItsToggleAndQuitIsAllowed) {
    engine::RecordingLog log;
    engine::HeadlessAppServices headless("id", log, {}, [](const std::string&) {});
    EXPECT_FALSE(headless.canToggleFullscreen()) << "a run without a window has none";
    headless.toggleFullscreen();  // and asking does nothing

    engine::DesktopAppServices app("id", log);
    int toggles = 0;
    // The window is replaced by a counter, which shows that each request reaches the callback
    // exactly once: two calls, two toggles.
    app.setFullscreenToggle([&toggles] { ++toggles; });
    EXPECT_TRUE(app.canToggleFullscreen());
    app.toggleFullscreen();
    app.toggleFullscreen();
    EXPECT_EQ(toggles, 2);
    EXPECT_TRUE(app.canQuit()) << "a desktop process can end";
}

}  // namespace
