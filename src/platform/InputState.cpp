/*
 * Gathers the events of one frame into state that the game can poll. The clear has to come before
 * the frame's events: a press or release sets an edge flag that lasts until the next clear, while
 * the held flag lasts until the release. A press and release within one frame thus leave both
 * edges set and held false. Touches are packed at the front of a fixed array and matched by finger
 * id.
 */
#include "platform/InputState.h"

void InputState::BeginFrame() {
    mouseDown = false;
    mouseUp = false;
    keysDown.reset();
    keysUp.reset();
    typedText.clear();
    wheelY = 0.0f;
    // Ended and cancelled touches leave; the rest become stationary until they move again.
    int kept = 0;
    for (int i = 0; i < touchCount; ++i) {
        Touch t = touches[static_cast<std::size_t>(i)];
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
            continue;
        }
        t.phase = TouchPhase::Stationary;
        // kept never exceeds i, so packing in place overwrites no touch that is still to be read.
        touches[static_cast<std::size_t>(kept++)] = t;
    }
    touchCount = kept;
}

void InputState::PressMouse(Vec2 screen) {
    mousePosition = screen;
    mouseDown = true;
    mouseHeld = true;
}

void InputState::ReleaseMouse(Vec2 screen) {
    mousePosition = screen;
    mouseUp = true;
    mouseHeld = false;
}

void InputState::MoveMouse(Vec2 screen) {
    mousePosition = screen;
}

void InputState::PressKey(Key k) {
    auto i = static_cast<std::size_t>(k);
    // bitset::set throws for an index out of range, so a value outside the enum is ignored here.
    if (i >= kKeyCount) {
        return;
    }
    keysDown.set(i);
    keysHeld.set(i);
}

void InputState::ReleaseKey(Key k) {
    auto i = static_cast<std::size_t>(k);
    if (i >= kKeyCount) {
        return;
    }
    keysUp.set(i);
    keysHeld.reset(i);
}

void InputState::SetTouch(int fingerId, Vec2 screen, TouchPhase phase) {
    for (int i = 0; i < touchCount; ++i) {
        Touch& t = touches[static_cast<std::size_t>(i)];
        if (t.fingerId == fingerId) {
            // A touch that began in this frame keeps Began until the next frame.
            if (!(t.phase == TouchPhase::Began && phase == TouchPhase::Moved)) {
                t.phase = phase;
            }
            // The position is taken even when the phase stays Began. An Ended in the same frame
            // does replace Began.
            t.position = screen;
            return;
        }
    }
    if (touchCount >= kMaxTouches) {
        return;
    }
    touches[static_cast<std::size_t>(touchCount++)] = Touch{fingerId, screen, phase};
}
