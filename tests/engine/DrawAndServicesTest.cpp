/*
 * Runs small scenes through the headless driver and checks what reaches the draw list and the
 * services a scene offers: sounds, web addresses, coordinate conversion, destruction, language and
 * frame rate. The fixture's tests register a builder under one scene name, load it and step one
 * frame, then read the outcome from the engine, the scene or the records kept by the headless
 * backend. The drawn names describe the last frame stepped, so a change made to an object shows in
 * them after a further step. The last test checks the text dump of a scene instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/headless/HeadlessDriver.h"
#include "engine/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

class DrawAndServicesTest : public ::testing::Test {
  protected:
    // The load is only a request until the next frame begins, so the step is what runs the
    // builder. Without it CurrentScene() would still be null for the tests that use it straight
    // after.
    void Build(std::function<void(Scene&)> f) {
        d.Registry().Register("S", std::move(f));
        d.LoadScene("S");
        d.Step();
    }
    // Keeps the order of the draw list, so a test can compare the drawing sequence as well as the
    // set of objects. The list holds pointers, so the names are copied out while its objects are
    // alive.
    std::vector<std::string> DrawnNames() {
        std::vector<std::string> names;
        for (const GameObject* o : d.GetEngine().LastDrawList().objects) {
            names.push_back(o->name);
        }
        return names;
    }
    HeadlessDriver d;
};

TEST_F(DrawAndServicesTest, DrawOrderIsLayerThenOrderThenCreation) {
    Build([](Scene& s) {
        auto add = [&](const char* name, SortingLayer layer, int order) {
            GameObject& o = s.CreateObject(name);
            o.sprite = s.LoadSprite("Images/Panel");
            o.sortingLayer = layer;
            o.sortingOrder = order;
        };
        // The layer outranks the order: this object has the lowest order, -5, and still comes
        // last, while "felt" has order 100 and comes first.
        add("ui", SortingLayer::UI, -5);
        add("card208", SortingLayer::Cards, 208);
        add("felt", SortingLayer::Background, 100);
        add("label", SortingLayer::Labels, 0);
        add("card108", SortingLayer::Cards, 108);
        // Same layer and same order as the object before it, so only the creation order can put it
        // second.
        add("card108b", SortingLayer::Cards, 108);
        s.CreateObject("empty");  // nothing to draw
    });
    EXPECT_EQ(DrawnNames(),
              (std::vector<std::string>{"felt", "card108", "card108b", "card208", "label", "ui"}));
    d.Find("card208")->sortingOrder = 0;  // orders are read every frame
    d.Step();
    // Order 0 now sorts before both cards with 108, but "felt" stays in front because its layer is
    // lower: hence index 1.
    EXPECT_EQ(DrawnNames()[1], "card208");
}

TEST_F(DrawAndServicesTest, HiddenParentsAndCullingMasksHideObjects) {
    Build([](Scene& s) {
        ObjectTemplate panel;
        panel.name = "panel";
        panel.sprite = "Images/Panel";
        panel.position = {1.0f, 1.0f, 0.0f};
        ObjectTemplate yes;
        yes.name = "yes";
        yes.sprite = "Images/Button";
        yes.position = {0.5f, -0.5f, 0.0f};
        panel.children.push_back(yes);
        s.Instantiate(panel);
        GameObject& other = s.CreateObject("otherLayer");
        other.sprite = s.LoadSprite("Images/Glow");
        other.layer = 5;
        GameObject& cam = s.CreateObject("cam");
        // The mask has one bit per object layer. Clearing bit 5 drops "otherLayer" from the
        // drawing, while the panel and its child, left on their default layer, stay.
        cam.GetCamera().cullingMask = ~(1u << 5);
    });
    // 1.0 + 0.5 = 1.5 and 1.0 - 0.5 = 0.5: after Instantiate the child's position is in world
    // terms, no longer the offset from the template.
    EXPECT_EQ(d.Find("yes")->position, Vec3(1.5f, 0.5f, 0.0f));  // placed relative to the group
    EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"panel", "yes"}));
    // Only the parent's flag changes. The child's own flag is untouched, yet it must leave the
    // draw list and count as not visible.
    d.Find("panel")->visible = false;
    d.Step();
    EXPECT_TRUE(DrawnNames().empty());
    EXPECT_FALSE(d.IsVisible("yes"));
}

TEST_F(DrawAndServicesTest, SoundsRespectTheSoundFlag) {
    Build([](Scene&) {});
    Scene& s = *d.CurrentScene();
    s.PlaySound("Sounds/shuffle");
    // Sounds asked for while the flag is off are dropped, by name and by clip alike. They are not
    // queued, so neither flip is heard when the flag goes on again.
    s.SetSoundOn(false);
    s.PlaySound("Sounds/flip");
    s.PlaySound(s.LoadSound("Sounds/flip"));
    s.SetSoundOn(true);
    s.PlaySound(s.LoadSound("Sounds/click"));
    // A null clip is accepted and leaves no entry in the played list.
    s.PlaySound(nullptr);
    EXPECT_EQ(d.Backend().PlayedSounds(),
              (std::vector<std::string>{"Sounds/shuffle", "Sounds/click"}));
    EXPECT_EQ(s.LoadSound("Sounds/flip"), s.LoadSound("Sounds/flip"));
}

TEST_F(DrawAndServicesTest, OnlyPlainWebAddressesReachTheBrowser) {
    Build([](Scene&) {});
    Scene& s = *d.CurrentScene();
    EXPECT_TRUE(s.OpenURL("https://example.org/privacy?lang=es"));
    // One refusal for each kind of fault: a scheme other than web, a blank, a quote with shell
    // text, an empty string and a line break.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b",
                            "https://x\";rm -rf ~", "", "http://x\n"}) {
        EXPECT_FALSE(s.OpenURL(bad)) << bad;
    }
    // The refused addresses must not reach the backend at all, so a false result alone would not
    // be enough.
    EXPECT_EQ(d.Backend().OpenedUrls(),
              (std::vector<std::string>{"https://example.org/privacy?lang=es"}));
}

TEST_F(DrawAndServicesTest, ScreenAndWorldConvertThroughTheMainCamera) {
    Build([](Scene& s) {
        GameObject& side = s.CreateObject("side");
        // Created first and given another size, so a conversion that used the first camera it
        // found would give a half height of 10 instead of 3.2.
        side.GetCamera().orthographicSize = 10.0f;
        GameObject& main = s.CreateObject("main");
        main.position = {1.0f, 0.0f, -10.0f};
        main.GetCamera().isMain = true;
        main.camera->viewport = {0.25f, 0.0f, 0.5f, 1.0f};  // the middle half of the screen
    });
    Scene& s = *d.CurrentScene();
    EXPECT_EQ(s.MainCameraObject(), d.Find("main"));
    // The viewport starts at x 284 and is 568 wide, so its centre is 284 + 284 = 568. That point
    // must map to the camera's own position, x = 1.
    Vec2 centre = s.ScreenToWorld({568.0f, 320.0f});
    EXPECT_NEAR(centre.x, 1.0f, 1e-5f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-5f);
    // Viewport 568 x 640 px: half height 3.2, half width 3.2 * 568 / 640.
    Vec2 corner = s.ScreenToWorld({284.0f, 640.0f});
    // 3.2 * 568 / 640 = 2.84, so the left edge lies at 1 - 2.84 = -1.84. Screen y 640 maps to
    // +3.2, which means y grows upwards on the screen as in the world.
    EXPECT_NEAR(corner.x, 1.0f - 3.2f * 568.0f / 640.0f, 1e-4f);
    EXPECT_NEAR(corner.y, 3.2f, 1e-4f);
    Vec2 back = s.WorldToScreen(corner);
    EXPECT_NEAR(back.x, 284.0f, 1e-3f);
    EXPECT_NEAR(back.y, 640.0f, 1e-3f);
}

TEST_F(DrawAndServicesTest, DestroyRemovesAtTheEndOfTheFrameWithItsTweens) {
    Build([](Scene& s) { s.CreateObject("gone").sprite = s.LoadSprite("Images/Glow"); });
    Scene& s = *d.CurrentScene();
    GameObject& gone = *d.Find("gone");
    s.Tweens().MoveTo(gone, {1, 1, 0}, 1.0f);
    // Find stops returning the object at once, but its tween goes only with the end of the frame.
    // The reference must not be used after the step below.
    s.Destroy(gone);
    EXPECT_EQ(d.Find("gone"), nullptr);
    d.Step();
    // The tween lasts a full second, so after one frame it can only be inactive because it was
    // removed with its object.
    EXPECT_EQ(s.Tweens().ActiveCount(), 0);
    EXPECT_TRUE(DrawnNames().empty());
}

TEST_F(DrawAndServicesTest, LanguageAndFrameRateComeFromTheEngine) {
    d.Backend().SetSystemLanguage("es");
    Build([](Scene& s) { s.SetTargetFrameRate(60); });
    EXPECT_EQ(d.CurrentScene()->SystemLanguage(), "es");
    EXPECT_EQ(d.GetEngine().TargetFrameRate(), 60);
    d.Step(0.25f);
    EXPECT_FLOAT_EQ(d.CurrentScene()->DeltaTime(), 0.25f);
}

}  // namespace

namespace {

TEST(HeadlessDumpTest, ListsEveryLiveObjectWithItsState) {
    HeadlessDriver d;
    d.Registry().Register("S", [](Scene& s) {
        GameObject& a = s.CreateObject("alert");
        a.position = {0.5f, -1.25f, 1.0f};
        a.sortingLayer = SortingLayer::Labels;
        a.Label().text = "Recibes";
        a.visible = false;
        // No layer is set here, and the expected dump shows Cards: that is the default. Hidden
        // objects are listed too, and text or sprite appears just for the object that has one.
        GameObject& c = s.CreateObject("card");
        c.sprite = s.LoadSprite("Images/Cards/Back");
        c.sortingOrder = 108;
    });
    d.LoadScene("S");
    d.Step();
    EXPECT_EQ(d.DumpObjects(),
              "alert (0.500, -1.250, 1.000) hidden Labels 0 text=\"Recibes\"\n"
              "card (0.000, 0.000, 0.000) shown Cards 108 sprite=Images/Cards/Back\n");
}

}  // namespace
