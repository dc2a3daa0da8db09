/*
 * Hand-sized examples pin down when a seat may draw, discard, close and lay off. Each test seats a
 * hand through Hold, which applies a rule set, replaces the cards and evaluates them, and then
 * puts yes-or-no questions to static TableRules calls. Those calls receive the player but no rule
 * set, so the limits in force reach them through the player, and Hold has to come first.
 */
#include <gtest/gtest.h>

#include "hand/HandTestSupport.h"
#include "table/TableRules.h"

namespace {

using Kind = TableRules::CloseKind;

struct RulesFixture : ::testing::Test {
    TestDeck deck{48, 2};
    Player hand;

    void Hold(const std::string& ids, const TableRules& rules = TableRules::Online()) {
        rules.Apply(hand);
        hand.handPlayer = deck.Hand(ids);
        hand.FindBestPlay();
    }
};

TEST_F(RulesFixture, DrawsOnlyWithSevenCardsAndOnlyTheCardOnTop) {
    // The two lists face opposite ways: the stock's top is its first card, 1B, while the pile's
    // top is its last, 5B.
    const CardList stock = deck.Hand("1B 2B 3B");
    const CardList pile = deck.Hand("4B 5B");
    struct Case {
        const char* hand;
        bool mayDraw;
    };
    for (const Case& c : {Case{"1O 2O 3O 4O 5O 6O", false}, Case{"1O 2O 3O 4O 5O 6O 7O", true},
                          Case{"1O 2O 3O 4O 5O 6O 7O 8O", false}}) {
        SCOPED_TRACE(c.hand);
        Hold(c.hand);
        EXPECT_EQ(TableRules::MayDraw(hand), c.mayDraw);
        EXPECT_EQ(TableRules::MayDrawFromStock(hand, stock, deck.Get("1B")), c.mayDraw);
        EXPECT_EQ(TableRules::MayTakePile(hand, pile, deck.Get("5B")), c.mayDraw);
    }
    Hold("1O 2O 3O 4O 5O 6O 7O");
    // With seven cards held, the count no longer refuses anything, so each refusal here comes from
    // the card asked for or from an empty list.
    EXPECT_FALSE(TableRules::MayDrawFromStock(hand, stock, deck.Get("2B")));
    EXPECT_FALSE(TableRules::MayDrawFromStock(hand, {}, deck.Get("1B")));
    EXPECT_FALSE(TableRules::MayDrawFromStock(hand, stock, nullptr));
    EXPECT_FALSE(TableRules::MayTakePile(hand, pile, deck.Get("4B")));
    EXPECT_FALSE(TableRules::MayTakePile(hand, {}, deck.Get("5B")));
}

TEST_F(RulesFixture, DiscardsACardOfTheHandWithEightCards) {
    Hold("1O 2O 3O 4O 5O 6O 7O");
    // 1O is in the hand, so only the count of seven can refuse it.
    EXPECT_FALSE(TableRules::MayDiscard(hand, deck.Get("1O")));
    Hold("1O 2O 3O 4O 5O 6O 7O 8O");
    EXPECT_TRUE(TableRules::MayDiscard(hand, deck.Get("8O")));
    EXPECT_FALSE(TableRules::MayDiscard(hand, deck.Get("8C")));
    EXPECT_FALSE(TableRules::MayDiscard(hand, nullptr));
}

TEST_F(RulesFixture, KnockFollowsTheLimitAndTheSixCardRuleGiven) {
    struct Case {
        const char* hand;
        int limit;
        int sixCards;
        std::optional<Kind> close;
    };
    // 1O 2O 3O 4O 5O melded (five cards), 1B 2E deadwood 3.
    const char* five = "1O 2O 3O 4O 5O 1B 2E";
    // 5O 5C 5E + 7O 8O 9O melded (six cards), 4B deadwood 4.
    const char* six = "5O 5C 5E 7O 8O 9O 4B";
    // The limit is inclusive: deadwood 4 knocks at limit 4 but not at 3. With sixCards 1, five
    // melded cards cannot knock even though deadwood 3 is under limit 5. The last two hands leave
    // no deadwood, 1J filling the gap at 5O in the second.
    for (const Case& c : {
             Case{five, 5, 1, std::nullopt},
             Case{five, 5, 0, Kind::knock},
             Case{five, 3, 0, Kind::knock},
             Case{six, 5, 1, Kind::knock},
             Case{six, 4, 1, Kind::knock},
             Case{six, 3, 1, std::nullopt},
             Case{"5O 5C 5E 5B 7O 8O 9O", 5, 1, Kind::menosdiez},
             Case{"3O 4O 6O 7O 8O 9O 1J", 5, 1, Kind::runcolor},
         }) {
        SCOPED_TRACE(std::string(c.hand) + " limit " + std::to_string(c.limit));
        Hold(c.hand, TableRules(c.limit, c.sixCards));
        EXPECT_EQ(TableRules::AllowedClose(hand, 1, 1), c.close);
        for (Kind kind : {Kind::knock, Kind::menosdiez, Kind::runcolor}) {
            // An empty optional equals no kind, so a nullopt row expects all three to be refused,
            // and any other row expects exactly one to be accepted.
            EXPECT_EQ(TableRules::MayClose(hand, kind, 1, 1), c.close == kind);
        }
    }
}

TEST_F(RulesFixture, NoCloseBeforeBothSidesHaveDiscarded) {
    // This hand is fully melded, so only a zero discard count can refuse the close.
    Hold("5O 5C 5E 5B 7O 8O 9O");
    EXPECT_EQ(TableRules::AllowedClose(hand, 0, 1), std::nullopt);
    EXPECT_EQ(TableRules::AllowedClose(hand, 1, 0), std::nullopt);
    EXPECT_EQ(TableRules::AllowedClose(hand, 1, 1), Kind::menosdiez);
}

TEST_F(RulesFixture, LaysOffOnlyOfferedCardsThatFitAndAttachesThem) {
    Hold("5O 6O 7O 4C 4E 4B 12B");
    const CardList offered = deck.Hand("8O 9O 4O 2C");
    // The order of these calls matters, because an accepted card joins the meld: 9O is refused
    // while the run ends at 7O and fits once 8O is attached.
    EXPECT_FALSE(TableRules::MayLayOff(offered, hand, deck.Get("2C")));
    EXPECT_FALSE(TableRules::MayLayOff(offered, hand, deck.Get("3O")));  // fits, not offered
    EXPECT_FALSE(TableRules::MayLayOff(offered, hand, deck.Get("9O")));  // not yet
    EXPECT_TRUE(TableRules::MayLayOff(offered, hand, deck.Get("8O")));
    EXPECT_TRUE(TableRules::MayLayOff(offered, hand, deck.Get("9O")));  // the run grew
}

}  // namespace
