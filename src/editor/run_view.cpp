/*
 * Shows a run to the player: the load in each element as a colour, cracks and splashes with sound
 * and sparks, a ring at the first break, a mark at a failure, and the slow replay. Level's run
 * switch calls runStarted and runStopped, which clear the state of one run; in between, onUpdate
 * reads the pool's loads, the physics break log, the vehicle and the editor's verdict. Line marks
 * are kept per element in lines_ and reused between runs, while sparks and flashes live in
 * particles_ until they age out or the run stops.
 */
#include "editor/run_view.h"

#include <algorithm>
#include <cmath>

#include "constructions/construction.h"
#include "constructions/element_kind.h"
#include "constructions/pool.h"
#include "constructions/stress.h"
#include "editor/touch_actions.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "level/smooth_follow.h"
#include "level/vehicle.h"
#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/engine/engine.h"
#include "platform/physics2d/physics2d.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"
#include "shared/gui_events.h"

using engine::Color;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

namespace {

// In front of the elements and their pivots (z 0 and -0.1), behind nothing of the level's.
constexpr float kMarkZ = -0.3f;
constexpr float kLineWidth = 0.14f;
constexpr float kRingRadius = 0.38f;
constexpr int kRingPoints = 28;
constexpr float kFlashSeconds = 1.6f;
constexpr float kTwoPi = 6.2831853f;
const Color kTension{0.16f, 0.47f, 0.96f, 1};
const Color kCompression{1.0f, 0.56f, 0.05f, 1};
const Color kRing{1.0f, 0.93f, 0.2f, 1};
// A failed run's place: red, larger than the first-break ring, so the two never read alike.
const Color kFailure{0.93f, 0.16f, 0.22f, 1};
constexpr float kFailureRadius = 0.75f;

// A closed ring of line points around at, in front of the marks.
void ringLine(engine::LineRenderer& l, Vec2 at, float radius) {
    l.positions.clear();
    // The bound is inclusive: 29 points for 28 sides, the last one falling on the first to close
    // the ring.
    for (int i = 0; i <= kRingPoints; ++i) {
        const float a = kTwoPi * float(i) / float(kRingPoints);
        l.positions.push_back(
            {at.x + radius * std::cos(a), at.y + radius * std::sin(a), kMarkZ - 0.3f});
    }
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

// share is the load as a part of the break force, and the sign of axial picks the hue: 0 and above
// is tension. At share 1 the full hue shows, opaque. At 0.5, if that clears the floor, the mix is
// 0.75 and the alpha 0.8, which for tension gives about {0.35, 0.58, 0.95}.
StressTint stressTint(float share, float axial) {
    // Written as a negated comparison so that a share that is not a number also counts as
    // unloaded.
    if (!(share >= RunView::kStressFloor)) {
        return {{1, 1, 1, 0}, false};
    }
    const float t = std::clamp(share, 0.0f, 1.0f);
    const Color hue = axial >= 0 ? kTension : kCompression;
    // Pale and light when barely loaded, the full colour at the break force.
    Color c = mix({0.92f, 0.92f, 0.92f, 1}, hue, 0.5f + 0.5f * t);
    c.a = 0.6f + 0.4f * t;
    return {c, true};
}

void RunView::describe(engine::TypeBuilder<RunView>& t) {
    t.field("legend", &RunView::legend);
    t.field("replayButton", &RunView::replayButton);
    t.field("completePanel", &RunView::completePanel);
    t.field("stressOffIcon", &RunView::stressOffIcon);
    t.op("toggleStress", &RunView::toggleStress);
    t.op("replaySlow", &RunView::replaySlow);
    t.op("replaySlowFromPanel", &RunView::replaySlowFromPanel);
}

void RunView::onStart() {
    if (GameObject* scripts = world().find("Scripts")) {
        vars_ = engine::Ref<GlobalVars>(scripts->getComponent<GlobalVars>());
        level_ = engine::Ref<Level>(scripts->getComponent<Level>());
        pool_ = engine::Ref<Pool>(scripts->getComponent<Pool>());
    }
    if (GameObject* camera = world().findWithTag("MainCamera")) {
        editor_ = engine::Ref<TouchActions>(camera->getComponent<TouchActions>());
    }
    // Only reported: the methods that use these references check them again, so a scene without
    // them goes on with less shown.
    if (!vars_ || !level_ || !pool_) {
        error("no GlobalVars, Level and Pool on an object named \"Scripts\"; runs are not shown");
    }
    // The run's start and stop arrive through this callback, not through polling in onUpdate, so a
    // stop followed at once by a start, as in replaySlow, still resets everything in between.
    if (Level* l = level_.get()) {
        l->onRunSwitch(*this, [this](bool running) { running ? runStarted() : runStopped(); });
    }
    const StoredSwitch stored = readStoredSwitch(engine().store(), kStressKey, true);
    shown_ = stored.on;
    if (!stored.problem.empty()) {
        error(stored.problem);
    }
    marks_ = world().createObject("Run marks").ref();
}

void RunView::onDestroyed() {
    // A replay's slow time belongs to this scene only.
    if (replaying_) {
        engine().setTimeScale(1);
    }
}

// The choice is stored at once. Hiding has to happen here, because onUpdate stops calling
// showLoads when shown_ is off and the last colours would stay; turning it on needs nothing more
// than the next update of a run.
void RunView::toggleStress() {
    shown_ = !shown_;
    engine().store().setString(kStressKey, shown_ ? "True" : "False");
    if (!shown_) {
        hideLoads();
    }
}

void RunView::replaySlow() {
    Level* l = level_.get();
    GlobalVars* vars = vars_.get();
    // There must be something to play again: either a finished run or one going on now.
    if (!l || !vars || (!hadRun_ && !vars->levelStart)) {
        return;
    }
    // Stop and start: the bridge goes back as drawn and a fresh vehicle sets out, so the same
    // run plays again.
    if (vars->levelStart) {
        l->startLevel();
    }
    l->startLevel();
    // From the vehicle at once: the camera would otherwise drift back from where the last run
    // ended, at a quarter of its speed, with the vehicle out of sight.
    if (GameObject* camera = world().findWithTag("MainCamera")) {
        if (auto* follow = camera->getComponent<SmoothFollow>()) {
            follow->frameVehicle();
        }
    }
    if (GameObject* start = world().find("Start button")) {
        if (auto* toggle = start->getComponent<engine::ToggleButton>()) {
            toggle->setOn(true);
        }
    }
    // Set after both startLevel calls, since runStopped puts the time scale back to 1 and clears
    // replaying_ and watchingReplay.
    engine().setTimeScale(kReplaySpeed);
    if (TouchActions* e = editor_.get()) {
        e->runRestarted();
    }
    replaying_ = true;
    vars->watchingReplay = true;
}

// The panel is put away by scaling it to nothing in x and y, not by deactivating it, and the
// level's interface is called back before the replay begins.
void RunView::replaySlowFromPanel() {
    if (GameObject* panel = completePanel.get()) {
        const Vec3 s = panel->localScale();
        panel->setLocalScale({0, 0, s.z});
    }
    engine().events().broadcast(
        std::string(GameEvents::eventName(GameEvents::GUIEvents::ShowLevelInterface)));
    replaySlow();
}

// A failed run goes on with levelStart set; what tells that it is over is the verdict held by the
// editor's feedback.
bool RunView::runEnded() const {
    const TouchActions* e = editor_.get();
    return e && e->feedback().verdict().has_value();
}

void RunView::onUpdate() {
    const GlobalVars* vars = vars_.get();
    const bool running = vars && vars->levelStart;
    if (running) {
        // Also runs with the load colours switched off while the flash lasts, because the blinking
        // of the first broken element is painted there.
        if (shown_ || flashLeft_ > 0) {
            showLoads();
        }
        // Breaks are read after the loads are painted, so a new first break starts to blink on the
        // next frame.
        takeBreaks();
        watchSplash();
        markFailure();
    }
    // Scaled by the time scale, so sparks, flashes and the blink slow down together with a replay.
    // It runs outside the running check as well.
    ageParticles(float(engine().deltaTime() * engine().timeScale()));
    if (GameObject* o = legend.get()) {
        if (o->activeSelf() != (running && shown_)) {
            o->setActive(running && shown_);
        }
    }
    if (GameObject* o = stressOffIcon.get()) {
        if (o->activeSelf() == shown_) {
            o->setActive(!shown_);
        }
    }
    if (GameObject* o = replayButton.get()) {
        const TouchActions* e = editor_.get();
        // The replay restarts the bridge as it stands now, so after a run it is offered only while
        // the design equals the one that run began with. During a run it is offered once a verdict
        // is there, and not within a replay.
        const bool sameBridge = e && e->design() == lastBridge_;
        const bool offer =
            !replaying_ && ((!running && hadRun_ && sameBridge) || (running && runEnded()));
        if (o->activeSelf() != offer) {
            o->setActive(offer);
        }
    }
}

void RunView::runStarted() {
    if (const TouchActions* e = editor_.get()) {
        // The design is taken at the start, before anything can be edited after the run; onUpdate
        // compares against it.
        lastBridge_ = e->design();
    }
    // An index into the physics break log, so starting from 0 takes the log to hold this run's
    // breaks only.
    breaksSeen_ = 0;
    firstBreakSeen_ = false;
    firstElement_.clear();
    firstElementRef_ = {};
    flashLeft_ = 0;
    splashed_ = false;
    clearRing();
    clearFailureMark();
    // The marks themselves stay for the next run; only their loads go, so no colour left from the
    // last run fades out in this one.
    for (Mark& m : lines_) {
        m.share = 0;
        m.axial = 0;
        m.reading = 0;
    }
}

// Clears what is on screen before giving back normal time. Particles are destroyed here rather
// than left to age, so none drift over the bridge once it is back as drawn.
void RunView::runStopped() {
    hadRun_ = true;
    hideLoads();
    clearRing();
    clearFailureMark();
    for (Particle& p : particles_) {
        if (GameObject* o = p.object.get()) {
            world().destroy(*o);
        }
    }
    particles_.clear();
    if (replaying_) {
        replaying_ = false;
        engine().setTimeScale(1);
        if (GlobalVars* vars = vars_.get()) {
            vars->watchingReplay = false;
        }
    }
}

// Finds the element's mark or makes it on first use. The reference points into lines_, so it
// should not be kept across a call that adds or removes marks.
RunView::Mark& RunView::markFor(GameObject& element) {
    for (Mark& m : lines_) {
        if (m.element.get() == &element) {
            return m;
        }
    }
    Mark m;
    m.element = element.ref();
    const Construction* c = element.getComponent<Construction>();
    // A rope is coloured on the line it already draws. Its colour is saved now, before any tint
    // touches it, because showLoads and hideLoads put it back from here.
    if (c && c->ropeLike()) {
        if (auto* own = element.getComponentInChildren<engine::LineRenderer>()) {
            m.line = own->gameObject().ref();
            m.ownLine = false;
            m.ropeColor = own->color;
        }
    }
    // Reached by stiff elements and by a rope without a line of its own; both get a separate line
    // over the element.
    if (!m.line) {
        GameObject& o = world().createObject("Stress " + element.name(), marks_.get());
        o.addComponentWith<engine::LineRenderer>([](engine::LineRenderer& l) {
            l.width = kLineWidth;
            l.sortingOrder = 5;
            l.initialPositionCount = 2;
        });
        m.line = o.ref();
    }
    lines_.push_back(m);
    return lines_.back();
}

void RunView::showLoads() {
    const Pool* pool = pool_.get();
    if (!pool) {
        return;
    }
    // Half of each quarter second is lit. From 1.6 s the remainder is 0.1, so it starts dark and
    // lights just below 1.5 s; the last 0.125 s is dark again, which lets the final repaints take
    // the blink off.
    const bool blinkOn = flashLeft_ > 0 && std::fmod(flashLeft_, 0.25f) > 0.125f;
    // Loads change only with a physics step; a frame without one (a slow replay, a pause)
    // keeps them, and the fading goes by the steps taken.
    const uint64_t step = engine().stepCount();
    const bool stepped = step != lastStep_;
    // The min keeps the unsigned difference from wrapping if the step count is ever below the one
    // remembered. Three steps since the last call make three fixed steps of fading; after a spell
    // without calls, old shares fade by the whole gap.
    const float dt = float(double(step - std::min(step, lastStep_)) * engine::Engine::kFixedStep);
    lastStep_ = step;
    for (const ElementLoad& load : elementLoads(*pool)) {
        GameObject* element = load.element.get();
        if (!element) {
            continue;
        }
        Mark& m = markFor(*element);
        GameObject* lineObject = m.line.get();
        auto* line = lineObject ? lineObject->getComponent<engine::LineRenderer>() : nullptr;
        if (!line) {
            continue;
        }
        // The load of the moment. One that has eased fades rather than vanishing in a frame;
        // one that holds still from step to step fades away too: a part of the bridge that
        // has come to rest is no longer solved and keeps reading the load it had then, often
        // the vehicle's as it left, and would stay coloured long after it has crossed.
        if (stepped) {
            const bool changing = std::abs(load.share - m.reading) > kSteadyShare;
            m.reading = load.share;
            // The share falls to about 0.37 of itself in kStressFade seconds. A changing load
            // takes over only when it is at least the faded value: with 0.8 faded to 0.6, a load
            // of 0.7 is shown at once, while one of 0.4 waits for the fade to come down to it.
            const float fading = m.share * std::exp(-dt / kStressFade);
            if (changing && load.share >= fading) {
                m.share = load.share;
                m.axial = load.axial;
            } else {
                m.share = fading;
            }
        }
        StressTint tint = shown_ ? stressTint(m.share, m.axial) : StressTint{};
        // The blink replaces the tint, so it shows even with the load colours off.
        if (blinkOn && element == firstElementRef_.get()) {
            tint = {{1, 0.15f, 0.45f, 1}, true};
        }
        if (!m.ownLine) {
            // The alpha is forced to 1 because this line is the rope itself; a see-through tint
            // would make a lightly loaded rope look faint.
            line->color =
                tint.visible ? Color{tint.color.r, tint.color.g, tint.color.b, 1} : m.ropeColor;
            continue;
        }
        // The ends are read again each time, since the elements move and sag during a run.
        const auto [a, b] = elementEnds(*element->getComponent<Construction>());
        line->setPositionCount(2);
        line->setPosition(0, {a.x, a.y, kMarkZ});
        line->setPosition(1, {b.x, b.y, kMarkZ});
        line->color = tint.visible ? tint.color : Color{1, 1, 1, 0};
    }
}

void RunView::hideLoads() {
    // Marks of elements taken away since go with them.
    std::erase_if(lines_, [this](const Mark& m) {
        if (m.element.get()) {
            return false;
        }
        // Only a line made by markFor is destroyed here; a rope's line belongs to its element.
        if (GameObject* o = m.line.get(); o && m.ownLine) {
            world().destroy(*o);
        }
        return true;
    });
    for (Mark& m : lines_) {
        GameObject* o = m.line.get();
        auto* line = o ? o->getComponent<engine::LineRenderer>() : nullptr;
        if (!line) {
            continue;
        }
        line->color = m.ownLine ? Color{1, 1, 1, 0} : m.ropeColor;
    }
}

void RunView::takeBreaks() {
    const auto* physics = engine().system<engine::Physics2D>();
    if (!physics) {
        return;
    }
    const std::vector<engine::JointBreak>& log = physics->breakLog();
    // breaksSeen_ outlives the call, so each break gets its sound, sparks and shake once, and
    // several breaks within one frame are all taken.
    for (; breaksSeen_ < log.size(); ++breaksSeen_) {
        const engine::JointBreak& b = log[breaksSeen_];
        playSound("Sounds/crack", b.point);
        burst(b.point, 7, {1, 0.86f, 0.5f, 1}, 3.2f);
        addFlash(b.point);
        if (GameObject* camera = world().findWithTag("MainCamera")) {
            if (auto* follow = camera->getComponent<SmoothFollow>()) {
                follow->shake(0.3f, 0.09f);
            }
        }
        // Only the first entry of the log gets the ring and the blink.
        if (breaksSeen_ == 0) {
            firstBreakSeen_ = true;
            firstPoint_ = b.point;
            flashLeft_ = kFlashSeconds;
            const GameObject* carrier = world().get(b.carrier);
            const Pool* pool = pool_.get();
            // The joint's carrier may be gone or belong to no placed element. Then the reference
            // and the label stay empty and nothing blinks, but the ring still marks the point.
            GameObject* element = carrier && pool ? placedElementOf(*pool, *carrier) : nullptr;
            firstElementRef_ = element ? element->ref() : engine::ObjectRef();
            firstElement_ = element && pool ? elementLabel(*pool, *element) : std::string();
            ring(b.point);
        }
    }
}

void RunView::playSound(const char* clip, Vec2 at) {
    const GlobalVars* vars = vars_.get();
    if (vars && vars->soundsOn()) {
        engine().audio().playOneShot(clip, {at.x, at.y, 0});
    }
}

void RunView::burst(Vec2 at, int count, Color color, float speed) {
    for (int i = 0; i < count; ++i) {
        // Spread evenly over the upper half-turn, the same every time: effects never draw from
        // the game's random source.
        const float angle =
            0.25f + (kTwoPi * 0.5f - 0.5f) * float(i) / float(std::max(1, count - 1));
        // The remainder gives 0, 2, 4, 1, 3 in turn, so neighbouring sparks differ in speed, from
        // 0.7 to 1.0 of the full value: 2.24 to 3.2 for a crack.
        const float v = speed * (0.7f + 0.3f * float((i * 7) % 5) / 4.0f);
        GameObject& o = world().createObject("Spark", marks_.get());
        o.setPosition({at.x, at.y, kMarkZ - 0.1f});
        o.addComponentWith<engine::Sprite>([&](engine::Sprite& s) {
            s.sprite = "spark";
            s.color = color;
            s.sortingOrder = 7;
        });
        particles_.push_back({o.ref(), {std::cos(angle) * v, std::sin(angle) * v}, 0.7f, 0, false});
    }
}

void RunView::addFlash(Vec2 at) {
    GameObject& o = world().createObject("Flash", marks_.get());
    o.setPosition({at.x, at.y, kMarkZ - 0.2f});
    o.addComponentWith<engine::Sprite>([](engine::Sprite& s) {
        s.sprite = "flash";
        s.sortingOrder = 8;
    });
    particles_.push_back({o.ref(), {0, 0}, 0.3f, 0, true});
}

// Moves the blink timer and the particles on by dt of scaled time. Objects are destroyed in the
// loop and their entries erased after it, so the list does not change while it is walked.
void RunView::ageParticles(float dt) {
    if (flashLeft_ > 0) {
        flashLeft_ = std::max(0.0f, flashLeft_ - dt);
    }
    for (Particle& p : particles_) {
        GameObject* o = p.object.get();
        if (!o) {
            // The object was destroyed elsewhere; giving the entry its full age lets the erase
            // below drop it.
            p.age = p.life;
            continue;
        }
        p.age += dt;
        auto* s = o->getComponent<engine::Sprite>();
        const float left = std::clamp(1.0f - p.age / p.life, 0.0f, 1.0f);
        if (p.flash) {
            // A flash grows from 0.6 to 1.8 times its size while it fades.
            const float grow = 0.6f + 1.2f * (1.0f - left);
            if (s) {
                s->scale = {grow, grow, 1};
                s->color.a = left;
            }
        } else {
            p.velocity.y -= 9.81f * dt;
            const Vec3 at = o->position();
            o->setPosition({at.x + p.velocity.x * dt, at.y + p.velocity.y * dt, at.z});
            if (s) {
                s->color.a = left;
            }
        }
        if (p.age >= p.life) {
            world().destroy(*o);
        }
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
}

void RunView::ring(Vec2 at) {
    clearRing();
    GameObject& o = world().createObject("First break", marks_.get());
    o.addComponentWith<engine::LineRenderer>([&](engine::LineRenderer& l) {
        l.width = 0.07f;
        l.color = kRing;
        l.sortingOrder = 9;
        ringLine(l, at, kRingRadius);
    });
    ring_ = o.ref();
}

void RunView::markFailure() {
    const TouchActions* e = editor_.get();
    const std::optional<RunVerdict>& verdict =
        e ? e->feedback().verdict() : std::optional<RunVerdict>{};
    if (!verdict) {
        clearFailureMark();
        return;
    }
    // A fall is marked where the vehicle left the bridge; any other failure on the vehicle,
    // which it follows.
    Vec2 at = verdict->place;
    // The verdict's place is the fallback when there is no vehicle. The torso is preferred to the
    // vehicle's root, which is used only when no such child exists.
    if (verdict->failure != RunFailure::Fell) {
        const Level* l = level_.get();
        if (const Vehicle* v = l ? l->vehicle() : nullptr) {
            const GameObject* torso = v->gameObject().findChild("Torso");
            const Vec3 p = (torso ? torso : &v->gameObject())->position();
            at = {p.x, p.y};
        }
    }
    // A mark that has not moved keeps its points; otherwise the same object is redrawn, so a
    // moving vehicle does not create an object per frame.
    if (failureMark_ && at == failureAt_) {
        return;
    }
    failureAt_ = at;
    GameObject* o = failureMark_.get();
    if (!o) {
        o = &world().createObject("Failure mark", marks_.get());
        o->addComponentWith<engine::LineRenderer>([](engine::LineRenderer& l) {
            l.width = 0.1f;
            l.color = kFailure;
            l.sortingOrder = 9;
        });
        failureMark_ = o->ref();
    }
    if (auto* l = o->getComponent<engine::LineRenderer>()) {
        ringLine(*l, at, kFailureRadius);
    }
}

void RunView::clearFailureMark() {
    if (GameObject* o = failureMark_.get()) {
        world().destroy(*o);
    }
    // The emptied reference makes the next markFailure build a new mark, even at the same place as
    // before.
    failureMark_ = {};
}

void RunView::clearRing() {
    if (GameObject* o = ring_.get()) {
        world().destroy(*o);
    }
    ring_ = {};
}

// Fires once per run: splashed_ holds it back until runStarted clears it. The sound and the sparks
// go to the water's surface above the vehicle, not to the vehicle itself.
void RunView::watchSplash() {
    if (splashed_) {
        return;
    }
    const Level* l = level_.get();
    const Vehicle* v = l ? l->vehicle() : nullptr;
    if (!v) {
        return;
    }
    const GameObject* torso = v->gameObject().findChild("Torso");
    const Vec3 p = (torso ? torso : &v->gameObject())->position();
    if (const std::optional<float> surface = waterSurfaceAbove(world(), p)) {
        splashed_ = true;
        playSound("Sounds/splash", {p.x, *surface});
        burst({p.x, *surface}, 10, {0.75f, 0.9f, 1, 1}, 4.0f);
    }
}
