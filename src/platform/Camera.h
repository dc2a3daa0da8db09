#pragma once

#include <cstdint>

#include "platform/Vec.h"

enum class CameraClear { SolidColor = 0, DepthOnly = 1, Nothing = 2 };

// An orthographic camera looking down -z at its object's position. The viewport is in normalised
// screen coordinates (0..1, origin bottom left). Cameras draw in increasing depth; a camera draws
// the objects whose layer bit is in its culling mask.
struct Camera {
    float orthographicSize = 3.2f;  // half the visible height in world units
    Rect viewport{0.0f, 0.0f, 1.0f, 1.0f};
    int depth = 0;
    CameraClear clearFlags = CameraClear::SolidColor;
    Color clearColor = Color::Black();
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    // The main camera converts screen points to world units; the first visible main camera wins.
    bool isMain = false;
};
