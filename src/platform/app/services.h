#pragma once
// Application services: what the game asks of the device beyond the engine.
// Tests replace the desktop backend with RecordingAppServices.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AppServices {
  public:
    virtual ~AppServices() = default;
    // Opens an http, https or market address in the browser or the store; false when refused.
    virtual bool openUrl(std::string_view url) = 0;
    // Whether any network (mobile or local) is reachable.
    virtual bool internetReachable() = 0;
    // The device's language as an English name ("English", "German", …).
    virtual std::string systemLanguage() = 0;
    // The application identifier of this edition, e.g. "com.Tarrowby.Quillmarshs.Free".
    virtual std::string applicationId() = 0;
    // Asks the application to end after the current frame.
    virtual void quit() = 0;
};

// True for the address schemes the game may open: http, https and market.
bool allowedUrl(std::string_view url);
// The English name of a locale code, language then optional script or region, separated by
// "-" or "_" ("de" → "German", "zh-TW" → "ChineseTraditional"); "Unknown" when unknown.
std::string languageName(std::string_view code);
// Every name systemLanguage() can give, "Unknown" last.
const std::vector<std::string>& languageNames();
// True for one of languageNames(), spelled exactly.
bool isLanguageName(std::string_view name);

// Records every call and answers with settable values.
class RecordingAppServices : public AppServices {
  public:
    bool openUrl(std::string_view url) override;
    bool internetReachable() override { return reachable; }
    std::string systemLanguage() override { return language; }
    std::string applicationId() override { return appId; }
    void quit() override { ++quitRequests; }

    bool reachable = true;
    std::string language = "English";
    std::string appId = "com.Tarrowby.Quillmarshs.Free";
    std::vector<std::string> opened;   // addresses accepted
    std::vector<std::string> refused;  // addresses refused by scheme
    int quitRequests = 0;
};

// The desktop backend: the system opener for addresses, SDL's preferred locales.
class DesktopAppServices : public AppServices {
  public:
    // storeWebPage is the web page that stands in for the store app on a desktop.
    DesktopAppServices(std::string appId, class Log& log,
                       std::string storeWebPage = "https://play.google.com/store/apps/details");
    bool openUrl(std::string_view url) override;
    bool internetReachable() override;
    std::string systemLanguage() override;
    std::string applicationId() override { return appId_; }
    void quit() override { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Answers systemLanguage() with name instead of the device's; empty goes back to the device.
    void overrideLanguage(std::string name) { languageOverride_ = std::move(name); }

  private:
    std::string appId_;
    Log& log_;
    std::string storeWebPage_;
    bool quitRequested_ = false;
    std::string languageOverride_;
};

}  // namespace engine
