#include "platform/devaids/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Frame times are sums of clock differences; this keeps 300 frames of 1/60 s inside 5 s.
constexpr double kSlack = 1e-9;
}  // namespace

void FrameStats::add(const FrameTimes& frame) {
    FrameTimes f = frame;
    if (!std::isfinite(f.frame) || f.frame < 0) {
        return;  // a clock that jumped back tells nothing
    }
    frames_.push_back(f);
    total_ += f.frame;
    while (frames_.size() > 1 && (total_ > kWindow + kSlack || frames_.size() > kMaxFrames)) {
        total_ -= frames_.front().frame;
        frames_.pop_front();
    }
    if (frames_.size() == 1) {
        total_ = frames_.front().frame;  // no drift from long runs of additions and removals
    }
}

void FrameStats::clear() {
    frames_.clear();
    total_ = 0;
}

double FrameStats::framesPerSecond() const {
    double time = 0;
    size_t count = 0;
    for (auto it = frames_.rbegin(); it != frames_.rend() && time < kRecent - kSlack; ++it) {
        time += it->frame;
        ++count;
    }
    return time > 0 ? double(count) / time : 0;
}

double FrameStats::percentile(double q) const {
    if (frames_.empty()) {
        return 0;
    }
    scratch_.clear();
    for (const FrameTimes& f : frames_) {
        scratch_.push_back(f.frame);
    }
    const double n = double(scratch_.size());
    const auto rank = size_t(std::clamp(std::ceil(std::clamp(q, 0.0, 1.0) * n), 1.0, n)) - 1;
    std::nth_element(scratch_.begin(), scratch_.begin() + std::ptrdiff_t(rank), scratch_.end());
    return scratch_[rank];
}

FrameTimes FrameStats::recentShares() const {
    FrameTimes sum;
    for (auto it = frames_.rbegin(); it != frames_.rend() && sum.frame < kRecent - kSlack; ++it) {
        sum.frame += it->frame;
        sum.physics += it->physics;
        sum.updates += it->updates;
        sum.render += it->render;
    }
    if (!(sum.frame > 0)) {
        return {};
    }
    return {1, sum.physics / sum.frame, sum.updates / sum.frame, sum.render / sum.frame};
}

void FrameStats::graph(int columns, std::vector<float>& out) const {
    out.assign(size_t(std::max(columns, 0)), 0.0f);
    if (columns <= 0) {
        return;
    }
    const double slice = kWindow / columns;
    // Ages from now backwards: the newest frame ends at age 0.
    double end = 0;
    for (auto it = frames_.rbegin(); it != frames_.rend() && end < kWindow; ++it) {
        const double start = end + it->frame;
        const int first = int(end / slice);
        // A frame ending exactly on a slice border does not reach into the next slice.
        const int last = std::min(columns - 1, int(std::ceil(start / slice)) - 1);
        for (int c = first; c <= std::max(first, last) && c < columns; ++c) {
            float& v = out[size_t(columns - 1 - c)];
            v = std::max(v, float(it->frame));
        }
        end = start;
    }
}

}  // namespace engine
