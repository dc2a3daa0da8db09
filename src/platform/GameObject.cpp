/*
 * Creates an object's optional components on first use and answers whether it is visible and where
 * it can be hit.
 */
#include "platform/GameObject.h"

#include <algorithm>
#include <cmath>

#include "platform/Scene.h"

namespace {

// Asking for a component creates it, so code that only wants to know whether one exists should
// test the pointer instead.
template <class T>
T& Ensure(std::unique_ptr<T>& p) {
    if (!p) {
        p = std::make_unique<T>();
    }
    return *p;
}

}  // namespace

TextLabel& GameObject::Label() {
    return Ensure(label);
}
Button& GameObject::GetButton() {
    return Ensure(button);
}
Slider& GameObject::GetSlider() {
    return Ensure(slider);
}
Toggle& GameObject::GetToggle() {
    return Ensure(toggle);
}
ToggleGroup& GameObject::GetToggleGroup() {
    return Ensure(toggleGroup);
}
InputField& GameObject::GetInputField() {
    return Ensure(inputField);
}
NamedAnimation& GameObject::Animation() {
    return Ensure(animation);
}
Camera& GameObject::GetCamera() {
    return Ensure(camera);
}

bool GameObject::IsVisibleInHierarchy() const {
    // Bounded walk: a parent cycle made by mistake cannot hang the frame.
    const GameObject* o = this;
    // Looks at 64 objects at most, this one included; one hidden ancestor among them hides the
    // object.
    for (int depth = 0; o && depth < 64; ++depth, o = o->parent) {
        if (!o->visible) {
            return false;
        }
    }
    return true;
}

// A negative scale swaps the edges, hence min and abs: position 10, width 4 and scale -1 give
// edges 10 and 6, so x is 6 and the width 4.
Rect GameObject::WorldHitRect() const {
    float x0 = position.x + hitRect.x * scale.x;
    float x1 = position.x + (hitRect.x + hitRect.width) * scale.x;
    float y0 = position.y + hitRect.y * scale.y;
    float y1 = position.y + (hitRect.y + hitRect.height) * scale.y;
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

bool GameObject::HitTest(Vec2 world) const {
    return hasHitRect && WorldHitRect().Contains(world);
}

// The object must already belong to a scene, which takes over the behaviour.
Behaviour& GameObject::Attach(std::unique_ptr<Behaviour> behaviour) {
    return scene_->AttachBehaviour(*this, std::move(behaviour));
}
