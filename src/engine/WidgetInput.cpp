/*
 * Turns mouse, touch and keyboard state into hover, press, focus and activation of buttons,
 * sliders, toggles and input fields. Process handles a frame in a fixed order: drop pointers to
 * objects that are gone, find the top widget under the pointer, handle press, drag and release,
 * move the focus, then pass keys on. The members pressed_ and focused_ carry over between frames,
 * while focusActive_ says whether focused_ is set and may receive keys. The pressed and focused
 * flags of the widgets are rewritten from these members at the end.
 */
#include "engine/WidgetInput.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "engine/SceneWorld.h"
#include "platform/GameObject.h"

namespace {

struct Flags {
    bool* hovered = nullptr;
    bool* pressed = nullptr;
    bool* focused = nullptr;
    bool interactable = false;
};

// The first component found decides, in the order button, slider, toggle, input field. An object
// with none gets null pointers, so callers check IsWidget before writing through them.
Flags FlagsOf(GameObject& o) {
    if (o.button) {
        return {&o.button->hovered, &o.button->pressed, &o.button->focused, o.button->CanClick()};
    }
    if (o.slider) {
        return {&o.slider->hovered, &o.slider->pressed, &o.slider->focused, o.slider->interactable};
    }
    if (o.toggle) {
        return {&o.toggle->hovered, &o.toggle->pressed, &o.toggle->focused, o.toggle->interactable};
    }
    if (o.inputField) {
        return {&o.inputField->hovered, &o.inputField->pressed, &o.inputField->focused,
                o.inputField->interactable};
    }
    return {};
}

bool IsWidget(const GameObject& o) {
    return o.button || o.slider || o.toggle || o.inputField;
}

bool Usable(GameObject& o) {
    return IsWidget(o) && !o.IsDestroyed() && o.IsVisibleInHierarchy() && FlagsOf(o).interactable;
}

// Tuples compare left to right: layer first, then sorting order, and on a tie the object with the
// higher creation index counts as drawn on top.
auto DrawKey(const GameObject& o) {
    return std::make_tuple(static_cast<int>(o.sortingLayer), o.sortingOrder, o.CreationIndex());
}

Vec2 Centre(const Rect& r) {
    return {r.x + r.width / 2.0f, r.y + r.height / 2.0f};
}

// Whether another usable widget is drawn over the centre of this one.
bool Covered(SceneWorld& scene, const GameObject& o) {
    const Vec2 centre = Centre(o.WorldHitRect());
    const auto key = DrawKey(o);
    for (const auto& p : scene.Objects()) {
        GameObject& other = *p;
        // Only usable widgets count as cover; a plain image or a disabled button on top does not.
        // TopWidgetAt picks by the same rule, so keys and pointer agree.
        if (&other != &o && Usable(other) && DrawKey(other) > key && other.HitTest(centre)) {
            return true;
        }
    }
    return false;
}

// A widget the keys can reach: usable, not covered, and, for a button, one that does something.
bool Focusable(SceneWorld& scene, GameObject& o) {
    // A button without a handler still reacts to the pointer, but the keys skip it.
    if (!Usable(o) || (o.button && !o.button->onClick)) {
        return false;
    }
    return !Covered(scene, o);
}

// The horizontal extent of the widget's column: its own, or for a toggle of a group the
// whole group's, so that a row of choices leads to the rows above and below it.
std::pair<float, float> ColumnSpan(SceneWorld& scene, const GameObject& o) {
    const Rect r = o.WorldHitRect();
    float left = r.x;
    float right = r.x + r.width;
    const ToggleGroup* group = o.toggle ? o.toggle->Group() : nullptr;
    if (group != nullptr) {
        // Toggles at 0 to 20, 30 to 50 and 60 to 80 in one group give a span of 0 to 80. Members
        // that are not usable do not widen it.
        for (const auto& p : scene.Objects()) {
            if (p->toggle && p->toggle->Group() == group && Usable(*p)) {
                const Rect m = p->WorldHitRect();
                left = std::min(left, m.x);
                right = std::max(right, m.x + m.width);
            }
        }
    }
    return {left, right};
}

void SetSliderFrom(GameObject& o, Vec2 world) {
    Rect r = o.WorldHitRect();
    // A zero width would divide by zero. With the left edge at 100 and width 200, a pointer at 150
    // gives 0.25; a drag beyond either end passes a value outside 0 to 1.
    if (r.width > 0.0f) {
        o.slider->SetNormalizedValue((world.x - r.x) / r.width);
    }
}

}  // namespace

// Only forgets the pointers and touches no widget, so it works even when the objects no longer
// exist.
void WidgetInput::Reset() {
    pressed_ = nullptr;
    focused_ = nullptr;
    focusActive_ = false;
}

// Unlike Reset, this writes to the focused widget, so that object must still be alive.
void WidgetInput::ReleaseFocus() {
    if (focused_ != nullptr && IsWidget(*focused_)) {
        *FlagsOf(*focused_).focused = false;
    }
    focused_ = nullptr;
    focusActive_ = false;
}

// Also clears the hover flag of each widget on the way, before the usability test, so hidden and
// disabled ones lose it too. Process then sets it on the result.
GameObject* WidgetInput::TopWidgetAt(SceneWorld& scene, Vec2 world) {
    GameObject* top = nullptr;
    for (const auto& p : scene.Objects()) {
        GameObject& o = *p;
        if (!IsWidget(o)) {
            continue;
        }
        Flags f = FlagsOf(o);
        *f.hovered = false;
        if (!Usable(o) || !o.HitTest(world)) {
            continue;
        }
        if (!top || DrawKey(*top) < DrawKey(o)) {
            top = &o;
        }
    }
    return top;
}

// Shared by pointer release and the Enter and Space keys. Sliders and input fields have no click
// action, so nothing happens for them.
void WidgetInput::Activate(GameObject& o) {
    if (o.button) {
        o.button->Click();
    } else if (o.toggle) {
        o.toggle->Click();
    }
}

// Walks the scene's object order, not screen positions, and wraps around. The focused widget is
// tried last, so it keeps the focus if it is the only candidate.
void WidgetInput::FocusNext(SceneWorld& scene, int step) {
    const auto& objects = scene.Objects();
    const std::size_t n = objects.size();
    if (n == 0) {
        focused_ = nullptr;
        return;
    }
    // Start just past the focused widget; with none, forwards starts at the first object and
    // backwards at the last.
    std::size_t start = step > 0 ? 0 : n - 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (objects[i].get() == focused_) {
            start = step > 0 ? (i + 1) % n : (i + n - 1) % n;
            break;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        // Adding n before subtracting keeps the unsigned index from going below zero: with n 5,
        // start 1 and k 3, going backwards gives 3.
        const std::size_t index = step > 0 ? (start + k) % n : (start + n - k) % n;
        GameObject& o = *objects[index];
        if (Focusable(scene, o)) {
            focused_ = &o;
            return;
        }
    }
    focused_ = nullptr;
}

// A step of 1 goes down and -1 goes up. Unlike FocusNext it does not wrap: with no match the focus
// stays put.
void WidgetInput::FocusVertical(SceneWorld& scene, int step) {
    if (!focusActive_) {
        FocusNext(scene, step);
        return;
    }
    const Rect from = focused_->WorldHitRect();
    const Vec2 centre = Centre(from);
    const auto [left, right] = ColumnSpan(scene, *focused_);
    GameObject* best = nullptr;
    float bestRow = std::numeric_limits<float>::max();
    float bestAlign = std::numeric_limits<float>::max();
    for (const auto& p : scene.Objects()) {
        GameObject& o = *p;
        if (&o == focused_ || !Focusable(scene, o)) {
            continue;
        }
        const Rect r = o.WorldHitRect();
        // Rows below have a lower y; the same row does not count.
        const float row = (centre.y - Centre(r).y) * static_cast<float>(step);
        // The spans must truly overlap; widgets whose edges merely touch are in different columns.
        const bool sameColumn = r.x < right && r.x + r.width > left;
        if (row <= 0.01f || !sameColumn) {
            continue;
        }
        // The nearest row first; in it, the widget whose left edge lines up best.
        const float align = std::fabs(r.x - from.x);
        // From a centre at y 100 going down, centres at 80 and 60 give rows 20 and 40, so 80 wins.
        // The 0.01 margin treats tiny differences as one row, where alignment decides.
        if (row < bestRow - 0.01f || (row <= bestRow + 0.01f && align < bestAlign)) {
            best = &o;
            bestRow = row;
            bestAlign = align;
        }
    }
    if (best != nullptr) {
        focused_ = best;
    }
}

// Needs a focused toggle, which the caller checks. It moves the focus without clicking the toggle,
// and stops at the ends of the group.
void WidgetInput::FocusInGroup(SceneWorld& scene, int step) {
    const ToggleGroup* group = focused_->toggle->Group();
    const float x = Centre(focused_->WorldHitRect()).x;
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& p : scene.Objects()) {
        GameObject& o = *p;
        if (!o.toggle || o.toggle->Group() != group || !Focusable(scene, o)) {
            continue;
        }
        // With centres at 10, 40 and 70 and the focus on 40, a step of -1 gives 30, 0 and -30, so
        // only the toggle at 10 qualifies.
        const float distance = (Centre(o.WorldHitRect()).x - x) * static_cast<float>(step);
        if (distance > 0.01f && distance < bestDistance) {
            best = &o;
            bestDistance = distance;
        }
    }
    if (best != nullptr) {
        focused_ = best;
    }
}

void WidgetInput::HandleKeys(const InputState& input) {
    if (!focusActive_) {
        return;
    }
    GameObject& o = *focused_;
    if (o.inputField) {
        if (!input.typedText.empty()) {
            o.inputField->Type(input.typedText);
        }
        if (input.GetKeyDown(Key::Backspace)) {
            o.inputField->Backspace();
        }
        // Leaves before the Enter and Space check, so those keys do not activate anything while a
        // text field has the focus.
        return;
    }
    if (input.GetKeyDown(Key::Enter) || input.GetKeyDown(Key::Space)) {
        Activate(o);
    }
    if (o.slider) {
        Slider& s = *o.slider;
        // A range of 0 to 50 moves by 5 per key press, or by 1 when the slider takes whole
        // numbers.
        float step = s.wholeNumbers ? 1.0f : (s.maxValue - s.minValue) / 10.0f;
        if (input.GetKeyDown(Key::Left)) {
            s.SetValue(s.Value() - step);
        }
        if (input.GetKeyDown(Key::Right)) {
            s.SetValue(s.Value() + step);
        }
    }
}

void WidgetInput::Process(SceneWorld& scene, const InputState& input) {
    // Pointers kept from earlier frames must still be live objects of this scene.
    bool pressedLive = false;
    bool focusedLive = false;
    for (const auto& p : scene.Objects()) {
        // Compares addresses only, because the kept pointers may refer to freed objects and must
        // not be dereferenced yet.
        pressedLive |= p.get() == pressed_;
        focusedLive |= p.get() == focused_;
    }
    if (!pressedLive) {
        pressed_ = nullptr;
    }
    // A widget that is merely covered keeps its place in focused_ and can receive keys again once
    // the cover is gone.
    if (!focusedLive || (focused_ && !Usable(*focused_))) {
        focused_ = nullptr;
    }

    bool down = input.mouseDown;
    bool up = input.mouseUp;
    bool held = input.mouseHeld;
    Vec2 screen = input.mousePosition;
    // The first touch replaces the mouse entirely; any phase other than start or end counts as
    // held.
    if (input.touchCount > 0) {
        const Touch& t = input.GetTouch(0);
        screen = t.position;
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        held = !down && !up;
    }
    Vec2 world = scene.ScreenToWorld(screen);
    GameObject* top = TopWidgetAt(scene, world);
    if (top) {
        *FlagsOf(*top).hovered = true;
    }

    if (down) {
        // A press on empty space sets both to null and so drops the focus.
        pressed_ = top;
        focused_ = top;
        if (top && top->slider) {
            SetSliderFrom(*top, world);
        }
    } else if (held && pressed_ && pressed_->slider && Usable(*pressed_)) {
        // The slider pressed first keeps following the pointer even after the pointer has left it.
        SetSliderFrom(*pressed_, world);
    }
    // Not tied to the branch above, so a mouse press and release within one frame still click. The
    // release must land on the widget that was pressed.
    if (up) {
        GameObject* released = pressed_;
        pressed_ = nullptr;
        if (released && released == top) {
            Activate(*released);
        }
    }

    // Keys go to the focused widget only while a click could reach it.
    focusActive_ = focused_ && Focusable(scene, *focused_);
    // Arrows move the focus where the scene asks for it, unless a text field has the focus
    // (there they are for editing).
    const bool arrows = scene.ArrowKeysMoveFocus() && !(focusActive_ && focused_->inputField);
    const bool group = arrows && focusActive_ && focused_->toggle && focused_->toggle->Group();
    if (input.GetKeyDown(Key::Tab)) {
        FocusNext(scene, input.GetKey(Key::Shift) ? -1 : 1);
    } else if (arrows && input.GetKeyDown(Key::Down)) {
        FocusVertical(scene, 1);
    } else if (arrows && input.GetKeyDown(Key::Up)) {
        FocusVertical(scene, -1);
    } else if (group && input.GetKeyDown(Key::Right)) {
        FocusInGroup(scene, 1);
    } else if (group && input.GetKeyDown(Key::Left)) {
        FocusInGroup(scene, -1);
    }
    // The focus may have moved or been cleared above, and HandleKeys dereferences focused_ on the
    // strength of this flag.
    focusActive_ = focused_ && Focusable(scene, *focused_);
    HandleKeys(input);

    // Runs last, after clicks and key handling, so at most one widget ends the frame marked
    // pressed and at most one marked focused.
    for (const auto& p : scene.Objects()) {
        if (IsWidget(*p)) {
            Flags f = FlagsOf(*p);
            *f.pressed = p.get() == pressed_;
            *f.focused = focusActive_ && p.get() == focused_;
        }
    }
}
