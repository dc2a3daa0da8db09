/*
 * Checks how the match camera fits windows of different shapes, with the letterbox setting on and
 * off. With it on, the viewport shrinks to the layout's own proportions and a second camera,
 * BackgroundCam, exists only while there are bars to paint; with it off, the viewport stays full
 * and the orthographic size must take in the whole layout. Each case stores the setting and sizes
 * the window before opening the match, then reads the camera after a frame or more. The last test
 * opens several matches side by side to show that they share no camera state.
 */
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "match/MatchFixture.h"

namespace {

using GameState = SceneController::GameState;

Camera& MainCamera(MatchFixture& f) {
    return *f.driver.CurrentScene()->MainCamera();
}

// The setting and the window size go in before the match opens, so the first fit already uses
// them; a later Resize is what exercises refitting.
void Open(MatchFixture& f, Vec2i screen, int letterbox) {
    f.store.SetInt(SettingsKeys::AspectRatio, letterbox);
    f.driver.Resize(screen);
    f.Open();
    f.Frames(1);
}

// The viewport is in fractions of the window, from 0 to 1, and bars tells whether BackgroundCam
// must exist.
struct Fit {
    Vec2i screen;
    Rect viewport;
    bool bars;
};

TEST(TableFitTest, LetterboxingOnKeepsTheTablesShapeBetweenBlackBars) {
    // The wide table's proportion is 1.775. A 2400x1080 window is about 2.222, so the view takes
    // 0.799 of its width and leaves about 0.101 on each side; 1600x1200 is about 1.333, so the
    // view takes 0.751 of its height.
    const float wide = 1.775f / (2400.0f / 1080.0f);
    const float tall = (1600.0f / 1200.0f) / 1.775f;
    // The first two windows are both exactly 1.775 (1136/640 and 1704/960), so they need no bars
    // whatever their pixel size.
    for (const Fit& c :
         {Fit{{1136, 640}, {0, 0, 1, 1}, false}, Fit{{1704, 960}, {0, 0, 1, 1}, false},
          Fit{{2400, 1080}, {(1 - wide) * 0.5f, 0, wide, 1}, true},
          Fit{{1600, 1200}, {0, (1 - tall) * 0.5f, 1, tall}, true}}) {
        MatchFixture f;
        Open(f, c.screen, 1);
        const Rect& v = MainCamera(f).viewport;
        EXPECT_NEAR(v.x, c.viewport.x, 1e-4f) << c.screen.x;
        EXPECT_NEAR(v.y, c.viewport.y, 1e-4f) << c.screen.x;
        EXPECT_NEAR(v.width, c.viewport.width, 1e-4f) << c.screen.x;
        EXPECT_NEAR(v.height, c.viewport.height, 1e-4f) << c.screen.x;
        EXPECT_FLOAT_EQ(MainCamera(f).orthographicSize, 3.2f);
        GameObject* bg = f.driver.Find("BackgroundCam");
        // Compares both ways: a missing camera fails where bars are due, and a leftover one fails
        // where they are not.
        ASSERT_EQ(bg != nullptr, c.bars) << c.screen.x;
        if (bg != nullptr) {
            // No int depth is lower than INT_MIN, and a mask of 0 selects no layer, so this camera
            // adds nothing but its black clear.
            EXPECT_EQ(bg->camera->depth, INT_MIN);
            EXPECT_EQ(bg->camera->cullingMask, 0u);
            EXPECT_EQ(bg->camera->clearColor, Color::Black());
        }
    }
}

TEST(TableFitTest, LetterboxingRefitsWhenTheWindowChangesShape) {
    MatchFixture f;
    Open(f, {2400, 1080}, 1);
    ASSERT_NE(f.driver.Find("BackgroundCam"), nullptr);
    f.driver.Resize({1136, 640});
    f.Frames(2);
    EXPECT_FLOAT_EQ(MainCamera(f).viewport.width, 1.0f);
    EXPECT_EQ(f.driver.Find("BackgroundCam"), nullptr);
    f.driver.Resize({1600, 1200});
    f.Frames(2);
    EXPECT_NEAR(MainCamera(f).viewport.height, (1600.0f / 1200.0f) / 1.775f, 1e-4f);
    EXPECT_NE(f.driver.Find("BackgroundCam"), nullptr);
    // An upright window letterboxes the tall layout's view, bars left and right.
    f.driver.Resize({600, 900});
    f.Frames(2);
    const TableLayout tall(TableLayout::Shape::Tall);
    const float ratio = tall.ViewSize().x / tall.ViewSize().y;
    // Bars at the sides mean full height and a width equal to the layout's proportion divided by
    // the window's, here 600/900.
    EXPECT_NEAR(MainCamera(f).viewport.width, ratio / (600.0f / 900.0f), 1e-4f);
    EXPECT_FLOAT_EQ(MainCamera(f).viewport.height, 1.0f);
    EXPECT_FLOAT_EQ(MainCamera(f).orthographicSize, tall.ViewSize().y / 2);
}

TEST(TableFitTest, LetterboxingOffFillsTheWindowWithTheWholeTableInView) {
    for (Vec2i screen : {Vec2i{600, 900}, Vec2i{2400, 1080}, Vec2i{1600, 1200}}) {
        MatchFixture f;
        Open(f, screen, 0);
        const Camera& cam = MainCamera(f);
        EXPECT_FLOAT_EQ(cam.viewport.width, 1.0f);
        EXPECT_FLOAT_EQ(cam.viewport.height, 1.0f);
        const float aspect = static_cast<float>(screen.x) / static_cast<float>(screen.y);
        // The wide table on a wide window, the tall layout's view on an upright one.
        const TableLayout layout(TableLayout::ShapeFor(screen));
        const Vec2 half = layout.ViewSize() * 0.5f;
        EXPECT_GE(cam.orthographicSize, half.y - 1e-4f);
        // The orthographic size is half the visible height, so multiplying by the window's aspect
        // gives half the visible width. Both halves must reach the layout's, or an edge of the
        // table would be cut off.
        EXPECT_GE(cam.orthographicSize * aspect, half.x - 1e-4f) << "the table's width is in view";
        const Vec3 at = f.driver.CurrentScene()->MainCameraObject()->position;
        EXPECT_FLOAT_EQ(at.x, layout.ViewCentre().x);
        EXPECT_FLOAT_EQ(at.y, layout.ViewCentre().y);
        EXPECT_EQ(f.driver.Find("BackgroundCam"), nullptr);
        // The cloth lies under everything the camera sees.
        const GameObject* felt = f.driver.Find("Tapete");
        ASSERT_NE(felt, nullptr);
        EXPECT_GE(felt->size.x, 2 * cam.orthographicSize * aspect);
        EXPECT_GE(felt->size.y, 2 * cam.orthographicSize);
        EXPECT_FLOAT_EQ(felt->position.x, at.x);
        EXPECT_FLOAT_EQ(felt->position.y, at.y);
    }
}

// Every table keeps its own cameras: closing one letterboxed table leaves another's bars, and
// tables on several threads at once (as the simulator runs them) each fit their own screen.
TEST(TableFitTest, EachTableKeepsItsOwnLetterboxing) {
    MatchFixture first;
    Open(first, {2400, 1080}, 1);
    {
        // The inner scope closes this match before the first one is checked again.
        MatchFixture second;
        Open(second, {1600, 1200}, 1);
        EXPECT_NE(second.driver.Find("BackgroundCam"), nullptr);
    }
    ASSERT_NE(first.driver.Find("BackgroundCam"), nullptr);
    first.driver.Resize({1136, 640});
    first.Frames(2);
    EXPECT_EQ(first.driver.Find("BackgroundCam"), nullptr);
    EXPECT_FLOAT_EQ(MainCamera(first).viewport.width, 1.0f);

    const Vec2i shapes[] = {{2400, 1080}, {1600, 1200}, {2400, 1080}, {1600, 1200}};
    float widths[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of widths, which is read after the joins, so no lock is needed.
        threads.emplace_back([&, i] {
            MatchFixture f(static_cast<std::uint64_t>(i + 1));
            Open(f, shapes[i], 1);
            f.Until([&] { return f.match->State() == GameState::Playing; });
            widths[i] = MainCamera(f).viewport.width;
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_NEAR(widths[0], 1.775f / (2400.0f / 1080.0f), 1e-4f);
    // On 1600x1200 the bars lie above and below, so the width stays 1 while the wider windows give
    // about 0.799.
    EXPECT_FLOAT_EQ(widths[1], 1.0f);
    EXPECT_NEAR(widths[2], 1.775f / (2400.0f / 1080.0f), 1e-4f);
    EXPECT_FLOAT_EQ(widths[3], 1.0f);
}

}  // namespace
