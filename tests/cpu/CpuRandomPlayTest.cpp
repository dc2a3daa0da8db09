/*
 * Seeded games run between CpuPlayer and a random opponent, with seven cards dealt to each side
 * and at most 40 turns. Cards move as raw pointers between stock, pile and the two hands while the
 * fixture owns them, so their total can be checked after each full turn. Within the computer's
 * turn the order matters: FindBestPlay must evaluate the current hand before IsValidCard or
 * ThrowCard is asked. A fatal assertion leaves just the function it stands in, so the outer loops
 * look at HasFatalFailure after each game.
 */
#include <algorithm>
#include <cstdlib>
#include <random>

#include "CpuTestSupport.h"

namespace {

// Plays many turns of the computer against an opponent that plays at random, on every deck and
// joker scheme and at every level, and checks the decisions and the knowledge at each turn.
class CpuRandomPlay : public CpuTest {
  protected:
    struct Table {
        CardList stock;
        CardList pile;
        CardList opponent;
    };

    // Compares pointers, not CardIDs: the very card object must be in the list.
    static bool Holds(const CardList& list, const Card* card) {
        return std::find(list.begin(), list.end(), card) != list.end();
    }

    // The card must be in the list, since erasing end() is undefined. The others keep their order,
    // so the pile's top stays at the back.
    static void Remove(CardList& list, const Card* card) {
        list.erase(std::find(list.begin(), list.end(), card));
    }

    Card* Draw(Table& table, SeededRandom& random) {
        if (table.stock.empty()) {
            // The pile but its top becomes the stock.
            Card* top = table.pile.back();
            // The top leaves the pile before the copy, or it would lie in both lists. With 40
            // cards and seven in each hand the pile holds 26 here, so 25 return to the stock.
            table.pile.pop_back();
            table.stock = table.pile;
            table.pile = {top};
            std::shuffle(table.stock.begin(), table.stock.end(),
                         std::mt19937(random.Range(0, 1000)));
        }
        Card* card = table.stock.front();
        table.stock.erase(table.stock.begin());
        return card;
    }

    void CheckKnowledge(const CpuPlayer& cpu, const std::string& where) {
        for (const auto& row : cpu.cardInfo) {
            for (const CardInfo& cell : row) {
                ASSERT_GE(cell.probability, 0.0f) << where << " " << cell.cardID;
                ASSERT_GE(cell.combType, 0) << where;
                ASSERT_LE(cell.combType, 8) << where;
            }
        }
        for (const AlmostCombine& pair : cpu.almostCombineCardsList) {
            ASSERT_TRUE(Holds(cpu.handPlayerAux, pair.cardA)) << where;
            ASSERT_TRUE(Holds(cpu.handPlayerAux, pair.cardB)) << where;
            // Values two apart, such as 3 and 5, leave room for exactly one card between them.
            ASSERT_EQ(std::abs(pair.cardA->Value - pair.cardB->Value), 2) << where;
            ASSERT_GE(pair.value, 0) << where;
            ASSERT_LE(pair.value, 4) << where;
        }
        for (const CardList& triangle : cpu.triangleCards) {
            ASSERT_EQ(triangle.size(), 3u) << where;
        }
    }

    // The seed feeds both the random source and the first shuffle, so a failing game can be
    // replayed from the values in `where`.
    void PlayGame(int deckSize, int typeJoker, int level, int seed) {
        UseDeck(deckSize, typeJoker);
        SeededRandom random(static_cast<std::uint64_t>(seed));
        CpuPlayer cpu(random);
        cpu.SetAIDifficulty(level);
        cpu.CloseLimitNumber = 5;
        cpu.SixCardsLimit = 1;
        Table table;
        for (auto& card : cards_) {
            table.stock.push_back(card.get());
        }
        std::shuffle(table.stock.begin(), table.stock.end(),
                     std::mt19937(static_cast<unsigned>(seed)));
        for (int i = 0; i < 7; ++i) {
            cpu.handPlayer.push_back(Draw(table, random));
            table.opponent.push_back(Draw(table, random));
        }
        table.pile.push_back(Draw(table, random));

        for (int turn = 0; turn < 40; ++turn) {
            const std::string where = "deck " + std::to_string(deckSize) + " jokers " +
                                      std::to_string(typeJoker) + " level " +
                                      std::to_string(level) + " seed " + std::to_string(seed) +
                                      " turn " + std::to_string(turn);
            // The computer's turn, as the match controller runs it.
            cpu.FindBestPlay();
            Card* top = table.pile.back();
            const bool take = cpu.IsValidCard(top, table.pile);
            if (top->IsJoker()) {
                ASSERT_TRUE(take) << where;
            }
            if (level == 0 && !top->IsJoker()) {
                ASSERT_FALSE(take) << where;
            }
            // Counted on the seven-card hand, before the pile's top joins it, to judge below
            // whether the take melds more cards.
            const int meldedBefore = cpu.bestPlayCards.numCards;
            Card* thrown = nullptr;
            // The take is a trial: the card stays on the pile until the melds have grown.
            // Otherwise it leaves the hand, the seven cards are evaluated again and the discard
            // chosen with it is dropped.
            if (take) {
                cpu.handPlayer.push_back(top);
                cpu.FindBestPlay();
                thrown = cpu.ThrowCard(table.pile, 0);
                if (cpu.bestPlayCards.numCards > meldedBefore) {
                    table.pile.pop_back();
                } else {
                    Remove(cpu.handPlayer, top);
                    cpu.FindBestPlay();
                    thrown = nullptr;
                }
            }
            // Seven cards mean that nothing was taken or the take was undone. A kept take already
            // makes eight, and no card is drawn.
            if (cpu.handPlayer.size() == 7) {
                cpu.handPlayer.push_back(Draw(table, random));
                cpu.FindBestPlay();
                thrown = cpu.ThrowCard(table.pile, 0);
            }
            CheckKnowledge(cpu, where);
            if (thrown == nullptr) {
                for (Card* card : cpu.handPlayer) {
                    ASSERT_TRUE(HandQueries::InGroups(card, cpu.bestPlayCards.melds, cpu.multiList))
                        << where << ": nothing thrown while " << card->CardID << " is unmelded";
                }
                return;  // every card melded: the round would close here
            }
            ASSERT_TRUE(Holds(cpu.handPlayer, thrown)) << where;
            Remove(cpu.handPlayer, thrown);
            table.pile.push_back(thrown);
            ASSERT_EQ(cpu.handPlayer.size(), 7u) << where;

            // The opponent: takes the top one time in three, else draws; discards at random.
            if (random.Range(0, 3) == 0) {
                table.opponent.push_back(table.pile.back());
                cpu.cardsTakenByPlayer.push_back(table.pile.back());
                table.pile.pop_back();
            } else {
                table.opponent.push_back(Draw(table, random));
            }
            // The opponent holds eight cards now, so the exclusive upper bound gives an index from
            // 0 to 7.
            const auto out = static_cast<std::size_t>(random.Range(0, 8));
            Card* discard = table.opponent[out];
            table.opponent.erase(table.opponent.begin() + static_cast<std::ptrdiff_t>(out));
            table.pile.push_back(discard);
            auto& taken = cpu.cardsTakenByPlayer;
            // A discarded card is no longer known to be in the opponent's hand. One entry at most
            // goes, matched by CardID.
            const auto match = std::find_if(taken.begin(), taken.end(), [&](const Card* c) {
                return c->CardID == discard->CardID;
            });
            if (match != taken.end()) {
                taken.erase(match);
            }
            ASSERT_EQ(table.stock.size() + table.pile.size() + table.opponent.size() +
                          cpu.handPlayer.size(),
                      cards_.size())
                << where;
        }
    }
};

TEST_F(CpuRandomPlay, DecisionsStayWithinTheHandOnEveryDeckAndLevel) {
    for (int deckSize : {40, 48}) {
        for (int typeJoker = 0; typeJoker <= 2; ++typeJoker) {
            for (int level = 0; level <= 4; ++level) {
                // 2 decks, 3 joker schemes, 5 levels and 12 seeds make 360 games.
                for (int seed = 1; seed <= 12; ++seed) {
                    PlayGame(deckSize, typeJoker, level, seed);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
}

}  // namespace
