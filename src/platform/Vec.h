/*
 * Supplies the plain values that positions, sizes, colours and hit tests are built from.
 * Everything is held and passed by value, and the functions are constexpr, so constants can be
 * computed at compile time. Equality compares member by member, without a tolerance.
 */
#pragma once

// Small value types of the scene API. World units: 100 design pixels = 1 unit, y up.

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.0f) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected and lands at z = 0.
    constexpr Vec3(Vec2 v, float z_ = 0.0f) : x(v.x), y(v.y), z(z_) {}

    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
};

// Integer pixel size or position.
struct Vec2i {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Vec2i&) const = default;
};

// Linear RGBA, each 0..1.
struct Color {
    // The defaults give opaque white.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr bool operator==(const Color&) const = default;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Axis-aligned rectangle: (x, y) is the bottom-left corner.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr bool Contains(Vec2 p) const {
        // All four edges count as inside: a 2 by 1 rectangle at the origin contains (2, 1), and a
        // point on an edge shared by two rectangles is in both. A negative width or height
        // contains nothing.
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    constexpr bool operator==(const Rect&) const = default;
};
