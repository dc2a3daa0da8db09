#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "engine/SceneWorld.h"
#include "frontend/FrontendScenes.h"
#include "frontend/SettingsKeys.h"
#include "platform/DeploymentConfig.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

// Front-end scenes on the headless engine over an in-memory store. The two match scenes are
// empty stand-ins unless a test registers the real ones.
class FrontendSceneFixture : public ::testing::Test {
  protected:
    FrontendSceneFixture() {
        config.privacyPolicyUrl = "https://privacy.test/tolvena";
        RegisterFrontendScenes(driver.Registry(), {&store, &config});
        driver.Registry().Register("GameScene", [](Scene& s) { s.CreateObject("stubGame"); });
        driver.Registry().Register("MultiplayerScene",
                                   [](Scene& s) { s.CreateObject("stubOnline"); });
    }

    // Loads a scene and runs its first frame.
    void Open(std::string_view scene) {
        driver.LoadScene(scene);
        driver.Step();
        ASSERT_EQ(driver.CurrentSceneName(), scene);
    }

    template <class T>
    T& Controller(std::string_view objectName) {
        GameObject* o = driver.Find(objectName);
        EXPECT_NE(o, nullptr) << objectName;
        T* c = o != nullptr ? o->GetBehaviour<T>() : nullptr;
        EXPECT_NE(c, nullptr) << objectName;
        return *c;
    }

    bool ToggleOn(std::string_view name) {
        GameObject* o = driver.Find(name);
        return o != nullptr && o->toggle && o->toggle->IsOn();
    }

    bool ButtonUsable(std::string_view name) {
        GameObject* o = driver.Find(name);
        return o != nullptr && o->button && o->button->enabled && o->button->interactable;
    }

    // A key pressed in one frame and released in the next; with `shift`, Shift is held with it.
    void Press(Key key, bool shift = false) {
        if (shift) {
            driver.PressKey(Key::Shift);
        }
        driver.PressKey(key);
        driver.Step(1.0f / 60.0f, 2);
    }

    // Name of the widget with the keyboard focus, "" when none has it.
    std::string Focused() {
        for (const auto& o : driver.GetEngine().CurrentScene()->Objects()) {
            const bool focused =
                (o->button && o->button->focused) || (o->toggle && o->toggle->focused) ||
                (o->slider && o->slider->focused) || (o->inputField && o->inputField->focused);
            if (focused) {
                return o->name;
            }
        }
        return "";
    }

    // Tabs until `name` has the focus; false when a whole round of Tabs never reached it.
    bool TabTo(std::string_view name) {
        for (int i = 0; i < 40 && Focused() != name; ++i) {
            Press(Key::Tab);
        }
        return Focused() == name;
    }

    // Nothing written is left unsaved.
    void ExpectSaved() { EXPECT_EQ(store.UnsavedWriteCount(), 0); }

    MemoryPreferenceStore store;
    DeploymentConfig config;
    HeadlessDriver driver;
};
