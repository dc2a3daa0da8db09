#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "RecordsMessages.h"
#include "frontend/HomePanel.h"
#include "online/MultiplayerSceneLobbyFit.h"
#include "table/TableLayout.h"

namespace {

// An object's drawn rectangle in screen pixels; a label without a size is its anchor point.
struct Box {
    float x0, y0, x1, y1;
    float Width() const { return x1 - x0; }
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Holds(const Box& o) const { return o.x0 >= x0 && o.x1 <= x1 && o.y0 >= y0 && o.y1 <= y1; }
};

Box ScreenBox(const Scene& scene, const GameObject& o) {
    const Vec2 half{o.size.x * o.scale.x / 2, o.size.y * o.scale.y / 2};
    const Vec2 a = scene.WorldToScreen(o.position.xy() - half);
    const Vec2 b = scene.WorldToScreen(o.position.xy() + half);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

class TallLobby : public ClientHarness {
  public:
    TallLobby(const std::string& lang, Vec2i screen) : ClientHarness(lang, true, 2) {
        window = screen;
        driver.Resize(screen);
        NetDataWriter hello;
        hello.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
        hello.PutInt(2);
        (void)hello.PutString("Tolvena");
        Send(hello);
        Step();
        Send(IdentityAnswer("", 1523, 87, 12, 7));
        Step();
        std::vector<Played> played;
        for (int i = 0; i < 10; ++i) {
            played.push_back({"Maximiliano Fernández " + std::to_string(i), i % 2 == 0,
                              MatchEnd::Points, 101, 99, 1500 + i});
        }
        Send(LastMatchesAnswer(played));
        Step(kDt, 2);
    }
    // Opens the leaderboard with twenty rows of long names.
    void OpenBoard() {
        ASSERT_TRUE(driver.Click("leaderboardButton"));
        Step();
        std::vector<Ranked> rows;
        for (int i = 0; i < 20; ++i) {
            rows.push_back(
                {"Maximiliano Ruiz " + std::to_string(i), 2000 - 10 * i, 50 + i, 30 - i});
        }
        Send(LeaderboardAnswer(rows, 37, 1523));
        Step(kDt, 2);
    }
    const Scene& scene() { return *driver.CurrentScene(); }
    Box BoxOf(std::string_view name) { return ScreenBox(scene(), *driver.Find(name)); }
    Box WindowBox() const {
        return {0, 0, static_cast<float>(window.x), static_cast<float>(window.y)};
    }

    Vec2i window;
};

class TallLobbyTest : public ::testing::TestWithParam<Vec2i> {};

// On an upright window the lobby's controls and the player's record stand inside the window, clear
// of each other, and bigger than the wide lobby shrunk to the window's width.
TEST_P(TallLobbyTest, TheLobbyFillsTheWidthWithEveryControlInsideAndClear) {
    for (const char* lang : {"en", "es"}) {
        SCOPED_TRACE(lang);
        TallLobby h(lang, GetParam());
        ASSERT_EQ(h.client->State(), GameClient::GameState::FindMatch);
        ASSERT_FALSE(h.client->Layout().Tall()) << "no round on the table";
        const std::vector<std::string> sized = {"netStatusPanel", "inputField", "findMatchButton",
                                                "leaderboardButton"};
        std::vector<std::string> labels = {"netStatusText", "nameLabel", "ratingLabel",
                                           "lastMatchesTitle"};
        for (int i = 0; i < 10; ++i) {
            labels.push_back("lastMatch" + std::to_string(i));
        }
        std::vector<std::pair<std::string, Box>> boxes;
        for (const std::string& name : sized) {
            ASSERT_TRUE(h.driver.IsVisible(name)) << name;
            boxes.emplace_back(name, h.BoxOf(name));
        }
        boxes.emplace_back("menu button", ScreenBox(h.scene(), *h.client->Home()->backButton));
        for (const auto& [name, box] : boxes) {
            EXPECT_TRUE(h.WindowBox().Holds(box)) << name;
        }
        // The menu button in the window's top-left corner.
        const Box menu = boxes.back().second;
        const float height = static_cast<float>(GetParam().y);
        EXPECT_LT(menu.x0, 0.05f * static_cast<float>(GetParam().x));
        EXPECT_LT(std::min(menu.y0, height - menu.y1), 0.03f * height);
        for (std::size_t a = 0; a < boxes.size(); ++a) {
            for (std::size_t b = a + 1; b < boxes.size(); ++b) {
                EXPECT_FALSE(boxes[a].second.Overlaps(boxes[b].second))
                    << boxes[a].first << " and " << boxes[b].first;
            }
        }
        // A label stands inside the window, on no control but its own panel, a line of its own.
        std::vector<float> lines;
        for (const std::string& name : labels) {
            ASSERT_TRUE(h.driver.IsVisible(name)) << name;
            const Box at = h.BoxOf(name);
            EXPECT_TRUE(h.WindowBox().Holds(at)) << name;
            for (const auto& [control, box] : boxes) {
                if (name != "netStatusText" || control != "netStatusPanel") {
                    EXPECT_FALSE(box.Holds(at)) << name << " on the " << control;
                }
            }
            if (name.rfind("lastMatch", 0) == 0) {
                lines.push_back(at.y0);
            }
        }
        std::sort(lines.begin(), lines.end());
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_GT(lines[i] - lines[i - 1], 0.02f * static_cast<float>(GetParam().y));
        }
        // The wide lobby shrunk to the width would draw the 3-unit button this wide.
        const float shrunk = 3.0f * static_cast<float>(GetParam().x) / 11.36f;
        EXPECT_GT(h.BoxOf("findMatchButton").Width(), 1.5f * shrunk);
    }
}

// The leaderboard's panel lies inside the window with all its rows, one column of them.
TEST_P(TallLobbyTest, TheLeaderboardPanelHoldsEveryRowInsideTheWindow) {
    TallLobby h("en", GetParam());
    h.OpenBoard();
    ASSERT_TRUE(h.driver.IsVisible("leaderboardPanel"));
    const Box panel = h.BoxOf("leaderboardPanel");
    EXPECT_TRUE(h.WindowBox().Holds(panel));
    std::vector<std::string> inside = {"leaderboardTitle", "boardOwnPlace",
                                       "leaderboardCloseButton"};
    float previous = 0.0f;
    for (int i = 0; i < 20; ++i) {
        const std::string n = std::to_string(i);
        for (const char* part : {"boardPlace", "boardName", "boardRating", "boardMatches"}) {
            inside.push_back(part + n);
        }
        const Box name = h.BoxOf("boardName" + n);
        if (i > 0) {
            EXPECT_GT(std::abs(name.y0 - previous), 10.0f)
                << "row " << i << " on a line of its own";
        }
        previous = name.y0;
        EXPECT_LT(name.x0, h.BoxOf("boardRating" + n).x0 - 0.2f * panel.Width())
            << "room for the name";
    }
    for (const std::string& name : inside) {
        EXPECT_TRUE(h.driver.IsVisible(name)) << name;
        EXPECT_TRUE(panel.Holds(h.BoxOf(name))) << name;
    }
    // Closed, the lobby is back as it was.
    ASSERT_TRUE(h.driver.Click("leaderboardCloseButton"));
    h.Step();
    EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));
}

// The leaderboard open while the window turns upright is laid out in the tall lobby's column,
// every row inside its panel; turned back, the open board is as it was.
TEST(TallLobbyTurnTest, AnOpenLeaderboardFollowsTheWindowTurning) {
    TallLobby h("en", {1136, 640});
    h.OpenBoard();
    ASSERT_TRUE(h.driver.IsVisible("leaderboardPanel"));
    const std::string wide = h.driver.DumpObjects();

    h.window = {720, 1280};
    h.driver.Resize(h.window);
    h.Step(ClientHarness::kDt, 2);
    ASSERT_TRUE(h.driver.IsVisible("leaderboardPanel"));
    const Box panel = h.BoxOf("leaderboardPanel");
    EXPECT_TRUE(h.WindowBox().Holds(panel));
    for (int i = 0; i < 20; ++i) {
        for (const char* part : {"boardPlace", "boardName", "boardRating", "boardMatches"}) {
            const std::string name = part + std::to_string(i);
            EXPECT_TRUE(h.driver.IsVisible(name)) << name;
            EXPECT_TRUE(panel.Holds(h.BoxOf(name))) << name;
        }
    }
    EXPECT_TRUE(panel.Holds(h.BoxOf("leaderboardCloseButton")));

    h.window = {1136, 640};
    h.driver.Resize(h.window);
    h.Step(ClientHarness::kDt, 2);
    EXPECT_EQ(h.driver.DumpObjects(), wide);
}

INSTANTIATE_TEST_SUITE_P(Windows, TallLobbyTest,
                         ::testing::Values(Vec2i{720, 1280}, Vec2i{1080, 2400}, Vec2i{600, 900}),
                         [](const ::testing::TestParamInfo<Vec2i>& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

// A match laid out tall takes the table's view; back in the lobby after the window turned wide,
// the wide lobby is exactly as the scene built it.
TEST(TallLobbyTurnTest, TheWideLobbyComesBackAsBuilt) {
    ClientHarness h("en", true, 2);
    const std::string wide = h.driver.DumpObjects();
    h.driver.Resize({720, 1280});
    h.Step(ClientHarness::kDt, 2);
    EXPECT_NE(h.driver.DumpObjects(), wide);
    EXPECT_FLOAT_EQ(h.driver.CurrentScene()->MainCameraObject()->position.x,
                    LobbyFit::kViewCentre.x);
    h.driver.Resize({1136, 640});
    h.Step(ClientHarness::kDt, 2);
    EXPECT_EQ(h.driver.DumpObjects(), wide);
}

}  // namespace

namespace {

// The waiting glow (shown with Cancel while connecting or searching) at its largest pulse stays
// clear of Cancel, both inside the window.
TEST(TallLobbyConnectingTest, TheWaitingGlowLeavesCancelClear) {
    ClientHarness h("es", true, 2);
    h.driver.Resize({720, 1280});
    h.Step(ClientHarness::kDt, 2);
    const Scene& scene = *h.driver.CurrentScene();
    GameObject& glow = *h.driver.Find("softSpikes");
    glow.scale = {1.35f, 1.35f, 1.0f};
    const Box largest = ScreenBox(scene, glow);
    const Box cancel = ScreenBox(scene, *h.driver.Find("cancelButton"));
    const Box window{0, 0, 720, 1280};
    EXPECT_TRUE(window.Holds(largest));
    EXPECT_TRUE(window.Holds(cancel));
    EXPECT_FALSE(largest.Overlaps(cancel));
}

}  // namespace
