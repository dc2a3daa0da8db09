/*
 * Drives the program one frame at a time and owns the scene that runs in it. A scene request only
 * stores a name, which the next frame turns into a teardown, a new SceneWorld and a call of its
 * factory. After the scene has been updated, its visible objects are gathered into the draw list,
 * and the backend draws that list unless skipping is on and the look has not changed.
 * WaitForNextFrame relies on the drawn_ flag left by the frame before it.
 */
#include "engine/Engine.h"

#include <algorithm>
#include <string>

#include "engine/FrameLook.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

Engine::Engine(Backend& backend) : backend_(backend), screen_(backend.ScreenSize()) {}

Engine::~Engine() {
    // OnDestroy handlers may call back into the engine, so the teardown happens while all members
    // still exist.
    Shutdown();
}

void Engine::Shutdown() {
    if (scene_) {
        // Done ahead of reset(), which clears the pointer first, so that CurrentScene() still
        // answers while the handlers run.
        scene_->Teardown();
        scene_.reset();
    }
    widgets_.Reset();
}

void Engine::LoadScene(std::string_view name) {
    if (!registry_.Has(name)) {
        Log::Error("Unknown scene \"" + std::string(name) + "\"; the current scene stays");
        return;
    }
    // Of several requests in one frame the last one wins.
    pendingScene_ = std::string(name);
}

void Engine::ApplySceneLoad() {
    std::string name = std::move(pendingScene_);
    // Emptied before the teardown and the factory run, so a LoadScene made by either is kept for
    // the next frame.
    pendingScene_.clear();
    const SceneFactory* factory = registry_.Find(name);
    if (!factory) {
        return;
    }
    Shutdown();
    Log::Debug("Loading scene " + name);
    scene_ = std::make_unique<SceneWorld>(*this, name);
    (*factory)(*scene_);
}

void Engine::PlaySound(const SoundClip* clip) {
    if (soundOn_ && clip) {
        backend_.PlaySound(*clip);
    }
}

bool Engine::IsSafeUrl(std::string_view url) {
    bool scheme = url.starts_with("https://") || url.starts_with("http://");
    if (!scheme || url.size() > 2048) {
        return false;
    }
    // The unsigned cast matters: where char is signed, a UTF-8 byte such as 0xC3 would be negative
    // and count as a control byte.
    return std::none_of(url.begin(), url.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F || c == '"' || c == '\'' || c == '\\' || c == '`';
    });
}

bool Engine::OpenURL(std::string_view url) {
    if (!IsSafeUrl(url)) {
        Log::Warning("Refused to open the address \"" + std::string(url) + "\"");
        return false;
    }
    return backend_.OpenURL(url);
}

void Engine::Frame(float dt) {
    dt = std::max(0.0f, dt);
    input_.BeginFrame();
    if (!backend_.PumpEvents(input_)) {
        quit_ = true;
    }
    screen_ = backend_.ScreenSize();
    if (!pendingScene_.empty()) {
        ApplySceneLoad();
    }
    if (scene_) {
        // The reference holds for the whole frame, because LoadScene never replaces the scene on
        // the spot.
        SceneWorld& scene = *scene_;
        scene.BeginFrame(dt);
        widgets_.Process(scene, input_);
        scene.RunStarts();
        scene.RunUpdates(dt);
        scene.AdvanceTweens(dt);
        scene.RunLateUpdates(dt);
        scene.FlushDestroyed();
    }
    BuildDrawList();
    std::uint64_t look = skipUnchanged_ ? FrameLook(drawList_) : 0;
    drawn_ = !skipUnchanged_ || !everDrawn_ || look != drawnLook_ || backend_.WantsRedraw();
    if (drawn_) {
        backend_.Draw(drawList_);
        drawnLook_ = look;
        everDrawn_ = true;
    }
}

void Engine::WaitForNextFrame(double frameStart) {
    // A rate of zero or less counts as 60, which also avoids a division by zero.
    int fps = targetFrameRate_ > 0 ? targetFrameRate_ : 60;
    double next = frameStart + 1.0 / fps;
    if (drawn_) {
        backend_.SleepUntil(next);
    } else {
        backend_.WaitForInput(next);
    }
}

void Engine::BuildDrawList() {
    drawList_.Clear();
    drawList_.screen = screen_;
    drawList_.textScale = 1.0f;
    if (!scene_) {
        return;
    }
    drawList_.textScale = scene_->TextScale();
    const auto& objects = scene_->Objects();
    // Camera passes in increasing depth; equal depths keep creation order.
    for (const auto& o : objects) {
        if (o->camera && !o->IsDestroyed() && o->IsVisibleInHierarchy()) {
            drawList_.passes.push_back({*o->camera, o->position, 0, 0});
        }
    }
    if (drawList_.passes.empty()) {
        // Without a visible camera a default one at the origin stands in.
        drawList_.passes.push_back({Camera{}, Vec3{}, 0, 0});
    }
    // Insertion sort: stable, and unlike std::stable_sort it needs no buffer (a handful of
    // cameras, every frame).
    auto& passes = drawList_.passes;
    for (std::size_t i = 1; i < passes.size(); ++i) {
        for (std::size_t j = i; j > 0 && passes[j].camera.depth < passes[j - 1].camera.depth; --j) {
            std::swap(passes[j], passes[j - 1]);
        }
    }
    for (DrawList::Pass& pass : drawList_.passes) {
        // Passes take consecutive ranges of one shared list: with three and two objects they are
        // 0..2 and 3..4. An object seen by two cameras is listed twice.
        pass.first = static_cast<int>(drawList_.objects.size());
        for (const auto& o : objects) {
            bool drawable =
                o->sprite || o->label || o->button || o->slider || o->toggle || o->inputField;
            if (!drawable || o->IsDestroyed() || !o->IsVisibleInHierarchy()) {
                continue;
            }
            // Layer 5 is seen when bit 5 of the mask, value 32, is set.
            if ((pass.camera.cullingMask & (1u << static_cast<unsigned>(o->layer))) == 0) {
                continue;
            }
            drawList_.objects.push_back(o.get());
        }
        pass.count = static_cast<int>(drawList_.objects.size()) - pass.first;
        auto begin = drawList_.objects.begin() + pass.first;
        std::sort(begin, begin + pass.count, [](const GameObject* a, const GameObject* b) {
            if (a->sortingLayer != b->sortingLayer) {
                return a->sortingLayer < b->sortingLayer;
            }
            if (a->sortingOrder != b->sortingOrder) {
                return a->sortingOrder < b->sortingOrder;
            }
            // Creation indices differ within a scene, so no two objects tie and the unstable
            // std::sort gives the same order in each frame.
            return a->CreationIndex() < b->CreationIndex();
        });
    }
}
