#pragma once
// The engine's debug log. Game code writes plain lines ("mDown"); the engine
// writes data and store errors at error level. Tests swap in a recording log.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Error };

class Log {
  public:
    virtual ~Log() = default;
    // Writes one line. Safe from any thread.
    virtual void write(LogLevel level, std::string_view line) = 0;
    void debug(std::string_view line) { write(LogLevel::Debug, line); }
    void error(std::string_view line) { write(LogLevel::Error, line); }
};

// Writes debug lines to stdout and errors to stderr.
class ConsoleLog : public Log {
  public:
    void write(LogLevel level, std::string_view line) override;

  private:
    std::mutex mutex_;
};

// Keeps every line in memory, for tests and for the command line's quiet mode.
class RecordingLog : public Log {
  public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    void write(LogLevel level, std::string_view line) override;
    // A copy of every line written so far.
    std::vector<Line> lines() const;
    // The text of the lines of one level.
    std::vector<std::string> texts(LogLevel level) const;
    // True when some line of the level contains needle.
    bool contains(LogLevel level, std::string_view needle) const;
    void clear();

  private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace engine
