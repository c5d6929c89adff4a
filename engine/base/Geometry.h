#pragma once
// Points, sizes, rectangles and 2D affine transforms in design points (y up).

#include <cmath>

namespace engine {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float px, float py) : x(px), y(py) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(Vec2 o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(Vec2 o) const { return !(*this == o); }

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    [[nodiscard]] float distance(Vec2 o) const { return (*this - o).length(); }
    [[nodiscard]] constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Angle of the vector from the +x axis, counter-clockwise, in radians.
    [[nodiscard]] float angle() const { return std::atan2(y, x); }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(Size o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(Size o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
};

struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    [[nodiscard]] constexpr float getMinX() const { return origin.x; }
    [[nodiscard]] constexpr float getMaxX() const { return origin.x + size.width; }
    [[nodiscard]] constexpr float getMidX() const { return origin.x + size.width / 2; }
    [[nodiscard]] constexpr float getMinY() const { return origin.y; }
    [[nodiscard]] constexpr float getMaxY() const { return origin.y + size.height; }
    [[nodiscard]] constexpr float getMidY() const { return origin.y + size.height / 2; }

    // Edges belong to the rectangle.
    [[nodiscard]] constexpr bool containsPoint(Vec2 p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch along an edge or at a corner intersect too.
    [[nodiscard]] constexpr bool intersectsRect(const Rect& o) const {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() ||
                 getMaxY() < o.getMinY() || o.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    constexpr bool operator!=(const Rect& o) const { return !(*this == o); }
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { AffineTransform t; t.tx = x; t.ty = y; return t; }

    [[nodiscard]] constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after `first`: result(p) = this(first(p)).
    [[nodiscard]] constexpr AffineTransform after(const AffineTransform& first) const {
        return {a * first.a + c * first.b, b * first.a + d * first.b,
                a * first.c + c * first.d, b * first.c + d * first.d,
                a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
    }
    [[nodiscard]] AffineTransform inverted() const {
        const float det = a * d - b * c;
        if (det == 0.f) return identity();
        const float inv = 1.f / det;
        AffineTransform r;
        r.a = d * inv; r.b = -b * inv; r.c = -c * inv; r.d = a * inv;
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
    // Axis-aligned bounds of a rectangle after the transform.
    [[nodiscard]] Rect applyToRect(const Rect& r) const;
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float degreesToRadians(float deg) { return deg * kPi / 180.f; }
constexpr float radiansToDegrees(float rad) { return rad * 180.f / kPi; }

}  // namespace engine
