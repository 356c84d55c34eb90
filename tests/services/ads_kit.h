/*
 * Stands in for the advertising SDK and for a scene's click target, so that a test can act and
 * then read what reached either. Commands to the SDK become lines of text in one list, in call
 * order. Listener registrations and isLoaded leave no line: the first keep a pointer through which
 * a test can play the SDK's part, the second answers from what the test put in the set.
 */
#pragma once
// What the advertising tests share: an SDK double that records every call and answers
// isLoaded from a set, and a probe whose "hit" operation counts, noting the thread and frame.

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/core/component.h"
#include "platform/data/registry.h"
#include "platform/engine/engine.h"

namespace ads_kit {

class RecordingAds final : public engine::EngineSystem, public engine::Ads {
  public:
    // One line per command: its word, then the arguments separated by spaces, such as "initialize
    // KEY 3 true".
    std::vector<std::string> calls;
    std::set<int> loaded;  // ad types isLoaded says yes to
    bool consent = false;
    // Borrowed pointers, null until a listener is set; the double never calls them itself.
    engine::BannerListener* banner = nullptr;
    engine::InterstitialListener* interstitial = nullptr;
    engine::RewardedVideoListener* video = nullptr;

    void disableNetwork(std::string_view n) override { note("disableNetwork " + std::string(n)); }
    void setTesting(bool on) override { note("setTesting " + word(on)); }
    void setLogLevel(engine::AdLogLevel l) override {
        note("setLogLevel " + std::to_string(int(l)));
    }
    void setBannerBackground(bool on) override { note("setBannerBackground " + word(on)); }
    void setBannerAnimation(bool on) override { note("setBannerAnimation " + word(on)); }
    void setSmartBanners(bool on) override { note("setSmartBanners " + word(on)); }
    void setAutoCache(int types, bool on) override {
        note("setAutoCache " + std::to_string(types) + " " + word(on));
    }
    void muteVideosWhenCallsMuted(bool on) override { note("muteVideos " + word(on)); }
    void disableLocationPermissionCheck() override { note("disableLocationPermissionCheck"); }
    void initialize(std::string_view key, int types, bool c) override {
        consent = c;
        note("initialize " + std::string(key) + " " + std::to_string(types) + " " + word(c));
    }
    void setBannerListener(engine::BannerListener* l) override { banner = l; }
    void setInterstitialListener(engine::InterstitialListener* l) override { interstitial = l; }
    void setRewardedVideoListener(engine::RewardedVideoListener* l) override { video = l; }
    // Looks for the exact number and does not split a combined one: with 1 and 2 in the set,
    // asking for 3 gives false.
    bool isLoaded(int type) const override { return loaded.count(type) > 0; }
    // Reports success even for a type missing from the loaded set.
    bool show(int type) override {
        note("show " + std::to_string(type));
        return true;
    }
    void hide(int type) override { note("hide " + std::to_string(type)); }
    void cache(int types) override { note("cache " + std::to_string(types)); }

    // Compares whole lines, so "show 1" does not count "show 12".
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) {
            n += c == call;
        }
        return n;
    }

  private:
    static std::string word(bool on) { return on ? "true" : "false"; }
    void note(std::string call) { calls.push_back(std::move(call)); }
};

// Counts the calls of its "hit" operation, on which thread and in which frame each came.
class Probe : public engine::Component {
  public:
    struct Hit {
        std::thread::id thread;
        uint64_t frame = 0;
    };
    std::vector<Hit> hits;
    void hit() { hits.push_back({std::this_thread::get_id(), engine().frameCount()}); }
    static void describe(engine::TypeBuilder<Probe>& t) { t.op("hit", &Probe::hit); }
};

}  // namespace ads_kit
