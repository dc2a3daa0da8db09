/*
 * Checks the layout the menus take on portrait windows, and that a wide window gets its own layout
 * back afterwards. Open stores settings that switch on the optional texts, sizes the window and
 * loads a scene. Pieces then turns the visible objects into screen rectangles that the tests
 * compare with the window and with each other, while Snapshot records raw positions and sizes for
 * an exact comparison. Other tests tap or press keys to show that the widgets work where they are
 * drawn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "backends/headless/HeadlessDriver.h"
#include "backends/store/MemoryPreferenceStore.h"
#include "engine/LabelFit.h"
#include "engine/SceneWorld.h"
#include "frontend/FrontendScenes.h"
#include "frontend/FrontendServices.h"
#include "frontend/FrontendStyle.h"
#include "frontend/MenuCameraFit.h"
#include "frontend/SettingsKeys.h"
#include "frontend/TextWrap.h"
#include "platform/DeploymentConfig.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"

namespace {

// The window on which the wide view is built for comparison.
constexpr Vec2i kWide{1136, 640};
// Portrait shapes from 2:3 (600x900) to 9:20 (1080x2400), so both a stubby and a very long column
// are covered.
const std::vector<Vec2i> kTallWindows = {{720, 1280}, {1080, 2400}, {600, 900}};
// RulesScene is not in this list: its lines scroll and are clipped to a panel, so it has a test of
// its own.
const char* const kScenes[] = {"MainScene", "OptionsScene", "StatisticsScene"};
const char* const kLanguages[] = {"es", "en"};

// A rectangle in screen pixels.
struct Box {
    // The methods expect x0 <= x1 and y0 <= y1; ToScreen orders the corners that way.
    float x0, y0, x1, y1;
    // The comparisons are strict, so two pieces that share just an edge do not overlap.
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // Within half a pixel, for a piece that reaches the window's edge.
    bool Inside(Vec2i screen) const {
        return x0 >= -0.5f && y0 >= -0.5f && x1 <= static_cast<float>(screen.x) + 0.5f &&
               y1 <= static_cast<float>(screen.y) + 0.5f;
    }
    // Without the half pixel that Inside allows; equal edges still count as within.
    bool Within(const Box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};

// Names may repeat, so pieces are kept in a list and the name serves for messages and lookups.
struct Named {
    std::string name;
    Box box;
};

// What a layout decides for one object.
struct Laid {
    Vec3 position;
    Vec2 size;
    Rect hit;
    float textSize;
    // Compares the floats exactly. A layout that comes back has to restore the stored values, not
    // recompute them with a rounding error.
    bool operator==(const Laid&) const = default;
};

class TallMenusTest : public ::testing::Test {
  protected:
    // The scenes keep pointers to the members below. The two scenes that the menus can lead to
    // outside the front end are stubs with one object, so no match or online code is needed here.
    TallMenusTest() {
        FrontendServices services{&store, &config};
        services.settingsSetAside = &settingsSetAside;
        RegisterFrontendScenes(driver.Registry(), services);
        driver.Registry().Register("GameScene", [](Scene& s) { s.CreateObject("stubGame"); });
        driver.Registry().Register("MultiplayerScene",
                                   [](Scene& s) { s.CreateObject("stubOnline"); });
    }

    // A scene on a window of `screen` with every optional text showing: the damaged-settings
    // notice and the match in progress on the main menu, the online record with a rating.
    void Open(std::string_view scene, std::string_view lang, Vec2i screen) {
        store.SetString(SettingsKeys::Lang, std::string(lang));
        store.SetInt(SettingsKeys::InitConf, 1);
        store.SetInt(SettingsKeys::TotalPointsPlayer, 38);
        store.SetInt(SettingsKeys::TotalPointsCpu, 61);
        store.SetInt(SettingsKeys::OnlineRating, 1523);
        store.SetInt(SettingsKeys::PlayerWinsOnline, 12);
        store.SetInt(SettingsKeys::PlayerLosesOnline, 7);
        settingsSetAside = true;
        // Resized before loading, so the scene is laid out for this window from its first frame
        // and not converted from another.
        driver.Resize(screen);
        driver.LoadScene(scene);
        driver.Step(1.0f / 60.0f, 2);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(driver.CurrentSceneName(), scene);
    }

    SceneWorld& scene() { return *driver.GetEngine().CurrentScene(); }
    bool FrontendStyleTall() {
        // A scene without a camera fit counts as not tall.
        const MenuCameraFit* fit = FrontendStyle::CameraFitOf(scene());
        return fit != nullptr && fit->Tall();
    }

    // Converts two opposite corners and sorts them again, because a conversion that flips the y
    // axis swaps upper and lower edge.
    Box ToScreen(Rect r) {
        const Vec2 a = scene().WorldToScreen({r.x, r.y});
        const Vec2 b = scene().WorldToScreen({r.x + r.width, r.y + r.height});
        return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    }

    // Font size in design pixels of a label as drawn.
    float DrawnSize(const GameObject& o) {
        const float scale = scene().TextScale();
        // DrawSize looks for the size at which the text fits and measures through the callback.
        // The callback divides the text scale out before calling MeasureText, just as TextWidth
        // does; if the two differed, the width checked would not be the width fitted.
        return LabelFit::DrawSize(o, scale, [this, scale](std::string_view text, float size) {
            return scene().MeasureText(text, size / scale).x;
        });
    }

    // Width in world units of a label as drawn.
    float TextWidth(const GameObject& o) {
        // 100 design pixels make one world unit.
        return scene().MeasureText(o.label->text, DrawnSize(o) / scene().TextScale()).x / 100.0f;
    }

    // The world rectangle each visible piece takes: a widget's hit rectangle, a plain text's
    // measured extent, an image's drawn size.
    std::vector<Named> Pieces() {
        std::vector<Named> pieces;
        for (const auto& p : scene().Objects()) {
            const GameObject& o = *p;
            // The background lies under everything and would overlap each piece, and the camera
            // draws nothing.
            if (!o.IsVisibleInHierarchy() || o.name == "background" || o.camera) {
                continue;
            }
            Rect r;
            // The hit rectangle comes first, so a widget with a caption counts once, by the area
            // that takes a tap, and not by its text.
            if (o.hasHitRect) {
                r = o.WorldHitRect();
                if (o.sprite != nullptr && o.size.x > 0.0f) {
                    // A drawn button's picture and its hit rectangle are one piece.
                    const float x0 = std::min(r.x, o.position.x - o.size.x / 2);
                    const float y0 = std::min(r.y, o.position.y - o.size.y / 2);
                    const float x1 = std::max(r.x + r.width, o.position.x + o.size.x / 2);
                    const float y1 = std::max(r.y + r.height, o.position.y + o.size.y / 2);
                    r = {x0, y0, x1 - x0, y1 - y0};
                }
            } else if (o.label && !o.label->text.empty()) {
                const float w = TextWidth(o);
                const float h = DrawnSize(o) / 100.0f;
                // The position is the left edge, the right edge or the middle of the text,
                // depending on its alignment. A right-aligned label 2 wide at x = 5 covers 3 to 5.
                const float x = o.label->alignment == TextAlignment::Left    ? o.position.x
                                : o.label->alignment == TextAlignment::Right ? o.position.x - w
                                                                             : o.position.x - w / 2;
                r = {x, o.position.y - h / 2, w, h};
            } else if (o.sprite != nullptr && o.size.x > 0.0f) {
                // Turned a quarter (the rules' scroll track) it stands upright.
                const bool upright = std::fabs(std::fabs(o.rotation) - 90.0f) < 0.1f;
                // Turned by 90 degrees either way, width and height change places: 4 by 0.2
                // becomes 0.2 by 4.
                const Vec2 size = upright ? Vec2{o.size.y, o.size.x} : o.size;
                r = {o.position.x - size.x / 2, o.position.y - size.y / 2, size.x, size.y};
            } else {
                // Nothing to draw or tap, such as a parent that just groups others.
                continue;
            }
            pieces.push_back({o.name, ToScreen(r)});
        }
        return pieces;
    }

    // Records visible objects only, so an object that one layout shows and another hides changes
    // the set of keys as well.
    std::map<std::string, Laid> Snapshot() {
        std::map<std::string, Laid> laid;
        for (const auto& p : scene().Objects()) {
            const GameObject& o = *p;
            if (!o.IsVisibleInHierarchy()) {
                continue;
            }
            // Many objects share a name (the rules' lines): the creation order tells them apart.
            laid[o.name + "#" + std::to_string(o.CreationIndex())] = {
                o.position, o.size, o.hitRect, o.label ? o.label->size : 0.0f};
        }
        if (const Camera* camera = scene().MainCamera()) {
            // The camera's half height is stored as a size, so the same comparison notices a zoom
            // that was not restored. This key has no # and cannot clash with an object's.
            laid["camera size"] = {{}, {camera->orthographicSize, 0.0f}, {}, 0.0f};
        }
        return laid;
    }

    // Gives the name of the first focused button, toggle or slider, or an empty string when
    // nothing has the focus.
    std::string Focused() {
        for (const auto& o : scene().Objects()) {
            if ((o->button && o->button->focused) || (o->toggle && o->toggle->focused) ||
                (o->slider && o->slider->focused)) {
                return o->name;
            }
        }
        return "";
    }

    MemoryPreferenceStore store;
    DeploymentConfig config;
    bool settingsSetAside = false;
    // Declared last and so destroyed first, while the store, the configuration and the flag that
    // its scenes point to still exist.
    HeadlessDriver driver;
};

// Gives for example "MainScene en 720x1280", to name the failing case in a trace.
std::string CaseName(std::string_view scene, std::string_view lang, Vec2i screen) {
    return std::string(scene) + " " + std::string(lang) + " " + std::to_string(screen.x) + "x" +
           std::to_string(screen.y);
}

TEST_F(TallMenusTest, EveryPieceLiesInsideTheWindowClearOfTheOthers) {
    for (const char* name : kScenes) {
        for (const char* lang : kLanguages) {
            for (Vec2i screen : kTallWindows) {
                for (int largeText : {0, 1}) {
                    SCOPED_TRACE(CaseName(name, lang, screen) + (largeText ? " larger text" : ""));
                    // Stored before Open, so the scene is built with this text size.
                    store.SetInt(SettingsKeys::LargeTextValue, largeText);
                    Open(name, lang, screen);
                    // On a window laid out wide the checks below would test the wrong layout.
                    ASSERT_TRUE(FrontendStyleTall());
                    const std::vector<Named> pieces = Pieces();
                    // Guards against a scene that shows next to nothing, where no two pieces could
                    // collide.
                    ASSERT_GT(pieces.size(), 8u);
                    for (std::size_t a = 0; a < pieces.size(); ++a) {
                        EXPECT_TRUE(pieces[a].box.Inside(screen)) << pieces[a].name;
                        // Starting after a compares each pair once and no piece with itself.
                        for (std::size_t b = a + 1; b < pieces.size(); ++b) {
                            EXPECT_FALSE(pieces[a].box.Overlaps(pieces[b].box))
                                << pieces[a].name << " and " << pieces[b].name;
                        }
                    }
                }
            }
        }
    }
}

// Each caption is drawn at least 1.6 times as high as the wide view shrunk to the same window
// would draw it (the one-line settings notice 1.2 times), and fits its button or toggle whole.
TEST_F(TallMenusTest, CaptionsAreFarLargerThanOnTheWideViewAndFitTheirWidgets) {
    for (const char* name : kScenes) {
        for (const char* lang : kLanguages) {
            for (Vec2i screen : kTallWindows) {
                SCOPED_TRACE(CaseName(name, lang, screen));
                Open(name, lang, screen);
                // The same scene laid out wide on this window: its labels' sizes as built.
                const float wideHalf = MenuCameraFit::OrthographicSizeFor(screen);
                const float tallHalf = scene().MainCamera()->orthographicSize;
                std::map<std::string, float> built;
                {
                    // A second driver on the same store, so it builds the same scene in the same
                    // language. The block ends its life before the tall scene is measured.
                    HeadlessDriver wide;
                    FrontendServices services{&store, &config};
                    RegisterFrontendScenes(wide.Registry(), services);
                    wide.Resize(kWide);
                    wide.LoadScene(name);
                    wide.Step();
                    for (const auto& p : wide.GetEngine().CurrentScene()->Objects()) {
                        // Hidden labels are recorded as well. This driver is not given the
                        // settingsSetAside flag, yet the notice is looked up below by name, and
                        // at() throws for a name that is missing.
                        if (p->label) {
                            built[p->name] = p->label->size;
                        }
                    }
                }
                int captions = 0;
                for (const auto& p : scene().Objects()) {
                    const GameObject& o = *p;
                    if (!o.IsVisibleInHierarchy() || !o.label || o.label->text.empty()) {
                        continue;
                    }
                    ++captions;
                    // Label size divided by the camera's half height is the share of the window
                    // the text takes. A label that stays at 30 while the half height goes from 8
                    // to 5 gives 6 / 3.75 = 1.6.
                    const float ratio = (o.label->size / tallHalf) / (built.at(o.name) / wideHalf);
                    const float least = o.name == "settingsNoticeText" ? 1.2f : 1.6f;
                    EXPECT_GE(ratio, least) << o.name;
                    // Room is in design pixels and TextWidth in world units, hence the division. A
                    // room of zero or less sets no limit, and the width is not checked.
                    const float room = LabelFit::Room(o) / 100.0f;
                    if (room > 0.0f) {
                        EXPECT_LE(TextWidth(o), room) << o.name << ": " << o.label->text;
                    }
                }
                // Without this the test would pass on a scene that shows no captions.
                EXPECT_GT(captions, 6);
                if (std::string_view(name) == "OptionsScene" && screen.x == 720) {
                    const GameObject* velocity = driver.Find("velocityCaption");
                    // World height times window height over the height the camera shows: size 40
                    // with a half height of 8 on 1280 pixels gives 0.4 * 1280 / 16 = 32 px. The
                    // figure is printed for the reader and nothing is checked against it.
                    const float px = velocity->label->size / 100.0f * static_cast<float>(screen.y) /
                                     (2.0f * tallHalf);
                    std::cout << "options caption font at 720x1280: " << px << " px, wide view "
                              << velocity->label->size / 100.0f * static_cast<float>(screen.y) /
                                     (2.0f * wideHalf)
                              << " px\n";
                }
            }
        }
    }
}

TEST_F(TallMenusTest, TabWalksTheColumnTopToBottom) {
    for (const char* name : {"MainScene", "OptionsScene"}) {
        for (Vec2i screen : kTallWindows) {
            SCOPED_TRACE(CaseName(name, "en", screen));
            Open(name, "en", screen);
            std::vector<const GameObject*> order;
            // The walk ends when the focus is back on the first widget. The limit of 60 keeps a
            // focus that never returns there from looping for ever.
            for (int i = 0; i < 60; ++i) {
                driver.PressKey(Key::Tab);
                driver.Step(1.0f / 60.0f, 2);
                const GameObject* o = driver.Find(Focused());
                // With no focus the name is empty and nothing is found, so a Tab that loses the
                // focus stops the test here.
                ASSERT_NE(o, nullptr);
                if (!order.empty() && o == order.front()) {
                    break;
                }
                order.push_back(o);
            }
            // The corner menu button closes the round, as on the wide screen.
            ASSERT_EQ(order.back()->name, "backButton");
            // The menu button sits in the corner outside the column, so it is taken out before the
            // order of the column is checked.
            order.pop_back();
            ASSERT_GE(order.size(), 6u);
            for (std::size_t i = 1; i < order.size(); ++i) {
                const Rect a = order[i - 1]->WorldHitRect();
                const Rect b = order[i]->WorldHitRect();
                // World y grows upwards, so a widget further down gives a negative rise.
                // Differences under 0.05 count as the same row, where the next widget must lie to
                // the right.
                const float rise = b.y - a.y;
                const bool sameRow = std::fabs(rise) < 0.05f;
                EXPECT_TRUE(rise < -0.05f || (sameRow && b.x > a.x))
                    << order[i - 1]->name << " then " << order[i]->name;
            }
        }
    }
}

// The rules: title, menu button and reading panel clear of each other inside the window; every
// line shown, the scroll bar and its thumb within the panel; the text at least 1.6 times as high
// as on the wide view shrunk to the same window.
TEST_F(TallMenusTest, TheRulesAreWrappedToTheColumnInsideTheirPanel) {
    for (const char* lang : kLanguages) {
        for (Vec2i screen : kTallWindows) {
            SCOPED_TRACE(CaseName("RulesScene", lang, screen));
            Open("RulesScene", lang, screen);
            ASSERT_TRUE(FrontendStyleTall());
            std::map<std::string, Box> pieces;
            for (const Named& piece : Pieces()) {
                // emplace keeps the first piece of a name. That is enough for the three pieces
                // looked up here, which are compared by name; the lines go through a loop of their
                // own below.
                pieces.emplace(piece.name, piece.box);
            }
            const Box panel = pieces.at("rulesPanel");
            for (const char* a : {"title", "backButton", "rulesPanel"}) {
                EXPECT_TRUE(pieces.at(a).Inside(screen)) << a;
                for (const char* b : {"title", "backButton", "rulesPanel"}) {
                    // A piece overlaps itself, so equal names are let through.
                    EXPECT_TRUE(std::string_view(a) == b || !pieces.at(a).Overlaps(pieces.at(b)))
                        << a << " and " << b;
                }
            }
            int lines = 0;
            const float wideHalf = MenuCameraFit::OrthographicSizeFor(screen);
            const float tallHalf = scene().MainCamera()->orthographicSize;
            for (const Named& piece : Pieces()) {
                if (piece.name != "rulesLine" && piece.name != "scrollThumb" &&
                    piece.name != "scrollTrack") {
                    continue;
                }
                Box box = piece.box;
                if (piece.name == "rulesLine") {
                    ++lines;
                    // As wide as the wrapping reckons it: the headless measure is wider than
                    // any real font.
                    box.x1 = box.x0 + (box.x1 - box.x0) * TextWrap::kCharWidth / 0.55f;
                }
                EXPECT_TRUE(box.Within(panel)) << piece.name;
            }
            // The column has to show a good number of lines, or the check against the panel would
            // say little.
            EXPECT_GT(lines, 12);
            // Compares the two half heights alone: at an equal label size their ratio is the gain
            // in text height.
            EXPECT_GE(wideHalf / tallHalf, 1.6f);
        }
    }
}

// A tap near either end of a column button of the tall main menu presses it.
TEST_F(TallMenusTest, TheWholeOfATallMenuButtonTakesATap) {
    struct Case {
        const char* button;
        const char* opens;
    };
    for (const Case& c : {Case{"optionsButton", "OptionsScene"}, Case{"rulesButton", "RulesScene"},
                          Case{"statisticsButton", "StatisticsScene"}}) {
        for (float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE(std::string(c.button) + (side < 0 ? " left" : " right"));
            // Opened anew for each tap, because the tap before it has left the main menu.
            Open("MainScene", "en", {720, 1280});
            const GameObject* button = driver.Find(c.button);
            // On a short button both taps would land near the middle and show nothing about its
            // ends.
            ASSERT_GT(button->size.x, 4.0f);
            // The edge lies at 0.5 of the width from the middle and the tap at 0.46: on a button 5
            // wide that is 2.3 of 2.5.
            driver.Tap(button->position.xy() + Vec2{side * 0.46f * button->size.x, 0.0f});
            driver.Step(1.0f / 60.0f, 2);
            EXPECT_EQ(driver.CurrentSceneName(), c.opens);
        }
    }
}

// While the reset question shows, a tap anywhere else on a tall window, the menu button at its
// top included, reaches nothing under the veil.
TEST_F(TallMenusTest, TheResetQuestionVeilsTheWholeTallWindow) {
    for (Vec2i screen : kTallWindows) {
        SCOPED_TRACE(CaseName("StatisticsScene", "en", screen));
        Open("StatisticsScene", "en", screen);
        ASSERT_TRUE(driver.Click("resetButton"));
        driver.Step(1.0f / 60.0f, 2);
        const GameObject* veil = driver.Find("resetVeil");
        const GameObject* menu = driver.Find("backButton");
        ASSERT_NE(veil, nullptr);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(veil->visible);
        const Box window{0.0f, 0.0f, static_cast<float>(screen.x), static_cast<float>(screen.y)};
        // The whole window must lie within the veil's hit rectangle, not just its picture, since
        // the hit rectangle is what catches the tap.
        EXPECT_TRUE(window.Within(ToScreen(veil->WorldHitRect())));
        driver.Tap(menu->position.xy());
        driver.Step(1.0f / 60.0f, 2);
        // homeVeil belongs to the menu button's dialog, so its staying hidden shows that the tap
        // did not get through.
        EXPECT_FALSE(driver.Find("homeVeil")->visible) << "the menu button took the tap";
        EXPECT_TRUE(driver.Find("resetPanel")->visible);
        // Escape answers the question and leaves the menu's dialog closed.
        driver.PressKey(Key::Escape);
        driver.Step(1.0f / 60.0f, 2);
        EXPECT_FALSE(driver.Find("resetPanel")->visible);
        EXPECT_FALSE(driver.Find("homeVeil")->visible);
    }
}

TEST_F(TallMenusTest, AWideWindowIsLaidOutAsBuiltAfterATallOne) {
    for (const char* name : {"MainScene", "OptionsScene", "RulesScene", "StatisticsScene"}) {
        // The square window is included because it still has to get the wide layout.
        for (Vec2i wide : {kWide, Vec2i{1920, 1080}, Vec2i{1024, 768}, Vec2i{1000, 1000}}) {
            SCOPED_TRACE(CaseName(name, "es", wide));
            Open(name, "es", wide);
            ASSERT_FALSE(FrontendStyleTall());
            const auto asBuilt = Snapshot();
            driver.Resize({720, 1280});
            driver.Step();
            ASSERT_TRUE(FrontendStyleTall());
            // Shows that the tall layout did move something; otherwise the comparison after the
            // way back would prove nothing.
            EXPECT_NE(Snapshot(), asBuilt);
            driver.Resize(wide);
            driver.Step();
            const auto after = Snapshot();
            // Equal counts, together with each key being found below, mean that exactly the same
            // objects are visible as before.
            EXPECT_EQ(after.size(), asBuilt.size());
            for (const auto& [key, laid] : after) {
                const auto was = asBuilt.find(key);
                ASSERT_NE(was, asBuilt.end()) << key << " is drawn only after the tall layout";
                EXPECT_TRUE(laid == was->second)
                    << key << " at " << laid.position.x << "," << laid.position.y << ", built at "
                    << was->second.position.x << "," << was->second.position.y;
            }
        }
    }
}

}  // namespace
