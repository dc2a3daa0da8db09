/*
 * Drives both tables from one seeded stream of choices. PlayMatch runs rounds; PlayRound compares
 * the tables at every step, offers moves that must be refused, then makes one allowed move on the
 * server and repeats it on the local table. A close leads through the lay-offs to the score, where
 * points and running totals are compared. The order within each move matters, since hands, stock
 * and pile are compared card by card in sequence.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <random>

#include "cards/DeckCatalog.h"
#include "server/MatchTable.h"
#include "shuffle/DeckShuffler.h"
#include "table/MatchRules.h"
#include "table/TableRules.h"

// Plays random deals move by move on two tables at once: one kept by the rules the match against
// the computer and the online client use, and the server's MatchTable. Every move is offered to
// both; they must allow and refuse the same moves, lay down the same close card and score the
// same.
namespace {

using Kind = TableRules::CloseKind;
using Ids = std::vector<std::string>;

// The table as a device keeps it, moved only where TableRules allows.
struct RulesTable {
    RulesTable() : cards(DeckCatalog::MakeCards(DeckShuffler::DeckSize, DeckShuffler::TypeJoker)) {
        for (auto& card : cards) {
            byId[card->CardID] = card.get();
        }
        for (Player& hand : hands) {
            TableRules::Online().Apply(hand);
        }
    }

    // Deals in the order the server is expected to use: with seven-card hands, cards 0-6 go to the
    // seat that is not the dealer, 7-13 to the dealer, card 14 opens the pile and the rest are the
    // stock. With dealer 0, seat 1 gets the first seven and starts. The order needs at least 15
    // known IDs; an unknown one makes at() throw.
    void Deal(const Ids& order, int dealer) {
        for (Player& hand : hands) {
            hand.Reset();
        }
        CardList all;
        for (const std::string& id : order) {
            all.push_back(byId.at(id));
        }
        const auto H = static_cast<std::ptrdiff_t>(TableRules::HANDSIZE);
        hands[static_cast<std::size_t>(1 - dealer)].handPlayer.assign(all.begin(), all.begin() + H);
        hands[static_cast<std::size_t>(dealer)].handPlayer.assign(all.begin() + H,
                                                                  all.begin() + 2 * H);
        pile.assign(all.begin() + 2 * H, all.begin() + 2 * H + 1);
        stock.assign(all.begin() + 2 * H + 1, all.end());
        for (Player& hand : hands) {
            hand.FindBestPlay();
        }
        turn = 1 - dealer;
        throws = {0, 0};
    }

    Player& Hand(int seat) { return hands[static_cast<std::size_t>(seat)]; }
    int Throws(int seat) const { return throws[static_cast<std::size_t>(seat)]; }

    // Owns the cards. The map, the hands, the stock and the pile hold plain pointers into it, so
    // moving a card between them never copies or frees it.
    std::vector<std::unique_ptr<Card>> cards;
    std::map<std::string, Card*> byId;
    std::array<Player, 2> hands;
    // The next card to draw is at the front of the stock, while the top of the pile is at its
    // back.
    CardList stock;
    CardList pile;
    int turn = 0;
    // Discards made by each seat in this round. The close rules take both counts, so Deal sets
    // them back to 0.
    std::array<int, 2> throws{};
};

// Keeps the list's order, so comparing two results also compares the order of the cards.
Ids IdsOf(const CardList& cards) {
    Ids ids;
    for (const Card* card : cards) {
        ids.push_back(card->CardID);
    }
    return ids;
}

// Looks for the same card object, not an equal one. The card must be in the list, because erasing
// at end() is undefined.
void Remove(CardList& list, const Card* card) {
    list.erase(std::find(list.begin(), list.end(), card));
}

// The evaluation sorts by Value keeping the hand's order of equal cards: without equal Values
// the hand's order cannot change it.
bool AllValuesDiffer(const Player& hand) {
    std::vector<int> values;
    for (const Card* card : hand.handPlayer) {
        values.push_back(card->Value);
    }
    // Sorting a copy puts equal Values side by side, so checking neighbours is enough: 3 5 3
    // becomes 3 3 5. The hand itself keeps its order.
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// A result without a value means the server made the move; a value means it refused.
bool Applied(const MatchTable::Result& result) {
    return !result.has_value();
}

// One match: rounds until the server ends it, a round ends without a close or `maxRounds`.
class CrossCheck {
  public:
    // One generator picks the moves and the other shuffles the decks. Both start from the seed, so
    // a failing seed can be played again.
    explicit CrossCheck(std::uint64_t seed) : rng_(seed), random_(seed) {}

    // The dealer alternates, starting with seat 0. PlayRound returns false when there is nothing
    // sound to continue from, and that ends the match early.
    void PlayMatch(int maxRounds) {
        for (int round = 0; round < maxRounds && !over_; ++round) {
            if (!PlayRound(round % 2)) {
                return;
            }
        }
    }

    int closes = 0;
    int layoffs = 0;
    int refusals = 0;

  private:
    // Draws from 0 to 99, so Chance(80) is true for 0 to 79, which is 80 of the 100 values.
    bool Chance(int percent) { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
    // The list must not be empty: size() - 1 would wrap round to a huge index.
    template <typename T>
    T Pick(const std::vector<T>& items) {
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng_)];
    }

    // Offers a move that the rules refuse; the server must refuse it and change nothing.
    void ExpectRefused(bool rulesAllow, MatchTable::Result server, const std::string& what) {
        // The assertion leaves only this helper, not its caller. Both tables have already been
        // asked by then, as the calls are arguments. A server that refuses but still changes
        // something is found by the next ExpectSameTable.
        ASSERT_FALSE(rulesAllow) << what;
        EXPECT_FALSE(Applied(server)) << what << ": the server allowed what the rules refuse";
        ++refusals;
    }

    // A failed assertion returns from here alone, so PlayRound has to look for a fatal failure
    // itself before it goes on.
    void ExpectSameTable() {
        for (int seat = 0; seat < 2; ++seat) {
            ASSERT_EQ(IdsOf(rules_.Hand(seat).handPlayer), server_.HandIds(seat))
                << "seat " << seat;
        }
        ASSERT_EQ(IdsOf(rules_.stock), server_.StockIds());
        ASSERT_EQ(IdsOf(rules_.pile), server_.PileIds());
    }

    // Returns true only for a round that was closed and scored with no failure in the test so far.
    // It returns false if no draw is possible, the tables differ or the steps run out.
    bool PlayRound(int dealer) {
        const Ids order = DeckShuffler::ShuffledOrder(random_);
        rules_.Deal(order, dealer);
        EXPECT_TRUE(server_.StartRound(order, dealer));
        // A draw and a discard are separate steps, so 400 steps allow 200 full turns. The limit
        // keeps a round that nobody closes from going on for ever.
        for (int step = 0; step < 400; ++step) {
            ExpectSameTable();
            if (::testing::Test::HasFatalFailure()) {
                return false;
            }
            const int seat = rules_.turn;
            EXPECT_EQ(server_.Turn(), seat);
            Player& hand = rules_.Hand(seat);
            const int own = rules_.Throws(seat);
            const int other = rules_.Throws(1 - seat);

            // Closes of every kind: at most the one the evaluation allows. The server also
            // accepts a close that another order of equal cards allows (the device's display
            // order), so refusals are compared where the order cannot matter.
            std::optional<Kind> allowed = TableRules::AllowedClose(hand, own, other);
            for (Kind kind : {Kind::knock, Kind::menosdiez, Kind::runcolor}) {
                // When no close is allowed, the empty optional differs from every kind, so all
                // three kinds are offered and must be refused.
                if (kind != allowed && AllValuesDiffer(hand)) {
                    MatchTable::CloseInfo info;
                    ExpectRefused(TableRules::MayClose(hand, kind, own, other),
                                  server_.Close(seat, static_cast<int>(kind), info), "close");
                }
            }
            // In the other 20 percent the seat plays on with a hand that could close, which takes
            // the deal into states that closing at once would skip.
            if (allowed && Chance(80)) {
                return Close(seat, *allowed);
            }

            if (TableRules::MayDraw(hand)) {
                // Draws: only the stock's first card and the pile's top card.
                if (rules_.stock.size() > 1) {
                    Card* under = rules_.stock[1];
                    ExpectRefused(TableRules::MayDrawFromStock(hand, rules_.stock, under),
                                  server_.PickDeckCard(seat, under->CardID), "stock card below");
                }
                if (rules_.pile.size() > 1) {
                    Card* under = rules_.pile.front();
                    ExpectRefused(TableRules::MayTakePile(hand, rules_.pile, under),
                                  server_.PickTableCard(seat, under->CardID), "pile card below");
                }
                Card* held = hand.handPlayer.front();
                ExpectRefused(TableRules::MayDiscard(hand, held),
                              server_.PlayCard(seat, held->CardID), "discard with seven cards");
                // An empty stock or pile gives a null card. The rules must refuse it, because the
                // chosen card's ID is read below.
                Card* first = rules_.stock.empty() ? nullptr : rules_.stock.front();
                Card* top = rules_.pile.empty() ? nullptr : rules_.pile.back();
                const bool stock = TableRules::MayDrawFromStock(hand, rules_.stock, first);
                const bool pile = TableRules::MayTakePile(hand, rules_.pile, top);
                if (!stock && !pile) {
                    return false;  // the stock ran out: the round goes no further here
                }
                // The 60 percent choice applies only when both draws are possible; otherwise the
                // one that is possible is made.
                if (stock && (!pile || Chance(60))) {
                    EXPECT_TRUE(Applied(server_.PickDeckCard(seat, first->CardID)));
                    rules_.stock.erase(rules_.stock.begin());
                    hand.handPlayer.push_back(first);
                } else {
                    EXPECT_TRUE(Applied(server_.PickTableCard(seat, top->CardID)));
                    rules_.pile.pop_back();
                    hand.handPlayer.push_back(top);
                }
                // Every change to a hand needs a new evaluation before the next rule check. The
                // same seat then comes round again with eight cards, and may close before it
                // discards.
                hand.FindBestPlay();
                continue;
            }

            // Discards: a card of the hand, never one elsewhere and never a draw.
            if (!rules_.pile.empty()) {
                Card* top = rules_.pile.back();
                ExpectRefused(TableRules::MayDiscard(hand, top),
                              server_.PlayCard(seat, top->CardID), "discard of the pile's top");
            }
            if (!rules_.stock.empty()) {
                Card* first = rules_.stock.front();
                ExpectRefused(TableRules::MayDrawFromStock(hand, rules_.stock, first),
                              server_.PickDeckCard(seat, first->CardID), "draw with eight cards");
            }
            // Follows the evaluation's own discard about 70 percent of the time, which leads hands
            // towards a close. Without such a card, or in the remaining cases, any card of the
            // hand goes.
            Card* discard = hand.GetCardCloseGame();
            if (discard == nullptr || Chance(30)) {
                discard = Pick(hand.handPlayer);
            }
            EXPECT_TRUE(TableRules::MayDiscard(hand, discard));
            EXPECT_TRUE(Applied(server_.PlayCard(seat, discard->CardID)));
            Remove(hand.handPlayer, discard);
            rules_.pile.push_back(discard);
            hand.FindBestPlay();
            rules_.throws[static_cast<std::size_t>(seat)] += 1;
            rules_.turn = 1 - seat;
        }
        return false;
    }

    // Makes an allowed close on both tables, then the lay-offs, the comparison and the score. The
    // server closes first, and the local table then has to arrive at the same close card and hand.
    bool Close(int closer, Kind kind) {
        ++closes;
        Player& hand = rules_.Hand(closer);
        MatchTable::CloseInfo info;
        EXPECT_TRUE(Applied(server_.Close(closer, static_cast<int>(kind), info)));
        // Stays empty when the closer holds seven cards, since nothing is laid down then; the
        // server must report an empty close card too.
        std::string closeCard;
        if (static_cast<int>(hand.handPlayer.size()) == TableRules::HANDSIZE + 1) {
            Card* card = hand.GetCardCloseGame();
            EXPECT_NE(card, nullptr);
            // EXPECT_NE does not stop the function, so this return keeps a null card from being
            // used below.
            if (card == nullptr) {
                return false;
            }
            closeCard = card->CardID;
            Remove(hand.handPlayer, card);
            rules_.pile.push_back(card);
            // The hand must be evaluated without the close card before the rival lays off against
            // it and before it is scored.
            hand.FindBestPlay();
        }
        EXPECT_EQ(info.closeCard, closeCard);
        EXPECT_EQ(info.closerHand, IdsOf(hand.handPlayer));
        const int layer = 1 - closer;
        // Only a knock gives the rival a chance to lay off, but the server is told that both seats
        // have finished after any kind of close.
        if (kind == Kind::knock) {
            LayOff(layer, hand);
        }
        ExpectSameTable();
        server_.FinishClose(closer);
        server_.FinishLayoff(layer);
        EXPECT_TRUE(server_.ReadyToScore());
        Score(closer, kind);
        return !::testing::Test::HasFailure();
    }

    // The layer offers its unmelded cards until none fits; a card that does not fit is refused
    // by both.
    void LayOff(int layer, Player& closer) {
        Player& hand = rules_.Hand(layer);
        // Each lay-off changes both hands, so the pass stops and starts again with a fresh
        // deadwood list. The loop ends after a pass in which no card fits, and it must end because
        // each other pass takes a card from the hand.
        for (bool moved = true; moved;) {
            moved = false;
            const CardList deadwood = hand.GetListOfDeadwoodCards();
            for (Card* card : deadwood) {
                if (!TableRules::MayLayOff(deadwood, closer, card)) {
                    // MayLayOff has just said no, so the rules' answer is passed as a plain false.
                    ExpectRefused(false, server_.Layoff(layer, card->CardID), "lay-off");
                    continue;
                }
                EXPECT_TRUE(Applied(server_.Layoff(layer, card->CardID))) << card->CardID;
                Remove(hand.handPlayer, card);
                closer.handPlayer.push_back(card);
                hand.FindBestPlay();
                ++layoffs;
                moved = true;
                break;
            }
        }
    }

    void Score(int closer, Kind kind) {
        Player& closerHand = rules_.Hand(closer);
        Player& otherHand = rules_.Hand(1 - closer);
        otherHand.FindBestPlay();
        const int jokers = static_cast<int>(closerHand.FindJokersInHand().size());
        // The points come back as closer and other, not by seat. If seat 1 closes, the first value
        // goes to totals_[1] and the second to totals_[0].
        const auto [closerPoints, otherPoints] = MatchRules::RoundPoints(
            kind, jokers, closerHand.GetDeadwood(), otherHand.GetDeadwood());
        const auto c = static_cast<std::size_t>(closer);
        totals_[c] += closerPoints;
        totals_[1 - c] += otherPoints;
        const MatchTable::RoundResult result = server_.ScoreRound();
        EXPECT_EQ(result.roundPoints[c], closerPoints);
        EXPECT_EQ(result.roundPoints[1 - c], otherPoints);
        // The totals run through the whole match, so this also checks what the server carries over
        // from earlier rounds.
        EXPECT_EQ(result.totals, totals_);
        over_ = result.winner.has_value();
        // Both seats acknowledge the score before PlayMatch starts another round on the same
        // server table.
        server_.AcknowledgeRound(0);
        server_.AcknowledgeRound(1);
    }

    std::mt19937_64 rng_;
    SeededRandom random_;
    RulesTable rules_;
    MatchTable server_;
    std::array<int, 2> totals_{};
    bool over_ = false;
};

TEST(RulesCrossCheck, OfflineRulesAndServerTableAgreeOnRandomDeals) {
    int closes = 0;
    int layoffs = 0;
    int refusals = 0;
    // At most 150 matches of 6 rounds, so 900 rounds. The trace names the seed, and the loop stops
    // at the first seed that fails.
    for (std::uint64_t seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        CrossCheck check(seed);
        check.PlayMatch(6);
        closes += check.closes;
        layoffs += check.layoffs;
        refusals += check.refusals;
        if (HasFailure()) {
            break;
        }
    }
    // The deals must reach the closes and lay-offs, or the comparison proves little.
    EXPECT_GT(closes, 100);
    EXPECT_GT(layoffs, 10);
    EXPECT_GT(refusals, 1000);
}

}  // namespace
