/*
 * Turns a hand and the state of the table into one piece of advice, using a new MaestroAI for each
 * call. The hand size picks the path: HANDSIZE cards choose between stock and pile, one more
 * chooses between closing, throwing and waiting, and other sizes get a default Advice.
 */
#include "cpu/MaestroHint.h"

#include "cards/Constants.h"
#include "cpu/MaestroAI.h"

namespace {

constexpr int kLosingTotal = 100;

}  // namespace

MaestroHint::Advice MaestroHint::Advise(const Player& hand, const Table& table) {
    MaestroAI maestro;
    maestro.SetDeck(table.deckSize, table.typeJoker);
    maestro.SetTakenListSpansRounds(false);  // the table's list starts empty each round
    const int size = static_cast<int>(hand.handPlayer.size());
    if (size == Constants::HANDSIZE) {
        if (table.pile.empty()) {
            return {Kind::Draw, nullptr, Reason::StockBetter};
        }
        const bool take =
            maestro.IsValidCard(hand, table.pile.back(), table.pile, table.takenByRival);
        return take ? Advice{Kind::TakePile, table.pile.back(), Reason::TopMelds}
                    : Advice{Kind::Draw, nullptr, Reason::StockBetter};
    }
    if (size != Constants::HANDSIZE + 1) {
        return {};
    }
    if (table.mayRunColor) {
        return {Kind::RunColor, nullptr, Reason::SevenRun};
    }
    if (table.mayMenosDiez) {
        return {Kind::MenosDiez, nullptr, Reason::AllMeld};
    }
    // Must run before WantsToClose, which reads the pile, the taken cards and the rival's total
    // that this call stores in maestro.
    const Card* discard = maestro.ThrowCard(hand, table.pile, table.takenByRival, table.rivalTotal);
    if (!table.mayKnock) {
        return {Kind::Throw, discard, Reason::LeastFuture};
    }
    if (maestro.WantsToClose(hand)) {
        return {Kind::Knock, nullptr, Reason::KnockNow};
    }
    // Same limit as in WantsToClose, so the reason matches its refusal: 90 points plus 11 deadwood
    // is 101 and loses, plus 10 does not.
    const bool knockLoses = hand.totalPoints + hand.GetDeadwood() > kLosingTotal;
    return {Kind::Wait, discard, knockLoses ? Reason::KnockLoses : Reason::CloseToMenosDiez};
}
