#pragma once

class GameObject;
class Scene;

// Game logic attached to a scene object: a scene's controller, a card, a camera fitter.
// The engine calls Awake when the behaviour is attached (scene creation), Start once before its
// first frame step, Update every frame with the frame time, LateUpdate after the tweens of the
// frame, and OnDestroy at teardown. Behaviours run in the order they were attached. They run
// whether or not their object is visible; a behaviour with `enabled` false skips Update and
// LateUpdate.
class Behaviour {
  public:
    virtual ~Behaviour() = default;

    bool enabled = true;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void LateUpdate(float dt) { (void)dt; }
    virtual void OnDestroy() {}

    // The object and scene this behaviour belongs to; nullptr for one that was never attached
    // (e.g. a card used by the evaluation code without a scene).
    GameObject* Object() const { return object_; }
    Scene* GetScene() const { return scene_; }

  private:
    friend class SceneWorld;
    GameObject* object_ = nullptr;
    Scene* scene_ = nullptr;
    bool started_ = false;
};
