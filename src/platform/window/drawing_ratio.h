#pragma once
// How many drawing-buffer pixels the browser build draws per CSS pixel. A phone's device pixel
// ratio (3 on many) asks for more pixels than it can fill at 60 fps, so the ratio starts at the
// device's, capped at kCap, and steps down (2, 1.5, 1) each time the frames of a running game
// come slower than kSlowFps over kStretch seconds. It never goes back up: a ratio that rose
// again would soon fall again, and the picture would sharpen and blur every few seconds.
// Plain arithmetic on frame intervals: window_web.cpp feeds it and applies its answer.

namespace engine {

class DrawingRatio {
  public:
    static constexpr double kCap = 2;
    static constexpr double kSlowFps = 50;
    // Seconds of frames judged together.
    static constexpr double kStretch = 2;
    // Seconds of frames not judged after the start, a change, a stall or a stop: the first
    // frames there pay for what came before (a resized buffer, a loaded scene).
    static constexpr double kSettle = 1;
    // A longer gap between two frames is a stall (a scene load, a hidden tab), not slow drawing.
    static constexpr double kStall = 0.25;

    // deviceRatio: the browser's devicePixelRatio (a ratio of 0 or less counts as 1).
    explicit DrawingRatio(double deviceRatio);

    // The ratio to draw at now.
    double ratio() const { return ratio_; }

    // The time in seconds since the previous frame of a running game; true when ratio() changed.
    bool frame(double interval);

    // The game stopped running frames (paused, in the background): the stretch so far is dropped.
    void interrupted();

  private:
    double ratio_;
    double settle_ = kSettle;
    double time_ = 0;
    int frames_ = 0;
};

}  // namespace engine
