// A round left through the menu goes on where it was when the match is opened again: hands,
// piles, turn, discards, totals and dealer; leaving is never a new deal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/MatchFixture.h"
#include "table/RoundSnapshot.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

// What a player sees of a table, by identity and in order.
struct TableView {
    // The cards are held as ID strings, so a view taken before the match is opened again can be
    // compared with one taken after it. Vector equality also checks the order, so a reshuffled
    // hand or stock fails.
    std::vector<std::string> player, rival, stock, pile;
    TurnGame turn;
    int playerDiscards, rivalDiscards, playerTotal, rivalTotal;
    bool playerDeals;
    // The defaulted comparison covers each field declared above, so a field added here is compared
    // without further work once ViewOf fills it.
    bool operator==(const TableView&) const = default;
};

// The braces fill TableView by position, so this order must follow the declaration. Two swapped
// int fields would still compile, and the tests would still compare equal, because both sides go
// through this function.
TableView ViewOf(const SceneController& m) {
    return {MatchFixture::Ids(m.PlayerHand().handPlayer),
            MatchFixture::Ids(m.RivalHand().handPlayer),
            MatchFixture::Ids(m.Stock()),
            MatchFixture::Ids(m.Pile()),
            m.Turn(),
            m.PlayerDiscards(),
            m.RivalDiscards(),
            m.PlayerHand().totalPoints,
            m.RivalHand().totalPoints,
            m.PlayerDeals()};
}

// Tells the face from the image the card shows now. The tests wait for UntilIdle before they ask,
// so a card still turning is not judged.
bool FaceUp(const Card* card) {
    return card->ShownImage() == card->frontCard;
}

// Writes the options and totals into the store before the first Open, then plays up to a dealt
// hand. The totals 23 and 41 are non-zero and differ, so totals that were lost or swapped on
// reopening would show up in the comparison.
class ResumeRoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        f.store.SetInt(SettingsKeys::TypeJoker, 0);
        f.store.SetFloat(SettingsKeys::Difficulty, 0.1f);
        f.store.SetInt(SettingsKeys::TotalPointsPlayer, 23);
        f.store.SetInt(SettingsKeys::TotalPointsCpu, 41);
        f.Open();
        // A fatal failure in SetUp keeps googletest from running the test body, so the tests can
        // rely on a round in play.
        ASSERT_TRUE(f.UntilPlaying());
    }
    // Reads f.match at each call instead of keeping a reference, so it follows the pointer after a
    // test calls f.Open() a second time.
    SceneController& m() { return *f.match; }
    MatchFixture f;
};

// Plays two full human turns and stops the third after its draw, then compares the table across a
// second Open. The stopping point matters: the hand then holds eight cards and the human still
// owes a discard.
TEST_F(ResumeRoundTest, AHandLeftAfterTheDrawGoesOnExactly) {
    // Play a few turns so that the piles, the discards and the computer's memory have moved.
    TableScript::SetTurn(m(), TurnGame::SinglePlayer);
    for (int turn = 0; turn < 3; ++turn) {
        // Besides waiting for the human's turn, this lets the last discard land and the computer
        // finish its move, since keys are pressed on the next lines.
        ASSERT_TRUE(f.Until([&] {
            return m().Turn() == TurnGame::SinglePlayer && !m().DiscardPending() &&
                   !m().CheckAnimations();
        }));
        // The middle turn asks for the pile's card, the other two draw from the stock. The pile
        // card taken there is what should fill cardsTakenByPlayer, checked below.
        f.driver.PressKey(turn == 1 ? Key::D : Key::S);
        f.Frames(1);
        // Seven cards mean the key press drew nothing, so the turn falls back to the stock. Either
        // way the hand must reach eight before play goes on.
        if (m().PlayerHand().handPlayer.size() == 7u) {
            f.driver.PressKey(Key::S);  // the pile's card was refused
            f.Frames(1);
        }
        ASSERT_EQ(m().PlayerHand().handPlayer.size(), 8u);
        ASSERT_TRUE(f.UntilIdle());
        // The passes 0 and 1 throw a card, pass 2 keeps all eight. That gives the 8 cards and 2
        // discards asserted after the loop.
        if (turn < 2) {
            const Card* last = m().PlayerHand().handPlayer.back();
            // The tap lands 0.3 to the right of the card's centre, which still hits the last card
            // and throws it.
            f.TapAt(last->Object()->position.xy() + Vec2{0.3f, 0.0f});
            ASSERT_TRUE(m().DiscardPending());
        }
    }
    ASSERT_TRUE(f.UntilIdle());
    const TableView before = ViewOf(m());
    // The pile cards the computer remembers are not part of TableView, so they are copied here and
    // compared on their own after reopening.
    const auto taken = MatchFixture::Ids(m().RivalHand().cardsTakenByPlayer);
    ASSERT_EQ(before.player.size(), 8u);
    ASSERT_EQ(before.playerDiscards, 2);
    ASSERT_FALSE(taken.empty()) << "the pile card taken is remembered";

    f.Open();  // left through the menu and opened again
    // A new deal would come up in Shuffling, as the damaged rounds below do, so Playing straight
    // after Open shows that the kept round was used.
    EXPECT_EQ(m().State(), GameState::Playing);
    EXPECT_EQ(ViewOf(m()), before);
    EXPECT_EQ(MatchFixture::Ids(m().RivalHand().cardsTakenByPlayer), taken);
    ASSERT_TRUE(f.UntilIdle());
    for (const Card* card : m().PlayerHand().handPlayer) {
        EXPECT_TRUE(FaceUp(card)) << card->CardID;
    }
    for (const Card* card : m().RivalHand().handPlayer) {
        EXPECT_FALSE(FaceUp(card)) << card->CardID;
    }
    EXPECT_TRUE(FaceUp(m().Pile().back()));
    EXPECT_FALSE(FaceUp(m().Stock().front()));
    // Play goes on: the human throws the card he drew, and the turn passes.
    const Card* drawn = m().PlayerHand().handPlayer.back();
    f.TapAt(drawn->Object()->position.xy() + Vec2{0.3f, 0.0f});
    // Compares pointers, so it is the very card tapped, not one that looks like it, that lies last
    // in the pile.
    EXPECT_EQ(m().Pile().back(), drawn);
    ASSERT_TRUE(f.Until([&] { return m().Turn() == TurnGame::MachinePlayer; }));
    // The kept round is laid out once only.
    EXPECT_EQ(f.store.GetString(RoundSnapshot::kKey, "?"), "");
}

// Leaves the match between the throw and the handover of the turn. This is the point where a
// restored table could look right and yet stay stuck on the human's turn.
TEST_F(ResumeRoundTest, ADiscardInFlightHandsTheTurnOnAfterReopening) {
    TableScript::SetTurn(m(), TurnGame::SinglePlayer);
    f.driver.PressKey(Key::S);
    f.Frames(1);
    ASSERT_TRUE(f.UntilIdle());
    const Card* last = m().PlayerHand().handPlayer.back();
    f.TapAt(last->Object()->position.xy() + Vec2{0.3f, 0.0f});
    ASSERT_TRUE(m().DiscardPending());
    const TableView before = ViewOf(m());
    f.Open();
    EXPECT_EQ(ViewOf(m()), before);
    // The pending flag is not in TableView and needs its own check.
    EXPECT_TRUE(m().DiscardPending());
    // No key or tap follows the reopening, so the turn can pass only if the pending discard itself
    // was taken up again.
    ASSERT_TRUE(f.Until([&] { return m().Turn() == TurnGame::MachinePlayer; }));
}

TEST_F(ResumeRoundTest, LeavingOnTheRoundsPointsDealsTheNextRoundWithTheOtherDealer) {
    // Noted before the round is scored, because the expectations below depend on who dealt it and
    // are not tied to one dealer.
    const bool dealt = m().PlayerDeals();
    // 1O 2O 3O and the four 4s meld seven cards, which leaves 9B to throw and no points in hand:
    // the close worth minus ten.
    f.Arrange({"1O", "2O", "3O", "4C", "4E", "4B", "4O", "9B"},
              {"7C", "8C", "9C", "2E", "5B", "3C", "2B"}, {"10E"});
    TableScript::SetTurn(m(), TurnGame::SinglePlayer);
    TableScript::SetDiscards(m(), 1, 1);
    f.Frames(1);
    ASSERT_TRUE(f.driver.Click("menosDiezButton"));
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    ASSERT_EQ(m().State(), GameState::RoundEnd);
    const int player = m().PlayerHand().totalPoints;
    const int rival = m().RivalHand().totalPoints;
    // SetUp stored 23, so the human stands at 13 once the round is scored.
    EXPECT_EQ(player, 23 - 10);

    f.Open();
    EXPECT_EQ(m().State(), GameState::Shuffling) << "the scored round is not played again";
    EXPECT_EQ(m().PlayerDeals(), !dealt);
    EXPECT_EQ(m().PlayerHand().totalPoints, player);
    EXPECT_EQ(m().RivalHand().totalPoints, rival);
    ASSERT_TRUE(f.UntilPlaying());
    // The dealer has changed by now. If the human dealt the first round, the computer deals this
    // one and the human moves first; otherwise it is the other way round.
    EXPECT_EQ(m().Turn(), dealt ? TurnGame::SinglePlayer : TurnGame::MachinePlayer)
        << "the dealer's opponent moves first";
}

// Leaves in the middle of a lay-off, after the human has already put a card on the computer's run,
// and then carries the round through to its points.
TEST_F(ResumeRoundTest, TheLayOffAfterTheComputersKnockGoesOn) {
    // The computer knocks with 2O 2C 2E + 5B 6B 7B and 3C; the human lays 8B off onto its run.
    f.Arrange({"8B", "1O", "5O", "9O", "11C", "3E", "12E"},
              {"5B", "6B", "7B", "2O", "2C", "2E", "3C"}, {"10E"});
    TableScript::SetDiscards(m(), 1, 1);
    TableScript::SetTurn(m(), TurnGame::MachinePlayer);
    f.Frames(1);
    ASSERT_EQ(m().State(), GameState::LayOff);
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    ASSERT_TRUE(f.UntilIdle());
    f.TapAt(f.CardById("8B")->Object()->position.xy() + Vec2{-0.4f, 0.0f});
    // The seven cards the computer knocked with and the 8B laid off onto its run.
    ASSERT_EQ(m().RivalHand().handPlayer.size(), 8u);
    // Read after 8B has left the hand, so the panel must later show a figure without its 8 points.
    // The computer's side is the 3 of its unmelded 3C.
    const int deadwood = m().PlayerHand().GetDeadwood();
    const TableView before = ViewOf(m());

    f.Open();
    ASSERT_EQ(m().State(), GameState::LayOff);
    EXPECT_EQ(ViewOf(m()), before);
    // Who closed and with which card lie outside TableView, so both are checked separately.
    EXPECT_EQ(m().Closer(), TurnGame::MachinePlayer);
    EXPECT_EQ(m().CloseCard(), m().Pile().back());
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    ASSERT_TRUE(f.UntilIdle());
    for (const Card* card : m().RivalHand().handPlayer) {
        EXPECT_TRUE(FaceUp(card)) << card->CardID;
    }
    EXPECT_FALSE(FaceUp(m().Pile().back())) << "the close card lies face down";
    // This first Continue ends the lay-off. The button then has to show again, this time with the
    // scored round.
    ASSERT_TRUE(f.driver.Click("continueButton"));
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    ASSERT_EQ(m().State(), GameState::RoundEnd);
    EXPECT_EQ(m().ObjectOf(CardTable::TableObject::RoundPoints)->label->text,
              "YOU : " + std::to_string(deadwood) + "       CPU : 3");
    // The card was laid off before the match was left, so the count must come through the
    // reopening too.
    EXPECT_EQ(m().Summary().LabelOf(RoundSummary::LayOffs)->label->text, "YOU laid off 1 card");
}

// The mirror case: the computer lays off by itself after the human's knock. Reopening returns to
// the same phase, so the danger is that this step runs a second time or gets lost.
TEST_F(ResumeRoundTest, TheComputersLayOffOntoTheHumansKnockIsKept) {
    f.Arrange({"4O", "5O", "6O", "5C", "5E", "5B", "2C", "9B"},
              {"7C", "8C", "9C", "2E", "3O", "11C", "2B"}, {"10E"});
    TableScript::SetDiscards(m(), 1, 1);
    TableScript::SetTurn(m(), TurnGame::SinglePlayer);
    f.Frames(1);
    ASSERT_TRUE(f.driver.Click("knockButton"));
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    ASSERT_EQ(m().State(), GameState::LayOff);
    const TableView before = ViewOf(m());
    ASSERT_EQ(before.player.size(), 8u) << "3O laid off";

    f.Open();
    ASSERT_EQ(m().State(), GameState::LayOff);
    EXPECT_EQ(ViewOf(m()), before);
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    // Checked again once Continue shows, which gives the resumed lay-off phase time to act. The
    // eight are the human's seven and 3O.
    EXPECT_EQ(m().PlayerHand().handPlayer.size(), 8u) << "nothing laid off twice";
    ASSERT_TRUE(f.UntilIdle());
    ASSERT_TRUE(f.driver.Click("continueButton"));
    ASSERT_TRUE(f.Until([&] { return m().Shows(CardTable::TableButton::Continue); }));
    // The human keeps 2C for 2. The computer, rid of 3O and with 7C 8C 9C melded, keeps 2E, 2B and
    // 11C: 2 + 2 + 10 = 14.
    EXPECT_EQ(m().ObjectOf(CardTable::TableObject::RoundPoints)->label->text,
              "YOU : 2       CPU : 14");
    EXPECT_EQ(m().Summary().LabelOf(RoundSummary::LayOffs)->label->text, "CPU laid off 1 card");
}

class DamagedRoundTest : public ::testing::TestWithParam<const char*> {};

// Uses a local MatchFixture because the text must be in the store before the first Open.
TEST_P(DamagedRoundTest, IsIgnoredAndANewRoundIsDealt) {
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetInt(SettingsKeys::TotalPointsPlayer, 12);
    f.store.SetString(RoundSnapshot::kKey, GetParam());
    f.Open();
    EXPECT_EQ(f.match->State(), GameState::Shuffling);
    EXPECT_EQ(f.store.GetString(RoundSnapshot::kKey, "?"), "");
    ASSERT_TRUE(f.UntilPlaying());
    EXPECT_EQ(f.match->PlayerHand().handPlayer.size(), 7u);
    // The total has its own key in the store, so a round text that is thrown away does not take it
    // along.
    EXPECT_EQ(f.match->PlayerHand().totalPoints, 12);
}

// A valid round of the 48-card deck, changed one way each time.
std::string Round(const std::string& player, const std::string& pile) {
    // The stock is whatever the hands and the pile leave over from 4 suits of 12 cards, so a
    // caller changes one thing and the rest of the deck still fits.
    std::string stock;
    const std::string used =
        player + "," + pile + ",\"7C\",\"8C\",\"9C\",\"2E\",\"5B\",\"3C\",\"2B\"";
    for (const char* suit : {"O", "C", "E", "B"}) {
        for (int v = 1; v <= 12; ++v) {
            // The quotes are part of the search text. Without them 1O would be found inside 11O
            // and 2E inside 12E, and those cards would be missing from the stock.
            const std::string id = "\"" + std::to_string(v) + suit + "\"";
            if (used.find(id) == std::string::npos) {
                stock += (stock.empty() ? "" : ",") + id;
            }
        }
    }
    return R"({"phase":"playing","playerDeals":false,"player":[)" + player +
           R"(],"rival":["7C","8C","9C","2E","5B","3C","2B"],"stock":[)" + stock + R"(],"pile":[)" +
           pile +
           R"(],"playerTurn":true,"discardPending":false,"playerDiscards":1,"rivalDiscards":1})";
}

// Shares no card with the rival's fixed hand in Round, so together with a pile of 10E it makes a
// valid deal.
const std::string kSeven = R"("1O","2O","3O","4C","4E","4B","12B")";
// Where a card is moved, the deck stays whole: the hand of six has 12B on the pile, so its size is
// the one fault. The replace turns playerDiscards into -3, because its ":1," is the first match
// and rivalDiscards ends in ":1}".
const std::string kBad[] = {
    "{",
    "[1,2]",
    R"({"phase":"later"})",
    R"({"phase":"playing","playerDeals":false})",                 // no discards
    Round(kSeven, R"("10E","10E")"),                              // a card twice
    Round(kSeven, R"("10E","13O")"),                              // not in the deck
    Round(R"("1O","2O","3O","4C","4E","4B")", R"("10E","12B")"),  // a hand of six
    Round(kSeven, R"("10E")").replace(Round(kSeven, R"("10E")").find(":1,"), 3, ":-3,"),
    std::string(20000, ' '),
};

// The parameters are bare pointers into kBad, which lives as long as the program. A text added to
// kBad runs only when its index is listed here too.
INSTANTIATE_TEST_SUITE_P(Texts, DamagedRoundTest,
                         ::testing::Values(kBad[0].c_str(), kBad[1].c_str(), kBad[2].c_str(),
                                           kBad[3].c_str(), kBad[4].c_str(), kBad[5].c_str(),
                                           kBad[6].c_str(), kBad[7].c_str(), kBad[8].c_str()));

// The control for the cases above: if Round itself were refused, those built from it would pass
// for the wrong reason.
TEST(KeptRoundTest, TheValidRoundOfTheDamagedTableIsLaidOut) {
    // The fixture of the damaged cases, unchanged, is a round that goes on.
    MatchFixture f;
    f.store.SetInt(SettingsKeys::TypeJoker, 0);
    f.store.SetString(RoundSnapshot::kKey, Round(kSeven, R"("10E")"));
    f.Open();
    EXPECT_EQ(f.match->State(), GameState::Playing);
    EXPECT_EQ(MatchFixture::Ids(f.match->PlayerHand().handPlayer),
              (std::vector<std::string>{"1O", "2O", "3O", "4C", "4E", "4B", "12B"}));
    EXPECT_EQ(MatchFixture::Ids(f.match->Pile()), (std::vector<std::string>{"10E"}));
    // Fifteen cards are out of the stock: two hands of seven and one on the pile.
    EXPECT_EQ(f.match->Stock().size(), 48u - 15u);
}

}  // namespace
