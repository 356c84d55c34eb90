#include "platform/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/data/resources.h"

namespace engine {

namespace {
constexpr const char* kFontPath = "Fonts/DejaVuSans.ttf";
// Chinese and Japanese: DejaVu has none of their letters.
constexpr const char* kCjkFontPath = "Fonts/wqy-microhei.ttc";
// A counter that changes every frame makes a new texture a frame; keep about a second of them.
constexpr uint64_t kUnusedFrames = 60;
// The size the font is opened at to learn how line height follows point size.
constexpr int kProbePoints = 100;
}  // namespace

TextCache::TextCache(SDL_Renderer* renderer, const Resources& resources, Log& log)
    : renderer_(renderer), resources_(resources), log_(log), main_{kFontPath}, cjk_{kCjkFontPath} {}

TextCache::~TextCache() {
    clear();
    for (Face* face : {&main_, &cjk_}) {
        if (face->font) {
            TTF_CloseFont(face->font);
        }
    }
}

// Pointers handed out by get() dangle after this. Slots of failed renders go too, so those texts
// are tried again, while the fonts stay open.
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

bool TextCache::open(Face& face) {
    // A failed face is not tried again, which keeps a missing font to one log line instead of one
    // per text.
    if (face.font || face.failed) {
        return face.font != nullptr;
    }
    auto path = resources_.resolve(face.path);
    if (path) {
        face.font = TTF_OpenFont(path->string().c_str(), kProbePoints);
    }
    if (!face.font) {
        face.failed = true;
        std::string message(face.path);
        message += ": cannot open the font, text is not drawn: ";
        message += path ? SDL_GetError() : path.error().message.c_str();
        log_.error(message);
        return false;
    }
    face.points = kProbePoints;
    face.heightPerPoint = float(std::max(1, TTF_FontHeight(face.font))) / kProbePoints;
    return true;
}

// The next code point of UTF-8 text at i, moving i past it; a broken sequence reads as one
// byte of U+FFFD.
static uint32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // A lead in 0x80..0xbf is a continuation byte without its start, hence -1.
    const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0 || i + extra >= text.size()) {
        ++i;
        return 0xfffd;
    }
    // The mask keeps the lead's payload bits. For e4 b8 ad, extra is 2 and the mask 0x0f, so cp
    // goes 0x4, 0x138, 0x4e2d.
    uint32_t cp = lead & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            ++i;
            return 0xfffd;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    i += extra + 1;
    return cp;
}

TextCache::Face* TextCache::faceFor(std::string_view text) {
    // Without the main face no text is drawn, even text the CJK face could show.
    if (!open(main_)) {
        return nullptr;
    }
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = nextCodePoint(text, i);
        // ASCII skips the glyph lookup, so plain text never opens the CJK file. A letter neither
        // face has does not end the search; a later one can still choose the CJK face.
        if (cp > 0x7f && !TTF_GlyphIsProvided32(main_.font, cp)) {
            // The CJK face has Latin letters and digits too, so the whole text is drawn in it.
            if (open(cjk_) && TTF_GlyphIsProvided32(cjk_.font, cp)) {
                return &cjk_;
            }
        }
    }
    return &main_;
}

const TextCache::Entry* TextCache::get(std::string_view text, int pixelHeight, int wrapWidth) {
    if (text.empty() || pixelHeight < 1) {
        return nullptr;
    }
    // SDL_ttf lays a text out on the stack: megabytes of it overflow. The tables and scenes
    // refuse longer texts; whatever else asks is cut, once logged.
    if (text.size() > kMaxTextBytes) {
        if (!warnedLong_) {
            warnedLong_ = true;
            log_.warning("a text of " + std::to_string(text.size()) + " bytes is drawn cut to " +
                         std::to_string(kMaxTextBytes) + ": " + quoted(text));
        }
        text = utf8Prefix(text, kMaxTextBytes);
    }
    pixelHeight = std::min(pixelHeight, kMaxPixelHeight);
    wrapWidth = std::clamp(wrapWidth, 0, 1 << 20);
    auto byText = slots_.find(text);
    if (byText == slots_.end()) {
        byText = slots_.emplace(std::string(text), std::map<int64_t, Slot>{}).first;
    }
    const int64_t slotKey = (int64_t(wrapWidth) << 16) | pixelHeight;
    auto [it, fresh] = byText->second.try_emplace(slotKey);
    Slot& slot = it->second;
    slot.lastUsed = frame_;
    if (!fresh) {
        return slot.entry.texture ? &slot.entry : nullptr;
    }
    Face* face = faceFor(text);
    if (!face) {
        return nullptr;
    }
    TTF_Font* font = face->font;
    const int points = std::max(1, int(std::lround(pixelHeight / face->heightPerPoint)));
    if (points != face->points && TTF_SetFontSize(font, points) == 0) {
        face->points = points;
    }
    const std::string line(text);
    // A picture of that many pixels is more than any screen shows (and the memory of a big
    // one); it is measured on one line, as wrapping keeps the area about the same.
    if (int w = 0, h = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 && int64_t(w) * int64_t(h) > kMaxTextPixels) {
        return nullptr;
    }
    // A wrap length of 0 breaks lines at newlines only. The lines of a broken text are centred
    // on each other, as a word on a button is.
    TTF_SetFontWrappedAlign(font,
                            wrapWidth > 0 ? TTF_WRAPPED_ALIGN_CENTER : TTF_WRAPPED_ALIGN_LEFT);
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, line.c_str(), {255, 255, 255, 255}, wrapWidth);
    if (!surface) {
        return nullptr;
    }
    slot.entry.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    slot.entry.width = surface->w;
    slot.entry.height = surface->h;
    slot.entry.lineHeight = std::max(1, TTF_FontHeight(font));
    SDL_FreeSurface(surface);
    if (!slot.entry.texture) {
        return nullptr;
    }
    ++made_;
    SDL_SetTextureBlendMode(slot.entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(slot.entry.texture, SDL_ScaleModeLinear);
    return &slot.entry;
}

void TextCache::endFrame() {
    for (auto byText = slots_.begin(); byText != slots_.end();) {
        auto& sizes = byText->second;
        for (auto it = sizes.begin(); it != sizes.end();) {
            // A slot last asked for in frame 10 survives the end of frame 69 and goes at the end
            // of frame 70.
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
