#pragma once
// The command line: `quillmarsh` (the window, or --headless), `quillmarsh play` and
// `quillmarsh screenshot`. main() only hands over; tests run it with their own arguments.

#include <filesystem>
#include <optional>
#include <string_view>

struct WindowSize {
    int width = 0;
    int height = 0;
};

// "WIDTHxHEIGHT" in pixels, each 1 to 16384 ("1280x720"); nothing when malformed.
std::optional<WindowSize> parseWindowSize(std::string_view text);

// Runs the command line; assetDir is the resource root. Returns the exit status: 0 on success,
// 1 when a played level was not completed or the window cannot open, 2 on bad input.
int runCommandLine(int argc, const char* const* argv, const std::filesystem::path& assetDir);
