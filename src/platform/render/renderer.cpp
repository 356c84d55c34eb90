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

class SdlRenderer final : public Renderer {
  public:
    SdlRenderer(Engine& engine, const RenderOptions& options)
        : engine_(engine), options_(options), collections_(engine.resources(), engine.log()) {}

    ~SdlRenderer() override {
        // Textures belong to the renderer; they go before it.
        text_.reset();
        batches_.clear();
        for (auto& [path, atlas] : atlases_) {
            if (atlas.texture) {
                SDL_DestroyTexture(atlas.texture);
            }
        }
        if (renderer_) {
            SDL_DestroyRenderer(renderer_);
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
        // A window keeps showing what it was last given: a frame that would send the same
        // draws again is not sent, so an idle screen costs the gather alone.
        drawWorld(window_ != nullptr);
        if (window_ && stats_.changed) {
            SDL_RenderPresent(renderer_);
        }
    }

    Status saveScreenshot(const std::filesystem::path& file) override {
        drawWorld(false);
        // The next frame shown is drawn whatever it holds: the window's picture was not made by
        // the list the screenshot left behind.
        redrawNext();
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
    const DrawList& lastDrawList() const override { return sent_; }
    void* nativeRenderer() const override { return renderer_; }
    void redrawNext() override { sentValid_ = false; }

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
        // Text is laid out per camera, as its texture depends on the size on screen.
        const std::string* text = nullptr;
        float textHeight = 0;  // world units per line
        float fitWidth = 0;    // world units the text keeps within (0: any)
        float minHeight = 0;   // world units per line the fitting shrinks to at most
        Anchor anchor = Anchor::MiddleCenter;
        Color color;
        Mat4 matrix;  // text: where it is laid out
        // The debug view's tint of the item's root object (white while it is off).
        Color tint;
    };

    struct Atlas {
        SDL_Texture* texture = nullptr;  // nullptr: could not be loaded (logged)
        Vec2 size;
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
        std::vector<BatchPart> parts;  // atlas: the SDL_Texture
        uint64_t seenFrame = 0;
    };

    void dropTextures() {
        text_->clear();
        batches_.clear();
        for (auto& [path, atlas] : atlases_) {
            if (atlas.texture) {
                SDL_DestroyTexture(atlas.texture);
            }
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
            SDL_FreeSurface(image);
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
        return batch;
    }

    void gatherBatch(const StaticSpriteBatcher& b, const GameObject& o, const Mat4& m) {
        // Until its first build() a batcher has nothing to show.
        if (b.buildCount() == 0) {
            return;
        }
        const Batch& batch = batchFor(b, o);
        bool first = true;
        for (const BatchPart& part : batch.parts) {
            Item item;
            item.kind = Kind::Batch;
            item.countsBatch = first;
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
        // By id: components() would copy the list, an allocation per object per frame.
        const World& world = engine_.world();
        for (ComponentId id : o.componentIds()) {
            Component* c = world.component(id);
            if (!c || !c->live()) {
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
        // roots() would copy them; the walk takes each root as it comes.
        for (ObjectId id : world.objectIds()) {
            const GameObject* o = world.get(id);
            if (o && !o->parent()) {
                visit(*o);
            }
        }
        // Meshes of batchers that are gone go with them.
        std::erase_if(batches_, [&](const auto& kv) { return kv.second.seenFrame != frameNo_; });
        std::stable_sort(cameras_.begin(), cameras_.end(),
                         [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    }

    // Gathers the world, builds the frame's draw list and sends it to SDL, unless skipSame
    // and the list is the one sent last (stats_.changed false).
    void drawWorld(bool skipSame) {
        stats_ = {};
        gather();
        const Vec2 screen = screenSize();
        if (!usable(screen.x) || !usable(screen.y)) {
            text_->endFrame();
            return;
        }
        list_.clear();
        const uint64_t made = text_->made();
        if (cameras_.empty()) {
            clearTo({0, 0, 0, 1});
        }
        for (const Camera* c : cameras_) {
            drawCamera(*c, screen);
        }
        // A texture made this frame may sit where a dropped one was: not the same picture.
        stats_.changed = !sentValid_ || made != text_->made() || made != madeSent_ ||
                         screen.x != sentWidth_ || screen.y != sentHeight_ ||
                         !sameList(list_, sent_);
        if (stats_.changed || !skipSame) {
            submit(list_);
            std::swap(list_, sent_);
            sentValid_ = true;
            madeSent_ = text_->made();
            sentWidth_ = screen.x;
            sentHeight_ = screen.y;
        }
        // Counted as drawn even when not sent: the picture on screen has them.
        stats_.drawCalls = int(sent_.commands.size());
        text_->endFrame();
    }

    static bool sameList(const DrawList& a, const DrawList& b) {
        if (a.commands.size() != b.commands.size() || a.vertices.size() != b.vertices.size() ||
            a.indices.size() != b.indices.size()) {
            return false;
        }
        for (size_t i = 0; i < a.commands.size(); ++i) {
            const DrawCommand& x = a.commands[i];
            const DrawCommand& y = b.commands[i];
            if (x.texture != y.texture || x.clear != y.clear || x.firstVertex != y.firstVertex ||
                x.vertexCount != y.vertexCount || x.firstIndex != y.firstIndex ||
                x.indexCount != y.indexCount ||
                (x.clear && (x.clearColor.r != y.clearColor.r || x.clearColor.g != y.clearColor.g ||
                             x.clearColor.b != y.clearColor.b))) {
                return false;
            }
        }
        // MeshVertex has no padding: its bytes are its values.
        static_assert(sizeof(MeshVertex) == 5 * 4);
        return (a.vertices.empty() || std::memcmp(a.vertices.data(), b.vertices.data(),
                                                  a.vertices.size() * sizeof(MeshVertex)) == 0) &&
               (a.indices.empty() || std::memcmp(a.indices.data(), b.indices.data(),
                                                 a.indices.size() * sizeof(int)) == 0);
    }

    void clearTo(Color c) {
        DrawCommand cmd;
        cmd.clear = true;
        cmd.clearColor = c;
        list_.commands.push_back(cmd);
    }

    void submit(const DrawList& list) {
        for (const DrawCommand& c : list.commands) {
            if (c.clear) {
                SDL_SetRenderDrawColor(renderer_, colorByte(c.clearColor.r),
                                       colorByte(c.clearColor.g), colorByte(c.clearColor.b), 255);
                SDL_RenderClear(renderer_);
                continue;
            }
            const MeshVertex* v = list.vertices.data() + c.firstVertex;
            SDL_RenderGeometryRaw(
                renderer_, static_cast<SDL_Texture*>(c.texture), &v->x, sizeof(MeshVertex),
                reinterpret_cast<const SDL_Color*>(&v->r), sizeof(MeshVertex),
                c.texture ? &v->u : nullptr, sizeof(MeshVertex), int(c.vertexCount),
                list.indices.data() + c.firstIndex, int(c.indexCount), sizeof(int));
        }
    }

    void drawCamera(const Camera& cam, Vec2 screen) {
        // On the size this renderer draws at, which a window reports in its own units.
        const CameraExtents e = cam.visibleExtents(screen);
        if (!usable(e.xMax - e.xMin) || !usable(e.yMax - e.yMin)) {
            return;
        }
        if (cam.clearBackground) {
            clearTo(cam.background);
        }
        const Vec3 at = cam.gameObject().position();
        const float vx0 = at.x + e.xMin, vx1 = at.x + e.xMax;
        const float vy0 = at.y + e.yMin, vy1 = at.y + e.yMax;
        view_ = {vx0, vy1, screen.y / (vy1 - vy0)};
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

    // Appends screen_'s mesh to the frame's draw list: to the draw before it when that uses the
    // same texture, so things drawn one after another from one atlas cost one call.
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
        if (list_.commands.empty() || list_.commands.back().clear ||
            list_.commands.back().texture != texture) {
            DrawCommand cmd;
            cmd.texture = texture;
            cmd.firstVertex = uint32_t(list_.vertices.size());
            cmd.firstIndex = uint32_t(list_.indices.size());
            list_.commands.push_back(cmd);
        }
        DrawCommand& cmd = list_.commands.back();
        const int base = int(cmd.vertexCount);
        list_.vertices.insert(list_.vertices.end(), v, v + count);
        for (uint32_t i = 0; i < indexCount; ++i) {
            list_.indices.push_back(indices[i] + base);
        }
        cmd.vertexCount += count;
        cmd.indexCount += indexCount;
    }

    void drawItem(const Item& item) {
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
    float pixelScale_ = 100;

    // Reused every frame, so drawing allocates only when a scene grows.
    SpriteMesh frame_;
    DrawList list_;  // the frame being built
    DrawList sent_;  // the last one sent to SDL
    bool sentValid_ = false;
    uint64_t madeSent_ = 0;
    float sentWidth_ = 0, sentHeight_ = 0;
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
    bool tintView_ = false;  // the camera now drawn gets the debug view's tint
    Color tint_;             // the root object now gathered: its tint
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
