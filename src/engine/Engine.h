#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/AssetTable.h"
#include "engine/Backend.h"
#include "engine/DrawList.h"
#include "engine/SceneHost.h"
#include "engine/SceneWorld.h"
#include "engine/WidgetInput.h"
#include "platform/InputState.h"
#include "platform/SceneRegistry.h"

// Scene manager and frame loop. One frame, in this order: input is sampled; a pending scene load
// replaces the current scene (teardown, then creation of the new one); widgets take their input
// (button clicks run here); Start of new behaviours, then every behaviour's Update in attach
// order; tweens and named animations advance; LateUpdate; destroyed objects are removed; the
// frame is drawn.
class Engine final : public SceneHost {
  public:
    explicit Engine(Backend& backend);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    SceneRegistry& Registry() { return registry_; }
    // Requests a scene; it replaces the current one at the start of the next frame. An unknown
    // name is logged and ignored.
    void LoadScene(std::string_view name) override;

    // Runs one frame with the given frame time (seconds).
    void Frame(float dt);
    // Off by default: every frame is drawn (headless runs, tests, screenshots). On (a window): a
    // frame that looks exactly like the last one drawn is not drawn again.
    void SetSkipUnchangedFrames(bool on) { skipUnchanged_ = on; }
    bool LastFrameDrawn() const { return drawn_; }
    // Paces a window's loop after the frame that began at `frameStart`: the next frame is due
    // one frame time later. After a drawn frame this sleeps until then; after a frame that drew
    // nothing it waits for input, so that a click is taken at once.
    void WaitForNextFrame(double frameStart);
    // Tears the current scene down (also done by the destructor).
    void Shutdown();

    SceneWorld* CurrentScene() { return scene_.get(); }
    const InputState& Input() const override { return input_; }
    AssetTable& Assets() override { return assets_; }
    Backend& GetBackend() override { return backend_; }
    const DrawList& LastDrawList() const { return drawList_; }
    Vec2i ScreenSize() const override { return screen_; }

    void SetSoundOn(bool on) override { soundOn_ = on; }
    bool SoundOn() const override { return soundOn_; }
    void PlaySound(const SoundClip* clip) override;
    void SetTargetFrameRate(int fps) override { targetFrameRate_ = fps; }
    int TargetFrameRate() const override { return targetFrameRate_; }
    bool OpenURL(std::string_view url) override;
    void Quit() override { quit_ = true; }
    void ReleaseWidgetFocus() override { widgets_.ReleaseFocus(); }
    bool QuitRequested() const { return quit_; }

    // Whether an address may be handed to the browser: http or https, no spaces or control bytes.
    static bool IsSafeUrl(std::string_view url);

  private:
    void ApplySceneLoad();
    void BuildDrawList();

    Backend& backend_;
    SceneRegistry registry_;
    AssetTable assets_;
    InputState input_;
    WidgetInput widgets_;
    DrawList drawList_;
    std::unique_ptr<SceneWorld> scene_;
    std::string pendingScene_;
    Vec2i screen_;
    bool soundOn_ = true;
    bool quit_ = false;
    int targetFrameRate_ = 60;
    bool skipUnchanged_ = false;
    bool drawn_ = false;
    bool everDrawn_ = false;
    std::uint64_t drawnLook_ = 0;
};
