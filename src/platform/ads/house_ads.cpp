/*
 * Simulates an ad service with game-made views, driven by one small state record per ad kind. A
 * show request marks its slot as wanted and starts a load if the slot is empty; a delayed job then
 * marks the slot loaded or failed. beginFrame, on the main thread, picks that up, creates the
 * view, runs its timers and takes it down. Listeners are called from queued jobs, never directly
 * by the methods that build or remove views. stateMutex_ guards the slots and listenerMutex_ the
 * listener pointers, while view state belongs to the main thread.
 */
#include "platform/ads/house_ads.h"

#include <algorithm>
#include <utility>

#include "platform/app/services.h"
#include "platform/camera/camera.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_item.h"

namespace engine {

namespace {

// The names stand in the order of Kind, which indexes them directly, so a new kind needs its name
// at the same position. kKinds is the count, not a kind, and would read past the end.
const char* kindName(int kind) {
    static constexpr const char* kNames[] = {"banner", "interstitial", "rewarded video"};
    return kNames[kind];
}

// Where the views stand: far from every scene's own objects, so no camera sees them but theirs.
constexpr Vec3 kViewPlace{-1000, -1000, 0};

}  // namespace

// The match is exact and case-sensitive: "slow" gives AdFill::Slow, while "Slow" or an empty word
// gives nothing, so the caller must handle the empty result.
std::optional<AdFill> parseAdFill(std::string_view word) {
    if (word == "fill") {
        return AdFill::Fill;
    }
    if (word == "nofill") {
        return AdFill::NoFill;
    }
    if (word == "slow") {
        return AdFill::Slow;
    }
    return std::nullopt;
}

// Queues the call as a job without delay. The listener is looked up when the job runs, not when it
// is queued, so a notification still waiting when the listener is removed is dropped, and one
// waiting when it is replaced goes to the new listener.
void HouseAds::notifyBanner(std::function<void(BannerListener&)> fn) {
    onWorker(0, [this, fn = std::move(fn)] {
        std::lock_guard lock(listenerMutex_);
        if (bannerListener_) {
            fn(*bannerListener_);
        }
    });
}

void HouseAds::notifyInterstitial(std::function<void(InterstitialListener&)> fn) {
    onWorker(0, [this, fn = std::move(fn)] {
        std::lock_guard lock(listenerMutex_);
        if (interstitialListener_) {
            fn(*interstitialListener_);
        }
    });
}

// Each call is a job of its own and the lock is released between jobs, so two notifications queued
// together, such as finished and closed, may find different listeners if one is set in between.
void HouseAds::notifyVideo(std::function<void(RewardedVideoListener&)> fn) {
    onWorker(0, [this, fn = std::move(fn)] {
        std::lock_guard lock(listenerMutex_);
        if (videoListener_) {
            fn(*videoListener_);
        }
    });
}

// ---------------------------------------------------------------- set-up

void HouseAds::disableNetwork(std::string_view network) {
    // House ads come from no network; the name is only noted.
    if (logLevel_ != AdLogLevel::None) {
        // The level is read at the time of the call, so setLogLevel has to come first for the
        // exclusion to be logged.
        log_.debug("ads: network \"" + std::string(network) + "\" excluded");
    }
}
void HouseAds::setTesting(bool testing) {
    // The flag adds "test mode" to the line initialize logs, so it has to be set before that call
    // to appear there.
    testing_ = testing;
}
void HouseAds::setLogLevel(AdLogLevel level) {
    logLevel_ = level;
}
// House banners always draw the same strip: background, animation and smart sizing change
// nothing here.
void HouseAds::setBannerBackground(bool) {}
void HouseAds::setBannerAnimation(bool) {}
void HouseAds::setSmartBanners(bool) {}
void HouseAds::muteVideosWhenCallsMuted(bool) {}
void HouseAds::disableLocationPermissionCheck() {}

void HouseAds::setAutoCache(int adTypes, bool on) {
    std::lock_guard lock(stateMutex_);
    for (int type : {AdType::kInterstitial, AdType::kBanner, AdType::kRewardedVideo}) {
        // All bits of a type must be present, because kInterstitial is two bits wide. For 3 | 4 |
        // 128 = 135 each of the three types matches; a mask of 1 would overlap kInterstitial but
        // not select it.
        if ((adTypes & type) == type) {
            // The dereference relies on kindOf knowing each type in the loop's list; a type added
            // here needs a case there too.
            slots_[*kindOf(type)].autoCache = on;
        }
    }
}

// Records the consent and logs the set-up, but starts no load: adTypes goes into the log line, and
// loading begins with cache or show.
void HouseAds::initialize(std::string_view appKey, int adTypes, bool consent) {
    initialized_ = true;
    consent_ = consent;
    // The key is an account's identifier: the log says only whether there is one.
    log_.info(std::string("ads: initialised") +
              (appKey.empty() ? " without an application key" : "") + " for ad types " +
              std::to_string(adTypes) + ", consent " + (consent ? "true" : "false") +
              (testing_ ? ", test mode" : ""));
}

void HouseAds::setBannerListener(BannerListener* listener) {
    // Listeners are called with this same mutex held and std::mutex is not recursive, so a
    // listener must not set or remove a listener from inside its own callback, or the thread would
    // wait for itself.
    std::lock_guard lock(listenerMutex_);
    bannerListener_ = listener;
}
void HouseAds::setInterstitialListener(InterstitialListener* listener) {
    std::lock_guard lock(listenerMutex_);
    interstitialListener_ = listener;
}
void HouseAds::setRewardedVideoListener(RewardedVideoListener* listener) {
    std::lock_guard lock(listenerMutex_);
    videoListener_ = listener;
}

// ---------------------------------------------------------------- loading and showing

std::optional<HouseAds::Kind> HouseAds::kindOf(int adType) {
    // Compares whole values, not bits: a combined mask such as 3 | 4 = 7 gives nothing. Both
    // banner types share one kind, and so one slot and one view.
    if (adType == AdType::kBanner || adType == AdType::kBannerTop) {
        return kBannerKind;
    }
    if (adType == AdType::kInterstitial) {
        return kInterstitialKind;
    }
    if (adType == AdType::kRewardedVideo) {
        return kVideoKind;
    }
    return std::nullopt;
}

bool HouseAds::isLoaded(int adType) const {
    const auto kind = kindOf(adType);
    std::lock_guard lock(stateMutex_);
    // The test of kind comes first so that an unknown type answers false instead of dereferencing
    // an empty optional. An ad still loading also counts as not loaded.
    return kind && slots_[*kind].state == State::Loaded;
}

void HouseAds::cache(int adTypes) {
    for (int type : {AdType::kInterstitial, AdType::kBanner, AdType::kRewardedVideo}) {
        if ((adTypes & type) == type) {
            startLoad(*kindOf(type));
        }
    }
}

// Moves an empty slot to Loading and queues the job that settles it. Must be called without
// stateMutex_ held, since it takes that lock itself.
void HouseAds::startLoad(Kind kind) {
    {
        std::lock_guard lock(stateMutex_);
        Slot& slot = slots_[kind];
        // A slot that is loading or loaded is left alone, so repeated calls never queue a second
        // load for it. A failed load goes back to Empty, which lets the next call try again.
        if (slot.state != State::Empty) {
            return;
        }
        slot.state = State::Loading;
        // Clears the result of an earlier load; otherwise the next frame would take the old
        // failure for the answer to a new show.
        slot.failed = false;
    }
    // The delay is drawn here, before the job is queued, because random_ belongs to the main
    // thread.
    const double delay =
        fill_ == AdFill::Slow ? kSlowLoad : random_.range(float(kLoadMin), float(kLoadMax));
    const bool fills = fill_ != AdFill::NoFill;
    onWorker(delay, [this, kind, fills] {
        {
            // The new state is stored before the listener hears of it, so isLoaded already agrees
            // with the notification. The block ends the state lock before the listener is called,
            // so a callback may itself call isLoaded, which takes that lock.
            std::lock_guard lock(stateMutex_);
            slots_[kind].state = fills ? State::Loaded : State::Empty;
            slots_[kind].failed = !fills;
        }
        std::lock_guard lock(listenerMutex_);
        switch (kind) {
            case kBannerKind:
                if (bannerListener_) {
                    fills ? bannerListener_->onBannerLoaded(50, false)
                          : bannerListener_->onBannerFailedToLoad();
                }
                break;
            case kInterstitialKind:
                if (interstitialListener_) {
                    fills ? interstitialListener_->onInterstitialLoaded(false)
                          : interstitialListener_->onInterstitialFailedToLoad();
                }
                break;
            case kVideoKind:
                if (videoListener_) {
                    fills ? videoListener_->onRewardedVideoLoaded(false)
                          : videoListener_->onRewardedVideoFailedToLoad();
                }
                break;
            case kKinds:
                break;
        }
    });
}

// True means the request was accepted, not that an ad is visible: the view appears in a later
// beginFrame, or the load fails. If the slot is already loaded, startLoad does nothing and the
// next frame presents it.
bool HouseAds::show(int adType) {
    const auto kind = kindOf(adType);
    if (!kind) {
        return false;
    }
    if (*kind == kBannerKind) {
        bannerWanted_ = true;
    } else if (fullScreen_) {
        // One full-screen ad at a time.
        return false;
    }
    {
        // Set before startLoad, in a separate lock scope, because startLoad locks the same mutex.
        std::lock_guard lock(stateMutex_);
        slots_[*kind].wantShow = true;
    }
    // Banners load by themselves; the others are loaded on a show as the game asked for one.
    startLoad(*kind);
    return true;
}

// Cancels a banner at either stage: clearing wantShow stops one still waiting for its load, and
// deactivating the view removes one on screen. The view and the slot's state are kept, so a later
// show can reuse them.
void HouseAds::hide(int adType) {
    if (kindOf(adType) != kBannerKind) {
        return;  // full-screen ads close by their own button
    }
    bannerWanted_ = false;
    {
        std::lock_guard lock(stateMutex_);
        slots_[kBannerKind].wantShow = false;
    }
    if (GameObject* view = banner_.get()) {
        view->setActive(false);
    }
    bannerShown_ = false;
}

bool HouseAds::showing(int adType) const {
    const auto kind = kindOf(adType);
    if (kind == kBannerKind) {
        return bannerShown_;
    }
    // The test of kind matters because two empty optionals compare equal: without it an unknown
    // type would count as showing whenever no full-screen ad is up.
    return kind && fullScreen_ == kind;
}

void HouseAds::closeFullScreen() {
    // Only raises a flag; beginFrame decides whether the ad may close yet and removes the view.
    closeRequested_ = true;
}

// ---------------------------------------------------------------- the frame

void HouseAds::runOnGameTime() {
    // The job clock and the check for due jobs read gameTime_ under jobMutex_, so it is switched
    // under the same lock.
    std::lock_guard lock(jobMutex_);
    gameTime_ = true;
}

void HouseAds::beginFrame(Engine& engine) {
    engine_ = &engine;
    // The clock moves first, so a load that falls due in this frame is already in slots_ when they
    // are copied below.
    if (gameTime_) {
        advanceGameClock(engine.time());
    }
    // Views made in another engine (a test's earlier one) are gone with it.
    if (!banner_.get() && bannerShown_) {
        bannerShown_ = false;
    }
    std::array<Slot, kKinds> slots;
    {
        std::lock_guard lock(stateMutex_);
        // The loop below works on this copy without holding the lock, which present needs for
        // itself. The copy also keeps wantShow as it was before the clearing below, so a failed
        // show is still seen there and is reported once.
        slots = slots_;
        for (Slot& s : slots_) {
            // A failed load ends the show that waited for it.
            if (s.failed && s.wantShow) {
                s.wantShow = false;
            }
        }
    }
    // If both full-screen kinds are loaded and wanted, the interstitial is presented first and
    // sets fullScreen_. The video's wantShow stays set, so it is presented in a later frame, once
    // the screen is free.
    for (int k = 0; k < kKinds; ++k) {
        const Slot& s = slots[k];
        if (!s.wantShow) {
            continue;
        }
        if (s.failed) {
            if (logLevel_ != AdLogLevel::None) {
                log_.debug(std::string("ads: no ") + kindName(k) + " to show");
            }
            // Banners have no failed-to-show callback; their listener hears of the failed load
            // from the load job.
            if (k == kInterstitialKind) {
                notifyInterstitial([](InterstitialListener& l) { l.onInterstitialFailedToShow(); });
            } else if (k == kVideoKind) {
                notifyVideo([](RewardedVideoListener& l) { l.onRewardedVideoFailedToShow(); });
            }
        } else if (s.state == State::Loaded && (k == kBannerKind || !fullScreen_)) {
            present(engine, Kind(k));
        }
    }

    if (fullScreen_) {
        fullScreenTime_ += engine.deltaTime();
        GameObject* view = fullScreenView_.get();
        if (!view) {
            // Taken away from under the SDK (every object destroyed): nothing to close.
            holdPointer(engine, false);
            fullScreen_.reset();
        } else if (*fullScreen_ == kInterstitialKind) {
            if (GameObject* close = view->findChild(std::string("Panel/") + kCloseButton)) {
                close->setActive(fullScreenTime_ >= kCloseDelay);
            }
            // A request made too early is dropped, not kept: one at 1.5 seconds is cleared at the
            // end of the frame, and the ad stays until asked again after 2 seconds.
            if (closeRequested_ && fullScreenTime_ >= kCloseDelay) {
                dismiss(engine, false);
            }
        } else {
            // Rounding up shows 5 at the start and 1 until the time is used up: at 4.2 seconds,
            // 0.8 is left and shows as 1. The max keeps a long frame that overshoots the end from
            // showing a negative number.
            const int left = std::max(0, int(std::ceil(kVideoSeconds - fullScreenTime_)));
            if (GameObject* count = view->findChild("Panel/Countdown")) {
                if (auto* text = count->getComponent<TextMesh>()) {
                    text->setText(std::to_string(left));
                }
            }
            // Checked before the close request, so a close in the very frame the video ends still
            // counts as finished and earns the reward.
            if (fullScreenTime_ >= kVideoSeconds) {
                dismiss(engine, true);
            } else if (closeRequested_) {
                dismiss(engine, false);
            }
        }
    }
    // Cleared every frame, so a request that closed nothing does not linger and close an ad shown
    // later.
    closeRequested_ = false;
    if (bannerShown_) {
        bannerClicks(engine);
    }
}

void HouseAds::present(Engine& engine, Kind kind) {
    {
        std::lock_guard lock(stateMutex_);
        Slot& slot = slots_[kind];
        // The show is now answered; left set, it would present the ad again every frame. A banner
        // keeps its Loaded state, so showing it again needs no new load.
        slot.wantShow = false;
        if (kind != kBannerKind) {
            // A full-screen ad is used up by showing it.
            slot.state = State::Empty;
        }
    }
    if (kind == kBannerKind) {
        if (!bannerWanted_) {
            return;
        }
        placeBanner(engine);
        // The view is missing when its template could not be made; the banner then stays unshown
        // and no shown notification goes out.
        if (GameObject* view = banner_.get()) {
            view->setActive(true);
            bannerShown_ = true;
            notifyBanner([](BannerListener& l) { l.onBannerShown(); });
        }
        return;
    }
    const char* path = kind == kInterstitialKind ? kInterstitialTemplate : kVideoTemplate;
    auto made = engine.instantiate(path);
    // The slot was already emptied and fullScreen_ is not yet set, so after this failure a later
    // show can load and present a new ad.
    if (!made) {
        log_.error(made.error().message);
        kind == kInterstitialKind
            ? notifyInterstitial([](InterstitialListener& l) { l.onInterstitialFailedToShow(); })
            : notifyVideo([](RewardedVideoListener& l) { l.onRewardedVideoFailedToShow(); });
        return;
    }
    GameObject* view = made->get();
    view->setPosition(kViewPlace);
    engine.world().keepOnLoad(*view);
    if (GameObject* close = view->findChild(std::string("Panel/") + kCloseButton)) {
        if (auto* item = close->getComponent<UIItem>()) {
            // The handler just raises the flag, so the view is not destroyed from inside its own
            // button's click; beginFrame does that later.
            item->addClickHandler([this] { closeFullScreen(); });
        }
        // A video can be closed from the start, at the cost of the reward. An interstitial's
        // button starts hidden until beginFrame reveals it after kCloseDelay.
        close->setActive(kind == kVideoKind);
    }
    if (auto* input = view->getComponentInChildren<UIInput>()) {
        input->pointerHolder = true;
    }
    fullScreen_ = kind;
    fullScreenView_ = *made;
    fullScreenTime_ = 0;
    ++fullScreenShown_;
    holdPointer(engine, true);
    log_.info(std::string("ads: showing the house ") + kindName(kind));
    if (kind == kInterstitialKind) {
        notifyInterstitial([](InterstitialListener& l) { l.onInterstitialShown(); });
    } else {
        notifyVideo([](RewardedVideoListener& l) { l.onRewardedVideoShown(); });
    }
}

void HouseAds::dismiss(Engine& engine, bool finished) {
    // Needs a full-screen ad to be set. The kind is copied because fullScreen_ is reset below,
    // while the notifications and the reload still depend on it.
    const Kind kind = *fullScreen_;
    if (GameObject* view = fullScreenView_.get()) {
        engine.world().destroy(*view);
    }
    fullScreen_.reset();
    fullScreenView_ = {};
    holdPointer(engine, false);
    if (kind == kInterstitialKind) {
        notifyInterstitial([](InterstitialListener& l) { l.onInterstitialClosed(); });
    } else {
        // The reward is queued ahead of the closed notification, and only for a video that played
        // out.
        if (finished) {
            notifyVideo([](RewardedVideoListener& l) { l.onRewardedVideoFinished(1, kReward); });
        }
        notifyVideo([finished](RewardedVideoListener& l) { l.onRewardedVideoClosed(finished); });
    }
    bool again = false;
    {
        // The flag is copied out so that startLoad runs after the lock is released; it takes the
        // same mutex and would otherwise block forever. The slot was emptied when the ad was
        // presented, so the reload can start.
        std::lock_guard lock(stateMutex_);
        again = slots_[kind].autoCache;
    }
    if (again) {
        startLoad(kind);
    }
}

void HouseAds::holdPointer(Engine& engine, bool held) {
    if (auto* input = engine.system<InputSystem>()) {
        input->holdPointer(held);
    }
}

// Makes the banner's view once and reuses it while it exists; if it has been destroyed, the next
// call makes a new one.
void HouseAds::placeBanner(Engine& engine) {
    if (banner_.get()) {
        return;
    }
    auto made = engine.instantiate(kBannerTemplate);
    if (!made) {
        log_.error(made.error().message);
        return;
    }
    GameObject* view = made->get();
    // Stands 100 units above the place of the full-screen views, at (-1000, -900, 0), so that the
    // two can exist together without overlapping.
    view->setPosition(kViewPlace + Vec3{0, 100, 0});
    engine.world().keepOnLoad(*view);
    // Starts hidden; present activates it.
    view->setActive(false);
    banner_ = *made;
}

// Counts a click when the pointer goes down and comes up over the strip, testing positions on
// screen through the banner view's own camera. Gives up quietly if the input, the camera or the
// strip's sprite is missing.
void HouseAds::bannerClicks(Engine& engine) {
    const auto* system = engine.system<InputSystem>();
    GameObject* view = banner_.get();
    GameObject* strip = view ? view->findChild("Anchor/Strip") : nullptr;
    const Camera* camera = view ? view->getComponentInChildren<Camera>() : nullptr;
    const auto* sprite = strip ? strip->getComponent<SlicedSprite>() : nullptr;
    if (!system || !camera || !sprite) {
        return;
    }
    const Input& in = system->input();
    // The strip's rectangle on screen, from its corners in the world.
    const Vec3 c = strip->position();
    // Half the strip's size in world units, at 100 sprite units to one world unit: a width of 640
    // gives 3.2 to each side of the centre.
    const float hw = sprite->dimensions.x / 200, hh = sprite->dimensions.y / 200;
    const Vec2 a = camera->worldToScreenPoint({c.x - hw, c.y - hh, c.z});
    const Vec2 b = camera->worldToScreenPoint({c.x + hw, c.y + hh, c.z});
    auto over = [&](Vec2 p) {
        // The smaller and larger values are sorted out here, so the test does not depend on which
        // projected corner has the lower coordinates.
        return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
               p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
    };
    if (in.pointerDown()) {
        // Every press overwrites the flag, so a press that starts elsewhere and is dragged onto
        // the strip does not open the page.
        bannerPressed_ = over(in.pointerPosition());
    }
    if (in.pointerUp()) {
        if (bannerPressed_ && over(in.pointerPosition())) {
            notifyBanner([](BannerListener& l) { l.onBannerClicked(); });
            app_.openUrl(kAdvertised);
        }
        bannerPressed_ = false;
    }
}

}  // namespace engine
