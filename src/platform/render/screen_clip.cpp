#include "platform/render/screen_clip.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace engine {

namespace {

bool finite(const MeshVertex& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) && std::isfinite(v.v);
}

bool inside(const MeshVertex& v, ScreenRect r) {
    return v.x >= r.x0 && v.x <= r.x1 && v.y >= r.y0 && v.y <= r.y1;
}

// A vertex as doubles, so cuts through coordinates of 1e30 keep their precision.
struct Point {
    double x, y, u, v, r, g, b, a;
};

Point toPoint(const MeshVertex& m) {
    return {m.x, m.y, m.u, m.v, double(m.r), double(m.g), double(m.b), double(m.a)};
}

uint8_t channel(double c) {
    return uint8_t(std::clamp(std::lround(c), 0L, 255L));
}

MeshVertex toVertex(const Point& p) {
    return {float(p.x),   float(p.y),   channel(p.r), channel(p.g),
            channel(p.b), channel(p.a), float(p.u),   float(p.v)};
}

Point lerp(const Point& a, const Point& b, double t) {
    auto mix = [t](double p, double q) { return p + (q - p) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.u, b.u), mix(a.v, b.v),
            mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b), mix(a.a, b.a)};
}

// A convex polygon of at most 4 + 4 corners after cutting by the four sides of a rectangle.
using Polygon = std::vector<Point>;

// Keeps the part of poly on the inner side of the line where coordinate `axis` (0: x, 1: y)
// equals at; keepAbove says which side is inner.
void cut(Polygon& poly, Polygon& scratch, int axis, double at, bool keepAbove) {
    auto side = [&](const Point& p) {
        return keepAbove ? (axis ? p.y : p.x) - at : at - (axis ? p.y : p.x);
    };
    scratch.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % poly.size()];
        const double sa = side(a), sb = side(b);
        if (sa >= 0) {
            scratch.push_back(a);
        }
        if ((sa >= 0) != (sb >= 0)) {
            Point p = lerp(a, b, sa / (sa - sb));
            // Far-off corners leave the interpolated coordinate imprecise; the line's is exact.
            (axis ? p.y : p.x) = at;
            scratch.push_back(p);
        }
    }
    poly.swap(scratch);
}

void clipPolygon(Polygon& poly, Polygon& scratch, ScreenRect c) {
    cut(poly, scratch, 0, c.x0, true);
    cut(poly, scratch, 0, c.x1, false);
    cut(poly, scratch, 1, c.y0, true);
    cut(poly, scratch, 1, c.y1, false);
}

// Triangles around the polygon's centre. Never two that make a rectangle: SDL would copy that
// from whole texels, which a cut through a huge texel does not have.
void emitFan(const Polygon& poly, SpriteMesh& out) {
    if (poly.size() < 3) {
        return;
    }
    // Attributes are affine over the polygon, so the mean of its corners is exact at its centre.
    Point centre = poly[0];
    for (size_t i = 1; i < poly.size(); ++i) {
        centre = lerp(centre, poly[i], 1.0 / double(i + 1));
    }
    const int base = int(out.vertices.size());
    out.vertices.push_back(toVertex(centre));
    for (const Point& p : poly) {
        out.vertices.push_back(toVertex(p));
    }
    const int n = int(poly.size());
    for (int i = 0; i < n; ++i) {
        out.indices.insert(out.indices.end(), {base, base + 1 + i, base + 1 + (i + 1) % n});
    }
}

// Cuts a quad (corners a, b, c, d; a parallelogram, as every sprite quad is) down to the whole
// texels that cover what clip shows of it, in the same corner order: SDL's software renderer
// takes texture coordinates at whole texels, and copies an upright quad from whole texels, so a
// cut through a texel would shift the picture. False when the quad is no parallelogram or its
// texels are too large to stay within safe; visible says whether anything is left.
bool clipQuad(const std::array<MeshVertex, 4>& q, ScreenRect safe, ScreenRect clip,
              Vec2 textureSize, Polygon& poly, Polygon& scratch, std::array<MeshVertex, 4>& result,
              bool& visible) {
    const Point o = toPoint(q[0]), p1 = toPoint(q[1]), p2 = toPoint(q[2]), p3 = toPoint(q[3]);
    const double e1x = p1.x - o.x, e1y = p1.y - o.y, e2x = p3.x - o.x, e2y = p3.y - o.y;
    const double size = std::max({std::abs(e1x), std::abs(e1y), std::abs(e2x), std::abs(e2y)});
    // Past this a float no longer holds every whole pixel, and texel edges cannot be placed.
    constexpr double kPrecise = 1 << 24;
    const double det = e1x * e2y - e1y * e2x;
    if (!(size < kPrecise) || std::abs(det) < 1e-9 * size * size ||
        std::abs(p2.x - (p1.x + p3.x - o.x)) > 0.5 || std::abs(p2.y - (p1.y + p3.y - o.y)) > 0.5 ||
        std::abs(p2.u - (p1.u + p3.u - o.u)) > 1e-6 ||
        std::abs(p2.v - (p1.v + p3.v - o.v)) > 1e-6) {
        return false;
    }
    poly.assign({o, p1, p2, p3});
    clipPolygon(poly, scratch, clip);
    visible = poly.size() >= 3;
    if (!visible) {
        return true;
    }
    // The visible part in the quad's own coordinates: s along a→b, t along a→d, 0..1.
    double s0 = 1, s1 = 0, t0 = 1, t1 = 0;
    for (const Point& p : poly) {
        const double dx = p.x - o.x, dy = p.y - o.y;
        const double s = std::clamp((dx * e2y - dy * e2x) / det, 0.0, 1.0);
        const double t = std::clamp((e1x * dy - e1y * dx) / det, 0.0, 1.0);
        s0 = std::min(s0, s);
        s1 = std::max(s1, s);
        t0 = std::min(t0, t);
        t1 = std::max(t1, t);
    }
    auto texels = [&](const Point& to) {
        return std::max(1.0, std::round(std::max(std::abs(to.u - o.u) * textureSize.x,
                                                 std::abs(to.v - o.v) * textureSize.y)));
    };
    const double ns = texels(p1), nt = texels(p3);
    // Whole-pixel corners stay whole, for SDL's rectangle copy.
    bool whole = true;
    for (const MeshVertex& v : q) {
        whole = whole && v.x == std::round(v.x) && v.y == std::round(v.y);
    }
    auto cut = [&](double a0, double a1, double b0, double b1) {
        const double st[4][2] = {{a0, b0}, {a1, b0}, {a1, b1}, {a0, b1}};
        for (int i = 0; i < 4; ++i) {
            const Point along = lerp(o, p1, st[i][0]);
            Point p = lerp(along,
                           {along.x + e2x, along.y + e2y, along.u + p3.u - o.u,
                            along.v + p3.v - o.v, along.r + p3.r - o.r, along.g + p3.g - o.g,
                            along.b + p3.b - o.b, along.a + p3.a - o.a},
                           st[i][1]);
            if (whole) {
                p.x = std::round(p.x);
                p.y = std::round(p.y);
            }
            if (p.x < safe.x0 || p.x > safe.x1 || p.y < safe.y0 || p.y > safe.y1) {
                return false;
            }
            result[i] = toVertex(p);
        }
        return true;
    };
    // SDL copies an upright quad as a rectangle, cutting it to the screen itself, so one may
    // reach well past the margin: a sky strip's texel can be wider than the margin on a very
    // wide screen, and SDL's triangle filler reads past such a texture.
    const bool upright = (e1y == 0 && e2x == 0) || (e1x == 0 && e2y == 0);
    if (upright) {
        constexpr float kUprightReach = 1 << 14;
        safe = {safe.x0 - kUprightReach, safe.y0 - kUprightReach, safe.x1 + kUprightReach,
                safe.y1 + kUprightReach};
    }
    if (!cut(std::floor(s0 * ns) / ns, std::ceil(s1 * ns) / ns, std::floor(t0 * nt) / nt,
             std::ceil(t1 * nt) / nt)) {
        return false;
    }
    return true;
}

}  // namespace

bool drawableAsIs(const MeshVertex* vertices, uint32_t count, ScreenRect safe) {
    for (uint32_t i = 0; i < count; ++i) {
        if (!finite(vertices[i]) || !inside(vertices[i], safe)) {
            return false;
        }
    }
    return true;
}

void clipToScreen(const MeshVertex* vertices, uint32_t count, const int* indices,
                  uint32_t indexCount, ScreenRect safe, ScreenRect clip, Vec2 textureSize,
                  SpriteMesh& out) {
    out.clear();
    // Kept between calls: the renderer cuts some meshes every frame.
    thread_local Polygon poly, scratch;
    auto valid = [&](int i) { return i >= 0 && uint32_t(i) < count; };
    uint32_t k = 0;
    while (k + 3 <= indexCount) {
        const int* t = indices + k;
        // appendQuad's pair: (a, b, c) and (a, c, d), corners in the order a, b, c, d.
        const bool quad = k + 6 <= indexCount && t[3] == t[0] && t[4] == t[2];
        const int corners[4] = {t[0], t[1], t[2], quad ? t[5] : t[2]};
        const int n = quad ? 4 : 3;
        k += quad ? 6 : 3;
        bool ok = true, keep = true;
        for (int i = 0; i < n && ok; ++i) {
            ok = valid(corners[i]) && finite(vertices[corners[i]]);
            keep = keep && ok && inside(vertices[corners[i]], safe);
        }
        if (!ok) {
            continue;
        }
        if (keep) {
            const int base = int(out.vertices.size());
            for (int i = 0; i < n; ++i) {
                out.vertices.push_back(vertices[corners[i]]);
            }
            if (quad) {
                out.indices.insert(out.indices.end(),
                                   {base, base + 1, base + 2, base, base + 2, base + 3});
            } else {
                out.indices.insert(out.indices.end(), {base, base + 1, base + 2});
            }
            continue;
        }
        if (quad) {
            const std::array<MeshVertex, 4> q = {vertices[corners[0]], vertices[corners[1]],
                                                 vertices[corners[2]], vertices[corners[3]]};
            std::array<MeshVertex, 4> cutQuad;
            bool visible = false;
            if (clipQuad(q, safe, clip, textureSize, poly, scratch, cutQuad, visible)) {
                if (visible) {
                    const int base = int(out.vertices.size());
                    out.vertices.insert(out.vertices.end(), cutQuad.begin(), cutQuad.end());
                    out.indices.insert(out.indices.end(),
                                       {base, base + 1, base + 2, base, base + 2, base + 3});
                }
                continue;
            }
        }
        poly.clear();
        for (int i = 0; i < n; ++i) {
            poly.push_back(toPoint(vertices[corners[i]]));
        }
        clipPolygon(poly, scratch, clip);
        emitFan(poly, out);
    }
}

}  // namespace engine
