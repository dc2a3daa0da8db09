/*
 * Runs an engine frame by frame on a virtual clock and feeds it input given in world units.
 * Pointer, key, wheel and text calls put a closure on the backend's queue, so the scene notices
 * them only when a later Step runs a frame, while the widget calls act on the object directly.
 * World positions become screen pixels at the moment of queuing, through the camera of that
 * moment. Lookups ask for the current scene on every call and hand out pointers that the scene
 * still owns.
 */
#include "backends/headless/HeadlessDriver.h"

#include <cstdio>

#include "platform/GameObject.h"
#include "platform/Sprite.h"

// The engine is built on backend_, so backend_ has to stay declared before engine_: members are
// initialised in declaration order.
HeadlessDriver::HeadlessDriver(Vec2i screen) : backend_(screen), engine_(backend_) {}

void HeadlessDriver::Step(float dt, int frames) {
    for (int i = 0; i < frames; ++i) {
        // The clock moves first, so a frame that reads the backend's time finds its own dt already
        // included.
        backend_.AdvanceClock(dt);
        engine_.Frame(dt);
    }
}

std::string_view HeadlessDriver::CurrentSceneName() {
    Scene* s = CurrentScene();
    return s ? s->Name() : std::string_view{};
}

GameObject* HeadlessDriver::Find(std::string_view name) {
    Scene* s = CurrentScene();
    return s ? s->Find(name) : nullptr;
}

std::vector<GameObject*> HeadlessDriver::FindAll(std::string_view name) {
    std::vector<GameObject*> found;
    if (SceneWorld* s = engine_.CurrentScene()) {
        for (const auto& o : s->Objects()) {
            // Destroyed objects may still be listed in the scene, so they are skipped here.
            if (!o->IsDestroyed() && o->name == name) {
                found.push_back(o.get());
            }
        }
    }
    return found;
}

Vec2 HeadlessDriver::ToScreen(Vec2 world) {
    Scene* s = CurrentScene();
    if (s) {
        return s->WorldToScreen(world);
    }
    // No scene yet: the default camera (size 3.2 at the origin, whole screen).
    Vec2i px = backend_.ScreenSize();
    // On a 1136 x 640 screen halfW is 3.2 * 1136 / 640 = 5.68, so one world unit is 100 pixels:
    // (0, 0) maps to (568, 320) and (1, 1) to (668, 420). Pixel y grows upwards, like world y.
    float halfH = 3.2f;
    float halfW = halfH * static_cast<float>(px.x) / static_cast<float>(px.y);
    return {(world.x / halfW + 1.0f) * 0.5f * static_cast<float>(px.x),
            (world.y / halfH + 1.0f) * 0.5f * static_cast<float>(px.y)};
}

void HeadlessDriver::PointerDown(Vec2 world) {
    Vec2 p = ToScreen(world);
    // The point is captured by value because the closure runs after this function has returned.
    backend_.Queue([p](InputState& in) { in.PressMouse(p); });
}

void HeadlessDriver::PointerUp(Vec2 world) {
    Vec2 p = ToScreen(world);
    backend_.Queue([p](InputState& in) { in.ReleaseMouse(p); });
}

void HeadlessDriver::PointerMove(Vec2 world) {
    Vec2 p = ToScreen(world);
    backend_.Queue([p](InputState& in) { in.MoveMouse(p); });
}

void HeadlessDriver::TouchAt(Vec2 world, TouchPhase phase, int fingerId) {
    Vec2 p = ToScreen(world);
    backend_.Queue([p, phase, fingerId](InputState& in) { in.SetTouch(fingerId, p, phase); });
}

// The Step in between keeps press and release in separate frames. The release point is converted
// after that frame, so a camera that moved meanwhile gives another pixel for the same world
// position.
void HeadlessDriver::Tap(Vec2 world, float dt) {
    PointerDown(world);
    Step(dt);
    PointerUp(world);
    Step(dt);
}

void HeadlessDriver::PressKey(Key key) {
    backend_.Queue([key](InputState& in) { in.PressKey(key); });
    // The release is queued when the press is delivered, so it lands one frame later.
    backend_.Queue([this, key](InputState&) {
        backend_.Queue([key](InputState& in) { in.ReleaseKey(key); });
    });
}

void HeadlessDriver::TypeText(std::string text) {
    // Appends, so texts queued for the same frame join up instead of replacing each other.
    backend_.Queue([text = std::move(text)](InputState& in) { in.typedText += text; });
}

void HeadlessDriver::ScrollWheel(float notches) {
    backend_.Queue([notches](InputState& in) { in.ScrollWheel(notches); });
}

namespace {

// Passes null through, so the result of Find can be handed over unchecked.
GameObject* Usable(GameObject* o) {
    return (o && o->IsVisibleInHierarchy()) ? o : nullptr;
}

}  // namespace

bool HeadlessDriver::Click(std::string_view buttonName) {
    GameObject* o = Usable(Find(buttonName));
    if (!o) {
        return false;
    }
    // A button wins over a toggle on the same object, and its own Click decides the result; for a
    // toggle the interactable test is made here.
    if (o->button) {
        return o->button->Click();
    }
    if (o->toggle && o->toggle->interactable) {
        o->toggle->Click();
        return true;
    }
    return false;
}

bool HeadlessDriver::SetSlider(std::string_view name, float value) {
    GameObject* o = Usable(Find(name));
    if (!o || !o->slider || !o->slider->interactable) {
        return false;
    }
    // True means the value was handed to the slider, not that the slider now holds exactly this
    // value.
    o->slider->SetValue(value);
    return true;
}

bool HeadlessDriver::SetToggle(std::string_view name, bool on) {
    GameObject* o = Usable(Find(name));
    if (!o || !o->toggle || !o->toggle->interactable) {
        return false;
    }
    // Changes the state through a click, and only when it differs, so a toggle that is already
    // right gets no click. The state is read again afterwards because a click need not lead to the
    // wanted one.
    if (o->toggle->IsOn() != on) {
        o->toggle->Click();
    }
    return o->toggle->IsOn() == on;
}

bool HeadlessDriver::SetText(std::string_view name, std::string_view text) {
    GameObject* o = Usable(Find(name));
    if (!o || !o->inputField || !o->inputField->interactable) {
        return false;
    }
    o->inputField->SetText(text);
    return true;
}

// Reads hidden objects too, unlike the widget operations. An input field's text goes before a
// label's, and an empty result can mean a missing object as well as an empty text.
std::string HeadlessDriver::TextOf(std::string_view name) {
    GameObject* o = Find(name);
    if (!o) {
        return {};
    }
    if (o->inputField) {
        return o->inputField->Text();
    }
    return o->label ? o->label->text : std::string{};
}

bool HeadlessDriver::IsVisible(std::string_view name) {
    GameObject* o = Find(name);
    return o && o->IsVisibleInHierarchy();
}

std::string HeadlessDriver::DumpObjects() {
    std::string out;
    SceneWorld* s = engine_.CurrentScene();
    if (!s) {
        return out;
    }
    // Only the numbers and short words go through this buffer, where snprintf would cut an
    // overlong result; names, paths and texts are appended to the string at any length. A visible
    // object "card" at (1, -0.5, 0) starts its line with "card (1.000, -0.500, 0.000) shown".
    char buf[160];
    for (const auto& o : s->Objects()) {
        if (o->IsDestroyed()) {
            continue;
        }
        std::snprintf(buf, sizeof buf, " (%.3f, %.3f, %.3f) %s %s %d", o->position.x, o->position.y,
                      o->position.z, o->IsVisibleInHierarchy() ? "shown" : "hidden",
                      SortingLayerName(o->sortingLayer), o->sortingOrder);
        out += o->name;
        out += buf;
        if (o->sprite) {
            out += " sprite=" + o->sprite->path;
        }
        if (o->label) {
            out += " text=\"" + o->label->text + "\"";
        }
        if (o->inputField) {
            out += " field=\"" + o->inputField->Text() + "\"";
        }
        out += '\n';
    }
    return out;
}
