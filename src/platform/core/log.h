#pragma once
// The engine's log. Game code writes plain lines ("mDown") at debug level; the engine writes
// data and store errors at error level. A log drops lines below its minimum level, so the
// command line can keep the game's chatter out of a command's result. Tests swap in a
// recording log.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// In increasing severity: a minimum level keeps itself and every level after it.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
  public:
    virtual ~Log() = default;
    // Writes one line unless its level is below the minimum. Safe from any thread.
    void write(LogLevel level, std::string_view line) {
        if (level >= minimum_.load(std::memory_order_relaxed)) {
            writeLine(level, line);
        }
    }
    void debug(std::string_view line) { write(LogLevel::Debug, line); }
    void info(std::string_view line) { write(LogLevel::Info, line); }
    void warning(std::string_view line) { write(LogLevel::Warning, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }

    // Every level is written until a minimum is set.
    void setMinimumLevel(LogLevel level) { minimum_.store(level, std::memory_order_relaxed); }
    LogLevel minimumLevel() const { return minimum_.load(std::memory_order_relaxed); }

  protected:
    // A line that passed the filter.
    virtual void writeLine(LogLevel level, std::string_view line) = 0;

  private:
    std::atomic<LogLevel> minimum_{LogLevel::Debug};
};

// Writes to the console: debug and info lines to stdout, warnings and errors to stderr, or
// every line to stderr when stdout carries a command's result.
class ConsoleLog : public Log {
  public:
    enum class Streams { BySeverity, StderrOnly };
    explicit ConsoleLog(Streams streams = Streams::BySeverity) : streams_(streams) {}

  protected:
    void writeLine(LogLevel level, std::string_view line) override;

  private:
    const Streams streams_;
    std::mutex mutex_;
};

// Keeps every line that passes the filter in memory, for tests.
class RecordingLog : public Log {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    // A copy of every line written so far.
    std::vector<Line> lines() const;
    // The text of the lines of one level.
    std::vector<std::string> texts(LogLevel level) const;
    // True when some line of the level contains needle.
    bool contains(LogLevel level, std::string_view needle) const;
    void clear();

  protected:
    void writeLine(LogLevel level, std::string_view line) override;

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace engine
