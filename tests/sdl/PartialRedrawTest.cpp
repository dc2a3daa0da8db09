// Drawing only what changed since the last frame: every frame must come out pixel for pixel as a
// full redraw of the same draw list.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "backends/headless/HeadlessBackend.h"
#include "backends/sdl/AssetResolver.h"
#include "backends/sdl/SdlDrawRecord.h"
#include "backends/sdl/SdlDrawer.h"
#include "backends/sdl/SdlSystem.h"
#include "backends/sdl/SdlText.h"
#include "backends/sdl/SdlTextureCache.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "engine/Engine.h"
#include "match/GameScene.h"
#include "platform/GameObject.h"
#include "platform/RandomSource.h"
#include "platform/Scene.h"
#include "platform/Sprite.h"

namespace {

// Both targets and the headless backend take this size, so the draw lists are made for the same
// screen they are drawn to.
constexpr int kW = 1136;
constexpr int kH = 640;

// A software renderer on its own surface, with its own textures and texts.
class Target {
  public:
    // The renderer draws straight into surface_, so a finished frame can be compared in memory
    // without reading it back. The two targets of a test get the same assets and budget; partial
    // is the only thing that sets them apart.
    Target(const AssetResolver& assets, bool partial, std::size_t budget) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        textures_ = std::make_unique<SdlTextureCache>(renderer_, assets, budget);
        text_ = std::make_unique<SdlText>(renderer_);
        drawer_ = std::make_unique<SdlDrawer>(renderer_, *textures_, *text_);
        drawer_->SetPartialRedraw(partial);
        if (partial) {
            // The format handed over is that of the surface itself. Only the partial target keeps
            // areas, so the full one stays a plain reference.
            drawer_->KeepRecurringAreas(surface_->format->format);
        }
    }
    // The order matters. The drawer was built on the textures and texts, and both of these on the
    // renderer, which destroys its remaining textures when it goes. Left to the member
    // destructors, the three would be released only after the renderer was gone. The surface goes
    // last because the renderer draws on it.
    ~Target() {
        drawer_.reset();
        text_.reset();
        textures_.reset();
        SDL_DestroyRenderer(renderer_);
        SDL_FreeSurface(surface_);
    }
    // The raw surface and renderer have a single owner; a copied Target would free them twice.
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;

    void Draw(const DrawList& frame) {
        textures_->BeginFrame();
        drawer_->Prefetch(frame);
        // The time is the same fixed value for both targets, so whatever depends on the clock,
        // such as a blinking caret, looks alike in both.
        drawer_->Draw(frame, 0.0);
        // SDL may hold draw commands back in a batch. The flush carries them out, so that Pixels()
        // shows the finished frame.
        SDL_RenderFlush(renderer_);
    }
    const SdlDrawer& Drawer() const { return *drawer_; }
    const SDL_Surface& Pixels() const { return *surface_; }

  private:
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<SdlTextureCache> textures_;
    std::unique_ptr<SdlText> text_;
    std::unique_ptr<SdlDrawer> drawer_;
};

// The first row and column where two frames differ, or "" when they are the same.
std::string FirstDifference(const SDL_Surface& a, const SDL_Surface& b) {
    for (int y = 0; y < a.h; ++y) {
        // Rows are found through the pitch, since a row may be longer in memory than w * 4 bytes;
        // such padding is not compared. Both surfaces must have the same size and 4 bytes per
        // pixel, because only a's width and height are used.
        const auto* ra =
            static_cast<const Uint8*>(a.pixels) + static_cast<std::ptrdiff_t>(y) * a.pitch;
        const auto* rb =
            static_cast<const Uint8*>(b.pixels) + static_cast<std::ptrdiff_t>(y) * b.pitch;
        // A whole row is compared at once, and the single pixels are searched only in the first
        // row that differs. Nearly all frames are equal, so this keeps hundreds of comparisons
        // quick.
        if (std::memcmp(ra, rb, static_cast<std::size_t>(a.w) * 4) != 0) {
            for (int x = 0; x < a.w; ++x) {
                if (std::memcmp(ra + x * 4, rb + x * 4, 4) != 0) {
                    return "pixel " + std::to_string(x) + "," + std::to_string(y);
                }
            }
        }
    }
    return "";
}

// Areas that overlap are counted twice, so the sum is never less than the number of pixels
// covered. That suits the upper limits it is checked against.
long long AreaOf(const std::vector<SDL_Rect>& areas) {
    long long total = 0;
    for (const SDL_Rect& r : areas) {
        total += static_cast<long long>(r.w) * r.h;
    }
    return total;
}

// Runs the real game scene on a headless engine and draws each of its frames into two targets, one
// partial and one full. A test drives it through Step(), which does the pixel comparison, and so
// only has to check how much was redrawn.
class PartialRedrawTest : public ::testing::Test {
  protected:
    PartialRedrawTest() {
        // SDL reads this variable when its video part starts, so it has to be set before SdlSystem
        // is made. The dummy driver needs no display.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        sdl_ = std::make_unique<SdlSystem>();
        UseTextureBudget(std::size_t{256} << 20);
        // The scene gets the addresses of store_ and random_. Both are members, already built when
        // this body runs, and they must last until the engine has shut the scene down.
        engine_.Registry().Register("GameScene", [this](Scene& scene) {
            SceneController::Services services;
            services.store = &store_;
            services.random = &random_;
            BuildGameScene(scene, services);
        });
        engine_.LoadScene("GameScene");
    }

    // The scene's teardown writes to the store, which is destroyed before the engine.
    ~PartialRedrawTest() override { engine_.Shutdown(); }

    // Replaces both targets together, so they keep equal budgets and both start without a previous
    // frame. A test that wants another budget calls it before its first Step().
    void UseTextureBudget(std::size_t bytes) {
        partial_ = std::make_unique<Target>(assets_, true, bytes);
        full_ = std::make_unique<Target>(assets_, false, bytes);
    }

    // Runs a frame, draws it both ways and compares them; the partial drawer's areas.
    std::optional<std::vector<SDL_Rect>> Step() {
        // A fixed step makes game time depend on the count of frames alone: 600 steps are 10
        // seconds.
        engine_.Frame(1.0f / 60.0f);
        partial_->Draw(engine_.LastDrawList());
        full_->Draw(engine_.LastDrawList());
        ++frame_;
        // EXPECT is used because ASSERT works only in functions that return void. A frame that
        // differs is therefore reported and the test goes on.
        EXPECT_EQ(FirstDifference(partial_->Pixels(), full_->Pixels()), "")
            << "frame " << frame_ << " differs from its full redraw";
        // No value means the frame was drawn whole; the tests count or assert on that.
        return partial_->Drawer().DrawnAreas();
    }

    // A card of the table that nothing covers: the last one drawn.
    GameObject* TopCard() {
        GameObject* top = nullptr;
        for (const GameObject* o : engine_.LastDrawList().objects) {
            if (o->sprite && o->sprite->path.starts_with("Images/Cards/")) {
                // Later objects in the list are drawn over earlier ones, so the last match wins.
                // The list gives out const pointers, while the tests need to move the card, hence
                // the cast. The result is null if the list holds no card, which callers check.
                top = const_cast<GameObject*>(o);
            }
        }
        return top;
    }

    // Members are destroyed from the last to the first. sdl_ comes first so that SDL outlives the
    // targets with their renderers, assets_ comes before the targets that were given it, and
    // headless_ before the engine that runs on it.
    std::unique_ptr<SdlSystem> sdl_;
    AssetResolver assets_{TOLVENA_SOURCE_DIR "/assets"};
    std::unique_ptr<Target> partial_;
    std::unique_ptr<Target> full_;
    HeadlessBackend headless_{{kW, kH}};
    Engine engine_{headless_};
    MemoryPreferenceStore store_;
    // The scene draws its random numbers from a fixed seed, so that frame counts such as those
    // below can be relied on from run to run.
    SeededRandom random_{11};
    int frame_ = 0;
};

TEST_F(PartialRedrawTest, DealGlowsAndAMovingCardMatchAFullRedraw) {
    int partialFrames = 0;
    for (int i = 0; i < 600; ++i) {  // the shuffle, the deal and the first moves
        auto areas = Step();
        partialFrames += areas ? 1 : 0;
    }
    EXPECT_GT(partialFrames, 20) << "the deal moves a few cards at a time";

    // The dealt table at rest: only the two pulsing glows change, in small areas.
    for (int i = 0; i < 90; ++i) {
        auto areas = Step();
        // This has to be an ASSERT, as the next line reads the value.
        ASSERT_TRUE(areas) << "frame " << frame_ << " was drawn whole";
        // An eighth of the 727,040 pixels of the screen is 90,880; the areas of a frame must add
        // up to less.
        EXPECT_LT(AreaOf(*areas) * 8, static_cast<long long>(kW) * kH) << "frame " << frame_;
    }

    // A card moves, turns and fades across the others.
    GameObject* card = TopCard();
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 40; ++i) {
        // Over the 40 frames the card goes 2.8 units left and 1.2 up, its rotation grows by 180,
        // and its alpha falls from 1 to 0.5125. Each frame must repair the place the card left as
        // well as draw the new one.
        card->position.x -= 0.07f;
        card->position.y += 0.03f;
        card->rotation += 4.5f;
        card->color.a = 1.0f - static_cast<float>(i) / 80.0f;
        auto areas = Step();
        EXPECT_TRUE(areas) << "frame " << frame_ << " was drawn whole";
    }
    // It comes to rest straight, then goes away.
    card->rotation = 0.0f;
    card->color.a = 1.0f;
    Step();
    card->visible = false;
    Step();
    // By now the previous frame has no card either, so this step shows whether anything of it was
    // left behind.
    Step();
}

// At rest the glows pulse through the same steps again and again: once seen twice, each step's
// areas are copied from kept pictures, and the frames stay those of a full redraw.
TEST_F(PartialRedrawTest, RecurringGlowStepsAreCopiedFromKeptPictures) {
    for (int i = 0; i < 600; ++i) {
        Step();
    }
    // The count runs on from the drawer's first frame, so the value reached here is taken off
    // later. The 600 frames before it have let the glow steps come round and be kept.
    std::size_t before = partial_->Drawer().KeptAreasUsed();
    std::size_t areasDrawn = 0;
    for (int i = 0; i < 360; ++i) {
        auto areas = Step();
        ASSERT_TRUE(areas) << "frame " << frame_ << " was drawn whole";
        areasDrawn += areas->size();
    }
    // 360 frames are 6 seconds, or about 72 changes at 12 a second. More than 100 areas therefore
    // also needs frames with more than one area.
    ASSERT_GT(areasDrawn, 100u) << "the glows change about 12 times a second";
    // In whole numbers this asks for more than 90 percent: of 144 areas drawn, 130 would have to
    // be copies, as 1300 > 1296 while 1290 is not.
    EXPECT_GT((partial_->Drawer().KeptAreasUsed() - before) * 10, areasDrawn * 9)
        << "most of the glows' areas come from kept pictures";

    // A card laid over a glow makes new looks there; they are drawn, not copied.
    GameObject* card = TopCard();
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 30; ++i) {
        // The card slides 1.5 units in all. Only the comparison inside Step() counts here, since a
        // kept picture used in the wrong place would show as a different pixel.
        card->position.x -= 0.05f;
        Step();
    }
}

// A text drawn at a size between whole font sizes is scaled on every copy; SDL maps a clipped
// part of a scaled copy to other source pixels, so a change beside the text redraws all of it.
TEST_F(PartialRedrawTest, ACardPassingOverAScaledTextMatchesAFullRedraw) {
    // Filled in by the builder below, which runs only when the scene is loaded; until then it is
    // null.
    GameObject* card = nullptr;
    engine_.Registry().Register("Text", [&card](Scene& s) {
        GameObject& cam = s.CreateObject("cam");
        cam.GetCamera().isMain = true;
        cam.GetCamera().clearColor = Color{0.1f, 0.4f, 0.2f, 1.0f};
        // Three rows at heights 1.5, 0 and -1.5, with sizes 41.3, 49.0 and 56.7, so the card meets
        // the same words at several scales.
        for (int row = 0; row < 3; ++row) {
            GameObject& text = s.CreateObject("text");
            text.position = {0.0f, 1.5f - 1.5f * static_cast<float>(row), 0.0f};
            text.Label().text = "Tolvena, la partida sigue";
            text.Label().size = 41.3f + static_cast<float>(row) * 7.7f;
        }
        card = &s.CreateObject("card");
        card->sprite = s.LoadSprite("Images/Cards/7O");
        card->size = {1.23f, 1.86f};
        card->scale = {0.5f, 0.5f, 1.0f};
        card->sortingOrder = 5;
    });
    engine_.LoadScene("Text");
    // The targets have drawn nothing yet, so this first frame has no earlier one to be compared
    // with and is left out of the count.
    Step();
    ASSERT_NE(card, nullptr);
    int partial = 0;
    for (int i = 0; i < 40; ++i) {
        // The card goes from (-4, 1.2) to (3.8, -1.53), across the texts and down past the middle
        // row, covering and uncovering parts of them.
        card->position = {-4.0f + 0.2f * static_cast<float>(i),
                          1.2f - 0.07f * static_cast<float>(i), 0.0f};
        partial += Step() ? 1 : 0;
    }
    // At least 31 of the 40 frames must be partial, which leaves room for up to 9 drawn whole.
    EXPECT_GT(partial, 30);
}

// Textures evicted while a frame is recorded (a budget below one frame's textures): the frame
// is drawn as recorded once more, and whole.
TEST_F(PartialRedrawTest, TexturesEvictedDuringAFrameLeaveItWhole) {
    // 4 MiB is only about 1.4 times one full-screen picture at 4 bytes a pixel. The new targets
    // replace the fixture's before anything is drawn.
    UseTextureBudget(std::size_t{4} << 20);
    for (int i = 0; i < 12; ++i) {
        EXPECT_FALSE(Step()) << "frame " << frame_ << " was drawn in part";
    }
}

// The record's comparison of two frames, on fills alone.
struct Frame {
    // The id is the object's identity across two records, since Record passes no object. Equal ids
    // are compared with each other, so a test changes a box by keeping its id and altering another
    // field.
    struct Box {
        int id;
        SDL_FRect rect;
        Uint8 alpha = 255;
        int order = 0;
    };
    std::vector<Box> boxes;
    SDL_Rect clip{0, 0, 400, 300};
    SDL_Color clear{10, 90, 30, 255};
};

// Builds a record without a renderer, as nothing is drawn here. Each box becomes an object with a
// single fill; its order is handed on as a number, and the boxes are not sorted by it.
SdlDrawRecord Record(const Frame& f, Vec2i screen = {400, 300}) {
    SdlDrawRecord r;
    r.Begin(screen);
    r.BeginPass(f.clip, f.clear);
    for (const Frame::Box& b : f.boxes) {
        r.BeginObject(nullptr, b.id, 0, b.order);
        r.Fill(b.rect, {200, 10, 10, b.alpha}, SDL_BLENDMODE_BLEND);
    }
    r.End();
    return r;
}

// True only if one single area holds the whole rectangle; several areas that cover it between them
// do not count. Fractions are cut off, so it is meant for rectangles in whole pixels.
bool Covers(const std::vector<SDL_Rect>& areas, const SDL_FRect& rect) {
    SDL_Rect need{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                  static_cast<int>(rect.h)};
    for (const SDL_Rect& a : areas) {
        SDL_Rect inside;
        if (SDL_IntersectRect(&a, &need, &inside) && inside.w == need.w && inside.h == need.h) {
            return true;
        }
    }
    return false;
}

TEST(SdlDrawRecordTest, ChangedAreasCoverWhatChangedAndNothingElse) {
    Frame before;
    before.boxes = {{1, {10, 10, 20, 20}}, {2, {200, 100, 30, 30}}, {3, {300, 200, 10, 10}}};

    auto same = Record(before).ChangedAreas(Record(before));
    ASSERT_TRUE(same);
    // An empty list is not the same as no value: here nothing needs drawing, while no value asks
    // for a whole redraw.
    EXPECT_TRUE(same->empty());

    Frame moved = before;
    // The box moves from x 200 to 240 and is 30 wide, so its old and new places lie 10 pixels
    // apart.
    moved.boxes[1].rect.x += 40;
    auto areas = Record(moved).ChangedAreas(Record(before));
    ASSERT_TRUE(areas);
    EXPECT_TRUE(Covers(*areas, before.boxes[1].rect)) << "where it was";
    EXPECT_TRUE(Covers(*areas, moved.boxes[1].rect)) << "where it is";
    // One area round both places would be 70 by 30, or 2,100 pixels, and fits well within the
    // limit of 4,800.
    EXPECT_LT(AreaOf(*areas), 40 * 40 * 3) << "the others are left alone";

    Frame recoloured = before;
    recoloured.boxes[0].alpha = 100;
    Frame reordered = before;
    // Only the order number changes. The rectangle and colour stay, yet its place must be drawn
    // again, because order decides what lies on top.
    reordered.boxes[2].order = -1;
    Frame gone = before;
    gone.boxes.pop_back();
    Frame added = before;
    added.boxes.push_back({4, {50, 250, 10, 10}});
    struct Case {
        const char* what;
        const Frame& now;
        SDL_FRect changed;
    };
    for (const Case& c : {Case{"colour", recoloured, before.boxes[0].rect},
                          Case{"drawing order", reordered, before.boxes[2].rect},
                          Case{"object gone", gone, before.boxes[2].rect},
                          Case{"object added", added, added.boxes[3].rect}}) {
        auto got = Record(c.now).ChangedAreas(Record(before));
        ASSERT_TRUE(got) << c.what;
        // The boxes lie far apart, so a second area would mean that an unchanged one was being
        // drawn again.
        ASSERT_EQ(got->size(), 1u) << c.what;
        EXPECT_TRUE(Covers(*got, c.changed)) << c.what;
    }
}

TEST(SdlDrawRecordTest, ASceneWideChangeIsDrawnWhole) {
    Frame before;
    // The second box fills 84,000 of the 120,000 pixels, 70 percent, so changing it alone is
    // enough to pass half the screen.
    before.boxes = {{1, {10, 10, 20, 20}}, {2, {0, 0, 300, 280}, 255, 1}};
    Frame camera = before;
    camera.clip = {0, 0, 200, 300};
    Frame cloth = before;
    // A single step of blue is enough, since the clear colour shows wherever no box lies.
    cloth.clear = {10, 90, 31, 255};
    Frame big = before;
    big.boxes[1].alpha = 128;  // more than half the screen
    EXPECT_FALSE(Record(camera).ChangedAreas(Record(before))) << "another viewport";
    EXPECT_FALSE(Record(cloth).ChangedAreas(Record(before))) << "another clear colour";
    EXPECT_FALSE(Record(big).ChangedAreas(Record(before)));
    EXPECT_FALSE(Record(before, {401, 300}).ChangedAreas(Record(before))) << "another screen";
}

// Under an opaque card that is as it was, pixels stay unless something above it changed there, in
// this frame or the last: what lies below it may change at will.
TEST(SdlDrawRecordTest, WhatAnUnchangedCoverHidesIsNotDrawnAgain) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlSystem sdl;
    // target holds the last frame and gets only the changed areas; full is drawn from scratch as
    // the reference.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 200, 150, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* full = SDL_CreateRGBSurfaceWithFormat(0, 200, 150, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    SDL_Renderer* fr = SDL_CreateSoftwareRenderer(full);
    SDL_Surface* solid = SDL_CreateRGBSurfaceWithFormat(0, 60, 60, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(solid, nullptr, SDL_MapRGBA(solid->format, 240, 230, 200, 255));
    // A texture can be used only with the renderer that made it, so the same opaque pixels are
    // uploaded once for each.
    SDL_Texture* card = SDL_CreateTextureFromSurface(r, solid);
    SDL_Texture* fullCard = SDL_CreateTextureFromSurface(fr, solid);
    SDL_FreeSurface(solid);
    ASSERT_TRUE(card && fullCard);

    // The fill below reaches past the card on every side and the box lies wholly on it. A change
    // of belowRed thus gives areas both hidden by the card and in plain view.
    struct Table {
        SDL_FRect below{20, 20, 100, 80};
        Uint8 belowRed = 200;
        SDL_Color cardTint{255, 255, 255, 255};
        SDL_FRect box{60, 50, 10, 10};
        Uint8 boxGreen = 200;
        int boxOrder = 2;  // above the card (1)
        Uint8 sideBlue = 200;
    };
    const SDL_FRect cardAt{40, 30, 60, 60};
    // The texture is a parameter so that the same table can be recorded for either renderer.
    auto record = [&](const Table& t, SDL_Texture* tex) {
        SdlDrawRecord rec;
        rec.Begin({200, 150});
        rec.BeginPass({0, 0, 200, 150}, SDL_Color{10, 90, 30, 255});
        struct Object {
            int id;
            int order;
            std::function<void()> draw;
        };
        std::vector<Object> objects = {
            {0, 0,
             [&] {
                 rec.Fill(t.below, {t.belowRed, 10, 10, 160}, SDL_BLENDMODE_BLEND);
             }},
            {1, 1,
             [&] {
                 rec.Copy(tex, nullptr, cardAt, t.cardTint, SDL_Rect{40, 30, 60, 60});
             }},
            {2, t.boxOrder,
             [&] {
                 rec.Fill(t.box, {10, t.boxGreen, 200, 255}, SDL_BLENDMODE_BLEND);
             }},
            {3, 3,
             [&] {
                 rec.Fill({150, 100, 10, 10}, {10, 10, t.sideBlue, 255}, SDL_BLENDMODE_BLEND);
             }},
        };
        // The objects are recorded in drawing order. The sort is stable, so a box moved to order 0
        // comes after the fill of the same order and is drawn over it, but under the card.
        std::stable_sort(objects.begin(), objects.end(),
                         [](const Object& a, const Object& b) { return a.order < b.order; });
        for (const Object& o : objects) {
            rec.BeginObject(nullptr, o.id, 0, o.order);
            o.draw();
        }
        rec.End();
        return rec;
    };

    struct Case {
        const char* what;
        std::function<void(Table&)> change;
        // Whether the pixels hidden by the card are expected to be left as they are.
        bool kept;
    };
    const SDL_Rect hidden{40, 30, 60, 60};
    // Magenta comes from no fill or card of this table, so a pixel of this colour was not drawn
    // since it was marked.
    const Uint32 marker = SDL_MapRGBA(target->format, 255, 0, 255, 255);
    for (const Case& c : {
             Case{"a change below it", [](Table& t) { t.belowRed = 90; }, true},
             Case{"a change above it, beside it",
                  [](Table& t) {
                      // The side box is above the card in order but lies outside it, so it must
                      // not cause the card to be drawn again.
                      t.sideBlue = 90;
                      t.belowRed = 90;
                  },
                  true},
             Case{"the card itself",
                  [](Table& t) {
                      t.cardTint = {200, 200, 200, 255};
                      t.belowRed = 90;
                  },
                  false},
             Case{"a change above it, on it", [](Table& t) { t.boxGreen = 90; }, false},
             Case{"something above it that leaves it",
                  [](Table& t) {
                      // The box leaves the card for x 150. Its old place on the card must be drawn
                      // again, although nothing above the card is there any more.
                      t.box.x = 150;
                      t.belowRed = 90;
                  },
                  false},
             Case{"something that goes from above it to below it", [](Table& t) { t.boxOrder = 0; },
                  false},
         }) {
        Table before;
        Table now = before;
        c.change(now);
        record(before, card).DrawAll(r);
        SdlDrawRecord next = record(now, card);
        auto areas = next.ChangedAreas(record(before, card));
        // Without an area the loops below would do nothing and prove nothing.
        ASSERT_TRUE(areas && !areas->empty()) << c.what;
        // Stale pixels where the card hides the areas: drawn over unless kept.
        for (const SDL_Rect& a : *areas) {
            SDL_Rect stale;
            if (SDL_IntersectRect(&a, &hidden, &stale)) {
                SDL_FillRect(target, &stale, marker);
            }
        }
        for (const SDL_Rect& a : *areas) {
            next.DrawArea(r, a);
        }
        SDL_RenderFlush(r);
        record(now, fullCard).DrawAll(fr);
        SDL_RenderFlush(fr);
        long long stale = 0;
        long long wrong = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                // The pitch is in bytes and the pixels are read as 4-byte values, hence the
                // division: a pitch of 800 is 200 pixels a row.
                Uint32 got = static_cast<const Uint32*>(target->pixels)[y * target->pitch / 4 + x];
                Uint32 want = static_cast<const Uint32*>(full->pixels)[y * full->pitch / 4 + x];
                SDL_Point p{x, y};
                bool inside = SDL_PointInRect(&p, &hidden);
                stale += got == marker ? 1 : 0;
                // A pixel is wrong if it differs from the full redraw, except for a marker under
                // the card in a case that keeps it. A marker anywhere else is an error.
                wrong += got != want && !(c.kept && inside && got == marker) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.what;
        EXPECT_EQ(stale > 0, c.kept) << c.what;
    }
    // Textures go first because destroying a renderer also destroys its textures; the surfaces go
    // after the renderers that draw on them.
    SDL_DestroyTexture(card);
    SDL_DestroyTexture(fullCard);
    SDL_DestroyRenderer(r);
    SDL_DestroyRenderer(fr);
    SDL_FreeSurface(target);
    SDL_FreeSurface(full);
}

TEST(SdlDrawRecordTest, MergesRectanglesThatOverlapMuch) {
    struct Case {
        const char* what;
        std::vector<SDL_Rect> in;
        std::size_t out;
    };
    // Side by side, one rectangle round both has just their 5,000 pixels. With touching corners it
    // would have 9,025 for 4,975 covered, so they stay apart. In the chain the first and third do
    // not meet, yet join through the second.
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {100, 100, 10, 10}}, 2},
        {"one inside the other", {{0, 0, 50, 50}, {10, 10, 5, 5}}, 1},
        {"mostly overlapping", {{0, 0, 50, 50}, {5, 5, 50, 50}}, 1},
        {"side by side", {{0, 0, 50, 50}, {50, 0, 50, 50}}, 1},
        {"corners touching", {{0, 0, 50, 50}, {45, 45, 50, 50}}, 2},
        {"a chain", {{0, 0, 20, 20}, {15, 0, 20, 20}, {30, 0, 20, 20}, {200, 0, 5, 5}}, 2},
    };
    for (const Case& c : cases) {
        std::vector<SDL_Rect> rects = c.in;
        // Merge changes the list in place, so it works on a copy and c.in remains for the check
        // below.
        SdlDrawRecord::Merge(rects);
        EXPECT_EQ(rects.size(), c.out) << c.what;
        for (const SDL_Rect& r : c.in) {
            bool inside = false;
            for (const SDL_Rect& m : rects) {
                SDL_Rect i;
                inside = inside || (SDL_IntersectRect(&m, &r, &i) && i.w == r.w && i.h == r.h);
            }
            EXPECT_TRUE(inside) << c.what << ": every rectangle stays covered";
        }
    }
}

}  // namespace
