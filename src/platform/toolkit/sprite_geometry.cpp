#include "platform/toolkit/sprite_geometry.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A tiled sprite far larger than its region would otherwise ask for millions of quads.
constexpr int kMaxTilesPerSprite = 1 << 16;
// Rounding leaves slivers of this many pixels at a rectangle's edge; they draw nothing useful.
constexpr float kSliver = 1e-3f;

bool usable(float v) {
    return std::isfinite(v) && v > 0;
}

// Emits quads given in sprite pixels of the sprite's own space, sampling sub-rectangles of the
// atlas given in atlas pixels (y down).
class Emitter {
  public:
    Emitter(const SpriteShape& s, float pixelsPerUnit, const Mat4& toSpace, SpriteMesh& out)
        : s_(s), m_(toSpace), out_(out) {
        const float k = usable(pixelsPerUnit) ? pixelsPerUnit : 100.0f;
        sx_ = s.scale.x / k;
        sy_ = s.scale.y / k;
        iw_ = usable(s.atlasSize.x) ? 1 / s.atlasSize.x : 1;
        ih_ = usable(s.atlasSize.y) ? 1 / s.atlasSize.y : 1;
    }

    // x0..x1, y0..y1 (y up) in sprite pixels; the atlas part from (ax0, ayTop) to (ax1, ayBottom).
    void quad(float x0, float y0, float x1, float y1, float ax0, float ayTop, float ax1,
              float ayBottom) {
        if (x1 - x0 <= kSliver || y1 - y0 <= kSliver) {
            return;
        }
        const Vec2 corners[4] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
        appendQuad(out_, corners, ax0 * iw_, ayTop * ih_, ax1 * iw_, ayBottom * ih_, s_.color);
    }

  private:
    Vec2 at(float x, float y) const { return m_.transformPoint({x * sx_, y * sy_, 0}).xy(); }

    const SpriteShape& s_;
    const Mat4& m_;
    SpriteMesh& out_;
    float sx_ = 1, sy_ = 1, iw_ = 1, ih_ = 1;
};

void simple(const SpriteShape& s, Emitter& e) {
    const PixelRect& r = s.region;
    e.quad(-r.w / 2, -r.h / 2, r.w / 2, r.h / 2, r.x, r.y, r.x + r.w, r.y + r.h);
}

void clipped(const SpriteShape& s, Emitter& e) {
    const PixelRect& r = s.region;
    auto clamp01 = [](float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; };
    const float fx0 = clamp01(s.clipBottomLeft.x), fy0 = clamp01(s.clipBottomLeft.y);
    const float fx1 = clamp01(s.clipTopRight.x), fy1 = clamp01(s.clipTopRight.y);
    // Where that part lies within the whole, centred sprite.
    e.quad(-r.w / 2 + fx0 * r.w, -r.h / 2 + fy0 * r.h, -r.w / 2 + fx1 * r.w, -r.h / 2 + fy1 * r.h,
           r.x + fx0 * r.w, r.y + (1 - fy1) * r.h, r.x + fx1 * r.w, r.y + (1 - fy0) * r.h);
}

// The rectangle's lower-left corner relative to the object, in sprite pixels.
Vec2 lowerLeft(const SpriteShape& s) {
    return centreFromAnchor(s.anchor, s.dimensions) - s.dimensions * 0.5f;
}

void tiled(const SpriteShape& s, Emitter& e) {
    const PixelRect& r = s.region;
    const Vec2 d = s.dimensions;
    if (!usable(d.x) || !usable(d.y)) {
        return;
    }
    const double nx = std::ceil(d.x / r.w - kSliver);
    const double ny = std::ceil(d.y / r.h - kSliver);
    if (nx * ny > kMaxTilesPerSprite) {
        return;
    }
    const Vec2 o = lowerLeft(s);
    for (int j = 0; j < int(ny); ++j) {
        const float y0 = float(j) * r.h;
        const float h = std::min(r.h, d.y - y0);
        for (int i = 0; i < int(nx); ++i) {
            const float x0 = float(i) * r.w;
            const float w = std::min(r.w, d.x - x0);
            // A cut tile shows the region's left and bottom part, as if the rectangle ended there.
            e.quad(o.x + x0, o.y + y0, o.x + x0 + w, o.y + y0 + h, r.x, r.y + r.h - h, r.x + w,
                   r.y + r.h);
        }
    }
}

void sliced(const SpriteShape& s, Emitter& e) {
    const PixelRect& r = s.region;
    const Vec2 d = s.dimensions;
    if (!usable(d.x) || !usable(d.y)) {
        return;
    }
    auto border = [](float b, float limit) {
        return std::isfinite(b) ? std::clamp(b, 0.0f, limit) : 0.0f;
    };
    // Borders in the region; they cannot take more than the region has.
    float l = border(s.borderLeft, r.w), rt = border(s.borderRight, r.w);
    float b = border(s.borderBottom, r.h), t = border(s.borderTop, r.h);
    if (l + rt > r.w) {
        const float f = r.w / (l + rt);
        l *= f;
        rt *= f;
    }
    if (b + t > r.h) {
        const float f = r.h / (b + t);
        b *= f;
        t *= f;
    }
    // On screen the borders keep their size unless the rectangle is too small for both.
    const float fx = l + rt > d.x ? d.x / (l + rt) : 1;
    const float fy = b + t > d.y ? d.y / (b + t) : 1;
    const Vec2 o = lowerLeft(s);
    const float xs[4] = {o.x, o.x + l * fx, o.x + d.x - rt * fx, o.x + d.x};
    const float ys[4] = {o.y, o.y + b * fy, o.y + d.y - t * fy, o.y + d.y};
    const float ax[4] = {r.x, r.x + l, r.x + r.w - rt, r.x + r.w};
    // Atlas rows from the bottom up: atlas y runs down.
    const float ay[4] = {r.y + r.h, r.y + r.h - b, r.y + t, r.y};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            if (s.borderOnly && row == 1 && col == 1) {
                continue;
            }
            e.quad(xs[col], ys[row], xs[col + 1], ys[row + 1], ax[col], ay[row + 1], ax[col + 1],
                   ay[row]);
        }
    }
}

}  // namespace

uint8_t colorByte(float channel) {
    if (!(channel > 0)) {
        return 0;
    }
    return channel >= 1 ? 255 : static_cast<uint8_t>(channel * 255 + 0.5f);
}

void appendQuad(SpriteMesh& out, const Vec2 corners[4], float u0, float v0, float u1, float v1,
                Color color) {
    const int base = static_cast<int>(out.vertices.size());
    const uint8_t r = colorByte(color.r), g = colorByte(color.g), b = colorByte(color.b),
                  a = colorByte(color.a);
    const float us[4] = {u0, u1, u1, u0};
    const float vs[4] = {v1, v1, v0, v0};
    for (int i = 0; i < 4; ++i) {
        out.vertices.push_back({corners[i].x, corners[i].y, r, g, b, a, us[i], vs[i]});
    }
    // Both triangles start at the upper-left corner and share the diagonal to the lower-right:
    // the only order in which SDL's software renderer turns them back into a rectangle copy.
    for (int i : {3, 0, 1, 3, 1, 2}) {
        out.indices.push_back(base + i);
    }
}

SpriteShape shapeOf(const BaseSprite& sprite) {
    SpriteShape s;
    s.color = sprite.color;
    s.scale = sprite.scale;
    if (const auto* t = dynamic_cast<const TiledSprite*>(&sprite)) {
        s.kind = SpriteShape::Kind::Tiled;
        s.dimensions = t->dimensions;
        s.anchor = anchorFromName(t->anchor);
    } else if (const auto* sl = dynamic_cast<const SlicedSprite*>(&sprite)) {
        s.kind = SpriteShape::Kind::Sliced;
        s.dimensions = sl->dimensions;
        s.anchor = anchorFromName(sl->anchor);
        s.borderLeft = sl->borderLeft;
        s.borderBottom = sl->borderBottom;
        s.borderRight = sl->borderRight;
        s.borderTop = sl->borderTop;
        s.borderOnly = sl->borderOnly;
    } else if (const auto* c = dynamic_cast<const ClippedSprite*>(&sprite)) {
        s.kind = SpriteShape::Kind::Clipped;
        s.clipBottomLeft = c->clipBottomLeft;
        s.clipTopRight = c->clipTopRight;
    }
    return s;
}

SpriteShape shapeOf(const BatchedSprite& entry) {
    SpriteShape s;
    s.color = entry.color;
    s.scale = entry.baseScale;
    s.dimensions = entry.dimensions;
    s.anchor = anchorFromName(entry.anchor);
    switch (entry.type) {
        case BatchedSprite::Type::Empty:
        case BatchedSprite::Type::Sprite:
            break;
        case BatchedSprite::Type::TiledSprite:
            s.kind = SpriteShape::Kind::Tiled;
            break;
        case BatchedSprite::Type::SlicedSprite:
            s.kind = SpriteShape::Kind::Sliced;
            s.borderLeft = entry.extra0.x;
            s.borderBottom = entry.extra0.y;
            s.borderRight = entry.extra1.x;
            s.borderTop = entry.extra1.y;
            s.borderOnly = entry.borderOnly;
            break;
        case BatchedSprite::Type::ClippedSprite:
            s.kind = SpriteShape::Kind::Clipped;
            s.clipBottomLeft = entry.extra0;
            s.clipTopRight = entry.extra1;
            break;
    }
    return s;
}

void appendSprite(const SpriteShape& shape, float pixelsPerUnit, const Mat4& toSpace,
                  SpriteMesh& out) {
    if (!usable(shape.region.w) || !usable(shape.region.h)) {
        return;
    }
    Emitter e(shape, pixelsPerUnit, toSpace, out);
    switch (shape.kind) {
        case SpriteShape::Kind::Simple:
            simple(shape, e);
            break;
        case SpriteShape::Kind::Tiled:
            tiled(shape, e);
            break;
        case SpriteShape::Kind::Sliced:
            sliced(shape, e);
            break;
        case SpriteShape::Kind::Clipped:
            clipped(shape, e);
            break;
    }
}

void buildBatchMesh(const std::vector<BatchedSprite>& entries, float pixelsPerUnit,
                    const BatchRegionLookup& lookup, std::vector<BatchPart>& out) {
    out.clear();
    std::vector<const BatchedSprite*> order;
    for (const BatchedSprite& e : entries) {
        if (e.type != BatchedSprite::Type::Empty && !e.spriteId.empty()) {
            order.push_back(&e);
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const BatchedSprite* a, const BatchedSprite* b) {
                         return a->renderLayer < b->renderLayer;
                     });
    for (const BatchedSprite* e : order) {
        SpriteShape shape = shapeOf(*e);
        void* atlas = lookup(*e, shape);
        if (!atlas) {
            continue;
        }
        if (out.empty() || out.back().atlas != atlas) {
            out.push_back({atlas, shape.atlasSize, {}});
        }
        appendSprite(shape, pixelsPerUnit, e->relativeMatrix, out.back().mesh);
    }
}

}  // namespace engine
