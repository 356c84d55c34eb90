#pragma once
// Application services: what the game asks of the device beyond the engine.
// Tests replace the desktop backend with RecordingAppServices.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/service_settings.h"

namespace engine {

class AppServices {
  public:
    virtual ~AppServices() = default;
    // Opens an http, https or market address in the browser or the store, or a shipped page
    // (shippedPage); false when refused.
    virtual bool openUrl(std::string_view url) = 0;
    // Whether any network (mobile or local) is reachable.
    virtual bool internetReachable() = 0;
    // The device's language as an English name ("English", "German", …).
    virtual std::string systemLanguage() = 0;
    // The application identifier of this edition, e.g. "com.Tarrowby.Quillmarshs.Free".
    virtual std::string applicationId() = 0;
    // Asks the application to end after the current frame.
    virtual void quit() = 0;
    // False where there is no process to end (a web page): the quit button hides itself.
    virtual bool canQuit() = 0;
    // Whether toggleFullscreen does anything here: a window, or a page whose browser has the
    // Fullscreen API; never in a run without a window.
    virtual bool canToggleFullscreen() = 0;
    // Switches between fullscreen and a window (or the page in its tab).
    virtual void toggleFullscreen() = 0;
    // Where the game's links lead (the store page, the privacy policies).
    virtual const ServiceSettings& settings() const = 0;
};

// True for an address the game may hand to the system: http or https with a host, or market
// with something after "market:"; schemes in any letter case. Only the characters an address
// may hold (RFC 3986, %-escapes well formed): no spaces, control characters or other bytes a
// receiving program could read as more than an address.
bool allowedUrl(std::string_view url);
// True for the resource path of a page the game ships (the privacy policies: "Policies/x.html"):
// relative, letters, digits and "-_." in names between single '/', no "." or ".." name, and
// ending in ".html". openUrl opens it as a file of the resource root on a desktop and beside
// the page in a browser.
bool shippedPage(std::string_view path);
// For "market://details?id=X", X an application identifier ("com.Maker.Game"): the store's web
// page for X, storeWebPage + "?id=" + X. Nothing for any other address.
std::optional<std::string> marketWebPage(std::string_view url, std::string_view storeWebPage);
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
    bool canQuit() override { return quitAvailable; }
    bool canToggleFullscreen() override { return fullscreenAvailable; }
    void toggleFullscreen() override { ++fullscreenToggles; }
    const ServiceSettings& settings() const override { return links; }

    ServiceSettings links;
    bool reachable = true;
    std::string language = "English";
    std::string appId = "com.Tarrowby.Quillmarshs.Free";
    std::vector<std::string> opened;   // addresses accepted
    std::vector<std::string> refused;  // addresses refused by scheme
    int quitRequests = 0;
    bool quitAvailable = true;
    bool fullscreenAvailable = false;
    int fullscreenToggles = 0;
};

// The desktop backend: addresses through SDL's URL opener, SDL's preferred locales. A desktop
// has no store app, so market addresses of an app open its store web page.
class DesktopAppServices : public AppServices {
  public:
    DesktopAppServices(std::string appId, class Log& log, ServiceSettings settings = {});
    // Refused addresses are logged and open nothing.
    bool openUrl(std::string_view url) override;
    bool internetReachable() override;
    std::string systemLanguage() override;
    std::string applicationId() override { return appId_; }
    void quit() override { quitRequested_ = true; }
    // A page cannot quit; its fullscreen is the browser's Fullscreen API, and the window's
    // toggle is not used there (services_web.cpp).
    bool canQuit() override;
    bool canToggleFullscreen() override;
    void toggleFullscreen() override;
    const ServiceSettings& settings() const override { return settings_; }
    bool quitRequested() const { return quitRequested_; }
    // What toggleFullscreen does in a window (the renderer's toggle, as F11); unset, as in
    // runs without a window, the game offers no fullscreen.
    void setFullscreenToggle(std::function<void()> toggle) {
        fullscreenToggle_ = std::move(toggle);
    }
    // Answers systemLanguage() with name instead of the device's; empty goes back to the device.
    void overrideLanguage(std::string name) { languageOverride_ = std::move(name); }
    // Answers internetReachable() with false whatever the machine has (--offline).
    void setOffline(bool offline) { offline_ = offline; }
    // The resource root the shipped pages (shippedPage) are found in; unset, none opens.
    void setPageRoot(std::filesystem::path root) { pageRoot_ = std::move(root); }

  protected:
    // Hands a checked address (a market address already rewritten) to the system.
    virtual bool launch(const std::string& address);
    Log& log_;

  private:
    std::string appId_;
    ServiceSettings settings_;
    bool quitRequested_ = false;
    bool offline_ = false;
    std::string languageOverride_;
    std::filesystem::path pageRoot_;
    std::function<void()> fullscreenToggle_;
};

// For runs without a window (play, screenshot, --headless): opens nothing and reports each
// address that would have opened as the line "open <address>" through print.
class HeadlessAppServices : public DesktopAppServices {
  public:
    HeadlessAppServices(std::string appId, Log& log, ServiceSettings settings,
                        std::function<void(const std::string& line)> print);

  protected:
    bool launch(const std::string& address) override;

  private:
    std::function<void(const std::string&)> print_;
};

}  // namespace engine
