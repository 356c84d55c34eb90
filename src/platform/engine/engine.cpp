#include "platform/engine/engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace engine {

Engine::Engine(const Registry& registry, std::filesystem::path resourceRoot,
               EngineServices services, uint64_t seed)
    : registry_(registry),
      services_(services),
      resources_(std::move(resourceRoot)),
      loader_(registry_, resources_, &services.log),
      uiAudio_(services.audio),
      random_(seed),
      world_(this, &registry_) {}

Engine::~Engine() {
    destroyAllObjects();
}

void Engine::destroyAllObjects() {
    world_.destroyAll();
    world_.flushDestroyed();
}

void Engine::frame(double dt) {
    // The one test an untimed frame pays for the overlay.
    if (timing_) {
        runFrame<true>(dt);
    } else {
        runFrame<false>(dt);
    }
}

double Engine::now() const {
    if (clock_) {
        return clock_();
    }
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void Engine::setFrameTiming(bool on) {
    timing_ = on;
    // A frame is timed from one start to the next; after a gap there is no previous start.
    frameStart_ = -1;
}

void Engine::setFrameClock(std::function<double()> clock) {
    clock_ = std::move(clock);
    frameStart_ = -1;
}

template <class F>
void Engine::eachSystem(F&& f) {
    constexpr size_t kOnStack = 16;
    if (systems_.size() > kOnStack) {
        for (EngineSystem* s : std::vector<EngineSystem*>(systems_)) {
            f(*s);
        }
        return;
    }
    std::array<EngineSystem*, kOnStack> copy{};
    const size_t n = systems_.size();
    std::copy(systems_.begin(), systems_.end(), copy.begin());
    for (size_t i = 0; i < n; ++i) {
        f(*copy[i]);
    }
}

template <bool Timed>
void Engine::runFrame(double dt) {
    if constexpr (Timed) {
        const double start = now();
        if (frameStart_ >= 0) {
            lastTimes_ = times_;
            lastTimes_.frame = start - frameStart_;
            timedFrame_ = frame_;
        }
        frameStart_ = start;
        times_ = {};
    }
    if (!std::isfinite(dt) || dt < 0) {
        dt = 0;
    }
    // A paused frame lets no game time pass, so nothing piles up to be caught up on resume.
    if (paused_) {
        dt = 0;
    }
    ++frame_;
    time_ += dt;
    deltaTime_ = dt;
    world_.setClock(frame_, time_, dt);

    eachSystem([&](EngineSystem& s) { s.beginFrame(*this); });
    // Checked again: a lifecycle event handled in beginFrame may have just paused the game.
    if (!paused_) {
        simulate<Timed>(dt);
    }

    double renderStart = 0;
    if constexpr (Timed) {
        renderStart = now();
    }
    eachSystem([&](EngineSystem& s) { s.render(*this); });
    if constexpr (Timed) {
        times_.render = now() - renderStart;
    }

    world_.flushDestroyed();
    if (pendingScene_) {
        std::string name = std::move(*pendingScene_);
        pendingScene_.reset();
        if (Status s = loadSceneNow(name); !s) {
            log().error(s.error().message);
        }
    }
}

void Engine::setTimeScale(double scale) {
    timeScale_ = std::isfinite(scale) ? std::clamp(scale, 0.01, 1.0) : 1.0;
}

template <bool Timed>
void Engine::simulate(double dt) {
    double mark = 0;
    // Adds the time since the last mark to what, and sets the mark to now.
    auto lap = [&](double& what) {
        if constexpr (Timed) {
            const double t = now();
            what += t - mark;
            mark = t;
        }
    };
    if constexpr (Timed) {
        mark = now();
    }
    mainThread_.drain();
    world_.startPending();
    lap(times_.updates);

    // A paused run takes no steps, and none pile up for the moment it resumes.
    accumulator_ = gamePaused_ ? 0 : accumulator_ + dt * timeScale_;
    int steps = 0;
    // The small tolerance keeps a frame of exactly one step from rounding to none.
    while (accumulator_ + 1e-9 >= kFixedStep && steps < kMaxStepsPerFrame) {
        eachSystem([&](EngineSystem& s) { s.fixedStep(*this, kFixedStep); });
        lap(times_.physics);
        ++steps_;
        world_.fixedUpdate();
        lap(times_.updates);
        accumulator_ -= kFixedStep;
        ++steps;
    }
    accumulator_ = std::clamp(accumulator_, 0.0, kFixedStep);

    world_.update();
    world_.resumeRoutines();
    tweens_.advance(dt);
    world_.lateUpdate();
    lap(times_.updates);
}

void Engine::setGamePaused(bool paused) {
    gamePaused_ = paused;
}

void Engine::loadScene(std::string name) {
    pendingScene_ = std::move(name);
}

Status Engine::loadSceneNow(std::string_view name) {
    if (const Registry::SceneMaker& maker = registry_.sceneMaker()) {
        if (std::optional<Result<Registry::MadeScene>> made = maker(name, resources_)) {
            if (!*made) {
                return Error{"scene \"" + std::string(name) +
                             "\" not loaded: " + made->error().message};
            }
            return loadSceneFromText((*made)->text, (*made)->label, std::string(name));
        }
    }
    std::string path = Resources::scenePath(name);
    if (std::string err = resources_.check(path); !err.empty()) {
        return Error{"scene \"" + std::string(name) + "\": " + err};
    }
    auto def = loader_.loadScene(path);
    if (!def) {
        return Error{"scene \"" + std::string(name) + "\" not loaded: " + def.error().message};
    }
    return applyScene(**def, std::string(name));
}

Status Engine::loadSceneFromText(std::string_view text, std::string label, std::string name) {
    auto def = loader_.parseScene(text, std::move(label));
    if (!def) {
        return def.error();
    }
    return applyScene(**def, std::move(name));
}

Status Engine::applyScene(const SceneDef& def, std::string name) {
    // A scene change is a pause the player expects: writes that waited for a lock go now.
    services_.store.flushPending();
    world_.destroyAllExceptKept();
    world_.flushDestroyed();
    events_.clear();
    // A menu that left the level (restart, main menu) leaves no pause behind.
    gamePaused_ = false;
    timeScale_ = 1;
    sceneName_ = std::move(name);
    loader_.build(world_, def);
    return {};
}

Result<ObjectRef> Engine::instantiate(std::string_view templateName, GameObject* parent) {
    auto def = loader_.loadTemplate(templateName);
    if (!def) {
        return def.error();
    }
    return loader_.build(world_, **def, parent);
}

Result<ObjectRef> Engine::instantiate(std::string_view templateName, Vec3 position, Quat rotation,
                                      GameObject* parent) {
    auto def = loader_.loadTemplate(templateName);
    if (!def) {
        return def.error();
    }
    // Place the copy before its components are created, so onCreated sees the final pose.
    ObjectDef placed = **def;
    placed.position = parent ? parent->inverseTransformPoint(position) : position;
    placed.rotation = parent ? parent->rotation().inverse() * rotation : rotation;
    return loader_.build(world_, placed, parent);
}

void Engine::addSystem(EngineSystem* system) {
    if (std::find(systems_.begin(), systems_.end(), system) == systems_.end()) {
        systems_.push_back(system);
    }
}

void Engine::removeSystem(EngineSystem* system) {
    std::erase(systems_, system);
}

}  // namespace engine
