// Geometry: points, sizes and axis-aligned rectangles in design units.
//
// The game's hit tests are built on two questions: does a box hold a point, and do two boxes meet.
// Both are inclusive (closed intervals): a rectangle of zero size at P meets every rectangle that
// holds P, and a point on an edge is inside. Values are plain structs; nothing here owns anything.
#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Size {
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}

    constexpr float minX() const { return origin.x; }
    constexpr float minY() const { return origin.y; }
    constexpr float maxX() const { return origin.x + size.width; }
    constexpr float maxY() const { return origin.y + size.height; }
    constexpr float midX() const { return origin.x + size.width * 0.5f; }
    constexpr float midY() const { return origin.y + size.height * 0.5f; }

    // Inclusive on every edge.
    constexpr bool containsPoint(Vec2 p) const {
        return p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
    }

    // Inclusive: boxes that only touch, and zero-size boxes on or inside the other, intersect.
    constexpr bool intersectsRect(const Rect& o) const {
        return minX() <= o.maxX() && o.minX() <= maxX() && minY() <= o.maxY() && o.minY() <= maxY();
    }

    constexpr bool operator==(const Rect&) const = default;
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // this ∘ o: apply o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }

    // The enclosing axis-aligned box of a transformed rectangle.
    Rect applyToRect(const Rect& r) const {
        const Vec2 p0 = apply({r.minX(), r.minY()});
        const Vec2 p1 = apply({r.maxX(), r.minY()});
        const Vec2 p2 = apply({r.minX(), r.maxY()});
        const Vec2 p3 = apply({r.maxX(), r.maxY()});
        const float x0 = std::min({p0.x, p1.x, p2.x, p3.x});
        const float x1 = std::max({p0.x, p1.x, p2.x, p3.x});
        const float y0 = std::min({p0.y, p1.y, p2.y, p3.y});
        const float y1 = std::max({p0.y, p1.y, p2.y, p3.y});
        return {x0, y0, x1 - x0, y1 - y0};
    }

    // Inverse for mapping points back into a node's space. A degenerate transform (a node at
    // scale 0) has no inverse; the caller gets the translation undone and nothing more.
    Affine inverse() const {
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {1, 0, 0, 1, -tx, -ty};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
};

}  // namespace engine
