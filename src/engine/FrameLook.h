#pragma once

#include <cstdint>

#include "engine/DrawList.h"

// A hash of everything a backend reads to draw a frame: the screen, the camera passes and, per
// drawn object in drawing order, its transform, picture, tint, text and widget states. Two draw
// lists with the same look draw the same picture (up to what only the backend knows, such as a
// text caret's blink).
std::uint64_t FrameLook(const DrawList& frame);
