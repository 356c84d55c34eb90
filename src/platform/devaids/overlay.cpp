/*
 * Builds a small tree of texts and lines far from the scene, under a camera of its own, and keeps
 * it filled with frame measurements. Whether the overlay is shown is no stored flag: it is the
 * presence of a root object carrying the component, which showing, hiding and toggling all look
 * up. Each late update takes the newly timed frame into the statistics, places the corner,
 * rewrites the texts when a refresh is due, then lays out graph and bars. That order matters,
 * because line points are stored in world space, computed from the corner's current transform.
 */
#include "platform/devaids/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/core/text_color.h"
#include "platform/core/world.h"
#include "platform/physics2d/physics2d.h"
#include "platform/render/renderer.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"

namespace engine {

namespace {

// Far from any level, so no other camera sees the overlay and its camera sees nothing else.
constexpr Vec3 kPlace{5000, 5000, 0};
// Its camera: drawn after every scene camera, laid out like the level's controls (12.8 units
// across at least, so one unit is 100 pixels on a 1280x720 screen).
constexpr float kDepth = 100;
constexpr float kFitWidth = 12.8f;

// The panel in the corner's units: its right edge lines up with the menu button's (0.15 in
// from the screen's edge), its top a little below the button's bottom (1.25 down).
constexpr float kRight = -0.15f;
constexpr float kTop = -1.4f;
constexpr float kWidth = 3.3f;
constexpr float kPad = 0.1f;
constexpr float kTextHeight = 0.16f;
// These heights and the bars' are offsets from kTop, so the graph runs from -2.42 up to -1.92 in
// the corner's units.
constexpr float kGraphTopY = -0.52f, kGraphBottomY = -1.02f;
constexpr float kBarY = -1.14f, kBarHeight = 0.1f;
constexpr float kHeight = 2.06f;

constexpr Color kText{0.92f, 0.94f, 0.96f, 1};
constexpr Color kPanel{0.05f, 0.06f, 0.09f, 0.72f};
constexpr Color kGuide{1, 1, 1, 0.25f};
constexpr Color kRest{1, 1, 1, 0.12f};
constexpr Color kGuideText{1, 1, 1, 0.55f};

// The bars' names, which are their colours too.
constexpr const char* kPhysics = "physics";
constexpr const char* kUpdate = "update";
constexpr const char* kDraw = "draw";

float left() {
    return kRight - kWidth;
}

// A root already being destroyed counts as gone, so showing the overlay again before it has left
// the world builds a new one.
GameObject* findOverlay(Engine& engine) {
    for (GameObject* root : engine.world().roots()) {
        if (!root->destroying() && root->getComponent<PerformanceOverlay>()) {
            return root;
        }
    }
    return nullptr;
}

// Both numbers are passed on every call; a pattern with one conversion ignores the second.
// Patterns must use floating-point conversions, so counts are printed with %.0f too. Text beyond
// 95 characters is cut off.
std::string format(const char* pattern, double a, double b = 0) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a, b);
    return buffer;
}

// Text and size stay unset here: refreshTexts writes both on the first late update.
Ref<TextMesh> addText(GameObject& corner, const char* name, Vec3 at, Color color) {
    GameObject& o = corner.world().createObject(name, &corner);
    o.setLocalPosition(at);
    TextMesh& t = o.addComponentWith<TextMesh>([&](TextMesh& text) {
        text.anchor = "UpperLeft";
        text.color = color;
    });
    return Ref<TextMesh>(&t);
}

// The line starts without points; placeLines supplies them each frame.
Ref<LineRenderer> addLine(GameObject& corner, const char* name, float width, Color color) {
    GameObject& o = corner.world().createObject(name, &corner);
    LineRenderer& l = o.addComponentWith<LineRenderer>([&](LineRenderer& line) {
        line.width = width;
        line.color = color;
        line.initialPositionCount = 0;
    });
    return Ref<LineRenderer>(&l);
}

// A line from a to b in the corner's units, at depth z in front of the corner.
void setSegment(LineRenderer* line, const GameObject& corner, Vec2 a, Vec2 b, float z) {
    if (!line) {
        return;
    }
    // The count comes first, so that both indices exist when the points are set.
    line->setPositionCount(2);
    line->setPosition(0, corner.transformPoint({a.x, a.y, z}));
    line->setPosition(1, corner.transformPoint({b.x, b.y, z}));
}

}  // namespace

std::string buildKind() {
#ifdef QM_BUILD_KIND
    std::string kind = QM_BUILD_KIND;
#else
    std::string kind;
#endif
    // Covers a macro that is undefined as well as one defined empty. With sanitizers on, either
    // case gives "unnamed build, sanitizers".
    if (kind.empty()) {
        kind = "unnamed build";
    }
#ifdef QM_SANITIZED
    kind += ", sanitizers";
#endif
    return kind;
}

// A text that no longer exists yields an empty string, so the other lines keep their indices. The
// graph's scale label is left out.
std::vector<std::string> PerformanceOverlay::lines() const {
    std::vector<std::string> out;
    for (const Ref<TextMesh>* t :
         {&parts.frameRate, &parts.frameTimes, &parts.drawCalls, &parts.counts, &parts.mode}) {
        out.push_back(t->get() ? t->get()->text : std::string());
    }
    std::string shares;
    for (const Ref<TextMesh>* t : {&parts.physicsShare, &parts.updateShare, &parts.drawShare}) {
        if (const TextMesh* m = t->get()) {
            shares += (shares.empty() ? "" : "  ") + m->text;
        }
    }
    // Index 2 puts the joined shares between the frame times and the draw calls, matching their
    // place on screen and making six lines in all.
    out.insert(out.begin() + 2, shares);
    return out;
}

// Remembers the component by id, not by pointer, so one destroyed since the last refresh is looked
// up afresh. A remembered one that is no longer live also starts a new search.
const OverlaySource* PerformanceOverlay::source() {
    if (Component* c = world().component(source_)) {
        if (const auto* s = dynamic_cast<const OverlaySource*>(c); s && c->live()) {
            return s;
        }
    }
    source_ = {};
    // Looked for only while shown and only at a refresh, so a scene without one costs little.
    std::vector<GameObject*> open = world().roots();
    // Depth-first search with an explicit stack, taking the last root and last child first; the
    // first live source met wins. Skipping an inactive object skips everything below it.
    while (!open.empty()) {
        GameObject* o = open.back();
        open.pop_back();
        if (!o->activeInHierarchy()) {
            continue;
        }
        for (Component* c : o->components()) {
            if (const auto* s = dynamic_cast<const OverlaySource*>(c); s && c->live()) {
                source_ = c->id();
                return s;
            }
        }
        for (GameObject* child : o->children()) {
            open.push_back(child);
        }
    }
    return nullptr;
}

void PerformanceOverlay::onLateUpdate() {
    Engine& eng = engine();
    // The engine finishes timing a frame when the next one starts: this takes frame n - 1.
    if (eng.timedFrame() != 0 && eng.timedFrame() != sampledFrame_) {
        // Remembering the frame number keeps a measurement from being added twice if no newer one
        // has arrived by the next late update.
        sampledFrame_ = eng.timedFrame();
        stats_.add(eng.lastFrameTimes());
        sinceRefresh_ += eng.lastFrameTimes().frame;
    }
    if (CameraAnchor* corner = parts.corner.get()) {
        corner->place();
    }
    // Counted in measured frame time: with frames of 0.02 s the texts change on every 13th, when
    // the sum reaches 0.26.
    if (!refreshed_ || sinceRefresh_ >= kRefresh) {
        refreshTexts();
        refreshed_ = true;
        sinceRefresh_ = 0;
    }
    placeLines();
}

void PerformanceOverlay::refreshTexts() {
    // Worked out again at each refresh, so the text size follows changes in the pixel scale.
    const float size = kTextHeight * pixelScale(world());
    auto set = [size](const Ref<TextMesh>& ref, std::string text) {
        if (TextMesh* t = ref.get()) {
            t->text = std::move(text);
            t->size = size;
        }
    };
    const FrameStats& s = stats_;
    if (s.size() == 0) {
        set(parts.frameRate, "-- fps");
        set(parts.frameTimes, "median -- ms   p99 -- ms");
    } else {
        set(parts.frameRate,
            format("%.0f fps   %.1f ms", s.framesPerSecond(), s.last().frame * 1e3));
        set(parts.frameTimes,
            format("median %.1f ms   p99 %.1f ms", s.median() * 1e3, s.percentile99() * 1e3));
    }
    set(parts.graphScale, format("%.0f ms", graphTop_ * 1e3));
    // Has to follow the call above, which gives this label the full size like the others.
    if (TextMesh* t = parts.graphScale.get()) {
        t->size = size * 0.75f;
    }
    const FrameTimes shares = s.recentShares();
    set(parts.physicsShare, format("physics %.0f%%", shares.physics * 100));
    set(parts.updateShare, format("update %.0f%%", shares.updates * 100));
    set(parts.drawShare, format("draw %.0f%%", shares.render * 100));

    const auto* renderer = engine().system<Renderer>();
    set(parts.drawCalls, renderer ? format("draw calls %.0f", renderer->lastFrameStats().drawCalls)
                                  : std::string("draw calls --"));
    std::string counts;
    if (const auto* physics = engine().system<Physics2D>()) {
        counts = format("bodies %.0f   joints %.0f", double(physics->bodyCount()),
                        double(physics->jointCount()));
    } else {
        counts = "no 2D physics";
    }
    // Without a source the element count and the mode word are left out, rather than shown as zero
    // elements in build mode.
    const OverlaySource* src = source();
    const SceneFacts facts = src ? src->overlayFacts() : SceneFacts{};
    if (src) {
        counts += format("   elements %.0f", facts.elements);
    }
    set(parts.counts, counts);
    std::string mode =
        engine().sceneName().empty() ? std::string("no scene") : engine().sceneName();
    if (src) {
        mode += facts.running ? " \u00b7 run mode" : " \u00b7 build mode";
    }
    set(parts.mode, mode + " \u00b7 " + buildKind());
}

void PerformanceOverlay::placeLines() {
    const CameraAnchor* anchor = parts.corner.get();
    if (!anchor) {
        return;
    }
    const GameObject& corner = anchor->gameObject();
    const float l = left() + kPad, r = kRight - kPad, w = r - l;
    // The panel is one horizontal line as thick as the panel is high, so it runs along the middle,
    // 1.03 below kTop.
    setSegment(parts.background.get(), corner, {left(), kTop - kHeight / 2},
               {kRight, kTop - kHeight / 2}, 0.3f);

    // The graph: the longest frame of each slice of the last five seconds, newest on the right.
    const float gy0 = kTop + kGraphBottomY, gy1 = kTop + kGraphTopY;
    stats_.graph(kGraphColumns, columns_);
    const double longest =
        columns_.empty() ? 0.0 : double(*std::max_element(columns_.begin(), columns_.end()));
    // Starts from the lowest scale each time, so the graph shrinks back once a long frame leaves
    // the window. A longest frame of 120 ms gives 50, 100, then 200 ms.
    double top = kGraphTop;
    while (top < longest && top < kGraphTopMax) {
        top *= 2;
    }
    if (top != graphTop_) {
        graphTop_ = top;
        // The texts have already been handled in this late update, so the label is rewritten in
        // the next one without waiting for kRefresh.
        refreshed_ = false;  // the scale's label follows at once
    }
    // Frames beyond the scale are held at the top edge. At a 50 ms scale, 1/60 s lies a third of
    // the way up.
    auto height = [&](double seconds) {
        return gy0 + float(std::min(1.0, seconds / graphTop_)) * (gy1 - gy0);
    };
    // A guide at 1/60 s, the frame time the game is made for.
    setSegment(parts.guide.get(), corner, {l, height(1.0 / 60)}, {r, height(1.0 / 60)}, 0.2f);
    if (LineRenderer* g = parts.graph.get()) {
        // Slices before the first frame stay empty rather than drawn as zero.
        size_t first = 0;
        while (first < columns_.size() && columns_[first] <= 0) {
            ++first;
        }
        // Without any frames first equals the column count, so the line gets zero points and the
        // loop does not run.
        g->setPositionCount(int(columns_.size() - first));
        const float step = w / float(kGraphColumns);
        for (size_t i = first; i < columns_.size(); ++i) {
            const Vec2 p{l + (float(i) + 0.5f) * step, height(columns_[i])};
            g->setPosition(int(i - first), corner.transformPoint({p.x, p.y, 0.1f}));
        }
    }

    // One strip for the whole frame: physics, then updates, then drawing, then the rest.
    const FrameTimes shares = stats_.recentShares();
    const float y = kTop + kBarY;
    float x = l;
    // Each call starts where the last one ended, so the calls must keep the strip's order. Shares
    // of 0.2, 0.1 and 0.4 take 0.62, 0.31 and 1.24 of the 3.1 units and leave 0.93 for the rest.
    // Shares adding up to more than 1 are cut at the right edge.
    auto bar = [&](const Ref<LineRenderer>& ref, double share) {
        const float to = std::min(r, x + float(std::clamp(share, 0.0, 1.0)) * w);
        setSegment(ref.get(), corner, {x, y}, {to, y}, 0.1f);
        x = to;
    };
    bar(parts.physicsBar, shares.physics);
    bar(parts.updateBar, shares.updates);
    bar(parts.drawBar, shares.render);
    setSegment(parts.restBar.get(), corner, {x, y}, {r, y}, 0.2f);
}

bool performanceOverlayShown(Engine& engine) {
    return findOverlay(engine) != nullptr;
}

void showPerformanceOverlay(Engine& engine, bool shown) {
    GameObject* existing = findOverlay(engine);
    if (!shown) {
        if (existing) {
            engine.world().destroy(*existing);
        }
        // Also runs when no overlay was found, so hiding always leaves the timing off.
        engine.setFrameTiming(false);
        return;
    }
    if (existing) {
        return;
    }
    engine.setFrameTiming(true);
    World& world = engine.world();
    GameObject& root = world.createObject(PerformanceOverlay::kObjectName);
    root.setPosition(kPlace);
    world.keepOnLoad(root);

    GameObject& cameraObject = world.createObject("Overlay camera", &root);
    cameraObject.setLocalPosition({0, 0, -10});
    Camera& camera = cameraObject.addComponentWith<Camera>([](Camera& c) {
        c.depth = kDepth;
        // Keeps the picture of the cameras drawn before it, which shows through the translucent
        // panel.
        c.clearBackground = false;
        c.fitWidth = kFitWidth;
    });

    GameObject& cornerObject = world.createObject("Corner", &root);
    CameraAnchor& corner = cornerObject.addComponentWith<CameraAnchor>([&](CameraAnchor& a) {
        a.anchor = "UpperRight";
        // Tied to the overlay's own camera, so the corner's origin is the top right of that view
        // and the layout's offsets are negative.
        a.anchorCamera = Ref<Camera>(&camera);
    });

    PerformanceOverlay::Parts p;
    p.corner = Ref<CameraAnchor>(&corner);
    const float tx = left() + kPad;
    auto row = [&](float y) { return Vec3{tx, kTop + y, 0}; };
    p.background = addLine(cornerObject, "Background", kHeight, kPanel);
    p.guide = addLine(cornerObject, "Graph guide", 0.012f, kGuide);
    p.graph = addLine(cornerObject, "Graph", 0.025f, kText);
    // Bar and share label take their colour from the same word, which keeps them matched.
    p.physicsBar = addLine(cornerObject, "Physics bar", kBarHeight, colorFromText(kPhysics));
    p.updateBar = addLine(cornerObject, "Update bar", kBarHeight, colorFromText(kUpdate));
    p.drawBar = addLine(cornerObject, "Draw bar", kBarHeight, colorFromText(kDraw));
    p.restBar = addLine(cornerObject, "Rest bar", kBarHeight, kRest);
    p.frameRate = addText(cornerObject, "Frame rate", row(-0.1f), kText);
    p.frameTimes = addText(cornerObject, "Frame times", row(-0.3f), kText);
    p.graphScale = addText(cornerObject, "Graph scale", row(-0.5f), kGuideText);
    // Splits the 3.1 units inside the padding into three columns, so the share labels start about
    // 1.03 apart.
    const float third = (kWidth - 2 * kPad) / 3;
    p.physicsShare = addText(cornerObject, "Physics share", row(-1.22f), colorFromText(kPhysics));
    p.updateShare = addText(cornerObject, "Update share", row(-1.22f) + Vec3{third, 0, 0},
                            colorFromText(kUpdate));
    p.drawShare = addText(cornerObject, "Draw share", row(-1.22f) + Vec3{2 * third, 0, 0},
                          colorFromText(kDraw));
    p.drawCalls = addText(cornerObject, "Draw calls", row(-1.44f), kText);
    p.counts = addText(cornerObject, "Counts", row(-1.64f), kText);
    p.mode = addText(cornerObject, "Mode", row(-1.84f), kText);

    // Last, so it finds its parts made; it places them from its first late update on.
    root.addComponentWith<PerformanceOverlay>([&](PerformanceOverlay& o) { o.parts = p; });
}

void togglePerformanceOverlay(Engine& engine) {
    showPerformanceOverlay(engine, !performanceOverlayShown(engine));
}

}  // namespace engine
