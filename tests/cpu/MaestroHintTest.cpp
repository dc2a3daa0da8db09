#include "CpuTestSupport.h"
#include "cpu/MaestroHint.h"
#include "match/MatchTexts.h"

namespace {

using Kind = MaestroHint::Kind;
using Reason = MaestroHint::Reason;

class MaestroHintTest : public CpuTest {
  protected:
    // The human's hand as the match evaluates it: knock limit 5, six-card rule on.
    Player& Hand(const std::string& ids, int total = 0) {
        hand_.CloseLimitNumber = 5;
        hand_.SixCardsLimit = 1;
        hand_.totalPoints = total;
        hand_.handPlayer = Cards(ids);
        hand_.FindBestPlay();
        return hand_;
    }

    Player hand_;
};

TEST_F(MaestroHintTest, AdviceForFixtureHandsInBothLanguages) {
    const struct {
        const char* hand;
        const char* pile;  // top last
        int total;         // the human's match total
        bool mayKnock, mayMenosDiez;
        Kind kind;
        const char* card;  // the card pointed at, or "none"
        const char* english;
        const char* spanish;
    } cases[] = {
        // The 4B makes a second set.
        {"1O 2O 3O 4C 4E 2B 12C", "9E 4B", 0, false, false, Kind::TakePile, "4B",
         "Take the pile: the top card melds",
         "Coge la carta del montón: la carta de arriba combina"},
        // The 11B melds nothing.
        {"1O 2O 3O 4C 4E 2B 12C", "9E 11B", 0, false, false, Kind::Draw, "none",
         "Draw from the stock: the stock is worth more than the top card",
         "Roba del mazo: el mazo vale más que la carta de arriba"},
        // Two melds and deadwood 14, no close yet: the 12B goes.
        {"1O 2O 3O 4C 4E 4B 2B 12B", "9E", 0, false, false, Kind::Throw, "12B",
         "Throw the marked card: it has the least chance to meld",
         "Tira la carta marcada: es la que menos puede combinar"},
        // Once both sides have thrown, the same hand knocks with deadwood 2.
        {"1O 2O 3O 4C 4E 4B 2B 12B", "9E 7C", 0, true, false, Kind::Knock, "none",
         "You can knock: waiting gains little", "Puedes cerrar: esperar gana poco"},
        // At 99 the knock would lose the match: wait, and throw the 12B meanwhile.
        {"1O 2O 3O 4C 4E 4B 2B 12B", "9E 7C", 99, true, false, Kind::Wait, "12B",
         "Wait and throw the marked card: a knock now would lose you the match",
         "Espera y tira la carta marcada: cerrar ahora te haría perder la partida"},
        // Every card but the one to lay down melds.
        {"1O 2O 3O 4C 4E 4B 4O 12B", "9E 7C", 0, false, true, Kind::MenosDiez, "none",
         "Close with -10: all your cards meld", "Cierra con -10: todas tus cartas combinan"},
    };
    const MatchTexts english("en");
    const MatchTexts spanish("es");
    for (const auto& c : cases) {
        const CardList pile = Cards(c.pile);
        const CardList taken;
        const MaestroHint::Advice advice = MaestroHint::Advise(
            Hand(c.hand, c.total), {pile, taken, 0, 48, 0, c.mayKnock, c.mayMenosDiez, false});
        EXPECT_EQ(advice.kind, c.kind) << c.hand << " / " << c.pile;
        EXPECT_EQ(Id(advice.card), c.card) << c.hand;
        EXPECT_EQ(english.HintLine(advice), c.english) << c.hand;
        EXPECT_EQ(spanish.HintLine(advice), c.spanish) << c.hand;
    }
}

TEST_F(MaestroHintTest, WaitsWhenAKnockIsWorthLessThanTheNextDraw) {
    // Deadwood 4 allows a knock, but the 4O would join the two runs of oros into seven cards:
    // Maestro keeps the 4E and throws the 7C.
    const CardList pile = Cards("5C 12C");
    const CardList taken;
    const MaestroHint::Advice advice = MaestroHint::Advise(
        Hand("1O 2O 3O 5O 6O 7O 4E 7C"), {pile, taken, 0, 48, 0, true, false, false});
    EXPECT_EQ(advice.kind, Kind::Wait);
    EXPECT_EQ(advice.reason, Reason::CloseToMenosDiez);
    EXPECT_EQ(Id(advice.card), "7C");
    EXPECT_EQ(MatchTexts("en").HintLine(advice),
              "Wait and throw the marked card: you are close to -10");
    EXPECT_EQ(MatchTexts("es").HintLine(advice),
              "Espera y tira la carta marcada: estás cerca de -10");
}

TEST_F(MaestroHintTest, NoAdviceOutsideTheTurnsHandSizes) {
    const CardList pile = Cards("9E");
    const CardList taken;
    const MaestroHint::Advice advice =
        MaestroHint::Advise(Hand("1O 2O 3O 4C 4E 4B"), {pile, taken, 0, 48, 0});
    EXPECT_EQ(advice.kind, Kind::None);
    EXPECT_EQ(MatchTexts("en").HintLine(advice), "");
}

TEST_F(MaestroHintTest, AskingTwiceGivesTheSameAdvice) {
    // Each hint asks a Maestro of its own: nothing is remembered between two asks.
    const CardList pile = Cards("2B 8B");
    const CardList taken = Cards("5E");
    Player& hand = Hand("5O 6O 7O 9C 9E 11B 3E 12C");
    const auto first = MaestroHint::Advise(hand, {pile, taken, 10, 48, 0});
    const auto second = MaestroHint::Advise(hand, {pile, taken, 10, 48, 0});
    EXPECT_EQ(first.kind, Kind::Throw);
    EXPECT_EQ(first.card, second.card);
}

TEST_F(MaestroHintTest, CardsTheComputerTookThisRoundCount) {
    // With the 10E on the pile and the 10C in the computer's hand, the pair 10O 10B is dead
    // and a ten goes rather than the 12B. The hint's list starts empty each round.
    const CardList pile = Cards("10E 1C 6B");
    const Player& hand = Hand("12B 8O 8C 10O 5B 10B 5E 4C");
    const CardList none;
    const CardList taken = Cards("10C 7B");
    EXPECT_EQ(Id(MaestroHint::Advise(hand, {pile, none, 0, 48, 0}).card), "12B");
    EXPECT_EQ(Id(MaestroHint::Advise(hand, {pile, taken, 0, 48, 0}).card), "10O");
}

}  // namespace
