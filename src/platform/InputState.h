#pragma once

#include <array>
#include <bitset>
#include <string>

#include "platform/Vec.h"

// Keys the game reads. Letters A..Z and digits 0..9 are contiguous.
enum class Key {
    Unknown = 0,
    Left,
    Right,
    Up,
    Down,
    Enter,
    Space,
    Escape,
    Tab,
    Backspace,
    F11,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Shift,  // either Shift key
    PageUp,
    PageDown,
    Home,
    End,
    Count
};

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    Vec2 position;  // screen pixels, origin bottom left
    TouchPhase phase = TouchPhase::Began;
};

// Input of one frame, filled by the backend before the frame step. Screen positions are in
// pixels with the origin at the bottom left (convert with Scene::ScreenToWorld).
struct InputState {
    static constexpr int kMaxTouches = 10;
    static constexpr std::size_t kKeyCount = static_cast<std::size_t>(Key::Count);

    // Primary mouse button: went down / went up in this frame; is held.
    bool mouseDown = false;
    bool mouseUp = false;
    bool mouseHeld = false;
    Vec2 mousePosition;

    int touchCount = 0;
    std::array<Touch, kMaxTouches> touches{};

    std::bitset<kKeyCount> keysDown;  // went down in this frame
    std::bitset<kKeyCount> keysUp;    // went up in this frame
    std::bitset<kKeyCount> keysHeld;  // held now

    std::string typedText;  // UTF-8 text typed in this frame
    float wheelY = 0.0f;    // wheel notches turned in this frame, positive away from the user

    bool GetKeyDown(Key k) const { return keysDown.test(static_cast<std::size_t>(k)); }
    bool GetKeyUp(Key k) const { return keysUp.test(static_cast<std::size_t>(k)); }
    bool GetKey(Key k) const { return keysHeld.test(static_cast<std::size_t>(k)); }
    const Touch& GetTouch(int i) const { return touches[static_cast<std::size_t>(i)]; }

    // Clears what belongs to one frame only (edges, typed text, ended touches); held state stays.
    void BeginFrame();
    // Backend helpers: record events in the order they arrive.
    void PressMouse(Vec2 screen);
    void ReleaseMouse(Vec2 screen);
    void MoveMouse(Vec2 screen);
    void PressKey(Key k);
    void ReleaseKey(Key k);
    void ScrollWheel(float notches) { wheelY += notches; }
    // Adds or updates the touch with this finger id; beyond kMaxTouches it is dropped.
    void SetTouch(int fingerId, Vec2 screen, TouchPhase phase);
};
