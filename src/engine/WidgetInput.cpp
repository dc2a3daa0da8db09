#include "engine/WidgetInput.h"

#include <algorithm>
#include <tuple>

#include "engine/SceneWorld.h"
#include "platform/GameObject.h"

namespace {

struct Flags {
    bool* hovered = nullptr;
    bool* pressed = nullptr;
    bool* focused = nullptr;
    bool interactable = false;
};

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

auto DrawKey(const GameObject& o) {
    return std::make_tuple(static_cast<int>(o.sortingLayer), o.sortingOrder, o.CreationIndex());
}

void SetSliderFrom(GameObject& o, Vec2 world) {
    Rect r = o.WorldHitRect();
    if (r.width > 0.0f) {
        o.slider->SetNormalizedValue((world.x - r.x) / r.width);
    }
}

}  // namespace

void WidgetInput::Reset() {
    pressed_ = nullptr;
    focused_ = nullptr;
}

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

void WidgetInput::Activate(GameObject& o) {
    if (o.button) {
        o.button->Click();
    } else if (o.toggle) {
        o.toggle->Click();
    }
}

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
        const std::size_t index = step > 0 ? (start + k) % n : (start + n - k) % n;
        GameObject& o = *objects[index];
        if (Usable(o)) {
            focused_ = &o;
            return;
        }
    }
    focused_ = nullptr;
}

void WidgetInput::HandleKeys(const InputState& input) {
    if (!focused_) {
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
        return;
    }
    if (input.GetKeyDown(Key::Enter) || input.GetKeyDown(Key::Space)) {
        Activate(o);
    }
    if (o.slider) {
        Slider& s = *o.slider;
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
        pressedLive |= p.get() == pressed_;
        focusedLive |= p.get() == focused_;
    }
    if (!pressedLive) {
        pressed_ = nullptr;
    }
    if (!focusedLive || (focused_ && !Usable(*focused_))) {
        focused_ = nullptr;
    }

    bool down = input.mouseDown;
    bool up = input.mouseUp;
    bool held = input.mouseHeld;
    Vec2 screen = input.mousePosition;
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
        pressed_ = top;
        focused_ = top;
        if (top && top->slider) {
            SetSliderFrom(*top, world);
        }
    } else if (held && pressed_ && pressed_->slider && Usable(*pressed_)) {
        SetSliderFrom(*pressed_, world);
    }
    if (up) {
        GameObject* released = pressed_;
        pressed_ = nullptr;
        if (released && released == top) {
            Activate(*released);
        }
    }

    // Arrows move the focus where the scene asks for it, unless a text field has the focus
    // (there they are for editing).
    const bool arrows = scene.ArrowKeysMoveFocus() && !(focused_ && focused_->inputField);
    if (input.GetKeyDown(Key::Tab) || (arrows && input.GetKeyDown(Key::Down))) {
        FocusNext(scene, 1);
    } else if (arrows && input.GetKeyDown(Key::Up)) {
        FocusNext(scene, -1);
    }
    HandleKeys(input);

    for (const auto& p : scene.Objects()) {
        if (IsWidget(*p)) {
            Flags f = FlagsOf(*p);
            *f.pressed = p.get() == pressed_;
            *f.focused = p.get() == focused_;
        }
    }
}
