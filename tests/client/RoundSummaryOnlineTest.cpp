// The round's end on the online table: the summary on the points panel, the marks on the
// revealed rows, the lay-offs on their melds, the stock count and the sort button.
#include "ClientHarness.h"

using GS = GameClient::GameState;

namespace {

using Ids = std::vector<std::string>;

// Holds one connected client and the script for a knock. The language is a constructor argument
// because the harness needs it when it is built; the default argument lets TEST_F create the
// fixture, which it does without arguments.
class RoundSummaryOnlineTest : public ::testing::Test {
  protected:
    explicit RoundSummaryOnlineTest(const std::string& lang = "en") : h(lang) {}

    // The player knocks with 2 points (1O 2O 3O, 5C 5E 5B, 2C), the opponent lays 4O off.
    void KnockWithALayOff() {
        // The non-dealer gets the first seven cards of the order and the dealer the next seven.
        // The fifteenth, 12E, opens the pile, and the stock follows: 12O, 7C, 9B, 8C.
        const Ids mine = {"1O", "2O", "3O", "5C", "5E", "5B", "2C"};
        const Ids rival = {"4B", "6B", "7E", "4O", "11C", "2E", "3C"};
        Ids front = mine;
        front.insert(front.end(), rival.begin(), rival.end());
        front.insert(front.end(), {"12E", "12O", "7C", "9B", "8C"});
        h.StartMatch(false, ClientHarness::Order(front));
        // The player draws 12O and discards it again, so the hand stays as dealt. The opponent's
        // turn uses up 7C, which leaves 9B on top for the knock.
        h.PlayerTurn("12O");
        h.OpponentTurn();
        h.TapStock();  // 9B
        h.WaitIdle();
        h.Step();
        ASSERT_TRUE(h.driver.Click("knockButton"));
        h.Step();
        // 9B, just drawn, is the closing discard. The seven cards left are listed, and 2C is the
        // only one outside a meld, hence the 2 points.
        h.SendClose(0, true, "9B", {"2C", "5B", "5E", "5C", "3O", "2O", "1O"});
        h.Step(ClientHarness::kDt, 61);
        h.SendText(NetworkTags::LayoffCard, "4O");
        h.Step();
        h.WaitIdle();
        h.SendTag(NetworkTags::FinishLayoffCard);
        // Round points 0 and 38, then totals 12 and 58. The totals go beyond what this single
        // round gives, so the panel can only show them by taking the server's figures. The rival's
        // cards are read after the lay-off.
        h.SendRoundEnd(0, true, 0, 38, 12, 58, h.Ids(h.client->RivalHand().handPlayer));
        h.Step();
        ASSERT_EQ(h.client->State(), GS::RoundEnd);
        // The cards must come to rest before a test reads rows and marks, and one more frame
        // follows so the panel can catch up.
        h.WaitIdle();
        h.Step();
    }
    // Counts only the objects on show, so a mark that exists but is hidden does not pass for one
    // the player can see.
    int Shown(const std::vector<GameObject*>& objects) const {
        return static_cast<int>(std::count_if(objects.begin(), objects.end(),
                                              [](const GameObject* o) { return o->visible; }));
    }

    ClientHarness h;
};

// TEST_F cannot pass arguments to a fixture, so Spanish needs a class of its own.
class RoundSummaryOnlineTestEs : public RoundSummaryOnlineTest {
  protected:
    RoundSummaryOnlineTestEs() : RoundSummaryOnlineTest("es") {}
};

}  // namespace

TEST_F(RoundSummaryOnlineTest, AKnockWithALayOffIsSummedUpFromTheServersData) {
    KnockWithALayOff();
    EXPECT_TRUE(h.driver.IsVisible("scorePanel"));
    EXPECT_EQ(h.driver.TextOf("summaryHeadline"), "YOU knock with 2 points");
    EXPECT_EQ(h.driver.TextOf("summaryLayOffs"), "Rival laid off 1 card");
    EXPECT_EQ(h.driver.TextOf("roundPointsLabel"), "YOU : 0       Rival : 38");
    EXPECT_EQ(h.driver.TextOf("summaryTotals"), "Totals: YOU 12 · Rival 58");
    // The laid-off 4O stands beside the run of oros it joined, at its end.
    const Ids row = h.Ids(h.client->PlayerHand().handPlayer);
    const auto at = std::find(row.begin(), row.end(), "4O");
    ASSERT_NE(at, row.end());
    // The next line reads the card to the left, which exists only if 4O is not first in the row.
    ASSERT_NE(at, row.begin());
    EXPECT_EQ(*(at - 1), "3O");
    // Both rows are marked: the player's two melds (3 + 4 cards) and the opponent's six
    // unmelded cards with their points; the player's one unmelded card (2C) too.
    const HandMarks& mine = h.client->PlayerMarks();
    // Adding up the three groups keeps the test independent of which group holds which meld.
    EXPECT_EQ(Shown(mine.Circles(0)) + Shown(mine.Circles(1)) + Shown(mine.Circles(2)), 7);
    EXPECT_EQ(Shown(mine.Points()), 1);
    EXPECT_EQ(Shown(h.client->RivalMarks().Points()),
              static_cast<int>(h.client->RivalHand().GetListOfDeadwoodCards().size()));
    // Without this the comparison above would also pass with no labels and an empty deadwood list.
    EXPECT_GT(Shown(h.client->RivalMarks().Points()), 0);

    // Continue puts the summary away with the panel.
    ASSERT_TRUE(h.driver.Click("continueButton"));
    h.Step();
    for (const char* line :
         {"summaryHeadline", "summaryLayOffs", "roundPointsLabel", "summaryTotals", "scorePanel"}) {
        EXPECT_FALSE(h.driver.IsVisible(line)) << line;
    }
    EXPECT_EQ(Shown(h.client->RivalMarks().Points()), 0);
}

TEST_F(RoundSummaryOnlineTestEs, TheOpponentsMenosDiezIsSummedUpInSpanish) {
    // The faces 4, 6, 7, 4, 11, 2 and 9 add up to 43, the points sent below. The rival's seven are
    // complete melds from the deal: the run 1C 2C 3C and four fives.
    const Ids mine = {"4B", "6B", "7E", "4O", "11C", "2E", "9O"};
    const Ids rival = {"1C", "2C", "3C", "5O", "5C", "5E", "5B"};
    Ids front = mine;
    front.insert(front.end(), rival.begin(), rival.end());
    front.insert(front.end(), {"12E", "12O", "7C", "9B"});
    h.StartMatch(false, ClientHarness::Order(front));
    h.PlayerTurn("12O");
    // The opponent takes the discarded 12O and puts it back, so its melds stay whole and the stock
    // is not touched. The player's next draw is therefore 7C.
    h.SendText(NetworkTags::PickTableCard, "12O");
    h.SendText(NetworkTags::PlayCard, "12O");
    h.Step();
    h.WaitIdle();
    h.PlayerTurn("7C");
    // Closed with no discard: the card field is empty and all seven cards are listed.
    h.SendClose(1, false, "", {"1C", "2C", "3C", "5O", "5C", "5E", "5B"});
    h.Step();
    // Checked before the round end, so a close that the client refused shows up here and not as a
    // puzzling state later.
    ASSERT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    h.SendRoundEnd(1, false, 43, -10, 43, -10, rival);
    h.Step();
    ASSERT_EQ(h.client->State(), GS::RoundEnd);
    h.WaitIdle();
    h.Step();
    EXPECT_EQ(h.driver.TextOf("summaryHeadline"), "Rival cierra con -10");
    EXPECT_FALSE(h.driver.IsVisible("summaryLayOffs"));
    EXPECT_EQ(h.driver.TextOf("roundPointsLabel"), "TÚ : 43       Rival : -10");
    EXPECT_EQ(h.driver.TextOf("summaryTotals"), "Totales: TÚ 43 · Rival -10");
    // Every card of the player's row counts: seven points labels, no meld circle.
    const HandMarks& mine2 = h.client->PlayerMarks();
    EXPECT_EQ(Shown(mine2.Points()), 7);
    EXPECT_EQ(Shown(mine2.Circles(0)), 0);
    // The opponent's seven cards are all melded: circles, no points.
    const HandMarks& rival2 = h.client->RivalMarks();
    // The sum takes in both melds, three cards and four, whichever group each one falls into.
    EXPECT_EQ(Shown(rival2.Circles(0)) + Shown(rival2.Circles(1)), 7);
    EXPECT_EQ(Shown(rival2.Points()), 0);
}

// The name must appear whole and the line must still fit. Shortening the name would fail the
// search for it, and leaving the line too wide would fail the measurement.
TEST_F(RoundSummaryOnlineTest, ALongOpponentNameStaysInsideThePanel) {
    // W is among the widest letters, so forty of them strain the line more than an ordinary name
    // would.
    const std::string name(40, 'W');
    h.SendGameSetup(false, ClientHarness::Order(), 258, name);
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
    h.SendClose(2, false, "", h.Ids(h.client->RivalHand().handPlayer));
    h.Step();
    h.SendRoundEnd(2, false, 100, 0, 100, 0, h.Ids(h.client->RivalHand().handPlayer));
    h.Step();
    ASSERT_EQ(h.client->State(), GS::RoundEnd);
    Scene& scene = h.driver.Find("GameClient")->GetScene();
    for (const char* line : {"summaryHeadline", "roundPointsLabel", "summaryTotals"}) {
        GameObject* label = h.driver.Find(line);
        ASSERT_TRUE(label->visible) << line;
        EXPECT_NE(label->Label().text.find(name), std::string::npos) << line;
        // Measured at the size the label ended up with, so a line that fits through smaller text
        // passes.
        EXPECT_LE(scene.MeasureText(label->Label().text, label->Label().size).x,
                  RoundSummary::kMaxLineWidth)
            << line;
    }
}

TEST_F(RoundSummaryOnlineTest, TheStockIsCountedWhileARoundIsOnTheTable) {
    EXPECT_FALSE(h.client->Badges().StockCount()->visible);
    h.StartMatch(false, ClientHarness::Order());
    const GameObject* count = h.client->Badges().StockCount();
    auto text = [&] { return h.driver.TextOf("stockCount"); };
    ASSERT_TRUE(count->visible);
    EXPECT_EQ(text(), std::to_string(h.client->Stock().size()));
    // 50 cards less two hands of seven and one on the pile: 50 - 14 - 1 = 35. The literal guards
    // against label and stock being wrong together.
    EXPECT_EQ(text(), "35");
    // Any card will do as the discard; the draw from the stock that comes before it takes the
    // count from 35 to 34.
    h.PlayerTurn(h.client->PlayerHand().handPlayer.front()->CardID);
    EXPECT_EQ(text(), "34");
}

TEST_F(RoundSummaryOnlineTest, TheAceOfOrosIsNoJokerOnlineAndGetsNoMark) {
    // The online deck has two extra jokers: the ace of oros is an ordinary card.
    h.StartMatch(false, ClientHarness::Order({"1O", "2C", "3C", "5O", "5C", "5E", "5B"}));
    const Card* ace = h.InHand("1O");
    ASSERT_NE(ace, nullptr);
    ASSERT_FALSE(ace->IsJoker());
    EXPECT_FALSE(h.client->Badges().JokerMark()->visible);
}

TEST_F(RoundSummaryOnlineTest, TheSortButtonReordersTheRowAtOnce) {
    EXPECT_FALSE(h.driver.IsVisible("sortButton"));
    h.StartMatch(false, ClientHarness::Order({"12O", "1B", "7C", "3E", "10O", "6B", "2C"}));
    ASSERT_TRUE(h.driver.IsVisible("sortButton"));
    EXPECT_EQ(h.driver.TextOf("sortButton"), "⇅ Rank");
    auto suits = [&] {
        std::string s;
        for (const Card* card : h.client->PlayerHand().handPlayer) {
            // An identifier ends in its suit letter, so this works for one-digit and two-digit
            // cards alike: 7C gives C and 12O gives O.
            s += card->CardID.back();
        }
        return s;
    };
    // In rising rank these cards read 1B 2C 3E 6B 7C 10O 12O, so the suits run BCEBCOO. B and C
    // come back after other letters, so this row cannot pass for one grouped by suit.
    const std::string byRank = suits();
    ASSERT_TRUE(h.driver.Click("sortButton"));
    h.Step();
    EXPECT_EQ(h.driver.TextOf("sortButton"), "⇅ Suit");
    const std::string bySuit = suits();
    EXPECT_NE(bySuit, byRank);
    // Grouped by suit: no suit letter comes back after another one.
    for (std::size_t i = 2; i < bySuit.size(); ++i) {
        // Looks for an earlier equal letter with a different one just before position i. In BCEB,
        // i = 3 and j = 0 find B again after E, and the check fails. Starting i at 2 leaves room
        // for a letter in between.
        for (std::size_t j = 0; j + 1 < i; ++j) {
            EXPECT_FALSE(bySuit[j] == bySuit[i] && bySuit[i - 1] != bySuit[i]) << bySuit;
        }
    }
    ASSERT_TRUE(h.driver.Click("sortButton"));
    h.Step();
    EXPECT_EQ(h.driver.TextOf("sortButton"), "⇅ Rank");
    // The label names the order in force, and a second click must bring back the very same
    // sequence of suits.
    EXPECT_EQ(suits(), byRank);
}
