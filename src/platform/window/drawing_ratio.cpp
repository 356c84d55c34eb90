/*
 * Steps the drawing ratio down when frames come too slowly. frame() adds up intervals over a
 * stretch, judges the average rate, and returns true only when it has lowered the ratio.
 */
#include "platform/window/drawing_ratio.h"

#include <algorithm>

namespace engine {

namespace {

// The ratios stepped down to, highest first; below the last the picture would be blurred.
constexpr double kSteps[] = {2, 1.5, 1};

}  // namespace

DrawingRatio::DrawingRatio(double deviceRatio)
    : ratio_(deviceRatio > 0 ? std::min(deviceRatio, kCap) : 1) {}

bool DrawingRatio::frame(double interval) {
    if (interval <= 0) {
        return false;
    }
    if (interval > kStall) {
        interrupted();
        return false;
    }
    if (settle_ > 0) {
        settle_ -= interval;
        return false;
    }
    time_ += interval;
    ++frames_;
    if (time_ < kStretch) {
        return false;
    }
    // The average rate compared without dividing: 50 frames in 2 seconds are slow if kSlowFps is
    // above 25.
    const bool slow = frames_ < kSlowFps * time_;
    time_ = 0;
    frames_ = 0;
    if (!slow) {
        return false;
    }
    // Takes the first step strictly below the current ratio: 1.5 goes to 1, and 1 stays.
    for (const double step : kSteps) {
        if (step < ratio_) {
            ratio_ = step;
            settle_ = kSettle;
            return true;
        }
    }
    return false;
}

void DrawingRatio::interrupted() {
    settle_ = kSettle;
    time_ = 0;
    frames_ = 0;
}

}  // namespace engine
