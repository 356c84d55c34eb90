/*
 * Implements the two sinks behind Log::write, one printing and one storing. Each holds its own
 * mutex for the whole of a call, so lines from several threads come out whole and a reader never
 * sees the list change under it.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace engine {

void ConsoleLog::writeLine(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    const bool problem = level == LogLevel::Warning || level == LogLevel::Error;
    // A problem goes to stderr in either mode; the mode only decides where debug and info lines
    // go.
    std::FILE* out = streams_ == Streams::StderrOnly || problem ? stderr : stdout;
    std::fwrite(line.data(), 1, line.size(), out);
    std::fputc('\n', out);
    std::fflush(out);
}

void RecordingLog::writeLine(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(line)});
}

std::vector<RecordingLog::Line> RecordingLog::lines() const {
    std::lock_guard lock(mutex_);
    // The copy is made before the lock is released, so the caller can walk it while other threads
    // write.
    return lines_;
}

std::vector<std::string> RecordingLog::texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& l : lines_) {
        if (l.level == level) {
            out.push_back(l.text);
        }
    }
    return out;
}

bool RecordingLog::contains(LogLevel level, std::string_view needle) const {
    std::lock_guard lock(mutex_);
    for (const auto& l : lines_) {
        if (l.level == level && l.text.find(needle) != std::string::npos) {
            return true;
        }
    }
    return false;
}

void RecordingLog::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
