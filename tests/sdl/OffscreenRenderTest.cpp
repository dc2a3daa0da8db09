/*
 * Draws into an offscreen backend and judges the result by its pixels; further tests check the
 * camera mapping, the texture cache and the card pictures directly. The deck preview tests share
 * one path: ShootDeckPreview saves a frame as PNG, the file is loaded back, ScreenOf plays the
 * scene again to find where a card lies, and PixelAt reads the colour there. Both helpers must get
 * the same options and backend, or the point would not match the picture. Several cache tests
 * compare texture pointers to tell a reused raster from a new one.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <set>
#include <tuple>

#include "SdlTestSupport.h"
#include "backends/sdl/SdlDrawer.h"
#include "backends/sdl/SdlTextureCache.h"
#include "engine/Engine.h"
#include "frontend/DeckPreviewScene.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace fs = std::filesystem;

namespace {

// Channels run from 0 to 255, so pure white sums to 765 over r, g and b. The limits of 700 and 600
// used below refer to that sum.
struct Rgba {
    int r, g, b, a;
};

// Frees the surface when it goes.
struct SurfaceHolder {
    SDL_Surface* s = nullptr;
    ~SurfaceHolder() {
        if (s != nullptr) {
            SDL_FreeSurface(s);
        }
    }
};

// Rows start pitch bytes apart, which can be more than the width times the pixel size. SDL_GetRGBA
// then undoes the surface's channel order, so callers need not know it. x and y must lie inside
// the surface.
Rgba PixelAt(SDL_Surface* s, int x, int y) {
    Uint32 px = 0;
    auto* row = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    std::memcpy(&px, row + x * s->format->BytesPerPixel, sizeof px);
    Uint8 r, g, b, a;
    SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

// Sum of the channel differences without alpha, from 0 for equal colours to 765 for black against
// white. White against (20, 100, 40) gives 235 + 155 + 215 = 605.
int Distance(Rgba a, Rgba b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Runs the deck preview for two frames and writes the second as PNG; the screen pixel of the
// world point `probe` (origin bottom left) is returned through `probePixel`.
void ShootDeckPreview(SdlBackend& backend, const fs::path& file, DeckPreviewOptions options) {
    Engine engine(backend);
    // Registering comes before loading, which asks for the scene by name. The options are captured
    // by value, so the stored builder does not depend on the caller's copy.
    engine.Registry().Register(DeckPreviewScene::kName,
                               [options](Scene& s) { DeckPreviewScene::Build(s, options); });
    engine.LoadScene(DeckPreviewScene::kName);
    engine.Frame(1.0f / 60.0f);
    // Asked for between the two frames, so the file shows the second one, after the scene has had
    // a full frame to settle.
    backend.CaptureNextFrame(file);
    engine.Frame(1.0f / 60.0f);
}

// Screen position (SDL pixels, top left origin) of a named object of the deck preview.
SDL_Point ScreenOf(SdlBackend& backend, const std::string& objectName, DeckPreviewOptions options,
                   Vec2 offset = {}) {
    // Runs an engine of its own on the same backend, so positions come from a fresh copy of the
    // scene after one frame. A match with a saved picture rests on equal options giving an equal
    // layout.
    Engine engine(backend);
    engine.Registry().Register(DeckPreviewScene::kName,
                               [options](Scene& s) { DeckPreviewScene::Build(s, options); });
    engine.LoadScene(DeckPreviewScene::kName);
    engine.Frame(1.0f / 60.0f);
    Scene* scene = engine.CurrentScene();
    GameObject* o = scene->Find(objectName);
    if (o == nullptr) {
        // Marks the test as failed without leaving it; the returned corner is a valid pixel, so
        // the caller can go on.
        ADD_FAILURE() << "no object " << objectName;
        return {0, 0};
    }
    Vec2 p = scene->WorldToScreen(o->position.xy() + offset);
    // WorldToScreen counts y from the bottom, a surface from the top. On a screen 640 high, y 0
    // becomes row 639 and y 320 becomes row 319.
    return {static_cast<int>(p.x), backend.ScreenSize().y - 1 - static_cast<int>(p.y)};
}

TEST(OffscreenRenderTest, ScreenshotShowsCardsOnTheFelt) {
    auto backend = MakeOffscreenBackend();
    ASSERT_TRUE(backend);
    TempDir tmp;
    fs::path file = tmp.Path() / "shot.png";
    ShootDeckPreview(*backend, file, {});
    ASSERT_TRUE(backend->CaptureDone()) << backend->CaptureError();

    SurfaceHolder shot{IMG_Load(file.string().c_str())};
    ASSERT_NE(shot.s, nullptr) << IMG_GetError();
    EXPECT_EQ(shot.s->w, 1136);
    EXPECT_EQ(shot.s->h, 640);

    // Inside the white face of the 4 of oros, between its coins, and on the felt below it.
    SDL_Point face = ScreenOf(*backend, DeckPreviewScene::ObjectName("4O"), {}, {0.0f, 0.0f});
    SDL_Point felt = ScreenOf(*backend, DeckPreviewScene::ObjectName("4O"), {}, {0.0f, -0.62f});
    Rgba f = PixelAt(shot.s, face.x, face.y);
    Rgba g = PixelAt(shot.s, felt.x, felt.y);
    EXPECT_GT(f.r, 235);
    EXPECT_GT(f.g, 235);
    EXPECT_GT(f.b, 220);
    EXPECT_GT(g.g, g.r + 30) << "felt should be green";
    EXPECT_GT(Distance(f, g), 200);

    std::set<Uint32> colours;
    for (int y = 0; y < shot.s->h; y += 7) {
        for (int x = 0; x < shot.s->w; x += 7) {
            Rgba p = PixelAt(shot.s, x, y);
            colours.insert(static_cast<Uint32>(p.r << 16 | p.g << 8 | p.b));
        }
    }
    EXPECT_GT(colours.size(), 500u) << "a blank or flat frame";
}

TEST(OffscreenRenderTest, PlayersOwnFaceReplacesTheBuiltInOne) {
    TempDir data;
    fs::path cards = data.Path() / "deck" / "Images" / "Cards";
    fs::create_directories(cards);
    {
        // SDL is needed here just to write the picture. The block ends this object's life before
        // the backend is made, and the holder, declared later, frees its surface first.
        SdlSystem sdl;
        ASSERT_TRUE(sdl.Ok());
        SurfaceHolder magenta{
            SDL_CreateRGBSurfaceWithFormat(0, 60, 90, 32, SDL_PIXELFORMAT_RGBA32)};
        SDL_FillRect(magenta.s, nullptr, SDL_MapRGBA(magenta.s->format, 255, 0, 255, 255));
        ASSERT_EQ(IMG_SavePNG(magenta.s, (cards / "4O.png").string().c_str()), 0);
    }
    auto backend = MakeOffscreenBackend(1136, 640, data.Path());
    ASSERT_TRUE(backend);
    TempDir tmp;
    ShootDeckPreview(*backend, tmp.Path() / "shot.png", {});
    ASSERT_TRUE(backend->CaptureDone()) << backend->CaptureError();
    SurfaceHolder shot{IMG_Load((tmp.Path() / "shot.png").string().c_str())};
    ASSERT_NE(shot.s, nullptr);

    SDL_Point own = ScreenOf(*backend, DeckPreviewScene::ObjectName("4O"), {});
    SDL_Point builtIn = ScreenOf(*backend, DeckPreviewScene::ObjectName("4C"), {});
    Rgba o = PixelAt(shot.s, own.x, own.y);
    EXPECT_GT(o.r, 240);
    EXPECT_LT(o.g, 20);
    EXPECT_GT(o.b, 240);
    Rgba b = PixelAt(shot.s, builtIn.x, builtIn.y);
    EXPECT_GT(b.g, 200) << "the 4 of copas keeps its built-in white face";
}

TEST(OffscreenRenderTest, ABrokenOrHugeOwnPictureFallsBackToTheBuiltInFace) {
    TempDir data;
    fs::path cards = data.Path() / "deck" / "Images" / "Cards";
    fs::create_directories(cards);
    std::ofstream(cards / "4O.png") << "this is not a picture";
    {
        // A real picture, but wider than any card picture may be: refused before decoding.
        SdlSystem sdl;
        SurfaceHolder wide{SDL_CreateRGBSurfaceWithFormat(0, 8200, 2, 32, SDL_PIXELFORMAT_RGBA32)};
        SDL_FillRect(wide.s, nullptr, SDL_MapRGBA(wide.s->format, 200, 0, 0, 255));
        ASSERT_EQ(IMG_SavePNG(wide.s, (cards / "4C.png").string().c_str()), 0);
    }
    auto backend = MakeOffscreenBackend(1136, 640, data.Path());
    ASSERT_TRUE(backend);
    TempDir tmp;
    ShootDeckPreview(*backend, tmp.Path() / "shot.png", {});
    ASSERT_TRUE(backend->CaptureDone()) << backend->CaptureError();
    SurfaceHolder shot{IMG_Load((tmp.Path() / "shot.png").string().c_str())};
    ASSERT_NE(shot.s, nullptr);
    for (const char* name : {"4O", "4C"}) {
        SDL_Point p = ScreenOf(*backend, DeckPreviewScene::ObjectName(name), {});
        Rgba c = PixelAt(shot.s, p.x, p.y);
        // A white face comes close to 765; the red of the wide picture would sum to only 200.
        EXPECT_GT(c.r + c.g + c.b, 700) << name << " shows the built-in white face";
    }
}

TEST(OffscreenRenderTest, LetterboxedCameraDrawsOnlyInsideItsViewport) {
    auto backend = MakeOffscreenBackend(1000, 400);
    ASSERT_TRUE(backend);
    Engine engine(*backend);
    engine.Registry().Register("Boxed", [](Scene& s) {
        GameObject& cam = s.CreateObject("Main Camera");
        cam.GetCamera().isMain = true;
        // Left edge, bottom edge, width and height as parts of the screen. On 1000 pixels that is
        // column 250 up to 750, so the points 240 and 760 lie just outside.
        cam.GetCamera().viewport = {0.25f, 0.0f, 0.5f, 1.0f};
        // Blue makes mistakes visible: a bar cleared by the camera would not be black, and a
        // viewport without the felt would show no green.
        cam.GetCamera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
        GameObject& wide = s.CreateObject("wide");
        wide.sprite = s.LoadSprite("Images/Felt");
        wide.size = {40.0f, 40.0f};  // far larger than the view
    });
    engine.LoadScene("Boxed");
    TempDir tmp;
    backend->CaptureNextFrame(tmp.Path() / "box.png");
    engine.Frame(1.0f / 60.0f);
    ASSERT_TRUE(backend->CaptureDone()) << backend->CaptureError();
    SurfaceHolder shot{IMG_Load((tmp.Path() / "box.png").string().c_str())};
    ASSERT_NE(shot.s, nullptr);
    for (int x : {5, 240, 760, 995}) {
        Rgba p = PixelAt(shot.s, x, 200);
        EXPECT_EQ(p.r + p.g + p.b, 0) << "bar at x " << x;
    }
    Rgba inside = PixelAt(shot.s, 500, 200);
    EXPECT_GT(inside.g, 60) << "the felt fills the viewport";
}

TEST(SdlDrawerViewTest, MapsWorldToPixelsThroughTheViewport) {
    struct Case {
        Rect viewport;
        Vec2i screen;
        float ortho;
        Vec2 world;
        Vec2 pixels;
    };
    // The orthographic size is half the view's height, so 640 pixels over 6.4 units make 100
    // pixels per unit, and (-5.68, 3.2) lands 568 left of and 320 above the centre, at (0, 0). At
    // 2272x1280 a unit is 200 pixels: (1, -1) gives (1136 + 200, 640 + 200). In the last case the
    // viewport starts at 240 and is 1920 wide, which puts its centre at 1200.
    const Case cases[] = {
        {{0, 0, 1, 1}, {1136, 640}, 3.2f, {0, 0}, {568, 320}},
        {{0, 0, 1, 1}, {1136, 640}, 3.2f, {-5.68f, 3.2f}, {0, 0}},
        {{0, 0, 1, 1}, {2272, 1280}, 3.2f, {1.0f, -1.0f}, {1336, 840}},
        // letterbox bars top and bottom: viewport (0, 0.21875, 1, 0.5625) on 1080 x 1080
        {{0, 0.21875f, 1, 0.5625f}, {1080, 1080}, 3.2f, {0, 3.2f}, {540, 236.25f}},
        // bars left and right
        {{0.1f, 0, 0.8f, 1}, {2400, 1080}, 3.2f, {0, 0}, {1200, 540}},
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.viewport = c.viewport;
        cam.orthographicSize = c.ortho;
        SdlDrawer::View v = SdlDrawer::MakeView(cam, {0, 0}, c.screen);
        Vec2 p = v.ToPixels(c.world);
        EXPECT_NEAR(p.x, c.pixels.x, 0.01f);
        EXPECT_NEAR(p.y, c.pixels.y, 0.01f);
    }
}

TEST(SdlTextureCacheTest, BucketsNeverShrinkAndStayClose) {
    int previous = 0;
    for (int px = 1; px <= 5000; ++px) {
        int b = SdlTextureCache::Bucket(px);
        EXPECT_GE(b, px);
        EXPECT_GE(b, previous);
        // Rounding up may add four pixels or an eighth, whichever is more: 186 may become at most
        // 186 + 23 = 209. The two checks before this keep a raster from being smaller than asked
        // and a larger request from getting a smaller bucket.
        EXPECT_LE(b, px + std::max(4, px / 8)) << px;
        previous = b;
    }
    // A scale tween from 1.0 to 1.1 of a 186-pixel card needs only a few rasters.
    std::set<int> sizes;
    for (int px = 186; px <= 205; ++px) {
        sizes.insert(SdlTextureCache::Bucket(px));
    }
    EXPECT_LE(sizes.size(), 2u);
}

TEST(SdlTextureCacheTest, RastersCardsAtTheirShapeAndKeepsToItsBudget) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlTextureCache cache(backend->Window().Renderer(), assets, 2u << 20);
    auto natural = cache.NaturalSize("Images/Cards/12E");
    ASSERT_TRUE(natural);
    EXPECT_EQ(natural->w, 123);
    EXPECT_EQ(natural->h, 186);

    // Twice the natural size. The texture stays in the cache's hands: the test does not destroy
    // it, and a later call may return the same pointer.
    SDL_Texture* t = cache.Get("Images/Cards/12E", 246, 372);
    ASSERT_NE(t, nullptr);
    int w = 0;
    int h = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
    EXPECT_GE(h, 372);
    EXPECT_NEAR(static_cast<double>(w) / h, 123.0 / 186.0, 0.01);
    // A flip narrows the card: the raster keeps the full height, so no new texture is made.
    EXPECT_EQ(cache.Get("Images/Cards/12E", 40, 372), t);

    for (int size = 100; size < 1600; size += 100) {
        ASSERT_NE(cache.Get("Images/Cards/1B", size * 123 / 186, size), nullptr);
        // Allows the 2 MiB budget plus one raster of up to 1600 by 1100 at four bytes a pixel,
        // about 7 MB. A card 1500 high needs nearly 6 MB, more than the whole budget, and still
        // has to be returned for drawing.
        EXPECT_LE(cache.Bytes(), (2u << 20) + 1600u * 1100u * 4u);
    }
    EXPECT_LT(cache.Count(), 15u) << "old sizes are dropped";
    EXPECT_EQ(cache.Get("Images/NoSuchImage", 10, 10), nullptr);
    EXPECT_FALSE(cache.NaturalSize("../../etc/passwd"));
}

TEST(SdlTextureCacheTest, PicturesAreShrunkButNeverEnlarged) {
    TempDir tmp;
    fs::path cards = tmp.Path() / "deck" / "Images" / "Cards";
    fs::create_directories(cards);
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    for (auto [name, w, h] : {std::tuple{"1O", 1230, 1860}, std::tuple{"2O", 60, 90}}) {
        SurfaceHolder s{SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32)};
        SDL_FillRect(s.s, nullptr, SDL_MapRGBA(s.s->format, 10, 20, 200, 255));
        ASSERT_EQ(IMG_SavePNG(s.s, (cards / (std::string(name) + ".png")).string().c_str()), 0);
    }
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets", tmp.Path() / "deck");
    SdlTextureCache cache(backend->Window().Renderer(), assets);
    auto heightOf = [](SDL_Texture* t) {
        int w = 0;
        int h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        return h;
    };
    SDL_Texture* big = cache.Get("Images/Cards/1O", 123, 186);
    ASSERT_NE(big, nullptr);
    EXPECT_GE(heightOf(big), 186);
    // Up to 16 extra pixels are allowed because heights are rounded up to a bucket.
    EXPECT_LE(heightOf(big), 186 + 16);
    // At full size nothing is added: 1860 stays 1860, as rounding up would enlarge the picture.
    EXPECT_EQ(heightOf(cache.Get("Images/Cards/1O", 1230, 1860)), 1860);
    SDL_Texture* small = cache.Get("Images/Cards/2O", 246, 372);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(heightOf(small), 90);
}

TEST(CardArtTest, FacesAreOpaqueWithRoundedTransparentCorners) {
    SdlSystem sdl;
    ASSERT_TRUE(sdl.Ok());
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    std::vector<std::string> names = {"C", "Back"};
    for (const char* suit : {"O", "C", "E", "B"}) {
        for (int n = 1; n <= 12; ++n) {
            names.push_back(std::to_string(n) + suit);
        }
    }
    for (const std::string& name : names) {
        auto file = assets.ResolveImage("Images/Cards/" + name);
        ASSERT_TRUE(file) << name;
        SDL_RWops* rw = SDL_RWFromFile(file->string().c_str(), "rb");
        // Reads the svg straight at card size, past the cache. The loader leaves rw open, so it is
        // closed by hand right after.
        SurfaceHolder s{IMG_LoadSizedSVG_RW(rw, 123, 186)};
        SDL_RWclose(rw);
        ASSERT_NE(s.s, nullptr) << name;
        ASSERT_EQ(s.s->w, 123) << name;
        ASSERT_EQ(s.s->h, 186) << name;
        // Below 20 instead of 0, as smoothing may leave a trace of the rounded edge in the corner
        // pixel.
        EXPECT_LT(PixelAt(s.s, 0, 0).a, 20) << name << " top-left corner";
        EXPECT_LT(PixelAt(s.s, 122, 185).a, 20) << name << " bottom-right corner";
        EXPECT_EQ(PixelAt(s.s, 61, 4).a, 255) << name;
        // The face is white near its edge and carries a picture in its middle.
        Rgba edge = PixelAt(s.s, 3, 93);
        if (name != "Back") {
            EXPECT_GT(edge.r + edge.g + edge.b, 700) << name;
        }
        int inked = 0;
        // 42 rows by 28 columns make 1176 points in the middle of the card; more than 60 of them,
        // about one in twenty, must be darker than near-white.
        for (int y = 30; y < 156; y += 3) {
            for (int x = 20; x < 103; x += 3) {
                Rgba p = PixelAt(s.s, x, y);
                inked += (p.r + p.g + p.b < 600) ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 60) << name << " looks empty";
    }
}

}  // namespace

namespace {

TEST(SdlTextureCacheTest, AsyncModeDrawsANewSizeFromTheNearestUntilItIsReady) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlTextureCache cache(backend->Window().Renderer(), assets);
    // In this mode Get does not wait for a raster when another size of the picture can stand in.
    cache.SetAsync(true);

    cache.BeginFrame();
    SDL_Texture* small = cache.Get("Images/Cards/5E", 123, 186);
    ASSERT_NE(small, nullptr) << "an image without any raster is made at once";
    EXPECT_FALSE(cache.Deferred());
    // A larger size: the small raster stands in while the large one is made.
    EXPECT_EQ(cache.Get("Images/Cards/5E", 246, 372), small);
    EXPECT_TRUE(cache.Deferred());

    // Finish waits for the raster under way, so the next frame can count on it. Without this call
    // the result would depend on the speed of the background work.
    cache.Finish();
    cache.BeginFrame();
    SDL_Texture* large = cache.Get("Images/Cards/5E", 246, 372);
    EXPECT_NE(large, small);
    EXPECT_FALSE(cache.Deferred());
    int w = 0;
    int h = 0;
    SDL_QueryTexture(large, nullptr, nullptr, &w, &h);
    EXPECT_GE(h, 372);
    EXPECT_EQ(cache.Get("Images/Cards/5E", 123, 186), small) << "both sizes stay cached";
}

TEST(SdlTextureCacheTest, RequestedRastersAreMadeInTheBackgroundAndWaitedFor) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlTextureCache cache(backend->Window().Renderer(), assets);
    std::vector<std::string> faces;
    for (const char* suit : {"O", "C", "E", "B"}) {
        for (int n = 1; n <= 12; ++n) {
            faces.push_back(std::string("Images/Cards/") + std::to_string(n) + suit);
        }
    }
    for (const std::string& f : faces) {
        cache.Request(f, 123, 186);
        cache.Request(f, 123, 186);  // asked twice, made once
    }
    // Finish has not been called yet and async mode was not switched on, so Get itself has to wait
    // for a raster that is still being made.
    for (const std::string& f : faces) {
        SDL_Texture* t = cache.Get(f, 123, 186);
        ASSERT_NE(t, nullptr) << f;
        int w = 0;
        int h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        EXPECT_GE(h, 186) << f;
    }
    // 48 textures for 96 requests. The count is taken again after Finish, because a second copy
    // still on its way would show up only then.
    EXPECT_EQ(cache.Count(), faces.size());
    cache.Finish();
    EXPECT_EQ(cache.Count(), faces.size());
}

}  // namespace

namespace {

// The cloth fills its whole canvas: at every raster size, even one whose width was rounded up so
// that its last column is only partly covered, it is copied without blending. Cards, with their
// round corners, still blend. Rasters come in the renderer's own pixel format.
TEST(SdlTextureCacheTest, APictureThatFillsItsCanvasIsCopiedWithoutBlending) {
    auto backend = MakeOffscreenBackend(320, 240);
    ASSERT_TRUE(backend);
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlTextureCache cache(backend->Window().Renderer(), assets);
    struct Case {
        const char* path;
        int w;
        int h;
        SDL_BlendMode blend;
    };
    for (const Case& c : {Case{"Images/Felt", 1136, 640, SDL_BLENDMODE_NONE},
                          Case{"Images/Felt", 1937, 1097, SDL_BLENDMODE_NONE},
                          Case{"Images/Felt", 2045, 1152, SDL_BLENDMODE_NONE},
                          Case{"Images/Felt", 701, 395, SDL_BLENDMODE_NONE},
                          Case{"Images/Cards/Back", 212, 320, SDL_BLENDMODE_BLEND}}) {
        SDL_Texture* t = cache.Get(c.path, c.w, c.h);
        ASSERT_NE(t, nullptr) << c.path;
        // Starts as invalid, so a failed query cannot pass for SDL_BLENDMODE_NONE.
        SDL_BlendMode blend = SDL_BLENDMODE_INVALID;
        SDL_GetTextureBlendMode(t, &blend);
        EXPECT_EQ(blend, c.blend) << c.path << " at " << c.w << "x" << c.h;
        Uint32 format = 0;
        SDL_QueryTexture(t, &format, nullptr, nullptr, nullptr);
        EXPECT_EQ(format, SDL_PIXELFORMAT_ARGB8888) << SDL_GetPixelFormatName(format);
    }
}

}  // namespace
