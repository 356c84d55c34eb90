/*
 * Decodes an image into one fixed four-byte layout, so the pixel readers can index bytes directly
 * whatever format the file used. The size and pixel readers dereference the surface, so ok() must
 * be true before they are called.
 */
#include "support/png_image.h"

#include <SDL.h>
#include <SDL_image.h>

namespace testing_support {

std::ostream& operator<<(std::ostream& os, Rgb c) {
    return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

PngImage::PngImage(const std::filesystem::path& file) {
    if (SDL_Surface* loaded = IMG_Load(file.string().c_str())) {
        // RGBA32 stores red, green, blue, alpha in that byte order on either endianness; a failed
        // conversion leaves surface_ null.
        surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
    }
}

PngImage::~PngImage() {
    SDL_FreeSurface(surface_);
}

int PngImage::width() const {
    return surface_->w;
}

int PngImage::height() const {
    return surface_->h;
}

Rgb PngImage::pixel(int x, int y) const {
    // Rows can be padded, hence pitch: with a pitch of 40, pixel (2, 1) starts at byte 48.
    const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
}

std::set<Rgb> PngImage::colours(int x, int y, int w, int h) const {
    std::set<Rgb> out;
    for (int j = y; j < y + h; ++j) {
        for (int i = x; i < x + w; ++i) {
            const auto* p =
                static_cast<const Uint8*>(surface_->pixels) + j * surface_->pitch + i * 4;
            if (p[3] == 255) {
                out.insert({p[0], p[1], p[2]});
            }
        }
    }
    return out;
}

}  // namespace testing_support
