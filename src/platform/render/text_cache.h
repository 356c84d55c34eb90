#pragma once
// Backend-private: text drawn with SDL_ttf into textures, kept while they are in use. Text is
// rendered white and tinted by vertex colour when drawn, so one texture serves every colour.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class Log;
class Resources;

class TextCache {
  public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;  // texture pixels
        int lineHeight = 1;         // the font's line height in those pixels
    };

    TextCache(SDL_Renderer* renderer, const Resources& resources, Log& log);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture for text whose lines are about pixelHeight pixels high, broken into lines no
    // wider than wrapWidth pixels where it has spaces (0: at its newlines only), or nullptr when
    // the font is missing, the text is empty or it would cover more than kMaxTextPixels. Only
    // the first kMaxTextBytes (core/format.h) of a longer text are drawn.
    const Entry* get(std::string_view text, int pixelHeight, int wrapWidth = 0);
    // Drops textures not asked for during the last frames.
    void endFrame();
    // Forgets every texture (the renderer lost them).
    void clear();
    // Textures made so far: a frame that made one may show a new texture at an old address.
    uint64_t made() const { return made_; }

    static constexpr int kMaxPixelHeight = 512;
    static constexpr int64_t kMaxTextPixels = 16 << 20;

  private:
    struct Slot {
        Entry entry;
        uint64_t lastUsed = 0;
    };
    // One font file, opened on first use; a file that cannot be opened is logged once.
    struct Face {
        const char* path;
        TTF_Font* font = nullptr;
        bool failed = false;
        float heightPerPoint = 1;
        int points = 0;
    };
    bool open(Face& face);
    // The face to draw text with: DejaVu, or the CJK face when DejaVu lacks a letter it has.
    Face* faceFor(std::string_view text);

    SDL_Renderer* renderer_;
    const Resources& resources_;
    Log& log_;
    Face main_;
    Face cjk_;
    uint64_t frame_ = 0;
    uint64_t made_ = 0;
    bool warnedLong_ = false;
    // By text, then by pixel height and wrap width (slotKey).
    std::map<std::string, std::map<int64_t, Slot>, std::less<>> slots_;
};

}  // namespace engine
