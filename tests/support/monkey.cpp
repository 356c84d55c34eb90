/*
 * Drives a whole test game with random gestures from one seeded generator and stops at the first
 * frame that breaks an invariant. Each turn of the loop may load a scene, queues a new gesture
 * once the scripted input has played the last one out, runs one engine frame and then checks the
 * store, the level and its pool. The checks compare the frame with values remembered from earlier
 * ones, so they must run after the frame and in sequence. A broken rule goes into the report,
 * whose non-empty failure text ends the loop.
 */
#include "support/monkey.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <random>

#include "constructions/pool.h"
#include "level/global_vars.h"
#include "level/level.h"
#include "platform/camera/camera.h"
#include "platform/core/world.h"
#include "platform/input/scripted_input.h"
#include "platform/toolkit/ui_item.h"
#include "support/test_game.h"

namespace testing_support {

namespace {

using engine::Vec2;

// Every shipped scene, the menu first, then the levels by number.
std::vector<std::string> shippedScenes() {
    return shippedSceneNames();
}

// The scripted input with the window's part too: F11 changes the size the window reports.
class MonkeyInput : public engine::ScriptedInput {
  public:
    using engine::InputSystem::setScreenSize;
};

// Used both for what is left to place and for what is placed, so that the two can be summed kind
// by kind.
struct Allowances {
    int rails, props, ropes;
};

class Monkey {
  public:
    Monkey(uint64_t seed, long sceneFrames)
        : seed_(seed), random_(seed), sceneFrames_(sceneFrames), scenes_(shippedScenes()) {
        game_.engine().addSystem(&input_);
    }
    // input_ is declared after game_ and so is destroyed before it; without this call the engine
    // would still hold the input system when that happens.
    ~Monkey() { game_.engine().removeSystem(&input_); }

    // Needs a non-empty scene list and a sceneFrames_ above zero, since both are divisors. With
    // sceneFrames_ 1500, scenes load at frames 0, 1500 and 3000, going round the list from a
    // random start.
    MonkeyReport run(long frames) {
        size_t next = random_() % scenes_.size();
        for (long f = 0; f < frames && report_.failure.empty(); ++f) {
            if (f % sceneFrames_ == 0) {
                open(scenes_[next]);
                next = (next + 1) % scenes_.size();
            }
            // Waiting for the queue to empty keeps gestures from piling up. A scene change does
            // not clear the queue, so a drag begun in one scene may end in the next.
            if (input_.done()) {
                act();
            }
            game_.frame();
            ++report_.frames;
            check();
        }
        return report_;
    }

  private:
    // The seed fixes the raw numbers, but the standard leaves the distribution's method to the
    // library, so a seed may run differently elsewhere. An added or dropped draw also shifts
    // everything after it.
    double uniform(double lo, double hi) { return std::uniform_real_distribution(lo, hi)(random_); }
    // Gives 0 to n - 1; n must be above zero.
    int below(int n) { return int(random_() % uint64_t(n)); }
    Vec2 anywhere() {
        // Now and then just off the screen, as a finger slides past its edge.
        return {float(uniform(-20, screen_.x + 20)), float(uniform(-20, screen_.y + 20))};
    }

    void open(const std::string& scene) {
        if (engine::Status s = game_.engine().loadSceneNow(scene); !s) {
            fail("scene \"" + scene + "\" does not load: " + s.error().message);
        }
        // The new scene's level has its own totals, so the next check takes a fresh baseline.
        allowancesAt_.reset();
        seen(scene);
    }

    void seen(const std::string& scene) {
        if (std::find(report_.scenes.begin(), report_.scenes.end(), scene) ==
            report_.scenes.end()) {
            report_.scenes.push_back(scene);
        }
    }

    // One gesture, queued on the scripted input; it plays over the next frames.
    void act() {
        // The bounds are cumulative weights out of 115: picks 100 to 114 give 15 chances to
        // drawing, picks 0 to 29 give 30 to clicking. Changing one bound also changes the share of
        // the branch after it.
        const int pick = below(115);
        if (pick >= 100) {
            drawOrRemove();
        } else if (pick < 30) {
            clickSomething();
        } else if (pick < 45) {
            input_.tap(anywhere());
        } else if (pick < 65) {
            input_.press(anywhere()).moveTo(anywhere(), 1 + below(30)).release();
        } else if (pick < 72) {
            input_.touchDrag(anywhere(), anywhere(), 1 + below(20));
        } else if (pick < 79) {
            input_.pinch(anywhere(), float(uniform(10, 400)), float(uniform(10, 400)),
                         1 + below(20));
        } else if (pick < 86) {
            input_.wheel(anywhere(), float(uniform(-5, 5)));
        } else if (pick < 90) {
            input_.back();
        } else if (pick < 92) {
            // F11: the window reports another size, as fullscreen does.
            static constexpr Vec2 kSizes[] = {
                {1280, 720}, {1920, 1080}, {800, 600}, {720, 1280}, {2560, 1080}};
            screen_ = kSizes[below(5)];
            // screen_ has to follow the reported size, because anywhere() draws its points from
            // it.
            input_.setScreenSize(screen_);
        } else {
            input_.wait(1 + below(90));
        }
    }

    // What a player mostly does in a level: a drag from a pivot (a big one, or the end of a
    // placed element) to somewhere near, or a tap on a placed element.
    void drawOrRemove() {
        engine::World& world = game_.world();
        const engine::Camera* camera = engine::mainCamera(world);
        std::vector<engine::GameObject*> from = world.findAllWithTag("BigPivot");
        for (const char* kind : {"Rail", "Prop", "Rope"}) {
            for (engine::GameObject* o : world.findAllWithTag(kind)) {
                from.push_back(o);
            }
        }
        if (!camera || from.empty()) {
            input_.tap(anywhere());
            return;
        }
        const engine::Vec3 start = from[size_t(below(int(from.size())))]->position();
        const Vec2 at = camera->worldToScreenPoint(start);
        // One time in four the chosen object is tapped instead of dragged from.
        if (below(4) == 0) {
            input_.tap(at);
            return;
        }
        // The end keeps the start's z, so the drag stays in the plane of the object it began on.
        const engine::Vec3 end{start.x + float(uniform(-6, 6)), start.y + float(uniform(-6, 6)),
                               start.z};
        input_.press(at).moveTo(camera->worldToScreenPoint(end), 1 + below(20)).release();
    }

    // A tap on a random UI item that a ray through a UI camera would hit where it is drawn.
    void clickSomething() {
        std::vector<std::pair<Vec2, const engine::UIItem*>> targets;
        for (engine::GameObject* root : game_.world().roots()) {
            for (engine::UIInput* in : root->getComponentsInChildren<engine::UIInput>()) {
                const auto* camera = in->gameObject().getComponent<engine::Camera>();
                if (!in->live() || !camera) {
                    continue;
                }
                for (engine::GameObject* r : game_.world().roots()) {
                    for (engine::UIItem* item : r->getComponentsInChildren<engine::UIItem>()) {
                        const Vec2 at = camera->worldToScreenPoint(item->gameObject().position());
                        // Asking the input itself leaves out items that are covered or otherwise
                        // not hit at their own position. An item that two UI cameras hit is listed
                        // twice and is twice as likely to be picked.
                        if (in->itemAt(at) == item) {
                            targets.emplace_back(at, item);
                        }
                    }
                }
            }
        }
        if (targets.empty()) {
            input_.tap(anywhere());
            return;
        }
        input_.tap(targets[size_t(below(int(targets.size())))].first);
        // Counts taps queued on an item, before the game has handled them.
        ++report_.clicks;
    }

    void check() {
        engine::Engine& eng = game_.engine();
        const std::string& scene = eng.sceneName();
        seen(scene);
        // Progress is remembered across scenes for the whole run. After 3, another 3 passes, a 2
        // fails, and so does a value that no longer reads.
        if (const std::optional<int> progress = readStoredProgress(game_.store)) {
            if (progress_ && *progress < *progress_) {
                fail("progress went down from " + std::to_string(*progress_) + " to " +
                     std::to_string(*progress));
            }
            progress_ = progress;
        } else if (progress_) {
            fail("progress " + std::to_string(*progress_) + " can no longer be read");
        }
        for (const char* key : {"sounds", "music"}) {
            // A missing key is fine; a stored one must read as a switch word.
            if (game_.store.hasKey(key) && !readSwitchWord(game_.store.getString(key, ""))) {
                fail(std::string("the switch \"") + key + "\" holds \"" +
                     game_.store.getString(key, "") + "\"");
            }
        }
        engine::GameObject* scripts = eng.world().find("Scripts");
        const Level* level = scripts ? scripts->getComponent<Level>() : nullptr;
        const Pool* pool = scripts ? scripts->getComponent<Pool>() : nullptr;
        if (level && pool) {
            // What is left plus what is placed is what the level allows, all its life: a stored
            // design restored at the start spends from it like a drawn one.
            Allowances placed{0, 0, 0};
            for (const engine::ObjectRef& ref : pool->constructions) {
                if (const engine::GameObject* o = ref.get()) {
                    placed.rails += o->tag() == "Rail";
                    placed.props += o->tag() == "Prop";
                    placed.ropes += o->tag() == "Rope";
                }
            }
            const Allowances now{level->rails, level->props, level->ropes};
            const Allowances total{now.rails + placed.rails, now.props + placed.props,
                                   now.ropes + placed.ropes};
            // The first check of a level component sets the baseline, so there only a negative
            // count can fail. With 5 rails left and none placed the total is 5; drawing one gives
            // 4 + 1, which still matches, while removing it without giving it back gives 4 + 0 and
            // fails.
            if (!allowancesAt_ || levelKey_ != level->id().key()) {
                allowancesAt_ = total;
                levelKey_ = level->id().key();
            }
            const Allowances& most = *allowancesAt_;
            auto text = [](const Allowances& a) {
                return std::to_string(a.rails) + "/" + std::to_string(a.props) + "/" +
                       std::to_string(a.ropes);
            };
            if (now.rails < 0 || now.props < 0 || now.ropes < 0 || total.rails != most.rails ||
                total.props != most.props || total.ropes != most.ropes) {
                fail("allowances left " + text(now) + " with " + text(placed) +
                     " placed, where the level allows " + text(most));
            }
        } else {
            allowancesAt_.reset();
        }
        if (pool) {
            if (pool->constructions.size() != size_t(pool->constructionsCount) ||
                pool->cO.size() != size_t(pool->constructionsCount)) {
                fail("pool keys are not dense: " + std::to_string(pool->constructions.size()) +
                     " entries, " + std::to_string(pool->cO.size()) + " constructions, count " +
                     std::to_string(pool->constructionsCount));
            }
            long live = 0;
            for (size_t key = 0; key < pool->constructions.size(); ++key) {
                // An entry whose object is gone still counts towards the size but not as live.
                if (const engine::GameObject* o = pool->constructions[key].get()) {
                    ++live;
                    if (o->destroying()) {
                        fail("element " + std::to_string(key) + " (\"" + o->name() +
                             "\") is in the pool and destroyed");
                    }
                }
            }
            report_.placed = std::max(report_.placed, live);
        }
    }

    // Keeps the first failure, since later ones may just follow from it. Frames are counted before
    // the check, so a fault in the first frame reads "frame 1" and a failed first load "frame 0".
    void fail(const std::string& what) {
        if (report_.failure.empty()) {
            report_.failure = "monkey seed " + std::to_string(seed_) + ", frame " +
                              std::to_string(report_.frames) + ", scene \"" +
                              game_.engine().sceneName() + "\": " + what;
        }
    }

    uint64_t seed_;
    std::mt19937_64 random_;
    long sceneFrames_;
    std::vector<std::string> scenes_;
    TestGame game_;
    MonkeyInput input_;
    Vec2 screen_{1280, 720};
    std::optional<Allowances> allowancesAt_;  // of the level component levelKey_
    uint64_t levelKey_ = 0;
    std::optional<int> progress_;
    MonkeyReport report_;
};

}  // namespace

// Each call builds its own game and monkey, so remembered progress and baselines do not pass from
// one run to another.
MonkeyReport runMonkey(uint64_t seed, long frames, long sceneFrames) {
    Monkey monkey(seed, sceneFrames);
    return monkey.run(frames);
}

}  // namespace testing_support
