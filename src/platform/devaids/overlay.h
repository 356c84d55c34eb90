#pragma once
// The performance overlay, a development aid: off by default, F3 in the window and --overlay on
// the command line show it. In the top-right corner, under the level's menu button at every
// screen shape, it shows the frame rate, the last frame time, the median and 99th percentile of
// the last five seconds over a graph of them, the shares of physics, game updates and drawing
// (bars tinted by colorFromText), the last frame's draw calls, the 2D bodies and joints, the
// scene's elements, its build or run mode and how the game was compiled.
//
// It is made of ordinary toolkit objects (texts and lines under a camera of its own, kept over
// scene loads), drawn by the renderer like everything else. Hidden, none of it exists and the
// engine times nothing: a frame pays one flag test.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handles.h"
#include "platform/devaids/frame_stats.h"
#include "platform/engine/engine.h"

namespace engine {

class LineRenderer;
class TextMesh;
class CameraAnchor;

// What a scene's controller tells the overlay. A component that implements this is found by the
// overlay while it is shown; without one the overlay names the scene only.
struct SceneFacts {
    int elements = 0;      // placed bridge elements
    bool running = false;  // run mode (the vehicle drives) rather than build mode
};
class OverlaySource {
  public:
    virtual SceneFacts overlayFacts() const = 0;

  protected:
    ~OverlaySource() = default;
};

class PerformanceOverlay : public Component {
  public:
    // The overlay's root object; it survives scene loads.
    static constexpr const char* kObjectName = "Performance overlay";
    // Seconds of frames between two refreshes of the numbers, so they can be read; the graph
    // and the bars follow every frame.
    static constexpr double kRefresh = 0.25;
    // The graph's columns over the last five seconds, and the frame time at its top: 50 ms,
    // doubled up to 800 ms while the longest frame shown is longer (a debug build).
    static constexpr int kGraphColumns = 75;
    static constexpr double kGraphTop = 0.050;
    static constexpr double kGraphTopMax = 0.800;

    const FrameStats& stats() const { return stats_; }
    // The text lines as last shown, top to bottom (the three shares count as one line).
    std::vector<std::string> lines() const;

    // Made by showPerformanceOverlay with its parts.
    struct Parts {
        Ref<CameraAnchor> corner;
        Ref<TextMesh> frameRate, frameTimes, graphScale, physicsShare, updateShare, drawShare,
            drawCalls, counts, mode;
        Ref<LineRenderer> graph, guide, physicsBar, updateBar, drawBar, restBar, background;
    };
    Parts parts;

  protected:
    void onLateUpdate() override;

  private:
    void refreshTexts();
    void placeLines();
    const OverlaySource* source();

    FrameStats stats_;
    uint64_t sampledFrame_ = 0;
    double sinceRefresh_ = 0;
    bool refreshed_ = false;
    ComponentId source_;
    std::vector<float> columns_;
    double graphTop_ = kGraphTop;
};

// Shows or hides the overlay in engine's world (and turns the engine's frame timing with it).
// Showing it twice, or hiding it when hidden, changes nothing.
void showPerformanceOverlay(Engine& engine, bool shown);
bool performanceOverlayShown(Engine& engine);
// F3.
void togglePerformanceOverlay(Engine& engine);

// How this binary was compiled, as the overlay names it ("Release", "Debug, sanitizers").
std::string buildKind();

}  // namespace engine
