#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/InputField.h"
#include "platform/NamedAnimation.h"
#include "platform/Slider.h"
#include "platform/SortingLayer.h"
#include "platform/TextLabel.h"
#include "platform/Toggle.h"
#include "platform/ToggleGroup.h"
#include "platform/Vec.h"

class Scene;
struct Sprite;

// An object of a scene: a transform, an optional sprite, optional widgets and the behaviours
// attached to it. Created only by a Scene (CreateObject / Instantiate) and owned by it; it lives
// until the scene is torn down or Scene::Destroy removes it at the end of the frame.
//
// A parent only gates visibility: an object is drawn and takes input only when it and all its
// parents are visible. Positions are world positions.
class GameObject {
  public:
    GameObject(Scene& scene, std::string name, int creationIndex)
        : name(std::move(name)), scene_(&scene), creationIndex_(creationIndex) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    Vec3 position;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    float rotation = 0.0f;  // degrees about z, counter-clockwise
    bool visible = true;
    GameObject* parent = nullptr;

    const Sprite* sprite = nullptr;
    Vec2 size;  // drawn size in world units before scale; (0, 0) = the image's own size
    Color color = Color::White();
    SortingLayer sortingLayer = SortingLayer::Cards;
    int sortingOrder = 0;
    int layer = 0;  // culling layer bit 0..31, tested against Camera::cullingMask

    bool hasHitRect = false;
    Rect hitRect;  // relative to the position, before scale

    std::unique_ptr<TextLabel> label;
    std::unique_ptr<Button> button;
    std::unique_ptr<Slider> slider;
    std::unique_ptr<Toggle> toggle;
    std::unique_ptr<ToggleGroup> toggleGroup;
    std::unique_ptr<InputField> inputField;
    std::unique_ptr<NamedAnimation> animation;
    std::unique_ptr<Camera> camera;

    // The widget, created on first use.
    TextLabel& Label();
    Button& GetButton();
    Slider& GetSlider();
    Toggle& GetToggle();
    ToggleGroup& GetToggleGroup();
    InputField& GetInputField();
    NamedAnimation& Animation();
    Camera& GetCamera();

    void SetHitRect(Rect r) {
        hitRect = r;
        hasHitRect = true;
    }
    // Hit rectangle centred on the position.
    void SetHitSize(float width, float height) {
        SetHitRect({-width / 2, -height / 2, width, height});
    }

    bool IsVisibleInHierarchy() const;
    // The hit rectangle in world units (scaled, rotation ignored).
    Rect WorldHitRect() const;
    // Whether the world point lies in the hit rectangle; false without one.
    bool HitTest(Vec2 world) const;

    // Attaches a new behaviour; its Awake runs at once and its Start before its first frame step.
    template <class T, class... Args>
    T& AddBehaviour(Args&&... args);
    // The first attached behaviour of type T, or nullptr.
    template <class T>
    T* GetBehaviour() const;
    const std::vector<Behaviour*>& Behaviours() const { return behaviours_; }

    Scene& GetScene() const { return *scene_; }
    int CreationIndex() const { return creationIndex_; }
    bool IsDestroyed() const { return destroyed_; }
    // Tweens running on this object (kept by the tween engine).
    int TweenCount() const { return tweenCount_; }

  private:
    friend class SceneWorld;
    friend class TweenEngine;
    Behaviour& Attach(std::unique_ptr<Behaviour> behaviour);

    Scene* scene_;
    int creationIndex_;
    bool destroyed_ = false;
    int tweenCount_ = 0;
    std::vector<Behaviour*> behaviours_;
};

template <class T, class... Args>
T& GameObject::AddBehaviour(Args&&... args) {
    static_assert(std::is_base_of_v<Behaviour, T>);
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...)));
}

template <class T>
T* GameObject::GetBehaviour() const {
    for (Behaviour* b : behaviours_) {
        if (auto* t = dynamic_cast<T*>(b)) {
            return t;
        }
    }
    return nullptr;
}
