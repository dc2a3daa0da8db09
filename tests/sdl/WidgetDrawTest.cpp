/*
 * Draws one widget at a time off-screen and judges it by the pixels of the captured picture. The
 * fixture's Draw makes a new backend and engine, lets the test set up the object, queues its SDL
 * events, runs one frame and loads the saved PNG; At and Brightest then read from that shared
 * picture. A test has to see Draw succeed before it reads pixels. The object sits at the world's
 * origin, which is pixel (200, 100), unless the test moves it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "SdlTestSupport.h"
#include "engine/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r, g, b;
    int Sum() const { return r + g + b; }
};

// Builds a one-object scene on a black camera of 400 x 200 pixels (100 px per world unit),
// draws one frame and returns the frame.
class WidgetDrawTest : public ::testing::Test {
  protected:
    SDL_Surface* Draw(const std::function<void(Scene&, GameObject&)>& setup,
                      const std::vector<SDL_Event>& events = {}) {
        backend = MakeOffscreenBackend(400, 200);
        if (!backend) {
            return nullptr;
        }
        engine = std::make_unique<Engine>(*backend);
        engine->Registry().Register("W", [setup](Scene& s) {
            GameObject& cam = s.CreateObject("cam");
            cam.GetCamera().isMain = true;
            cam.GetCamera().orthographicSize = 1.0f;
            cam.GetCamera().clearColor = Color::Black();
            setup(s, s.CreateObject("thing"));
        });
        engine->LoadScene("W");
        // Pushed after the scene is loaded and before the one frame, so that frame handles them.
        // The loop copies each event because SDL_PushEvent takes a pointer to a non-const one.
        for (SDL_Event e : events) {
            SDL_PushEvent(&e);
        }
        // The capture has to be asked for before the frame it is meant to catch.
        backend->CaptureNextFrame(tmp.Path() / "w.png");
        engine->Frame(1.0f / 60.0f);
        if (!backend->CaptureDone()) {
            ADD_FAILURE() << backend->CaptureError();
            return nullptr;
        }
        // The last picture is freed only once a new capture is done. After a failed one Draw
        // returns null while `shot` still holds the earlier picture, so the result must be
        // checked.
        if (shot != nullptr) {
            SDL_FreeSurface(shot);
        }
        shot = IMG_Load((tmp.Path() / "w.png").string().c_str());
        return shot;
    }

    Rgb At(int x, int y) const {
        Uint32 px = 0;
        auto* row =
            static_cast<Uint8*>(shot->pixels) + static_cast<std::ptrdiff_t>(y) * shot->pitch;
        std::memcpy(&px, row + x * shot->format->BytesPerPixel, sizeof px);
        Uint8 r, g, b;
        SDL_GetRGB(px, shot->format, &r, &g, &b);
        return {r, g, b};
    }

    // Brightest pixel sum over a box.
    int Brightest(int x0, int y0, int x1, int y1) const {
        // The right and lower bounds are left out, and an empty box gives 0. The sum runs from 0
        // for black to 765 for white.
        int best = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                best = std::max(best, At(x, y).Sum());
            }
        }
        return best;
    }

    void TearDown() override {
        if (shot != nullptr) {
            SDL_FreeSurface(shot);
        }
        // The engine was built on a reference to the backend, so it is destroyed first.
        engine.reset();
        backend.reset();
    }

    TempDir tmp;
    std::unique_ptr<SdlBackend> backend;
    std::unique_ptr<Engine> engine;
    SDL_Surface* shot = nullptr;
};

SDL_Event MouseAt(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union: motion and button events keep their position in different members, so
    // the type decides which one is filled.
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// The pointer and the keyboard reach the widget through SDL events, as a player's would.
TEST_F(WidgetDrawTest, EveryButtonStateLooksDifferent) {
    struct State {
        const char* name;
        std::vector<SDL_Event> events;
        bool enabled;
    };
    // The button is 300 x 66 pixels around (200, 100), so it spans x 50 to 350. The point (5, 5)
    // is off it, and (20, 100), checked below, lies to its left. A press is preceded by a motion
    // that puts the pointer on the button.
    const State states[] = {
        {"normal", {MouseAt(SDL_MOUSEMOTION, 5, 5)}, true},
        {"hovered", {MouseAt(SDL_MOUSEMOTION, 200, 100)}, true},
        {"pressed",
         {MouseAt(SDL_MOUSEMOTION, 200, 100), MouseAt(SDL_MOUSEBUTTONDOWN, 200, 100)},
         true},
        {"disabled", {MouseAt(SDL_MOUSEMOTION, 5, 5)}, false}};
    std::vector<Rgb> centres;
    for (const State& st : states) {
        ASSERT_NE(Draw(
                      [&](Scene& s, GameObject& o) {
                          o.sprite = s.LoadSprite("Images/Button");
                          o.size = {3.0f, 0.66f};
                          o.SetHitSize(3.0f, 0.66f);
                          o.GetButton().enabled = st.enabled;
                      },
                      st.events),
                  nullptr)
            << st.name;
        centres.push_back(At(200, 100));

        EXPECT_GT(At(200, 100).Sum(), 60) << st.name << " draws its background";
        EXPECT_EQ(At(20, 100).Sum(), 0) << st.name << " stays inside its rectangle";
    }
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // Each pair of states is compared once, six pairs for the four. Differences are added over
        // the channels: 10 in red and 5 in green make 15, which passes the limit of 12.
        for (std::size_t j = i + 1; j < centres.size(); ++j) {
            int d = std::abs(centres[i].r - centres[j].r) + std::abs(centres[i].g - centres[j].g) +
                    std::abs(centres[i].b - centres[j].b);
            EXPECT_GT(d, 12) << states[i].name << " and " << states[j].name << " look alike";
        }
    }
}

TEST_F(WidgetDrawTest, AFocusedButtonIsOutlined) {
    auto outlinePixel = [&](bool tab) {
        SDL_Event key{};
        key.type = SDL_KEYDOWN;
        key.key.keysym.sym = SDLK_TAB;
        std::vector<SDL_Event> events;
        if (tab) {
            events.push_back(key);
        }
        EXPECT_NE(Draw(
                      [&](Scene& s, GameObject& o) {
                          o.sprite = s.LoadSprite("Images/Button");
                          o.size = {1.5f, 0.66f};
                          o.SetHitSize(1.5f, 0.66f);
                          // A button without a handler takes no focus.
                          o.GetButton().onClick = [] {};
                      },
                      events),
                  nullptr);
        // 4 px left of the button's left edge (x 125), at its middle.
        return At(121, 100);
    };
    // The same pixel without the Tab key must be black, which shows that the light there comes
    // from focus and not from the button's picture.
    EXPECT_EQ(outlinePixel(false).Sum(), 0);
    Rgb ring = outlinePixel(true);
    EXPECT_GT(ring.r, 150);
    EXPECT_GT(ring.g, 120);
}

TEST_F(WidgetDrawTest, LabelsAnchorAsTheirAlignmentSays) {
    struct Case {
        TextAlignment align;
        bool inkLeft, inkRight;  // text left and right of the anchor
    };
    for (Case c : {Case{TextAlignment::Left, false, true}, Case{TextAlignment::Right, true, false},
                   Case{TextAlignment::Center, true, true}}) {
        ASSERT_NE(Draw([&](Scene&, GameObject& o) {
                      TextLabel& l = o.Label();
                      l.text = "MMMM";
                      l.size = 40.0f;
                      l.alignment = c.align;
                  }),
                  nullptr);
        // The anchor is at x 200. The boxes keep 4 pixels away from it on both sides, so a glyph
        // edge that just touches the anchor does not count as text on the wrong side.
        int left = Brightest(150, 85, 196, 115);
        int right = Brightest(204, 85, 250, 115);
        // Compared for equality, so text where none belongs fails just as missing text does.
        EXPECT_EQ(left > 300, c.inkLeft) << static_cast<int>(c.align);
        EXPECT_EQ(right > 300, c.inkRight) << static_cast<int>(c.align);
    }
}

TEST_F(WidgetDrawTest, SpriteColourTintsAndScaleFlips) {
    ASSERT_NE(Draw([](Scene& s, GameObject& o) {
                  o.sprite = s.LoadSprite("Images/Glow");
                  o.size = {1.63f, 1.8f};
                  o.color = {1.0f, 0.0f, 0.0f, 1.0f};
              }),
              nullptr);
    // The glow's bright inner line, 22 of 163 px in from its left edge.
    Rgb line = At(200 - 82 + 22, 100);
    // The tint multiplies each channel: red is kept, and green and blue are taken down to nothing.
    EXPECT_GT(line.r, 150);
    EXPECT_LT(line.g, 30);
    EXPECT_LT(line.b, 30);

    // A card with a negative x scale shows its corner index mirrored on the other side.
    auto indexInk = [&](float sx) {
        EXPECT_NE(Draw([&](Scene& s, GameObject& o) {
                      o.sprite = s.LoadSprite("Images/Cards/1C");
                      o.size = {1.23f, 1.86f};
                      o.scale = {sx, 1.0f, 1.0f};
                  }),
                  nullptr);
        int left = 0;
        int right = 0;
        // The card spans about x 138 to 261 and starts at y 7, so these rows cross its top
        // corners. The two boxes mirror each other about the centre: column 146 answers to 253,
        // and 159 to 240.
        for (int y = 18; y < 30; ++y) {
            for (int x = 146; x < 160; ++x) {
                left += At(x, y).g < 120 ? 1 : 0;  // the red index of copas
            }
            for (int x = 240; x < 254; ++x) {
                right += At(x, y).g < 120 ? 1 : 0;
            }
        }
        return std::pair{left, right};
    };
    auto [l1, r1] = indexInk(1.0f);
    EXPECT_GT(l1, 5);
    EXPECT_EQ(r1, 0);
    // Ink must leave the left corner as well as appear in the right one; a card drawn unflipped
    // would fail both checks.
    auto [l2, r2] = indexInk(-1.0f);
    EXPECT_EQ(l2, 0);
    EXPECT_GT(r2, 5);
}

}  // namespace
