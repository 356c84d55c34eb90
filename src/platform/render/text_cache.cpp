#include "platform/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace engine {

namespace {
constexpr const char* kFontPath = "Fonts/DejaVuSans.ttf";
// A counter that changes every frame makes a new texture a frame; keep about a second of them.
constexpr uint64_t kUnusedFrames = 60;
// The size the font is opened at to learn how line height follows point size.
constexpr int kProbePoints = 100;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const Resources& resources, Log& log)
    : renderer_(renderer), resources_(resources), log_(log) {}

TextCache::~TextCache() {
    clear();
    if (font_) {
        TTF_CloseFont(font_);
    }
}

void TextCache::clear() {
    for (auto& [text, sizes] : slots_) {
        for (auto& [size, slot] : sizes) {
            if (slot.entry.texture) {
                SDL_DestroyTexture(slot.entry.texture);
            }
        }
    }
    slots_.clear();
}

bool TextCache::openFont() {
    if (font_ || fontFailed_) {
        return font_ != nullptr;
    }
    auto path = resources_.resolve(kFontPath);
    if (path) {
        font_ = TTF_OpenFont(path->string().c_str(), kProbePoints);
    }
    if (!font_) {
        fontFailed_ = true;
        std::string message(kFontPath);
        message += ": cannot open the font, text is not drawn: ";
        message += path ? SDL_GetError() : path.error().message.c_str();
        log_.error(message);
        return false;
    }
    fontPoints_ = kProbePoints;
    heightPerPoint_ = float(std::max(1, TTF_FontHeight(font_))) / kProbePoints;
    return true;
}

const TextCache::Entry* TextCache::get(std::string_view text, int pixelHeight) {
    if (text.empty() || pixelHeight < 1 || !openFont()) {
        return nullptr;
    }
    pixelHeight = std::min(pixelHeight, kMaxPixelHeight);
    auto byText = slots_.find(text);
    if (byText == slots_.end()) {
        byText = slots_.emplace(std::string(text), std::map<int, Slot>{}).first;
    }
    auto [it, fresh] = byText->second.try_emplace(pixelHeight);
    Slot& slot = it->second;
    slot.lastUsed = frame_;
    if (!fresh) {
        return slot.entry.texture ? &slot.entry : nullptr;
    }
    const int points = std::max(1, int(std::lround(pixelHeight / heightPerPoint_)));
    if (points != fontPoints_ && TTF_SetFontSize(font_, points) == 0) {
        fontPoints_ = points;
    }
    const std::string line(text);
    // A wrap length of 0 breaks lines at newlines only.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font_, line.c_str(), {255, 255, 255, 255}, 0);
    if (!surface) {
        return nullptr;
    }
    slot.entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    slot.entry.width = surface->w;
    slot.entry.height = surface->h;
    slot.entry.lineHeight = std::max(1, TTF_FontHeight(font_));
    SDL_FreeSurface(surface);
    if (!slot.entry.texture) {
        return nullptr;
    }
    SDL_SetTextureBlendMode(slot.entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot.entry.texture, SDL_ScaleModeLinear);
    return &slot.entry;
}

void TextCache::endFrame() {
    for (auto byText = slots_.begin(); byText != slots_.end();) {
        auto& sizes = byText->second;
        for (auto it = sizes.begin(); it != sizes.end();) {
            if (frame_ - it->second.lastUsed >= kUnusedFrames) {
                if (it->second.entry.texture) {
                    SDL_DestroyTexture(it->second.entry.texture);
                }
                it = sizes.erase(it);
            } else {
                ++it;
            }
        }
        byText = sizes.empty() ? slots_.erase(byText) : std::next(byText);
    }
    ++frame_;
}

}  // namespace engine
