#pragma once
// The engine: owns the world and the services every component reaches, and
// runs the frame:
//   1. platform events (systems' beginFrame: input, window and app lifecycle)
//   2. the main-thread queue
//   3. start components that have not started
//   4. fixed physics steps of 1/60 s from an accumulator (catch-up capped)
//   5. updates, then routines resume, then tweens advance, then late updates
//   6. render (systems' render)
//   7. end of frame: destroy flush, then a pending scene load
// While paused (the app in the background) a frame runs only steps 1, 6 and 7. While the game
// is paused (an in-game menu is open) step 4 runs no fixed steps; the rest goes on.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/audio/ui_audio.h"
#include "platform/core/known_cast.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/core/result.h"
#include "platform/core/world.h"
#include "platform/data/registry.h"
#include "platform/data/resources.h"
#include "platform/data/scene_loader.h"
#include "platform/dispatch/main_thread_queue.h"
#include "platform/events/broadcaster.h"
#include "platform/store/settings_store.h"
#include "platform/tween/tween.h"

namespace engine {

class Engine;

// A backend that takes part in the frame (physics, input, rendering, audio).
class EngineSystem {
  public:
    virtual ~EngineSystem() = default;
    virtual void beginFrame(Engine&) {}
    // One fixed step of dt seconds.
    virtual void fixedStep(Engine&, double /*dt*/) {}
    virtual void render(Engine&) {}
};

// A system that draws to a screen (the renderer): cameras ask it for the size they fill.
class ScreenSystem : public EngineSystem {
  public:
    // The drawable size in pixels now.
    virtual Vec2 screenSize() const = 0;
};

// What the engine is given rather than owns: they outlive it.
struct EngineServices {
    Log& log;
    SettingsStore& store;
    AppServices& app;
    Audio& audio;
};

// Where the wall-clock time of one frame went, in seconds, for the performance overlay.
struct FrameTimes {
    double frame = 0;    // from this frame's start to the next one's: what the player waits
    double physics = 0;  // step 4: the systems' fixed steps
    double updates = 0;  // steps 2, 3 and 5, and the components' fixed updates
    double render = 0;   // step 6
};

class Engine {
  public:
    static constexpr double kFixedStep = 1.0 / 60.0;
    // Fixed steps one frame may run before the rest of the backlog is dropped.
    static constexpr int kMaxStepsPerFrame = 5;

    Engine(const Registry& registry, std::filesystem::path resourceRoot, EngineServices services,
           uint64_t seed = 0x5157494C4Cull);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    World& world() { return world_; }
    Log& log() { return services_.log; }
    SettingsStore& store() { return services_.store; }
    AppServices& app() { return services_.app; }
    Audio& audio() { return services_.audio; }
    const Registry& registry() const { return registry_; }
    const Resources& resources() const { return resources_; }
    SceneLoader& loader() { return loader_; }
    EventBroadcaster& events() { return events_; }
    MainThreadQueue& mainThread() { return mainThread_; }
    Tweens& tweens() { return tweens_; }
    UIAudioManager& uiAudio() { return uiAudio_; }
    Random& random() { return random_; }

    // Game time in seconds since the engine started, this frame's duration, frames run.
    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }
    uint64_t frameCount() const { return frame_; }
    double fixedDeltaTime() const { return kFixedStep; }
    // Fixed physics steps run since the engine started; game time at step granularity.
    uint64_t stepCount() const { return steps_; }

    // Runs one frame of dt seconds (headless runs pass exactly kFixedStep).
    void frame(double dt);

    // Holds the game while the app is in the background: frames still take platform events
    // and render, but game time stands still and no physics, updates, routines or tweens run.
    // Time spent paused is not caught up on resume.
    void setPaused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }

    // Holds the run while a menu over it is open: no fixed steps run (physics and whatever
    // counts steps stand still) and sound sources fall silent, while updates, routines and
    // tweens go on, so the menu itself still slides and takes clicks. The backlog is not
    // caught up on resume. A scene load ends it.
    void setGamePaused(bool paused);
    bool gamePaused() const { return gamePaused_; }

    // Slows the run (a slow-motion replay): each frame's time is multiplied by scale before it
    // feeds the fixed steps, so physics still runs only in whole 1/60 s steps and a run is the
    // same run, just spread over more frames. Updates, routines and tweens keep the frame's
    // own time. Clamped to [0.01, 1]; a scene load sets it back to 1.
    void setTimeScale(double scale);
    double timeScale() const { return timeScale_; }

    // Times each frame's steps on the wall clock (the performance overlay asks for it). Off, a
    // frame reads no clock: it costs one test of this flag.
    void setFrameTiming(bool on);
    bool frameTiming() const { return timing_; }
    // The last frame timed to its end: its number (0 while none is) and its times. A frame's
    // time ends when the next frame starts, so during frame n these are frame n - 1's.
    uint64_t timedFrame() const { return timedFrame_; }
    const FrameTimes& lastFrameTimes() const { return lastTimes_; }
    // The wall clock in seconds (a steady clock unless a test scripts one; empty restores it).
    void setFrameClock(std::function<double()> clock);

    // Asks for a scene by name, loaded at the end of this frame; a failure is logged and the
    // current scene stays.
    void loadScene(std::string name);
    // Loads a scene by name now (start-up, tests). On failure nothing changes.
    Status loadSceneNow(std::string_view name);
    // Loads a scene from text now; label names it in messages, name becomes the scene name.
    Status loadSceneFromText(std::string_view text, std::string label, std::string name);
    // The name of the scene now loaded; empty before the first.
    const std::string& sceneName() const { return sceneName_; }
    // True while a scene load asked for this frame has not happened yet.
    bool sceneLoadPending() const { return pendingScene_.has_value(); }

    // Instantiates a template by resource path (without ".json"); created at once, started
    // next frame.
    Result<ObjectRef> instantiate(std::string_view templateName, GameObject* parent = nullptr);
    Result<ObjectRef> instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                                  GameObject* parent = nullptr);

    // Adds a backend to the frame; not owned, must outlive the engine or be removed.
    void addSystem(EngineSystem* system);
    void removeSystem(EngineSystem* system);
    // The first added system of type T, or nullptr.
    template <class T>
    T* system() const {
        for (EngineSystem* s : systems_) {
            T* t = nullptr;
            if constexpr (std::is_base_of_v<EngineSystem, T>) {
                t = knownCast<T>(s);
            } else {
                t = dynamic_cast<T*>(s);  // an interface a system also has
            }
            if (t) {
                return t;
            }
        }
        return nullptr;
    }

    // Destroys every object, kept ones too, while the systems they use still exist. Owners of
    // systems call it before destroying those systems.
    void destroyAllObjects();

    // Ends the main loop after this frame.
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }

  private:
    // The frame, with its steps timed or not.
    template <bool Timed>
    void runFrame(double dt);
    // Steps 2 to 5 of the frame.
    template <bool Timed>
    void simulate(double dt);
    double now() const;
    // Calls f on each system of the frame. The walk is over a copy, so a system added or
    // removed on the way does not upset it; the copy lives on the stack when it fits, so a
    // frame allocates nothing for it.
    template <class F>
    void eachSystem(F&& f);
    Status applyScene(const SceneDef& def, std::string name);

    const Registry& registry_;
    EngineServices services_;
    Resources resources_;
    SceneLoader loader_;
    EventBroadcaster events_;
    MainThreadQueue mainThread_;
    Tweens tweens_;
    UIAudioManager uiAudio_;
    Random random_;
    std::vector<EngineSystem*> systems_;
    std::string sceneName_;
    std::optional<std::string> pendingScene_;
    uint64_t frame_ = 0;
    double time_ = 0;
    double deltaTime_ = 0;
    uint64_t steps_ = 0;
    double accumulator_ = 0;
    bool quit_ = false;
    bool paused_ = false;
    bool gamePaused_ = false;
    bool timing_ = false;
    std::function<double()> clock_;
    double timeScale_ = 1;
    double frameStart_ = -1;  // below 0: no timed frame has started
    FrameTimes times_;        // the frame under way
    FrameTimes lastTimes_;
    uint64_t timedFrame_ = 0;
    // Last, so it is torn down first, while everything its components use still exists.
    World world_;
};

}  // namespace engine
