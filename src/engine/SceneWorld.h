/*
 * Holds the state of one named scene and shows it through two sets of methods: the Scene overrides
 * for code working in the scene, and the frame phases and Objects() for the engine around it.
 * Plain settings such as the text scale are stored and returned right here. WidgetInput walks
 * Objects(), converts the pointer with ScreenToWorld() and asks ArrowKeysMoveFocus() before it
 * lets arrows move the focus.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/TweenEngine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

class SceneHost;

// The engine's implementation of a running scene: owns its objects, behaviours, templates and
// tweens, and runs the behaviours' calls in attach order.
class SceneWorld final : public Scene {
  public:
    SceneWorld(SceneHost& engine, std::string name);
    ~SceneWorld() override;

    std::string_view Name() const override { return name_; }
    GameObject& CreateObject(std::string_view name) override;
    GameObject& Instantiate(const ObjectTemplate& tpl) override;
    GameObject& Instantiate(const ObjectTemplate& tpl, Vec3 position) override;
    void Destroy(GameObject& object) override;
    GameObject* Find(std::string_view name) const override;
    Behaviour& AttachBehaviour(GameObject& object, std::unique_ptr<Behaviour> b) override;
    void RegisterTemplate(ObjectTemplate tpl) override;
    const ObjectTemplate* GetTemplate(std::string_view name) const override;
    const Sprite* LoadSprite(std::string_view path) override;
    const SoundClip* LoadSound(std::string_view path) override;
    void PlaySound(const SoundClip* clip) override;
    void PlaySound(std::string_view path) override;
    void SetSoundOn(bool on) override;
    bool SoundOn() const override;
    Tweener& Tweens() override { return tweens_; }
    const InputState& Input() const override;
    Vec2 ScreenToWorld(Vec2 screen) const override;
    Vec2 WorldToScreen(Vec2 world) const override;
    Vec2i ScreenSize() const override;
    Camera* MainCamera() const override;
    GameObject* MainCameraObject() const override;
    float DeltaTime() const override { return dt_; }
    double TimeSinceStart() const override { return time_; }
    void SetTargetFrameRate(int fps) override;
    int TargetFrameRate() const override;
    void LoadScene(std::string_view name) override;
    Vec2 MeasureText(std::string_view text, float size) const override;
    std::string SystemLanguage() const override;
    bool OpenURL(std::string_view url) override;
    void Quit() override;
    void SetArrowKeysMoveFocus(bool on) override { arrowKeysMoveFocus_ = on; }
    bool ArrowKeysMoveFocus() const override { return arrowKeysMoveFocus_; }
    // Zero, a negative scale or NaN falls back to 1, because none of them passes the comparison;
    // 1.5 is kept.
    void SetTextScale(float scale) override { textScale_ = scale > 0.0f ? scale : 1.0f; }
    float TextScale() const override { return textScale_; }
    void ReleaseWidgetFocus() override;

    // Frame phases, called by the engine in this order.
    void BeginFrame(float dt);
    void RunStarts();
    void RunUpdates(float dt);
    void AdvanceTweens(float dt);
    void RunLateUpdates(float dt);
    void FlushDestroyed();
    // OnDestroy of every behaviour, then everything is freed.
    void Teardown();

    // The order matters to callers: WidgetInput steps the Tab focus through this list. Adding or
    // removing objects during a loop over it would invalidate the iterators.
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }

  private:
    GameObject& Build(const ObjectTemplate& tpl, Vec3 position, GameObject* parent);
    void MarkDestroyed(GameObject& object);

    SceneHost& engine_;
    std::string name_;
    // Each object sits behind its own pointer, so references to it stay valid when the vector
    // grows.
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    std::vector<ObjectTemplate> templates_;
    // Its records point at objects without owning them, so an object's tweens must end before it
    // is freed.
    TweenEngine tweens_;
    int nextCreationIndex_ = 0;
    bool anyDestroyed_ = false;
    bool tornDown_ = false;
    bool arrowKeysMoveFocus_ = false;
    float textScale_ = 1.0f;
    float dt_ = 0.0f;
    // A float at 131072 seconds could only move in steps of 1/64 second; a double keeps short
    // frames distinct.
    double time_ = 0.0;
};
