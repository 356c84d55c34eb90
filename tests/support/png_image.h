#pragma once
// A PNG read back as RGBA bytes, for tests that check what a frame drew.

#include <compare>
#include <filesystem>
#include <ostream>
#include <set>

struct SDL_Surface;

namespace testing_support {

struct Rgb {
    int r = 0, g = 0, b = 0;
    friend bool operator==(Rgb, Rgb) = default;
    friend auto operator<=>(Rgb, Rgb) = default;
};
std::ostream& operator<<(std::ostream& os, Rgb c);

class PngImage {
  public:
    // Reads the file; ok() tells whether it could be read (IMG_GetError says why not).
    explicit PngImage(const std::filesystem::path& file);
    ~PngImage();
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    bool ok() const { return surface_ != nullptr; }
    int width() const;
    int height() const;
    // The colour at a pixel, rows from the top.
    Rgb pixel(int x, int y) const;
    // The opaque colours of a rectangle.
    std::set<Rgb> colours(int x, int y, int w, int h) const;

  private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace testing_support
