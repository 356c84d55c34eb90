#include "platform/render/renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/toolkit_camera.h"
#include "platform/core/text_color.h"
#include "platform/core/world.h"
#include "platform/data/json_util.h"
#include "platform/render/screen_clip.h"
#include "platform/render/sdl_libraries.h"
#include "platform/render/text_cache.h"
#include "platform/toolkit/lines.h"
#include "platform/toolkit/sprite_collection.h"
#include "platform/toolkit/sprite_geometry.h"
#include "platform/toolkit/sprites.h"
#include "platform/toolkit/ui_controls.h"

namespace engine {

namespace {

// The PNG of surface, into out. Encoded in memory so that writing it to the file is one step
// whose every failure (a full disk included) is seen: SDL_image does not report failed writes.
bool encodePng(SDL_Surface* surface, std::string& out) {
    struct Sink {
        std::string* bytes;
        size_t at = 0;
    };
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        return false;
    }
    Sink sink{&out};
    rw->hidden.unknown.data1 = &sink;
    rw->size = [](SDL_RWops* ops) -> Sint64 {
        return Sint64(static_cast<Sink*>(ops->hidden.unknown.data1)->bytes->size());
    };
    rw->seek = [](SDL_RWops* ops, Sint64 offset, int whence) -> Sint64 {
        auto* k = static_cast<Sink*>(ops->hidden.unknown.data1);
        const Sint64 base = whence == RW_SEEK_SET   ? 0
                            : whence == RW_SEEK_CUR ? Sint64(k->at)
                                                    : Sint64(k->bytes->size());
        if (base + offset < 0) {
            return -1;
        }
        k->at = size_t(base + offset);
        return Sint64(k->at);
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
        auto* k = static_cast<Sink*>(ops->hidden.unknown.data1);
        const size_t n = size * count;
        if (k->bytes->size() < k->at + n) {
            k->bytes->resize(k->at + n);
        }
        std::memcpy(k->bytes->data() + k->at, data, n);
        k->at += n;
        return count;
    };
    rw->close = [](SDL_RWops* ops) -> int {
        SDL_FreeRW(ops);
        return 0;
    };
    return IMG_SavePNG_RW(surface, rw, 1) == 0 && !out.empty();
}

// Writes bytes to file; the error names it and says why (a full disk, a missing folder).
Status writeFile(const std::filesystem::path& file, const std::string& bytes) {
    const std::string name = file.string();
    std::FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) {
        return Error{name + ": cannot write the screenshot: " + std::strerror(errno)};
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    int error = written ? 0 : errno;
    if (std::fflush(f) != 0 && error == 0) {
        error = errno;
    }
    if (std::fclose(f) != 0 && error == 0) {
        error = errno;
    }
    if (!written || error != 0) {
        return Error{name + ": cannot write the screenshot: " + std::strerror(error ? error : EIO)};
    }
    return {};
}

std::string sdlError(std::string what) {
    what += ": ";
    what += SDL_GetError();
    return what;
}

bool usable(float v) {
    return std::isfinite(v) && v > 0;
}

// Screen pixels past each edge that geometry may reach before it is cut, and where the cut goes.
constexpr float kSafeMargin = 512;
constexpr float kClipMargin = 2;

// Pre-drawn batches (software renderer only). A batch is pre-drawn once it has kept its turn and
// size on screen for this many frames, and its picture is dropped after this many frames unseen.
constexpr int kSettleFrames = 1;
constexpr uint64_t kKeepFrames = 30;
// No picture larger than this on a side, nor more than this many pixels in all (4 bytes each).
constexpr int kMaxCachedSide = 2048;
constexpr int64_t kCacheBudgetPixels = 16 << 20;
// A batch that turns (a bridge in a run) is drawn from pictures made at whole steps of turn,
// each step small enough that no point of it lies more than this many pixels from where its
// triangles would put it; a part keeps at most kMaxTurnPictures of them, each for
// kKeepTurnFrames unseen, as a swinging bridge comes back to the same turns.
constexpr double kTurnTolerance = 0.25;
constexpr size_t kMaxTurnPictures = 12;
constexpr uint64_t kKeepTurnFrames = 600;

struct Bounds {
    float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
    void add(float x, float y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool overlaps(float vx0, float vy0, float vx1, float vy1) const {
        return x0 <= vx1 && x1 >= vx0 && y0 <= vy1 && y1 >= vy0;
    }
};

int64_t floorDiv(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t ceilDiv(int64_t a, int64_t b) {  // b > 0
    return -floorDiv(-a, b);
}

// Draws textured triangles with whole-pixel corners over a clear picture of 32-bit pixels in
// outFormat (alpha the top byte), blending as SDL's software renderer does on a render target
// (colours left multiplied by their alpha), by its rules: a pixel is drawn when its centre lies
// inside (the top-left rule on the edges), its texel is the corners' whole texels weighted by the
// centre's barycentric weights, the farthest texel of a triangle pulled in by one, and uniform
// vertex colour multiplies it. SDL's own routine does the same one pixel at a time through a
// general blitter, many times slower. False, drawing nothing, for what it does not handle (a colour
// that varies across a triangle, an atlas that is not 32 bits a pixel).
bool fillTriangles(const MeshVertex* v, const int* indices, size_t indexCount,
                   const SDL_Surface& atlas, uint32_t* out, int w, int h,
                   const SDL_PixelFormat& outFormat) {
    const SDL_PixelFormat& f = *atlas.format;
    if (f.BytesPerPixel != 4 || f.Amask == 0 || outFormat.Amask != 0xFF000000u) {
        return false;
    }
    const int rs = outFormat.Rshift, gs = outFormat.Gshift, bs = outFormat.Bshift;
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const MeshVertex &a = v[indices[i]], &b = v[indices[i + 1]], &c = v[indices[i + 2]];
        if (a.r != b.r || a.r != c.r || a.g != b.g || a.g != c.g || a.b != b.b || a.b != c.b ||
            a.a != b.a || a.a != c.a) {
            return false;
        }
    }
    const int tw = atlas.w, th = atlas.h;
    const auto* texels = static_cast<const uint8_t*>(atlas.pixels);
    for (size_t i = 0; i + 2 < indexCount; i += 3) {
        const MeshVertex* p[3] = {&v[indices[i]], &v[indices[i + 1]], &v[indices[i + 2]]};
        // Corners at twice the pixel scale, so pixel centres are whole numbers too.
        int64_t x[3], y[3];
        int sx[3], sy[3];
        for (int k = 0; k < 3; ++k) {
            x[k] = int64_t(p[k]->x) * 2;
            y[k] = int64_t(p[k]->y) * 2;
            sx[k] = int(p[k]->u * float(tw));
            sy[k] = int(p[k]->v * float(th));
        }
        const int maxX = std::max({sx[0], sx[1], sx[2]}), minX = std::min({sx[0], sx[1], sx[2]});
        const int maxY = std::max({sy[0], sy[1], sy[2]}), minY = std::min({sy[0], sy[1], sy[2]});
        for (int k = 0; k < 3; ++k) {
            if (maxX > minX && sx[k] == maxX) {
                --sx[k];
            }
            if (maxY > minY && sy[k] == maxY) {
                --sy[k];
            }
        }
        // Edge k is the one facing corner k; its function is corner k's weight.
        auto edge = [&](int from, int to, int64_t px, int64_t py) {
            return (x[to] - x[from]) * (py - y[from]) - (y[to] - y[from]) * (px - x[from]);
        };
        int64_t area = edge(0, 1, x[2], y[2]);
        if (area == 0) {
            continue;
        }
        const int64_t sign = area > 0 ? 1 : -1;
        area *= sign;
        const int from[3] = {1, 2, 0}, to[3] = {2, 0, 1};
        int64_t bias[3];
        for (int k = 0; k < 3; ++k) {
            const int64_t dx = (x[to[k]] - x[from[k]]) * sign, dy = (y[to[k]] - y[from[k]]) * sign;
            // A top edge (flat, the inside below it) or a left edge keeps its centres.
            const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
            bias[k] = topLeft ? 0 : -1;
        }
        const int bx0 = std::max<int64_t>(0, std::min({x[0], x[1], x[2]}) / 2);
        const int by0 = std::max<int64_t>(0, std::min({y[0], y[1], y[2]}) / 2);
        const int bx1 = int(std::min<int64_t>(w - 1, (std::max({x[0], x[1], x[2]}) + 1) / 2));
        const int by1 = int(std::min<int64_t>(h - 1, (std::max({y[0], y[1], y[2]}) + 1) / 2));
        const uint32_t mr = p[0]->r, mg = p[0]->g, mb = p[0]->b, ma = p[0]->a;
        const bool modulate = (mr & mg & mb & ma) != 255;
        const int64_t du0 = sx[0] - sx[2], du1 = sx[1] - sx[2];
        const int64_t dv0 = sy[0] - sy[2], dv1 = sy[1] - sy[2];
        const double perArea = 1.0 / double(area);
        for (int py = by0; py <= by1; ++py) {
            const int64_t cy = int64_t(py) * 2 + 1;
            // The row's span: where every edge function (plus its bias) is at least 0.
            int64_t wt[3], step[3];
            int64_t lo = bx0, hi = bx1;
            for (int k = 0; k < 3; ++k) {
                wt[k] = edge(from[k], to[k], int64_t(bx0) * 2 + 1, cy) * sign;
                step[k] = -(y[to[k]] - y[from[k]]) * 2 * sign;
                const int64_t need = -bias[k] - wt[k];  // step * i >= need
                if (step[k] > 0) {
                    lo = std::max(lo, bx0 + ceilDiv(need, step[k]));
                } else if (step[k] < 0) {
                    hi = std::min(hi, bx0 + floorDiv(-need, -step[k]));
                } else if (need > 0) {
                    hi = lo - 1;
                }
            }
            if (lo > hi) {
                continue;
            }
            const int64_t skip = lo - bx0;
            const int64_t w0 = wt[0] + step[0] * skip, w1 = wt[1] + step[1] * skip;
            // The texel numerators (over area), stepped along the row; whole quotients are
            // exact, so the small nudge only keeps rounding from taking one below.
            int64_t nu = int64_t(sx[2]) * area + w0 * du0 + w1 * du1;
            int64_t nv = int64_t(sy[2]) * area + w0 * dv0 + w1 * dv1;
            const int64_t stepU = step[0] * du0 + step[1] * du1;
            const int64_t stepV = step[0] * dv0 + step[1] * dv1;
            uint32_t* row = out + size_t(py) * size_t(w);
            for (int64_t px = lo; px <= hi; ++px, nu += stepU, nv += stepV) {
                const int64_t tx = int64_t(double(nu) * perArea + 1e-9);
                const int64_t ty = int64_t(double(nv) * perArea + 1e-9);
                const uint32_t t = *reinterpret_cast<const uint32_t*>(
                    texels + std::clamp<int64_t>(ty, 0, th - 1) * atlas.pitch +
                    std::clamp<int64_t>(tx, 0, tw - 1) * 4);
                uint32_t sr = (t & f.Rmask) >> f.Rshift, sg = (t & f.Gmask) >> f.Gshift,
                         sb = (t & f.Bmask) >> f.Bshift, sa = (t & f.Amask) >> f.Ashift;
                if (modulate) {
                    sr = sr * mr / 255;
                    sg = sg * mg / 255;
                    sb = sb * mb / 255;
                    sa = sa * ma / 255;
                }
                if (sa == 0) {
                    continue;
                }
                uint32_t& d = row[px];
                if (sa == 255) {
                    d = 0xFF000000u | (sr << rs) | (sg << gs) | (sb << bs);
                    continue;
                }
                sr = sr * sa / 255;
                sg = sg * sa / 255;
                sb = sb * sa / 255;
                const uint32_t keep = 255 - sa;
                const uint32_t dr = (d >> rs) & 0xFF, dg = (d >> gs) & 0xFF, db = (d >> bs) & 0xFF,
                               da = d >> 24;
                d = ((sa + keep * da / 255) << 24) | ((sr + keep * dr / 255) << rs) |
                    ((sg + keep * dg / 255) << gs) | ((sb + keep * db / 255) << bs);
            }
        }
    }
    return true;
}

class SdlRenderer final : public Renderer {
  public:
    SdlRenderer(Engine& engine, const RenderOptions& options)
        : engine_(engine), options_(options), collections_(engine.resources(), engine.log()) {}

    ~SdlRenderer() override {
        // Textures belong to the renderer; they go before it.
        text_.reset();
        batches_.clear();
        dropCache();
        for (auto& [path, atlas] : atlases_) {
            if (atlas.texture) {
                SDL_DestroyTexture(atlas.texture);
            }
            SDL_FreeSurface(atlas.pixels);
        }
        if (renderer_) {
            SDL_DestroyRenderer(renderer_);
        }
        if (cacheFormatInfo_) {
            SDL_FreeFormat(cacheFormatInfo_);
        }
        if (target_) {
            SDL_FreeSurface(target_);
        }
        if (window_) {
            SDL_DestroyWindow(window_);
        }
    }

    Status open() {
        auto libs = SdlLibraries::acquire(options_.headless);
        if (!libs) {
            return libs.error();
        }
        libs_ = std::move(*libs);
        const int w = std::max(1, options_.width), h = std::max(1, options_.height);
        if (options_.headless) {
            target_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            if (!target_) {
                return Error{sdlError("cannot make the headless drawing surface")};
            }
            renderer_ = SDL_CreateSoftwareRenderer(target_);
            if (!renderer_) {
                return Error{sdlError("cannot make the software renderer")};
            }
        } else {
            window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                       SDL_WINDOWPOS_CENTERED, w, h,
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
            if (!window_) {
                return Error{sdlError("cannot open the window")};
            }
            Uint32 flags = SDL_RENDERER_ACCELERATED;
            if (options_.vsync) {
                flags |= SDL_RENDERER_PRESENTVSYNC;
            }
            renderer_ = SDL_CreateRenderer(window_, -1, flags);
            if (!renderer_) {
                // No GPU driver: the software one still draws every frame.
                renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
            }
            if (!renderer_) {
                return Error{sdlError("cannot make a renderer for the window")};
            }
        }
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RendererInfo info;
        software_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // The software renderer fills turned triangles pixel by pixel but copies upright
        // rectangles fast, so a still batch is drawn once into a picture and copied from then on.
        // A GPU draws the triangles as fast as the copy.
        cacheBatches_ =
            options_.batchPictures && software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        // Pictures in the target's own format blend onto it faster (the window's is not known).
        cacheFormat_ = SDL_PIXELFORMAT_ARGB8888;
        if (target_ && target_->format->BytesPerPixel == 4 &&
            target_->format->Amask == 0xFF000000u) {
            cacheFormat_ = target_->format->format;
        }
        cacheFormatInfo_ = SDL_AllocFormat(cacheFormat_);
        if (!cacheFormatInfo_) {
            return Error{sdlError("cannot describe the pictures' pixel format")};
        }
        text_ = std::make_unique<TextCache>(renderer_, engine_.resources(), engine_.log());
        return {};
    }

    Vec2 screenSize() const override {
        if (target_) {
            return {float(target_->w), float(target_->h)};
        }
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) {
            return {};
        }
        return {float(w), float(h)};
    }

    Vec2 windowSize() const override {
        if (!window_) {
            return screenSize();
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        return {float(w), float(h)};
    }

    void toggleFullscreen() override {
        if (!window_) {
            return;
        }
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    void devicesReset() override { dropTextures(); }

    void render(Engine&) override {
        if (!drawFrames_) {
            return;
        }
        drawWorld();
        if (window_) {
            SDL_RenderPresent(renderer_);
        }
    }

    Status saveScreenshot(const std::filesystem::path& file) override {
        // Nothing moves between two draws of one moment, so every batch is as still as it gets
        // and is drawn from its picture, as a second draw would.
        stillMoment_ = true;
        drawWorld();
        stillMoment_ = false;
        return writeFrame(file);
    }

    Status saveLastFrame(const std::filesystem::path& file) override {
        if (window_) {
            return Error{file.string() + ": cannot write the frame: a window keeps none"};
        }
        return writeFrame(file);
    }

    Status writeFrame(const std::filesystem::path& file) {
        const Vec2 size = screenSize();
        const int w = int(size.x), h = int(size.y);
        const std::string name = file.string();
        if (w <= 0 || h <= 0) {
            return Error{name + ": cannot write the screenshot: nothing is drawn"};
        }
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!shot) {
            return Error{sdlError(name + ": cannot write the screenshot")};
        }
        Status status;
        std::string png;
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels,
                                 shot->pitch) != 0 ||
            !encodePng(shot, png)) {
            status = Error{sdlError(name + ": cannot write the screenshot")};
        } else {
            status = writeFile(file, png);
        }
        SDL_FreeSurface(shot);
        return status;
    }

    const RenderStats& lastFrameStats() const override { return stats_; }

    void setDrawFrames(bool on) override { drawFrames_ = on; }
    bool drawFrames() const override { return drawFrames_; }

    void setNameTint(bool on) override { nameTint_ = on; }
    bool nameTint() const override { return nameTint_; }

  private:
    enum class Kind : uint8_t { Sprite, Batch, Line, Text };

    // One thing to draw this frame: its vertices (world space) and indices relative to them.
    struct Item {
        float z = 0;
        int order = 0;
        Kind kind = Kind::Sprite;
        bool countsBatch = false;  // the first part of a batcher's mesh
        SDL_Texture* texture = nullptr;
        Vec2 textureSize{1, 1};
        Bounds bounds;
        uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
        // Batches: which batcher and part, and which build of its mesh.
        uint64_t batchKey = 0, meshVersion = 0;
        uint32_t part = 0;
        float reach = 0;  // the part's farthest vertex from the batch origin, batch units
        // Text is laid out per camera, as its texture depends on the size on screen.
        const std::string* text = nullptr;
        float textHeight = 0;  // world units per line
        float fitWidth = 0;    // world units the text keeps within (0: any)
        float minHeight = 0;   // world units per line the fitting shrinks to at most
        Anchor anchor = Anchor::MiddleCenter;
        Color color;
        Mat4 matrix;
        // The debug view's tint of the item's root object (white while it is off).
        Color tint;
    };

    struct Atlas {
        SDL_Texture* texture = nullptr;  // nullptr: could not be loaded (logged)
        Vec2 size;
        // The decoded image, 32 bits a pixel, kept where turn pictures are drawn from it.
        SDL_Surface* pixels = nullptr;
    };

    struct Region {
        SDL_Texture* texture = nullptr;
        PixelRect rect;
        Vec2 atlasSize;
    };

    // A batcher's mesh, one part per atlas texture, in the batcher's space.
    struct Batch {
        int buildCount = -1;
        float pixelScale = 0;
        uint64_t version = 0;          // changes with every rebuild of the mesh
        std::vector<BatchPart> parts;  // atlas: the SDL_Texture
        std::vector<float> reach;      // per part: its farthest vertex from the batch origin
        uint64_t seenFrame = 0;
    };

    void dropTextures() {
        text_->clear();
        batches_.clear();
        dropCache();
        for (auto& [path, atlas] : atlases_) {
            if (atlas.texture) {
                SDL_DestroyTexture(atlas.texture);
            }
            SDL_FreeSurface(atlas.pixels);
        }
        atlases_.clear();
    }

    void logOnce(std::string message) {
        if (logged_.insert(message).second) {
            engine_.log().error(message);
        }
    }

    const Atlas& atlas(const SpriteCollection& c) {
        if (auto it = atlases_.find(c.image); it != atlases_.end()) {
            return it->second;
        }
        Atlas& a = atlases_[c.image];
        auto path = engine_.resources().resolve(c.image);
        std::string problem;
        if (!path) {
            problem = path.error().message;
        } else if (SDL_Surface* image = IMG_Load(path->string().c_str()); !image) {
            problem = sdlError(c.image + ": cannot be loaded");
        } else {
            a.texture = SDL_CreateTextureFromSurface(renderer_, image);
            a.size = {float(image->w), float(image->h)};
            if (cacheBatches_ && image->format->BytesPerPixel == 4 && image->format->Amask) {
                a.pixels = image;
            } else if (cacheBatches_) {
                a.pixels = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_ARGB8888, 0);
                SDL_FreeSurface(image);
            } else {
                SDL_FreeSurface(image);
            }
            if (!a.texture) {
                problem = sdlError(c.image + ": cannot be made a texture");
            }
        }
        if (a.texture) {
            SDL_SetTextureBlendMode(a.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(a.texture, SDL_ScaleModeLinear);
        } else {
            logOnce(c.file + ": /image: " + problem);
        }
        return a;
    }

    const SDL_Surface* atlasPixels(const SDL_Texture* texture) const {
        for (const auto& [path, a] : atlases_) {
            if (a.texture == texture) {
                return a.pixels;
            }
        }
        return nullptr;
    }

    // The region named sprite in the collection, ready to draw; false (logged once) when it
    // cannot be drawn.
    bool region(std::string_view collection, const std::string& sprite, const GameObject& owner,
                Region& out) {
        const SpriteCollection* c = collections_.get(collection);
        if (!c) {
            return false;
        }
        const PixelRect* rect = c->find(sprite);
        if (!rect) {
            std::string key = c->file;
            key += ": /sprites/";
            key += escapeJsonKey(sprite);
            if (missing_.insert(key).second) {
                engine_.log().error(key + ": no such sprite (drawn by \"" + owner.name() + "\")");
            }
            return false;
        }
        const Atlas& a = atlas(*c);
        if (!a.texture) {
            return false;
        }
        if (rect->x + rect->w > a.size.x || rect->y + rect->h > a.size.y) {
            logOnce(c->file + ": /sprites/" + escapeJsonKey(sprite) + "/rect: lies outside " +
                    c->image + " (" + std::to_string(int(a.size.x)) + "x" +
                    std::to_string(int(a.size.y)) + ")");
            return false;
        }
        out = {a.texture, *rect, a.size};
        return true;
    }

    // Closes the item whose vertices and indices were appended to frame_ since first*.
    void finishItem(Item& item, uint32_t firstVertex, uint32_t firstIndex) {
        item.firstVertex = firstVertex;
        item.vertexCount = uint32_t(frame_.vertices.size()) - firstVertex;
        item.firstIndex = firstIndex;
        item.indexCount = uint32_t(frame_.indices.size()) - firstIndex;
        for (uint32_t i = firstIndex; i < frame_.indices.size(); ++i) {
            frame_.indices[i] -= int(firstVertex);
        }
        for (uint32_t v = firstVertex; v < frame_.vertices.size(); ++v) {
            item.bounds.add(frame_.vertices[v].x, frame_.vertices[v].y);
        }
        if (item.indexCount > 0) {
            item.tint = tint_;
            items_.push_back(item);
        }
    }

    void gatherSprite(const BaseSprite& s, const GameObject& o, const Mat4& m) {
        Region r;
        if (s.sprite.empty() || !region(s.collection, s.sprite, o, r)) {
            return;
        }
        SpriteShape shape = shapeOf(s);
        shape.region = r.rect;
        shape.atlasSize = r.atlasSize;
        Item item;
        item.kind = Kind::Sprite;
        item.texture = r.texture;
        item.textureSize = r.atlasSize;
        item.order = s.sortingOrder;
        item.z = m.transformPoint({}).z;
        const auto v = uint32_t(frame_.vertices.size()), i = uint32_t(frame_.indices.size());
        appendSprite(shape, pixelScale_, m, frame_);
        finishItem(item, v, i);
    }

    Batch& batchFor(const StaticSpriteBatcher& b, const GameObject& o) {
        Batch& batch = batches_[b.id().key()];
        batch.seenFrame = frameNo_;
        if (batch.buildCount == b.buildCount() && batch.pixelScale == pixelScale_) {
            return batch;
        }
        batch.buildCount = b.buildCount();
        batch.pixelScale = pixelScale_;
        batch.version = ++meshVersions_;
        buildBatchMesh(
            b.batchedSprites, pixelScale_,
            [&](const BatchedSprite& e, SpriteShape& shape) -> void* {
                Region r;
                if (!region(e.collection, e.spriteId, o, r)) {
                    return nullptr;
                }
                shape.region = r.rect;
                shape.atlasSize = r.atlasSize;
                return r.texture;
            },
            batch.parts);
        batch.reach.assign(batch.parts.size(), 0);
        for (size_t p = 0; p < batch.parts.size(); ++p) {
            for (const MeshVertex& v : batch.parts[p].mesh.vertices) {
                batch.reach[p] = std::max(batch.reach[p], std::hypot(v.x, v.y));
            }
        }
        return batch;
    }

    void gatherBatch(const StaticSpriteBatcher& b, const GameObject& o, const Mat4& m) {
        // Until its first build() a batcher has nothing to show.
        if (b.buildCount() == 0) {
            return;
        }
        const Batch& batch = batchFor(b, o);
        bool first = true;
        for (uint32_t p = 0; p < batch.parts.size(); ++p) {
            const BatchPart& part = batch.parts[p];
            Item item;
            item.kind = Kind::Batch;
            item.countsBatch = first;
            item.batchKey = b.id().key();
            item.meshVersion = batch.version;
            item.part = p;
            item.reach = batch.reach[p];
            item.matrix = m;
            item.texture = static_cast<SDL_Texture*>(part.atlas);
            item.textureSize = part.atlasSize;
            item.order = b.sortingOrder;
            item.z = m.transformPoint({}).z;
            const auto v = uint32_t(frame_.vertices.size()), i = uint32_t(frame_.indices.size());
            for (const MeshVertex& mv : part.mesh.vertices) {
                MeshVertex w = mv;
                const Vec3 at = m.transformPoint({mv.x, mv.y, 0});
                w.x = at.x;
                w.y = at.y;
                frame_.vertices.push_back(w);
            }
            for (int idx : part.mesh.indices) {
                frame_.indices.push_back(idx + int(v));
            }
            const size_t before = items_.size();
            finishItem(item, v, i);
            first = first && items_.size() == before;
        }
    }

    void gatherLine(const LineRenderer& l) {
        if (l.positions.size() < 2 || !usable(l.width)) {
            return;
        }
        Item item;
        item.kind = Kind::Line;
        item.order = l.sortingOrder;
        float zSum = 0;
        for (const Vec3& p : l.positions) {
            zSum += p.z;
        }
        item.z = zSum / float(l.positions.size());
        const auto v = uint32_t(frame_.vertices.size()), i = uint32_t(frame_.indices.size());
        const float half = l.width / 2;
        for (size_t k = 0; k + 1 < l.positions.size(); ++k) {
            const Vec2 a = l.positions[k].xy(), b = l.positions[k + 1].xy();
            const Vec2 d = b - a;
            const float len = d.length();
            if (!(len > 0) || !std::isfinite(len)) {
                continue;
            }
            const Vec2 n{-d.y / len * half, d.x / len * half};
            const Vec2 corners[4] = {a - n, b - n, b + n, a + n};
            appendQuad(frame_, corners, 0, 0, 0, 0, l.color);
        }
        finishItem(item, v, i);
    }

    void gatherText(const std::string& text, float size, const std::string& anchor, int order,
                    Color color, const Mat4& m, float fitWidth = 0, float minSize = 0) {
        if (text.empty() || !usable(size)) {
            return;
        }
        Item item;
        item.kind = Kind::Text;
        item.text = &text;
        item.textHeight = size / pixelScale_;
        if (usable(fitWidth) && fitWidth > 0) {
            item.fitWidth = fitWidth / pixelScale_;
            item.minHeight = std::min(size, usable(minSize) ? minSize : size) / pixelScale_;
        }
        item.anchor = anchorFromName(anchor);
        item.order = order;
        item.color = color;
        item.matrix = m;
        item.z = m.transformPoint({}).z;
        items_.push_back(item);
    }

    // What the walk does with a component of each concrete type, found once per type by
    // dynamic_cast (in this order: a type that is two of them is drawn as the first) and then
    // looked up: a level holds some fifty component types, more than knownCast remembers.
    enum class Role : uint8_t { None, Sprite, Batch, Line, Text, CanvasText, Camera };

    static Role classify(const Component& c) {
        if (dynamic_cast<const BaseSprite*>(&c)) {
            return Role::Sprite;
        }
        if (dynamic_cast<const StaticSpriteBatcher*>(&c)) {
            return Role::Batch;
        }
        if (dynamic_cast<const LineRenderer*>(&c)) {
            return Role::Line;
        }
        if (dynamic_cast<const TextMesh*>(&c)) {
            return Role::Text;
        }
        if (dynamic_cast<const CanvasText*>(&c)) {
            return Role::CanvasText;
        }
        if (dynamic_cast<const Camera*>(&c)) {
            return Role::Camera;
        }
        return Role::None;
    }

    Role roleOf(const Component& c) {
        const std::type_info* type = &typeid(c);
        // An object's components often repeat the type of the one before (sprites, pivots).
        if (type == lastType_) {
            return lastRole_;
        }
        auto [at, fresh] = roles_.try_emplace(type, Role::None);
        if (fresh) {
            at->second = classify(c);
        }
        lastType_ = type;
        lastRole_ = at->second;
        return lastRole_;
    }

    void visit(const GameObject& o) {
        if (!o.activeSelf() || o.destroying()) {
            return;
        }
        if (nameTint_ && !o.parent()) {
            tint_ = colorFromText(o.name());
        }
        bool haveMatrix = false;
        Mat4 m;
        auto matrix = [&]() -> const Mat4& {
            if (!haveMatrix) {
                m = o.localToWorldMatrix();
                haveMatrix = true;
            }
            return m;
        };
        for (Component* c : o.components()) {
            if (!c->live()) {
                continue;
            }
            // The role says what c is, so the casts below are exact.
            switch (roleOf(*c)) {
                case Role::None:
                    break;
                case Role::Sprite:
                    gatherSprite(*static_cast<const BaseSprite*>(c), o, matrix());
                    break;
                case Role::Batch:
                    gatherBatch(*static_cast<const StaticSpriteBatcher*>(c), o, matrix());
                    break;
                case Role::Line:
                    gatherLine(*static_cast<const LineRenderer*>(c));
                    break;
                case Role::Text: {
                    const auto* t = static_cast<const TextMesh*>(c);
                    gatherText(t->text, t->size, t->anchor, t->sortingOrder, t->color, matrix());
                    break;
                }
                case Role::CanvasText: {
                    const auto* ct = static_cast<const CanvasText*>(c);
                    gatherText(ct->text, ct->fontSize, ct->alignment, 0, ct->color, matrix(),
                               ct->fitWidth, ct->minFontSize);
                    break;
                }
                case Role::Camera:
                    cameras_.push_back(static_cast<const Camera*>(c));
                    break;
            }
        }
        for (size_t i = 0; i < o.childCount(); ++i) {
            if (const GameObject* child = o.child(i)) {
                visit(*child);
            }
        }
    }

    void gather() {
        items_.clear();
        cameras_.clear();
        frame_.clear();
        ++frameNo_;
        World& world = engine_.world();
        pixelScale_ = pixelScale(world);
        tint_ = {};
        for (const GameObject* root : world.roots()) {
            visit(*root);
        }
        // Meshes of batchers that are gone go with them.
        std::erase_if(batches_, [&](const auto& kv) { return kv.second.seenFrame != frameNo_; });
        std::stable_sort(cameras_.begin(), cameras_.end(),
                         [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    }

    void drawWorld() {
        stats_ = {};
        gather();
        const Vec2 screen = screenSize();
        if (!usable(screen.x) || !usable(screen.y)) {
            text_->endFrame();
            return;
        }
        if (cameras_.empty()) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
            ++stats_.drawCalls;
        }
        for (const Camera* c : cameras_) {
            drawCamera(*c, screen);
        }
        text_->endFrame();
        // Pictures of batches not drawn for a while (gone, off screen or moving) are let go.
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (it->second.drawnFrame + kKeepFrames < frameNo_) {
                releaseAll(it->second);
                it = cache_.erase(it);
            } else {
                std::erase_if(it->second.turns, [&](Picture& t) {
                    const bool unseen = t.drawnFrame + kKeepTurnFrames < frameNo_;
                    if (unseen) {
                        release(t);
                    }
                    return unseen;
                });
                ++it;
            }
        }
    }

    void drawCamera(const Camera& cam, Vec2 screen) {
        // On the size this renderer draws at, which a window reports in its own units.
        const CameraExtents e = cam.visibleExtents(screen);
        if (!usable(e.xMax - e.xMin) || !usable(e.yMax - e.yMin)) {
            return;
        }
        if (cam.clearBackground) {
            const Color bg = cam.background;
            SDL_SetRenderDrawColor(renderer_, colorByte(bg.r), colorByte(bg.g), colorByte(bg.b),
                                   255);
            SDL_RenderClear(renderer_);
            ++stats_.drawCalls;
        }
        const Vec3 at = cam.gameObject().position();
        const float vx0 = at.x + e.xMin, vx1 = at.x + e.xMax;
        const float vy0 = at.y + e.yMin, vy1 = at.y + e.yMax;
        view_ = {vx0, vy1, screen.y / (vy1 - vy0)};
        cameraKey_ = cam.id().key();
        tintView_ = nameTint_ && cam.gameObject().compareTag("MainCamera");
        // Geometry reaching this far past the screen is cut before SDL sees it; the cut itself
        // lies just outside the screen, so nothing in view changes.
        safe_ = {-kSafeMargin, -kSafeMargin, screen.x + kSafeMargin, screen.y + kSafeMargin};
        clip_ = {-kClipMargin, -kClipMargin, screen.x + kClipMargin, screen.y + kClipMargin};
        visible_.clear();
        for (uint32_t i = 0; i < items_.size(); ++i) {
            const Item& item = items_[i];
            // Text has no bounds until it is laid out for this camera.
            if (item.z >= at.z &&
                (item.kind == Kind::Text || item.bounds.overlaps(vx0, vy0, vx1, vy1))) {
                visible_.push_back(i);
            }
        }
        std::stable_sort(visible_.begin(), visible_.end(), [&](uint32_t a, uint32_t b) {
            const Item& ia = items_[a];
            const Item& ib = items_[b];
            if (ia.z != ib.z) {
                return ia.z > ib.z;  // farther first
            }
            return ia.order < ib.order;
        });
        for (uint32_t i : visible_) {
            const Item& item = items_[i];
            if (item.kind == Kind::Text) {
                drawText(item, vx0, vy0, vx1, vy1);
            } else {
                drawItem(item);
            }
        }
    }

    struct View {
        float left = 0, top = 0, pixelsPerUnit = 1;
    };

    // World to screen: x right, y up in the world; SDL's origin is the top-left corner.
    void toScreen(const MeshVertex* world, uint32_t count, Vec2 textureSize) {
        screen_.resize(count);
        const float k = view_.pixelsPerUnit;
        if (!software_) {
            for (uint32_t i = 0; i < count; ++i) {
                MeshVertex v = world[i];
                v.x = (v.x - view_.left) * k;
                v.y = (view_.top - v.y) * k;
                screen_[i] = v;
            }
            return;
        }
        // SDL's software renderer copies an upright quad as a rectangle, truncating its corners
        // and texels to whole numbers; a width of 59.9999 would take the slow scaling blit.
        // Whole-pixel corners and a quarter-texel nudge keep sprites at scale 1 on the fast path.
        const float du = 0.25f / textureSize.x, dv = 0.25f / textureSize.y;
        for (uint32_t i = 0; i < count; ++i) {
            MeshVertex v = world[i];
            v.x = std::round((v.x - view_.left) * k);
            v.y = std::round((view_.top - v.y) * k);
            // At the atlas edge the texel is exact already, and past it SDL refuses the copy.
            v.u = std::min(1.0f, v.u + du);
            v.v = std::min(1.0f, v.v + dv);
            screen_[i] = v;
        }
    }

    void geometry(SDL_Texture* texture, const int* indices, uint32_t indexCount, Vec2 textureSize) {
        const MeshVertex* v = screen_.data();
        auto count = uint32_t(screen_.size());
        if (!drawableAsIs(v, count, safe_)) {
            clipToScreen(v, count, indices, indexCount, safe_, clip_, textureSize, clipped_);
            if (clipped_.indices.empty()) {
                return;
            }
            v = clipped_.vertices.data();
            count = uint32_t(clipped_.vertices.size());
            indices = clipped_.indices.data();
            indexCount = uint32_t(clipped_.indices.size());
        }
        SDL_RenderGeometryRaw(renderer_, texture, &v->x, sizeof(MeshVertex),
                              reinterpret_cast<const SDL_Color*>(&v->r), sizeof(MeshVertex),
                              texture ? &v->u : nullptr, sizeof(MeshVertex), int(count), indices,
                              int(indexCount), sizeof(int));
        ++stats_.drawCalls;
    }

    void drawItem(const Item& item) {
        // A pre-drawn picture has its colours baked in, so the debug view draws the triangles.
        if (item.kind == Kind::Batch && cacheBatches_ && !tintView_ && drawCached(item)) {
            stats_.batches += item.countsBatch ? 1 : 0;
            return;
        }
        toScreen(frame_.vertices.data() + item.firstVertex, item.vertexCount, item.textureSize);
        if (tintView_) {
            for (MeshVertex& v : screen_) {
                v.r = uint8_t(std::lround(v.r * std::clamp(item.tint.r, 0.0f, 1.0f)));
                v.g = uint8_t(std::lround(v.g * std::clamp(item.tint.g, 0.0f, 1.0f)));
                v.b = uint8_t(std::lround(v.b * std::clamp(item.tint.b, 0.0f, 1.0f)));
            }
        }
        geometry(item.texture, frame_.indices.data() + item.firstIndex, item.indexCount,
                 item.textureSize);
        switch (item.kind) {
            case Kind::Sprite:
                ++stats_.sprites;
                break;
            case Kind::Batch:
                stats_.batches += item.countsBatch ? 1 : 0;
                break;
            case Kind::Line:
                ++stats_.lines;
                break;
            case Kind::Text:
                break;
        }
    }

    // A batch part pre-drawn at one turn and size on screen, for one camera.
    struct CacheKey {
        uint64_t batch = 0, camera = 0;
        uint32_t part = 0;
        friend bool operator==(const CacheKey&, const CacheKey&) = default;
    };
    struct CacheKeyHash {
        size_t operator()(const CacheKey& k) const {
            return std::hash<uint64_t>()(k.batch * 0x9E3779B97F4A7C15ull ^ k.camera) ^ k.part;
        }
    };
    struct Picture {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int ox = 0, oy = 0;  // the picture's top-left corner from the batch origin, in pixels
        uint64_t version = 0;
        float linear[4] = {};  // batch space to screen pixels, without the translation
        uint64_t drawnFrame = 0;
        long turn = 0;     // turn pictures: the whole step of turn it shows
        double step = 0;   // and the step's size in radians
        double scale = 0;  // and the most its pose stretches a length
    };
    struct Cached : Picture {
        int stillFrames = 0;
        bool tooLarge = false;
        // Where the part was turned last frame, in steps of lastStep: a part that moved more
        // than a step since is moving too fast for a picture to pay.
        long lastTurn = 0;
        double lastStep = 0, lastScale = 0;
        std::vector<Picture> turns;
    };

    void release(Picture& c) {
        if (c.texture) {
            SDL_DestroyTexture(c.texture);
            c.texture = nullptr;
            cachedPixels_ -= int64_t(c.w) * c.h;
        }
    }

    void releaseAll(Cached& c) {
        release(c);
        for (Picture& t : c.turns) {
            release(t);
        }
        c.turns.clear();
    }

    void dropCache() {
        for (auto& [key, c] : cache_) {
            releaseAll(c);
        }
        cache_.clear();
        if (scratch_) {
            SDL_DestroyTexture(scratch_);
            scratch_ = nullptr;
            scratchW_ = scratchH_ = 0;
        }
    }

    // Draws a batch part as one upright copy of its picture when it has one for its turn and
    // size now; false to draw it as triangles. Pans only move the copy, by whole pixels as the
    // triangles' corners do; any turn, zoom, rebuild or change of scale redraws the picture.
    // A part that holds still gets a picture of its exact pose; one that keeps turning slowly is
    // drawn from pictures at whole steps of turn (drawTurned); one that moves faster is drawn
    // as triangles, so no stale pose shows.
    bool drawCached(const Item& item) {
        const float k = view_.pixelsPerUnit;
        const Mat4& m = item.matrix;
        const float linear[4] = {k * m.at(0, 0), k * m.at(0, 1), -k * m.at(1, 0), -k * m.at(1, 1)};
        const float tx = k * (m.at(0, 3) - view_.left), ty = k * (view_.top - m.at(1, 3));
        float size = 0;
        for (float v : linear) {
            size = std::max(size, std::abs(v));
        }
        if (!std::isfinite(size) || !std::isfinite(tx) || !std::isfinite(ty) ||
            std::abs(tx) > 1e7f || std::abs(ty) > 1e7f) {
            return false;
        }
        Cached& c = cache_[{item.batchKey, cameraKey_, item.part}];
        c.drawnFrame = frameNo_;
        // A hundred-thousandth of the scale: far below a pixel at any size a picture may have.
        bool same = c.version == item.meshVersion;
        for (int i = 0; i < 4 && same; ++i) {
            same = std::abs(c.linear[i] - linear[i]) <= size * 1e-5f;
        }
        if (!same) {
            if (c.version != item.meshVersion) {
                releaseAll(c);
            }
            release(c);
            c.version = item.meshVersion;
            std::copy(linear, linear + 4, c.linear);
            c.stillFrames = 0;
            c.tooLarge = false;
            if (!stillMoment_) {
                return drawTurned(item, c, tx, ty);
            }
        }
        if (!c.texture) {
            if (c.tooLarge || (++c.stillFrames < kSettleFrames && !stillMoment_) ||
                !bake(item, c)) {
                return false;
            }
        }
        copyPicture(c, tx, ty);
        return true;
    }

    void copyPicture(const Picture& c, float tx, float ty) {
        const SDL_Rect dst{int(std::lround(tx)) + c.ox, int(std::lround(ty)) + c.oy, c.w, c.h};
        SDL_RenderCopy(renderer_, c.texture, nullptr, &dst);
        ++stats_.drawCalls;
    }

    // A turning part (c.linear is its pose now): drawn from its picture at the nearest whole
    // step of turn, made now if the part moved at most a step since the last frame. The step
    // turns the part's farthest point by twice kTurnTolerance pixels, so the picture lies within
    // that tolerance of the exact pose; the turn is taken on screen, about the batch origin, so
    // it keeps any scale or mirroring of the part.
    bool drawTurned(const Item& item, Cached& c, float tx, float ty) {
        const float* l = c.linear;
        // The most the part's pose stretches any length: its largest singular value.
        const double frob =
            double(l[0]) * l[0] + double(l[1]) * l[1] + double(l[2]) * l[2] + double(l[3]) * l[3];
        const double det = double(l[0]) * l[3] - double(l[1]) * l[2];
        const double norm =
            std::sqrt((frob + std::sqrt(std::max(0.0, frob * frob - 4 * det * det))) / 2);
        const double reach = double(item.reach) * norm;  // pixels, at least the farthest point's
        if (!(reach > 2 * kTurnTolerance) || !std::isfinite(reach)) {
            return false;
        }
        // On a scale of sixteenth octaves, rounded up, so the step stays the same as long as
        // the size does, whatever the rounding of the turned numbers.
        const double step = 2 * kTurnTolerance / std::exp2(std::ceil(std::log2(reach) * 16) / 16);
        const double angle = std::atan2(double(l[2]), double(l[0]));
        const long turn = std::lround(angle / step);
        // A part whose size changes (a zoom) gets no pictures: each would be of use one frame.
        auto sameScale = [&](double a) { return std::abs(a - norm) <= norm * 1e-5; };
        const bool slow =
            c.lastStep == step && sameScale(c.lastScale) && std::abs(turn - c.lastTurn) <= 1;
        c.lastScale = norm;
        c.lastTurn = turn;
        c.lastStep = step;
        const double by = double(turn) * step - angle;
        const double cs = std::cos(by), sn = std::sin(by);
        const float snapped[4] = {float(cs * l[0] - sn * l[2]), float(cs * l[1] - sn * l[3]),
                                  float(sn * l[0] + cs * l[2]), float(sn * l[1] + cs * l[3])};
        const float size = float(norm);
        Picture* found = nullptr;
        for (Picture& t : c.turns) {
            bool same = t.turn == turn && t.step == step && t.version == item.meshVersion;
            for (int i = 0; i < 4 && same; ++i) {
                same = std::abs(t.linear[i] - snapped[i]) <= size * 1e-5f;
            }
            if (same) {
                found = &t;
                break;
            }
        }
        if (!found) {
            if (!slow) {
                return false;
            }
            // The part's turn pictures of another size or mesh are of no more use.
            std::erase_if(c.turns, [&](Picture& t) {
                const bool stale =
                    t.step != step || !sameScale(t.scale) || t.version != item.meshVersion;
                if (stale) {
                    release(t);
                }
                return stale;
            });
            if (c.turns.size() >= kMaxTurnPictures) {
                auto oldest = std::min_element(
                    c.turns.begin(), c.turns.end(),
                    [](const Picture& a, const Picture& b) { return a.drawnFrame < b.drawnFrame; });
                release(*oldest);
                c.turns.erase(oldest);
            }
            Picture t;
            t.version = item.meshVersion;
            t.turn = turn;
            t.step = step;
            t.scale = norm;
            std::copy(snapped, snapped + 4, t.linear);
            if (!bake(item, t)) {
                return false;
            }
            c.turns.push_back(t);
            found = &c.turns.back();
        }
        found->drawnFrame = frameNo_;
        copyPicture(*found, tx, ty);
        return true;
    }

    // Draws the part's mesh into a new picture of its size on screen; false (and, for a part's
    // own picture, marked too large) when it cannot be made.
    bool bake(const Item& item, Cached& c) {
        if (!bake(item, static_cast<Picture&>(c))) {
            c.tooLarge = true;
            return false;
        }
        return true;
    }
    bool bake(const Item& item, Picture& c) {
        auto batch = batches_.find(item.batchKey);
        if (batch == batches_.end() || item.part >= batch->second.parts.size()) {
            return false;
        }
        const BatchPart& part = batch->second.parts[item.part];
        const float* l = c.linear;
        Bounds b;
        for (const MeshVertex& v : part.mesh.vertices) {
            b.add(l[0] * v.x + l[1] * v.y, l[2] * v.x + l[3] * v.y);
        }
        // A pixel of room on each side for the corners' rounding.
        const float x0 = std::floor(b.x0) - 1, y0 = std::floor(b.y0) - 1;
        const float w = std::ceil(b.x1) + 1 - x0, h = std::ceil(b.y1) + 1 - y0;
        if (!(w > 0 && h > 0 && w <= kMaxCachedSide && h <= kMaxCachedSide) ||
            cachedPixels_ + int64_t(w * h) > kCacheBudgetPixels) {
            return false;
        }
        c.w = int(w);
        c.h = int(h);
        c.ox = int(x0);
        c.oy = int(y0);
        // The same corners and texels the triangles would get on screen (see toScreen).
        screen_.resize(part.mesh.vertices.size());
        const float du = 0.25f / item.textureSize.x, dv = 0.25f / item.textureSize.y;
        for (size_t i = 0; i < screen_.size(); ++i) {
            MeshVertex v = part.mesh.vertices[i];
            v.x = std::round(l[0] * part.mesh.vertices[i].x + l[1] * part.mesh.vertices[i].y - x0);
            v.y = std::round(l[2] * part.mesh.vertices[i].x + l[3] * part.mesh.vertices[i].y - y0);
            v.u = std::min(1.0f, v.u + du);
            v.v = std::min(1.0f, v.v + dv);
            screen_[i] = v;
        }
        c.texture = SDL_CreateTexture(renderer_, cacheFormat_, SDL_TEXTUREACCESS_STATIC, c.w, c.h);
        if (!c.texture) {
            return false;
        }
        cachedPixels_ += int64_t(c.w) * c.h;
        // The picture is copied one to one, so nearest sampling keeps it sharp.
        SDL_SetTextureScaleMode(c.texture, SDL_ScaleModeNearest);
        pixels_.assign(size_t(c.w) * size_t(c.h), 0);
        // A turn picture is drawn here, by the renderer's own rules; a still part's own picture
        // by SDL, as its triangles would be.
        const SDL_Surface* atlas = c.step > 0 ? atlasPixels(item.texture) : nullptr;
        if (!(atlas &&
              fillTriangles(screen_.data(), part.mesh.indices.data(), part.mesh.indices.size(),
                            *atlas, pixels_.data(), c.w, c.h, *cacheFormatInfo_)) &&
            !drawOnScratch(item, part, c)) {
            release(c);
            return false;
        }
        // Blending onto a clear picture leaves colours multiplied by their alpha; blending the
        // picture onto the screen multiplies them again, so it is divided back out here.
        for (uint32_t& p : pixels_) {
            // Alpha is the top byte in every 32-bit format this renderer draws on.
            const uint32_t a = p >> 24;
            if (a == 0 || a == 255) {
                continue;
            }
            uint32_t out = a << 24;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t ch = (p >> shift) & 0xFF;
                out |= std::min(255u, (ch * 255 + a / 2) / a) << shift;
            }
            p = out;
        }
        SDL_UpdateTexture(c.texture, nullptr, pixels_.data(), c.w * 4);
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        return true;
    }

    // SDL draws screen_ (the part's triangles in picture pixels) on a shared scratch target,
    // read back into pixels_.
    bool drawOnScratch(const Item& item, const BatchPart& part, const Picture& c) {
        if (scratchW_ < c.w || scratchH_ < c.h) {
            if (scratch_) {
                SDL_DestroyTexture(scratch_);
            }
            scratchW_ = std::max(scratchW_, c.w);
            scratchH_ = std::max(scratchH_, c.h);
            scratch_ = SDL_CreateTexture(renderer_, cacheFormat_, SDL_TEXTUREACCESS_TARGET,
                                         scratchW_, scratchH_);
            if (!scratch_) {
                scratchW_ = scratchH_ = 0;
                return false;
            }
        }
        SDL_SetRenderTarget(renderer_, scratch_);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        const MeshVertex* v = screen_.data();
        const bool drawn = SDL_RenderGeometryRaw(renderer_, item.texture, &v->x, sizeof(MeshVertex),
                                                 reinterpret_cast<const SDL_Color*>(&v->r),
                                                 sizeof(MeshVertex), &v->u, sizeof(MeshVertex),
                                                 int(screen_.size()), part.mesh.indices.data(),
                                                 int(part.mesh.indices.size()), sizeof(int)) == 0;
        const SDL_Rect area{0, 0, c.w, c.h};
        const bool read = drawn && SDL_RenderReadPixels(renderer_, &area, cacheFormat_,
                                                        pixels_.data(), c.w * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        return read;
    }

    struct FittedText {
        const TextCache::Entry* entry = nullptr;
        float lineHeight = 0;  // world units
    };

    // The texture a text is drawn from at pixelsPerUnit: at its height when it keeps within
    // fitWidth (or has none); else shrunk until it does, but not below minHeight; else broken
    // into lines of fitWidth at minHeight.
    FittedText fitText(const std::string& text, float height, float fitWidth, float minHeight,
                       float pixelsPerUnit) {
        auto at = [&](float h, int wrap = 0) {
            return FittedText{text_->get(text, int(std::lround(h * pixelsPerUnit)), wrap), h};
        };
        auto width = [](const FittedText& f) {
            return float(f.entry->width) * f.lineHeight / float(f.entry->lineHeight);
        };
        FittedText f = at(height);
        if (!f.entry || !(fitWidth > 0) || width(f) <= fitWidth) {
            return f;
        }
        // Glyphs do not scale exactly with the size: aim a little small, and try again.
        float h = height * fitWidth / width(f);
        for (int attempt = 0; attempt < 3 && h >= minHeight; ++attempt) {
            const FittedText smaller = at(h);
            if (!smaller.entry || width(smaller) <= fitWidth) {
                return smaller;
            }
            h *= 0.98f * fitWidth / width(smaller);
        }
        return at(minHeight, std::max(1, int(fitWidth * pixelsPerUnit)));
    }

    Vec2 canvasTextSize(const CanvasText& text, float pixelsPerUnit) override {
        if (text.text.empty() || !usable(text.fontSize) || !usable(pixelsPerUnit) ||
            pixelsPerUnit <= 0) {
            return {};
        }
        const float height = text.fontSize / pixelScale_;
        const bool fits = usable(text.fitWidth) && text.fitWidth > 0;
        const float minSize = usable(text.minFontSize) ? text.minFontSize : text.fontSize;
        const FittedText f = fitText(text.text, height, fits ? text.fitWidth / pixelScale_ : 0,
                                     std::min(text.fontSize, minSize) / pixelScale_, pixelsPerUnit);
        if (!f.entry) {
            return {};
        }
        const float unit = f.lineHeight / float(f.entry->lineHeight);
        return {float(f.entry->width) * unit, float(f.entry->height) * unit};
    }

    void drawText(const Item& item, float vx0, float vy0, float vx1, float vy1) {
        const FittedText fitted = fitText(*item.text, item.textHeight, item.fitWidth,
                                          item.minHeight, view_.pixelsPerUnit);
        const TextCache::Entry* t = fitted.entry;
        if (!t) {
            return;
        }
        // The texture is a little larger or smaller than asked; its lines keep the asked height.
        const float unit = fitted.lineHeight / float(t->lineHeight);
        const Vec2 size{float(t->width) * unit, float(t->height) * unit};
        const Vec2 ll = centreFromAnchor(item.anchor, size) - size * 0.5f;
        SpriteMesh& quad = textQuad_;
        quad.clear();
        Vec2 corners[4] = {ll, {ll.x + size.x, ll.y}, ll + size, {ll.x, ll.y + size.y}};
        Bounds bounds;
        for (Vec2& c : corners) {
            c = item.matrix.transformPoint({c.x, c.y, 0}).xy();
            bounds.add(c.x, c.y);
        }
        if (!bounds.overlaps(vx0, vy0, vx1, vy1)) {
            return;
        }
        appendQuad(quad, corners, 0, 0, 1, 1, item.color);
        toScreen(quad.vertices.data(), uint32_t(quad.vertices.size()),
                 {float(t->width), float(t->height)});
        geometry(t->texture, quad.indices.data(), uint32_t(quad.indices.size()),
                 {float(t->width), float(t->height)});
        ++stats_.texts;
    }

    Engine& engine_;
    RenderOptions options_;
    std::unique_ptr<SdlLibraries> libs_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    std::unique_ptr<TextCache> text_;
    SpriteCollectionCache collections_;
    std::map<std::string, Atlas, std::less<>> atlases_;
    std::set<std::string> logged_;
    std::set<std::string> missing_;
    std::unordered_map<uint64_t, Batch> batches_;
    std::unordered_map<const std::type_info*, Role> roles_;
    const std::type_info* lastType_ = nullptr;
    Role lastRole_ = Role::None;
    uint64_t frameNo_ = 0;
    uint64_t meshVersions_ = 0;
    float pixelScale_ = 100;
    bool cacheBatches_ = false;
    uint32_t cacheFormat_ = 0;
    SDL_PixelFormat* cacheFormatInfo_ = nullptr;
    std::unordered_map<CacheKey, Cached, CacheKeyHash> cache_;
    int64_t cachedPixels_ = 0;
    SDL_Texture* scratch_ = nullptr;  // where pictures are drawn
    int scratchW_ = 0, scratchH_ = 0;
    uint64_t cameraKey_ = 0;
    std::vector<uint32_t> pixels_;

    // Reused every frame, so drawing allocates only when a scene grows.
    SpriteMesh frame_;
    std::vector<Item> items_;
    std::vector<const Camera*> cameras_;
    std::vector<uint32_t> visible_;
    std::vector<MeshVertex> screen_;
    SpriteMesh textQuad_;
    SpriteMesh clipped_;
    View view_;
    ScreenRect safe_, clip_;
    RenderStats stats_;
    bool nameTint_ = false;
    bool drawFrames_ = true;
    bool stillMoment_ = false;  // drawing a screenshot: no frame follows this one
    bool tintView_ = false;     // the camera now drawn gets the debug view's tint
    Color tint_;                // the root object now gathered: its tint
};

}  // namespace

Result<std::unique_ptr<Renderer>> Renderer::create(Engine& engine, const RenderOptions& options) {
    auto r = std::make_unique<SdlRenderer>(engine, options);
    if (Status s = r->open(); !s) {
        return s.error();
    }
    return std::unique_ptr<Renderer>(std::move(r));
}

}  // namespace engine
