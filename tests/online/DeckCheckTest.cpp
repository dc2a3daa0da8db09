#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/DeckCheck.h"
#include "platform/RandomSource.h"
#include "shuffle/DeckSeed.h"

namespace {

// A round as the non-dealer sees it: it draws twice, the opponent draws once and discards the
// card it drew, and the opponent's hand is revealed at the end.
struct Round {
    DeckSeed::Bytes seed;
    std::vector<std::string> order;

    explicit Round(std::uint64_t s) {
        SeededRandom random(s);
        seed = DeckSeed::Draw(random);
        order = DeckSeed::DealOrder(seed);
    }
    std::string Commitment() const { return DeckSeed::ToHex(DeckSeed::Commitment(seed)); }
    std::string Seed() const { return DeckSeed::ToHex(seed); }
    std::vector<std::string> OwnHand() const { return {order.begin(), order.begin() + 7}; }

    // Records the round as seen, with `ownSecondDraw` as this seat's second card.
    void Play(DeckCheck& check, const std::string& commitment, const std::string& ownSecondDraw) {
        check.Begin(commitment, false, OwnHand(), order[14]);
        check.OwnDraw(order[15]);
        check.RivalDraw();  // order[16]
        check.RivalDiscard(order[16]);
        check.OwnDraw(ownSecondDraw);
    }
    // The opponent's hand at the end: its deal (it discarded what it drew).
    std::vector<std::string> RivalHand() const { return {order.begin() + 7, order.begin() + 14}; }
};

TEST(DeckCheck, AnHonestRoundPasses) {
    Round round(11);
    DeckCheck check;
    round.Play(check, round.Commitment(), round.order[17]);
    EXPECT_EQ(check.Finish(round.Seed(), round.RivalHand()), "");
    EXPECT_FALSE(check.Active());
}

TEST(DeckCheck, TamperingIsFound) {
    Round round(12);
    Round other(13);
    struct Case {
        const char* what;
        std::string commitment;
        std::string seed;
        std::string secondDraw;
        std::vector<std::string> rivalHand;
        const char* says;
    };
    std::vector<std::string> wrongHand = round.RivalHand();
    wrongHand[0] = round.order[20];  // a card still in the stock
    const std::vector<Case> cases = {
        {"another seed", round.Commitment(), other.Seed(), round.order[17], round.RivalHand(),
         "commitment"},
        {"another commitment", other.Commitment(), round.Seed(), round.order[17], round.RivalHand(),
         "commitment"},
        {"a drawn card", round.Commitment(), round.Seed(), round.order[18], round.RivalHand(),
         "drew"},
        {"the revealed hand", round.Commitment(), round.Seed(), round.order[17], wrongHand,
         "opponent's hand"},
        {"a seed that is no seed", round.Commitment(), "12ab", round.order[17], round.RivalHand(),
         "hex"},
    };
    for (const Case& c : cases) {
        DeckCheck check;
        round.Play(check, c.commitment, c.secondDraw);
        const std::string result = check.Finish(c.seed, c.rivalHand);
        EXPECT_NE(result.find(c.says), std::string::npos) << c.what << ": " << result;
    }
}

TEST(DeckCheck, ADealtHandOrFirstDiscardNotFromTheSeedFails) {
    Round round(14);
    DeckCheck hand;
    std::vector<std::string> own = round.OwnHand();
    own[3] = round.order[30];
    hand.Begin(round.Commitment(), false, own, round.order[14]);
    EXPECT_NE(hand.Finish(round.Seed(), round.RivalHand()), "");

    DeckCheck discard;
    discard.Begin(round.Commitment(), false, round.OwnHand(), round.order[15]);
    EXPECT_NE(discard.Finish(round.Seed(), round.RivalHand()), "");

    // The dealer holds positions 7-13: the same hand from the dealer's seat is wrong.
    DeckCheck seat;
    seat.Begin(round.Commitment(), true, round.OwnHand(), round.order[14]);
    EXPECT_NE(seat.Finish(round.Seed(), round.RivalHand()), "");
}

TEST(DeckCheck, AReshuffleIsReplayedFromTheSeed) {
    Round round(15);
    // Every card of the stock is drawn by this seat, then the pile is refilled.
    DeckCheck check;
    check.Begin(round.Commitment(), false, round.OwnHand(), round.order[14]);
    for (std::size_t i = 15; i < round.order.size(); ++i) {
        check.OwnDraw(round.order[i]);
    }
    const std::vector<std::string> pile = {round.order[14], round.order[15], round.order[16],
                                           round.order[17]};
    const std::vector<std::string> next = DeckSeed::ReshuffleOrder(round.seed, 1, pile);
    DeckCheck wrongFace = check;
    DeckCheck wrongCount = check;
    check.Reshuffle(pile, next[0], 3);
    check.OwnDraw(next[1]);
    EXPECT_EQ(check.Finish(round.Seed(), round.RivalHand()), "");

    wrongFace.Reshuffle(pile, next[1], 3);
    EXPECT_NE(wrongFace.Finish(round.Seed(), round.RivalHand()).find("face up"), std::string::npos);
    wrongCount.Reshuffle(pile, next[0], 2);
    EXPECT_NE(wrongCount.Finish(round.Seed(), round.RivalHand()).find("stock"), std::string::npos);
}

TEST(DeckCheck, AnOpponentDiscardTheSeedNeverGaveItFails) {
    Round round(16);
    DeckCheck check;
    check.Begin(round.Commitment(), false, round.OwnHand(), round.order[14]);
    check.RivalDiscard(round.order[25]);  // still in the stock
    EXPECT_NE(check.Finish(round.Seed(), round.RivalHand()).find("did not give"),
              std::string::npos);
}

}  // namespace
