#pragma once
// The performance overlay's arithmetic: the frames of the last five seconds and what they say
// (frames per second, median and 99th percentile frame time, the shares of the frame's steps, a
// graph of the frame times). Free of the engine's objects, so tests feed it frame times directly.

#include <cstddef>
#include <deque>
#include <vector>

#include "platform/engine/engine.h"

namespace engine {

class FrameStats {
  public:
    // Seconds of frames kept for the median, the percentile and the graph.
    static constexpr double kWindow = 5.0;
    // Seconds of the newest frames the frame rate and the shares average over.
    static constexpr double kRecent = 1.0;
    // The most frames kept, whatever their times (a headless run makes thousands a second).
    static constexpr size_t kMaxFrames = 20000;

    // Adds the newest frame; the oldest go once the rest add up to more than kWindow.
    void add(const FrameTimes& frame);
    void clear();

    size_t size() const { return frames_.size(); }
    // The newest frame (all zeros while there is none).
    FrameTimes last() const { return frames_.empty() ? FrameTimes{} : frames_.back(); }
    // Seconds the kept frames add up to.
    double span() const { return total_; }
    // Frames per second over the newest kRecent seconds; 0 without frames or time.
    double framesPerSecond() const;
    // The frame time at or below which a fraction q (0 to 1) of the kept frames lie: the
    // nearest-rank percentile, so always the time of a frame that was; 0 without frames.
    double percentile(double q) const;
    double median() const { return percentile(0.5); }
    double percentile99() const { return percentile(0.99); }
    // physics, updates and render as fractions of the frame time over the newest kRecent
    // seconds (frame is 1 then; all zeros without time).
    FrameTimes recentShares() const;
    // The longest frame time in each of columns equal slices of the last kWindow seconds, the
    // oldest first; a frame counts in every slice it overlaps; 0 where no frame was yet.
    void graph(int columns, std::vector<float>& out) const;

  private:
    std::deque<FrameTimes> frames_;
    double total_ = 0;
    mutable std::vector<double> scratch_;
};

}  // namespace engine
