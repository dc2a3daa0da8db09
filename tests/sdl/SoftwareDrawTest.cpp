// The software renderer's shortcuts: textures fitted once to their drawn size instead of being
// scaled on every copy, and cards hidden under an identical card left out. Both must leave the
// frame as it was.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "SdlTestSupport.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/sdl/SdlDrawer.h"
#include "backends/sdl/SdlSystem.h"
#include "backends/sdl/SdlText.h"
#include "backends/sdl/SdlTextureCache.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "engine/Engine.h"
#include "frontend/DeckPreviewScene.h"
#include "match/GameScene.h"
#include "platform/GameObject.h"
#include "platform/RandomSource.h"
#include "platform/Scene.h"

namespace {

// Frees its surface when it goes out of scope; null is allowed. Two holders of one surface would
// free it twice, so it must not be copied. Drawn keeps it in place and is itself passed by
// pointer.
struct SurfaceHolder {
    SDL_Surface* s = nullptr;
    ~SurfaceHolder() {
        if (s != nullptr) {
            SDL_FreeSurface(s);
        }
    }
};

struct FrameDiff {
    int maxChannel = 0;    // largest difference of one colour channel
    long long pixels = 0;  // pixels that differ at all
};

// Compares over the size of `a`, so `b` must be at least as large, and both must have four bytes
// per pixel. Only bytes 0 to 2 are read: in ARGB8888 on a little-endian machine those are blue,
// green and red, and alpha is left out.
FrameDiff Compare(SDL_Surface* a, SDL_Surface* b) {
    FrameDiff d;
    for (int y = 0; y < a->h; ++y) {
        // Rows are stepped by pitch, as a surface may pad its rows beyond four bytes per pixel.
        const auto* ra =
            static_cast<const Uint8*>(a->pixels) + static_cast<std::ptrdiff_t>(y) * a->pitch;
        const auto* rb =
            static_cast<const Uint8*>(b->pixels) + static_cast<std::ptrdiff_t>(y) * b->pitch;
        for (int x = 0; x < a->w; ++x) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                worst = std::max(worst, std::abs(ra[x * 4 + c] - rb[x * 4 + c]));
            }
            d.maxChannel = std::max(d.maxChannel, worst);
            // A pixel counts once however many channels differ: differences of 0, 2 and 5 give a
            // worst of 5 and add one pixel.
            d.pixels += worst > 0 ? 1 : 0;
        }
    }
    return d;
}

struct Drawn {
    SurfaceHolder frame;
    std::size_t textures = 0;
};

// Draws `frames` frames of a scene on a fresh off-screen backend; the last frame and the number
// of textures made.
std::unique_ptr<Drawn> DrawScene(int w, int h, bool fitting,
                                 const std::function<void(Scene&)>& build, int frames = 3,
                                 float dt = 1.0f / 60.0f, bool tinting = true) {
    auto backend = MakeOffscreenBackend(w, h);
    if (!backend) {
        return nullptr;
    }
    // Both switches are set before the scene is loaded, so the whole run is drawn under one
    // setting.
    backend->Textures().SetFitting(fitting);
    backend->Textures().SetTinting(tinting);
    Engine engine(*backend);
    engine.Registry().Register("S", build);
    engine.LoadScene("S");
    // Several frames are needed for the shortcuts to show: a fitted copy is made only when its
    // size is asked in a second frame in a row, a tinted one at the second asking. With the
    // default of 3, the last frame can be drawn from copies.
    for (int i = 0; i < frames; ++i) {
        engine.Frame(dt);
    }
    auto drawn = std::make_unique<Drawn>();
    // The pixels and the count are taken while the backend still lives, as it ends with this
    // function. The holder owns the surface from here on.
    drawn->frame.s = backend->Window().ReadPixels();
    drawn->textures = backend->Textures().Count();
    return drawn;
}

// The match table with its own services, so that two runs deal alike.
std::function<void(Scene&)> Table() {
    // The builder hands out bare pointers to these, so the lambda's shared_ptr keeps them alive as
    // long as the builder. Each call of Table() starts again from seed 3; running one builder
    // twice would instead go on with the same random source.
    struct Services {
        MemoryPreferenceStore store;
        SeededRandom random{3};
    };
    auto services = std::make_shared<Services>();
    return [services](Scene& s) {
        SceneController::Services match;
        match.store = &services->store;
        match.random = &services->random;
        BuildGameScene(s, match);
    };
}

std::function<void(Scene&)> Preview() {
    return [](Scene& s) { DeckPreviewScene::Build(s, {}); };
}

TEST(SoftwareDrawTest, FittedTexturesDrawTheSameFrameAsScalingEveryCopy) {
    struct Case {
        int w;
        int h;
        // A maker of builders rather than a builder: it is called once for each run, so the scaled
        // and the fitted table both get an empty store and a newly seeded generator.
        std::function<std::function<void(Scene&)>()> scene;
        int frames;
    };
    // The table after its deal: the cloth larger than the screen, piles, shadows, buttons.
    for (const Case& c : {Case{1136, 640, Preview, 3}, Case{1920, 1080, Preview, 3},
                          Case{1001, 777, Preview, 3}, Case{1920, 1080, Table, 100}}) {
        // Long frames: ten seconds of the table are well past its deal.
        auto scaled = DrawScene(c.w, c.h, false, c.scene(), c.frames, 0.1f);
        auto fitted = DrawScene(c.w, c.h, true, c.scene(), c.frames, 0.1f);
        ASSERT_TRUE(scaled && scaled->frame.s);
        ASSERT_TRUE(fitted && fitted->frame.s);
        // Proves that the shortcut was really taken. Without it, two frames both drawn by plain
        // scaling would pass the comparison below.
        EXPECT_GT(fitted->textures, scaled->textures) << c.w << "x" << c.h << ": no fitted copies";
        FrameDiff d = Compare(scaled->frame.s, fitted->frame.s);
        // No tolerance here: a fitted copy has to give exactly the pixels that scaling on every
        // copy gives.
        EXPECT_EQ(d.pixels, 0) << c.w << "x" << c.h << ": " << d.pixels
                               << " pixels differ, by up to " << d.maxChannel;
    }
}

Vec2i SizeOf(SDL_Texture* t) {
    Vec2i size;
    SDL_QueryTexture(t, nullptr, nullptr, &size.x, &size.y);
    return size;
}

TEST(SdlTextureCacheTest, AFittedCopyIsMadeForASizeAskedInTwoFramesInARow) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    // A cache of the test's own on the backend's renderer. It is declared after the backend and so
    // destroyed before it, as SDL textures must not outlive their renderer.
    SdlTextureCache cache(backend->Window().Renderer(), assets);
    EXPECT_TRUE(cache.Fitting()) << "on by default with the software renderer";
    const char* card = "Images/Cards/3B";

    cache.BeginFrame();
    SDL_Texture* raster = cache.Get(card, 124, 187);
    ASSERT_NE(raster, nullptr);
    // The test needs a raster that differs from the drawn height of 186; otherwise SizeOf could
    // not tell a fitted copy from the raster.
    ASSERT_NE(SizeOf(raster).y, 186) << "the raster's own size is rounded up";
    // The first pair of numbers is the size the raster is looked up by, the same as in Get; the
    // second is the size it is drawn at.
    EXPECT_EQ(cache.GetFitted(card, 124, 187, 123, 186), raster) << "first frame: the raster";
    cache.BeginFrame();
    SDL_Texture* fitted = cache.GetFitted(card, 124, 187, 123, 186);
    ASSERT_NE(fitted, raster);
    EXPECT_EQ(SizeOf(fitted).x, 123);
    EXPECT_EQ(SizeOf(fitted).y, 186);
    cache.BeginFrame();
    EXPECT_EQ(cache.GetFitted(card, 124, 187, 123, 186), fitted) << "kept";
    EXPECT_EQ(cache.Get(card, 124, 187), raster) << "the raster stays as it was";

    // A scale tween asks for a new size in every frame: no copies are made for it.
    std::size_t before = cache.Count();
    // Each height comes up in one frame only, so no size is asked twice in a row. At h = 150 the
    // width is 150 * 123 / 186 = 99, and a raster for 100 x 151 is asked for a drawn size of 99 x
    // 150.
    for (int h = 150; h < 180; ++h) {
        cache.BeginFrame();
        SDL_Texture* t = cache.GetFitted(card, h * 123 / 186 + 1, h + 1, h * 123 / 186, h);
        // A height other than h shows that a raster came back and not a copy fitted to this frame.
        EXPECT_NE(SizeOf(t).y, h) << h;
    }
    // Thirty sizes may add two textures at most, so neighbouring sizes have to share a raster.
    EXPECT_LE(cache.Count(), before + 2) << "only rasters of the tween's sizes";

    cache.SetFitting(false);
    cache.BeginFrame();
    cache.GetFitted(card, 100, 151, 99, 150);
    cache.BeginFrame();
    // This is the second frame in a row for 99 x 150, which would bring a fitted copy if fitting
    // were on. The raster's size has to come back instead.
    EXPECT_EQ(SizeOf(cache.GetFitted(card, 100, 151, 99, 150)), SizeOf(cache.Get(card, 100, 151)));
}

TEST(SdlTextureCacheTest, ATintedCopyIsMadeTheSecondTimeATintIsAsked) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlTextureCache cache(backend->Window().Renderer(), assets);
    SDL_Texture* glow = cache.Get("Images/Glow", 163, 226);
    ASSERT_NE(glow, nullptr);
    const SDL_Color gold{191, 166, 77, 255};

    // Askings are counted without regard to frames: no BeginFrame comes between this call and the
    // next, and yet the second one makes the copy.
    EXPECT_EQ(cache.GetTinted(glow, gold), nullptr) << "asked once: tinted on every copy";
    SDL_Texture* tinted = cache.GetTinted(glow, gold);
    ASSERT_NE(tinted, nullptr);
    EXPECT_NE(tinted, glow);
    EXPECT_EQ(SizeOf(tinted), SizeOf(glow));
    EXPECT_EQ(cache.OpaqueInset(tinted), cache.OpaqueInset(glow));
    EXPECT_EQ(cache.GetTinted(glow, gold), tinted) << "kept";
    // One step in red, 190 for 191, is a tint of its own with its own first asking; near tints are
    // not merged.
    EXPECT_EQ(cache.GetTinted(glow, {190, 166, 77, 255}), nullptr) << "another tint";
    EXPECT_EQ(cache.GetTinted(tinted, gold), nullptr) << "a copy is tinted from its raster only";

    // A fade asks for a new tint in every frame: it makes no copies.
    std::size_t before = cache.Count();
    // A hundred greys, from 100 to 199, each asked once, so each stays at its first asking and
    // gets null.
    for (int v = 100; v < 200; ++v) {
        auto c = static_cast<Uint8>(v);
        EXPECT_EQ(cache.GetTinted(glow, {c, c, c, 255}), nullptr);
    }
    EXPECT_EQ(cache.Count(), before);

    cache.SetTinting(false);
    // Even the copy already made is held back while tinting is off, so the caller falls back to
    // tinting on every copy.
    EXPECT_EQ(cache.GetTinted(glow, gold), nullptr);
    cache.SetTinting(true);
    EXPECT_EQ(cache.GetTinted(nullptr, gold), nullptr) << "not one of the cache's textures";
}

// Bytes of the raster a fresh cache makes for an image at w x h.
std::size_t RasterBytes(SDL_Renderer* renderer, const char* path, int w, int h) {
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlTextureCache cache(renderer, assets);
    cache.Get(path, w, h);
    // Nothing else was asked of this cache, so its total is the cost of one raster. The tests
    // below derive their limits from it and need no fixed byte count.
    return cache.Bytes();
}

// Lookups are remembered between frames: what they hand out must still be in the cache, and
// using it must count as a use.
TEST(SdlTextureCacheTest, ARememberedLookupNeverHandsOutATextureThatLeftTheCache) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    SDL_Renderer* renderer = backend->Window().Renderer();
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    const char* a = "Images/Cards/3B";
    const char* b = "Images/Cards/4B";
    const char* c = "Images/Cards/5B";
    // The three cards are asked at one size and so are taken to cost the same. If one costs
    // 100,000 bytes, the limit of one * 5 / 2 is 250,000: two fit, and a third would make 300,000.
    std::size_t one = RasterBytes(renderer, a, 124, 187);
    ASSERT_GT(one, 0u);
    struct Case {
        const char* what;
        std::function<SDL_Texture*(SdlTextureCache&, const char*)> look;
    };
    // Three ways to look up a card, each making a single texture for it, as the count of 1 after
    // Clear confirms. The limit for two rasters relies on that.
    const std::vector<Case> cases = {
        {"raster", [](SdlTextureCache& k, const char* p) { return k.Get(p, 124, 187); }},
        {"fitted raster",
         [](SdlTextureCache& k, const char* p) { return k.GetFitted(p, 124, 187, 127, 192); }},
        {"unfitted", [](SdlTextureCache& k, const char* p) {
             // Set again on each lookup, which changes nothing after the first; every case has its
             // own cache, so the switch does not leak into another.
             k.SetFitting(false);
             return k.GetFitted(p, 124, 187, 123, 186);
         }}};
    for (const Case& t : cases) {
        // Room for two rasters, not three.
        SdlTextureCache cache(renderer, assets, one * 5 / 2);
        // The only BeginFrame of a case. All its lookups fall in one frame, so GetFitted never
        // reaches the second frame that would make a copy and disturb the counts.
        cache.BeginFrame();
        SDL_Texture* first = t.look(cache, a);
        ASSERT_NE(first, nullptr) << t.what;
        ASSERT_EQ(t.look(cache, a), first) << t.what;
        t.look(cache, b);
        // This puts a ahead of b in order of use. A remembered lookup that skipped the bookkeeping
        // would leave a as the oldest, and the card c would push it out.
        EXPECT_EQ(t.look(cache, a), first) << t.what << ": a is used again";
        std::size_t destroyed = cache.Destroyed();
        t.look(cache, c);
        EXPECT_EQ(cache.Destroyed(), destroyed + 1) << t.what;
        EXPECT_EQ(t.look(cache, a), first)
            << t.what << ": b went, as a was used after it (" << cache.Count() << " kept)";
        // The lookup of a destroyed nothing more, so it was found and not made again at the cost
        // of another texture.
        EXPECT_EQ(cache.Destroyed(), destroyed + 1) << t.what;

        // Clear has to drop the remembered lookups too, or the next one would return a destroyed
        // texture. The result is not compared with `first`, since a new texture may get the old
        // address; the count and the inset are checked instead.
        cache.Clear();
        SDL_Texture* again = t.look(cache, a);
        ASSERT_NE(again, nullptr) << t.what;
        EXPECT_EQ(cache.Count(), 1u) << t.what << ": made anew after a clear";
        // An inset of 0 or more is taken as the sign that the cache knows this texture.
        EXPECT_GE(cache.OpaqueInset(again), 0) << t.what << ": one of the cache's textures";
        t.look(cache, b);
        t.look(cache, c);  // a goes
        std::size_t before = cache.Destroyed();
        // After a, b, c only b and c are left. Making a again passes the limit once more and
        // pushes out b, the older of the two, which is how the test sees that a was really gone.
        SDL_Texture* back = t.look(cache, a);
        EXPECT_GT(cache.Destroyed(), before) << t.what << ": a was made again, b went";
        EXPECT_GE(cache.OpaqueInset(back), 0) << t.what;
    }
}

TEST(SdlTextureCacheTest, RememberedFittedAndTintedCopiesGoWithTheirTextures) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    SDL_Renderer* renderer = backend->Window().Renderer();
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    const char* card = "Images/Cards/3B";
    std::size_t one = RasterBytes(renderer, card, 124, 187);
    // The raster and its fitted copy fit; a third texture pushes out the oldest.
    SdlTextureCache cache(renderer, assets, one * 5 / 2);
    cache.BeginFrame();
    cache.GetFitted(card, 124, 187, 123, 186);
    cache.BeginFrame();
    SDL_Texture* fitted = cache.GetFitted(card, 124, 187, 123, 186);
    ASSERT_EQ(SizeOf(fitted).y, 186);
    cache.BeginFrame();
    // Uses the remembered copy and leaves its raster as the least recently used, so the raster is
    // the one to go when the next card comes in.
    ASSERT_EQ(cache.GetFitted(card, 124, 187, 123, 186), fitted);
    EXPECT_EQ(cache.Count(), 2u);
    std::size_t destroyed = cache.Destroyed();
    cache.Get("Images/Cards/4B", 124, 187);
    EXPECT_EQ(cache.Destroyed(), destroyed + 1) << "the raster went, its copy stays";
    cache.BeginFrame();
    // Making the raster again pushes out the copy: the raster is drawn until a copy is made.
    SDL_Texture* after = cache.GetFitted(card, 124, 187, 123, 186);
    EXPECT_GE(cache.OpaqueInset(after), 0) << "one of the cache's textures";
    // With the size now asked in two frames in a row, a fitted copy is due again, so the height
    // must be back at 186.
    cache.BeginFrame();
    after = cache.GetFitted(card, 124, 187, 123, 186);
    EXPECT_EQ(SizeOf(after).y, 186);
    EXPECT_GE(cache.OpaqueInset(after), 0);

    const SDL_Color gold{191, 166, 77, 255};
    // A second cache with the same limit but no textures yet, so the first half of the test cannot
    // affect what is pushed out here.
    SdlTextureCache tints(renderer, assets, one * 5 / 2);
    SDL_Texture* face = tints.Get(card, 124, 187);
    // The first asking only counts and returns null; the copy comes from the next call.
    tints.GetTinted(face, gold);
    SDL_Texture* tinted = tints.GetTinted(face, gold);
    ASSERT_NE(tinted, nullptr);
    ASSERT_EQ(tints.GetTinted(face, gold), tinted);
    EXPECT_EQ(tints.GetTinted(face, {gold.r, gold.g, 78, 255}), nullptr) << "another tint";
    // Order matters: using the face after its tinted copy makes the copy the oldest, so the next
    // card pushes out the copy and not the face.
    ASSERT_EQ(tints.Get(card, 124, 187), face);
    tints.Get("Images/Cards/4B", 124, 187);  // the tinted copy, used least recently, goes
    ASSERT_EQ(tints.Get(card, 124, 187), face) << "the face stays";
    // The count of askings went with the copy. If the old one were still remembered, this call
    // would return a destroyed texture.
    EXPECT_EQ(tints.GetTinted(face, gold), nullptr) << "the copy is gone: asked once again";
    SDL_Texture* remade = tints.GetTinted(face, gold);
    ASSERT_NE(remade, nullptr);
    EXPECT_GE(tints.OpaqueInset(remade), 0);
}

// Tinted sprites over the cloth and a card, see-through or not, a turned one among them: drawn
// from tinted copies they look as tinted on every copy, up to the rounding of SDL's blenders.
TEST(SoftwareDrawTest, TintedCopiesDrawLikeTintingEveryCopy) {
    auto scene = [](Scene& s) {
        GameObject& cam = s.CreateObject("cam");
        cam.GetCamera().isMain = true;
        // Half the view's height in world units: 3 units on 300 pixels make 100 pixels per unit,
        // so a card of 1.23 x 1.86 is drawn at 123 x 186.
        cam.GetCamera().orthographicSize = 1.5f;
        cam.GetCamera().clearColor = Color{0.1f, 0.4f, 0.2f, 1.0f};
        struct Sprite {
            const char* path;
            Vec2 size;
            Vec3 at;
            Color tint;
            float rotation;
        };
        // Four pictures, each with a tint other than white, so each needs a copy of its own. That
        // gives the 4 extra textures expected below.
        const Sprite sprites[] = {
            {"Images/Cards/7O", {1.23f, 1.86f}, {0.0f, 0.0f, 0.0f}, {0.6f, 0.6f, 0.6f, 1.0f}, 0},
            {"Images/Glow", {1.63f, 2.26f}, {0.1f, 0.0f, 0.0f}, {0.75f, 0.65f, 0.3f, 1.0f}, 0},
            {"Images/Cards/2C", {1.23f, 1.86f}, {1.0f, 0.3f, 0.0f}, {0.9f, 0.5f, 0.5f, 0.6f}, 0},
            {"Images/Cards/3E", {1.23f, 1.86f}, {-1.0f, 0.3f, 0.0f}, {0.5f, 0.9f, 0.5f, 1.0f}, 20},
        };
        int order = 0;
        for (const Sprite& sp : sprites) {
            GameObject& o = s.CreateObject("sprite");
            o.sprite = s.LoadSprite(sp.path);
            o.size = sp.size;
            o.position = sp.at;
            o.color = sp.tint;
            o.rotation = sp.rotation;
            o.sortingOrder = order++;
        }
    };
    // Fitting is on in both runs and only the last argument differs, so a difference between the
    // frames comes from tinting alone.
    auto each = DrawScene(400, 300, true, scene, 3, 1.0f / 60.0f, false);
    auto copies = DrawScene(400, 300, true, scene, 3, 1.0f / 60.0f, true);
    ASSERT_TRUE(each && each->frame.s && copies && copies->frame.s);
    EXPECT_GE(copies->textures, each->textures + 4) << "a tinted copy of each sprite";
    FrameDiff d = Compare(each->frame.s, copies->frame.s);
    // Only the size of the difference is limited, to 3 steps of 255 in a channel, not how many
    // pixels differ: tinting first and blending later rounds at other points than doing both in
    // one copy.
    EXPECT_LE(d.maxChannel, 3) << d.pixels << " pixels differ";
}

// A window's software renderer draws into the window's own pixel format: opaque pictures (the
// cloth) are kept in it, so copying them converts nothing; the frame is the same as off-screen.
TEST(SoftwareDrawTest, OpaquePicturesTakeTheWindowsFormatAndDrawTheSame) {
    // SDL picks its video driver when video starts, so this has to come first.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlSystem sdl;
    constexpr int kW = 568;
    constexpr int kH = 320;
    SDL_Window* window = SDL_CreateWindow("t", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* onScreen = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(onScreen, nullptr) << SDL_GetError();
    Uint32 screenFormat = SDL_GetWindowSurface(window)->format->format;
    SDL_Surface* offTarget =
        SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* offScreen = SDL_CreateSoftwareRenderer(offTarget);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");

    // The headless engine only supplies the draw list. Both renderers draw that same list, so the
    // two frames can differ only through the drawing itself.
    HeadlessBackend headless({kW, kH});
    Engine engine(headless);
    auto table = Table();
    engine.Registry().Register("GameScene", table);
    engine.LoadScene("GameScene");
    for (int i = 0; i < 3; ++i) {
        engine.Frame(i == 0 ? 0.0f : 10.0f);  // the deal is over
    }
    std::vector<SDL_Surface*> frames;
    for (SDL_Renderer* r : {onScreen, offScreen}) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        // Textures belong to the renderer that made them, so each renderer gets its own cache and
        // text. They are destroyed at the end of each round, before the renderers are.
        SdlTextureCache cache(r, assets);
        SdlText text(r);
        SdlDrawer drawer(r, cache, text);
        if (r == onScreen) {
            Uint32 format = 0;
            SDL_QueryTexture(cache.Get("Images/Felt", kW, kH), &format, nullptr, nullptr, nullptr);
            EXPECT_EQ(format, screenFormat) << "the cloth";
            SDL_QueryTexture(cache.Get("Images/Cards/7O", 62, 93), &format, nullptr, nullptr,
                             nullptr);
            EXPECT_EQ(format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888)) << "a card";
        }
        for (int i = 0; i < 3; ++i) {
            cache.BeginFrame();
            drawer.Prefetch(engine.LastDrawList());
            drawer.Draw(engine.LastDrawList(), 0.0);
        }
        SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
        // Read before any SDL_RenderPresent, after which the back buffer's content is undefined.
        // Both are converted to ARGB8888, so Compare meets one byte order whatever the targets
        // use.
        SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
        frames.push_back(shot);
    }
    FrameDiff d = Compare(frames[0], frames[1]);
    EXPECT_EQ(d.pixels, 0) << "up to " << d.maxChannel;
    for (SDL_Surface* f : frames) {
        SDL_FreeSurface(f);
    }
    // SDL_CreateSoftwareRenderer does not take over its surface, so the renderer goes first and
    // its target is freed after it.
    SDL_DestroyRenderer(offScreen);
    SDL_FreeSurface(offTarget);
    SDL_DestroyRenderer(onScreen);
    SDL_DestroyWindow(window);
}

// A pile of one picture: only the top card is seen, and the frame is the one of that card alone.
// A see-through top card or a card that peeks out still shows the cards below.
TEST(SoftwareDrawTest, CardsUnderAnIdenticalCardAreLeftOut) {
    struct Case {
        const char* name;
        float topAlpha;
        float offset;  // of the lower cards, in world units (100 pixels each)
        bool sameAsOneCard;
    };
    auto scene = [](int cards, float topAlpha, float offset) {
        return [=](Scene& s) {
            GameObject& cam = s.CreateObject("cam");
            cam.GetCamera().isMain = true;
            cam.GetCamera().orthographicSize = 1.5f;
            cam.GetCamera().clearColor = Color{0.1f, 0.4f, 0.2f, 1.0f};
            for (int i = 0; i < cards; ++i) {
                GameObject& c = s.CreateObject("card");
                c.sprite = s.LoadSprite("Images/Cards/Back");
                c.size = {1.23f, 1.86f};
                // The last card is the top one and lies at the centre; the others are shifted by
                // the offset. With one card it is the top itself, which makes the reference
                // picture.
                bool top = i == cards - 1;
                c.position = {top ? 0.0f : offset, 0.0f, 0.0f};
                c.color.a = top ? topAlpha : 1.0f;
                c.sortingOrder = i;
            }
        };
    };
    for (const Case& c :
         {Case{"a pile", 1.0f, 0.0f, true}, Case{"a see-through top card", 0.5f, 0.0f, false},
          Case{"a card peeking out", 1.0f, 0.01f, false}}) {
        auto one = DrawScene(400, 300, true, scene(1, c.topAlpha, 0.0f));
        // Five cards lie under the top one. An offset of 0.01 units is one pixel, so they show as
        // a strip one pixel wide and up to 186 high, enough for the 100 differing pixels asked
        // below.
        auto pile = DrawScene(400, 300, true, scene(6, c.topAlpha, c.offset));
        ASSERT_TRUE(one && one->frame.s && pile && pile->frame.s);
        FrameDiff d = Compare(one->frame.s, pile->frame.s);
        if (c.sameAsOneCard) {
            // Exact equality also covers the rim: where a card's edge is partly see-through, six
            // cards drawn over each other would come out denser than one.
            EXPECT_EQ(d.pixels, 0) << c.name << ": up to " << d.maxChannel;
        } else {
            EXPECT_GT(d.pixels, 100) << c.name;
        }
    }
}

}  // namespace
