#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "match/MatchFixture.h"
#include "table/TableScript.h"
#include "tools/AutoPlayer.h"

namespace {

using GameState = SceneController::GameState;
using TurnGame = SceneController::TurnGame;

constexpr float kMaestroDifficulty = 0.5f;
constexpr int kAutoLevel = 4;

// One match with Maestro as the computer and an automatic player in the human's seat.
struct Table {
    explicit Table(std::uint64_t seed) : f(seed), humanRandom(seed + 100) {
        f.store.SetFloat(SettingsKeys::Difficulty, kMaestroDifficulty);
        f.Open();
        human = std::make_unique<AutoPlayer>(*f.match, f.driver, kAutoLevel, humanRandom);
    }

    SceneController& m() { return *f.match; }

    bool AtCpuTurnStart() {
        SceneController& s = m();
        return s.State() == GameState::Playing && s.Turn() == TurnGame::MachinePlayer &&
               !s.DiscardPending() && !s.CheckAnimations() &&
               s.RivalHand().handPlayer.size() == Constants::HANDSIZE;
    }

    // What the table shows of the computer's turn, and the hidden cards as they lie.
    std::vector<std::vector<std::string>> Snapshot() {
        SceneController& s = m();
        auto sorted = [](const CardList& list) {
            std::vector<std::string> ids = MatchFixture::Ids(list);
            std::sort(ids.begin(), ids.end());
            return ids;
        };
        return {MatchFixture::Ids(s.Pile()),
                sorted(s.RivalHand().handPlayer),
                sorted(s.PlayerHand().handPlayer),
                MatchFixture::Ids(s.Stock()),
                {std::to_string(static_cast<int>(s.State()))}};
    }

    MatchFixture f;
    SeededRandom humanRandom;
    std::unique_ptr<AutoPlayer> human;
};

// Shuffles the cards the computer cannot see among their places: the stock below its first card
// (so that a draw brings the same card) and the human's cards that did not come from the pile.
void ShuffleHiddenCards(SceneController& m, std::uint64_t seed) {
    CardList& stock = TableScript::StockRow(m);
    Player& player = TableScript::PlayerSeat(m);
    std::vector<Card**> places;
    for (std::size_t i = 1; i < stock.size(); ++i) {
        places.push_back(&stock[i]);
    }
    for (Card*& card : player.handPlayer) {
        const CardList& taken = m.RivalHand().cardsTakenByPlayer;
        if (std::find(taken.begin(), taken.end(), card) == taken.end()) {
            places.push_back(&card);
        }
    }
    std::vector<Card*> cards;
    for (Card** place : places) {
        cards.push_back(*place);
    }
    std::shuffle(cards.begin(), cards.end(), std::mt19937_64(seed));
    for (std::size_t i = 0; i < places.size(); ++i) {
        *places[i] = cards[i];
    }
    player.FindBestPlay();
}

// Two identical matches run side by side; at the chosen turn of the computer one of them gets
// its hidden cards shuffled, and the computer's whole turn (take or draw, close, discard) must
// come out the same on both tables.
TEST(MaestroHiddenCardsTest, ShufflingTheStockAndTheHumansHiddenCardsChangesNoDecision) {
    int checked = 0;
    int differentDeals = 0;
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        for (int turn : {1, 3, 6, 10, 15}) {
            Table a(seed), b(seed);
            int turnsSeen = 0;
            bool wasStart = false;
            int frames = 0;
            while (frames < 200000 && a.m().State() != GameState::GameOver) {
                const bool start = a.AtCpuTurnStart();
                ASSERT_EQ(start, b.AtCpuTurnStart()) << "the two tables left lockstep";
                if (start && !wasStart && ++turnsSeen == turn) {
                    break;
                }
                wasStart = start;
                a.human->Act();
                b.human->Act();
                a.f.Frames(1);
                b.f.Frames(1);
                ++frames;
            }
            if (turnsSeen != turn) {
                continue;
            }
            ASSERT_EQ(a.Snapshot(), b.Snapshot()) << "seed " << seed << " turn " << turn;
            ShuffleHiddenCards(b.m(), seed * 31 + static_cast<std::uint64_t>(turn));
            differentDeals += a.Snapshot()[2] != b.Snapshot()[2] ? 1 : 0;
            for (int i = 0; i < 2000 && a.m().Turn() == TurnGame::MachinePlayer &&
                            a.m().State() == GameState::Playing;
                 ++i) {
                a.f.Frames(1);
                b.f.Frames(1);
            }
            const auto sa = a.Snapshot();
            const auto sb = b.Snapshot();
            EXPECT_EQ(sa[0], sb[0]) << "the pile, seed " << seed << " turn " << turn;
            EXPECT_EQ(sa[1], sb[1]) << "the computer's hand, seed " << seed << " turn " << turn;
            EXPECT_EQ(sa[4], sb[4]) << "the state after the turn, seed " << seed;
            ++checked;
        }
    }
    EXPECT_GE(checked, 15) << "most chosen turns were reached";
    EXPECT_GE(differentDeals, 10) << "the shuffle really changed the human's hand";
}

}  // namespace
