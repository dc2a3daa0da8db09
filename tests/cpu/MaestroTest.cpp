#include "CpuTestSupport.h"

namespace {

class MaestroTest : public CpuTest {
  protected:
    // A new deck and a Maestro player for it, knock limit 5 with the six-card rule.
    CpuPlayer& Maestro(int deckSize, int typeJoker) {
        UseDeck(deckSize, typeJoker);
        return Another(deckSize, typeJoker);
    }

    // One more Maestro player for the deck in use.
    CpuPlayer& Another(int deckSize, int typeJoker) {
        players_.push_back(std::make_unique<CpuPlayer>(random_));
        CpuPlayer& cpu = *players_.back();
        cpu.SetAIDifficulty(5);
        cpu.SetDeck(deckSize, typeJoker);
        cpu.CloseLimitNumber = 5;
        cpu.SixCardsLimit = 1;
        return cpu;
    }

    std::vector<std::unique_ptr<CpuPlayer>> players_;
};

TEST_F(MaestroTest, TakesTheDiscardOnlyWhenItMeldsAndBeatsADraw) {
    const struct {
        int deck, jokers;
        const char* hand;
        const char* pile;  // top last
        bool take;
    } cases[] = {
        // The 4B makes a second set: deadwood 2 and a knock.
        {48, 0, "1O 2O 3O 4C 4E 2B 12C", "9E 4B", true},
        // A card that melds nothing is never taken.
        {48, 0, "1O 2O 3O 4C 4E 2B 12C", "9E 11B", false},
        // The 12E pairs with the 12C but melds no more cards: the controller would put it back.
        {48, 0, "1O 2O 3O 4C 4E 2B 12C", "9E 12E", false},
        // 40 cards: the 10O (Value 8) extends the run 5O 6O 7O.
        {40, 0, "5O 6O 7O 2C 2E 9B 3B", "1E 8O", true},
        // The ace of oros is the joker here and the core takes it at every level.
        {40, 1, "5C 6C 2O 2E 9B 3B 4E", "7E 1O", true},
    };
    for (const auto& c : cases) {
        CpuPlayer& cpu = Maestro(c.deck, c.jokers);
        Deal(cpu, c.hand);
        const CardList pile = Cards(c.pile);
        EXPECT_EQ(cpu.IsValidCard(pile.back(), pile), c.take) << c.hand << " / " << c.pile;
    }
}

TEST_F(MaestroTest, DiscardsTheCardWithTheLeastFuture) {
    const struct {
        int deck, jokers;
        const char* hand;
        const char* pile;
        const char* taken;
        const char* discard;
    } cases[] = {
        // Two melds and a low card: the 12B is dead weight.
        {48, 0, "1O 2O 3O 4C 4E 4B 2B 12B", "9E", "", "12B"},
        // A joker is worth more than any plain card.
        {48, 2, "1J 5O 6O 9C 9E 11B 3E 7C", "2B", "", "11B"},
        // 40 cards: the 10 of bastos (Value 8) is the heaviest card outside the melds.
        {40, 0, "1O 2O 3O 5C 5E 5B 2E 8B", "4O", "", "8B"},
    };
    for (const auto& c : cases) {
        CpuPlayer& cpu = Maestro(c.deck, c.jokers);
        Deal(cpu, c.hand);
        cpu.cardsTakenByPlayer = Cards(c.taken);
        EXPECT_EQ(Id(cpu.ThrowCard(Cards(c.pile), 0)), c.discard) << c.hand;
    }
}

TEST_F(MaestroTest, KeepsCardsThatCanStillMeldOverALowerDeadwood) {
    // A hand that cannot knock yet counts the melded cards it still lacks, so the discard keeps
    // a card with partners rather than the lowest deadwood.
    const struct {
        const char* hand;
        const char* pile;
        const char* discard;
    } cases[] = {
        // The 8C joins the 7C (run) and the 7C pairs with the 7E: the lone 5O goes.
        {"6E 5O 8C 1O 4E 2B 7C 7E", "10B 10O", "5O"},
        // 11C 12C wait for the 10C and 1O 3O for the 2O: the 9O, with no partner, goes.
        {"11C 12C 8B 2B 9O 3O 1O 5C", "12E 6E", "9O"},
    };
    for (const auto& c : cases) {
        CpuPlayer& cpu = Maestro(48, 0);
        Deal(cpu, c.hand);
        EXPECT_EQ(Id(cpu.ThrowCard(Cards(c.pile), 0)), c.discard) << c.hand;
    }
}

TEST_F(MaestroTest, ClosesByKindHandSizeAndMatchTotal) {
    const struct {
        const char* hand;
        int total;
        bool close;
    } cases[] = {
        // "-10" with seven cards: close at once.
        {"1O 2O 3O 4C 4E 4B 4O", 0, true},
        // A knock with seven cards: draw first, the knock stays and may become "-10".
        {"1O 2O 3O 4C 4E 4B 2B", 0, false},
        // A knock with eight cards and deadwood 2.
        {"1O 2O 3O 4C 4E 4B 2B 12B", 0, true},
        // The same knock would take the total above 100 and lose the match.
        {"1O 2O 3O 4C 4E 4B 2B 12B", 99, false},
        // "-10" is taken whatever the total.
        {"1O 2O 3O 4C 4E 4B 4O 12B", 99, true},
        // No close allowed: deadwood 12.
        {"1O 2O 3O 4C 4E 4B 12C 12B", 0, false},
    };
    for (const auto& c : cases) {
        CpuPlayer& cpu = Maestro(48, 0);
        cpu.totalPoints = c.total;
        Deal(cpu, c.hand);
        const CardList pile = Cards("9E 7C");
        if (cpu.handPlayer.size() == Constants::HANDSIZE + 1) {
            cpu.ThrowCard(pile, 0);  // the match asks this first in a turn that ends in a draw
        } else {
            cpu.IsValidCard(pile.back(), pile);
        }
        cpu.FindBestPlay();
        EXPECT_EQ(cpu.CpuCanClose(), c.close) << c.hand << " total " << c.total;
    }
}

TEST_F(MaestroTest, ADecisionDependsOnlyOnWhatTheTableShowed) {
    // The same hand, pile and taken cards give the same discard on a fresh player and on one
    // that has played other rounds before; the round's memory ends with Reset().
    CpuPlayer& first = Maestro(48, 2);
    Deal(first, "5O 6O 7O 9C 9E 11B 3E 12C");
    const CardList pile = Cards("2B 8B");
    const std::string fresh = Id(first.ThrowCard(pile, 10));

    CpuPlayer& second = Another(48, 2);
    Deal(second, "1C 2C 3C 10E 10B 11E 4B");
    second.IsValidCard(C("12E"), Cards("5B 12E"));
    second.Reset();
    Deal(second, "5O 6O 7O 9C 9E 11B 3E 12C");
    EXPECT_EQ(Id(second.ThrowCard(pile, 10)), fresh);
}

TEST_F(MaestroTest, CardsTheOpponentTookInEarlierRoundsAreNotInItsHand) {
    // With the 10E on the pile, the pair 10O 10B waits for the 10C alone. If the opponent took
    // the 10C in this round, the pair is dead and a ten goes; else the 12B does. The taken list
    // is never emptied, so after a new round its old entries must count for nothing.
    const char* hand = "12B 8O 8C 10O 5B 10B 5E 4C";
    CpuPlayer& unaware = Maestro(48, 0);
    const CardList pile = Cards("10E 1C 6B");
    Deal(unaware, hand);
    EXPECT_EQ(Id(unaware.ThrowCard(pile, 0)), "12B");

    CpuPlayer& informed = Another(48, 0);
    Deal(informed, "12B 8O 8C 10O 5B 10B 5E");
    informed.IsValidCard(pile.back(), pile);  // first look of the round: nothing taken yet
    informed.cardsTakenByPlayer = Cards("10C 7B");
    Deal(informed, hand);
    EXPECT_EQ(Id(informed.ThrowCard(pile, 0)), "10O");

    CpuPlayer& nextRound = Another(48, 0);
    Deal(nextRound, "4O 5O 6O 8E 9B 12O 12C");
    nextRound.IsValidCard(C("3E"), Cards("3E"));
    nextRound.cardsTakenByPlayer = Cards("10C 7B");  // taken, and held until the close
    nextRound.Reset();
    Deal(nextRound, hand);
    EXPECT_EQ(Id(nextRound.ThrowCard(pile, 0)), "12B");
}

}  // namespace
