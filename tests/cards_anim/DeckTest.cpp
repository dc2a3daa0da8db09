/*
 * Exercises a whole deck: building it, ordering it by list, by random draws or by fixed exchanges,
 * resetting it and playing the shuffle animation. Most tests use the fixture's deck and compare
 * the sequence of ids from Ids with an order worked out in the test. InitComponents comes first in
 * each test, since the other calls work on the cards it makes. The random generator is lent to the
 * deck through a pointer, so tests choose a seeded or scripted one. The last test runs a deck
 * without any scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "cards/Constants.h"
#include "platform/RandomSource.h"

namespace {

using DeckTest = TableFixture;

std::vector<std::string> Ids(const Deck& deck) {
    std::vector<std::string> ids;
    for (const Card* c : deck._deck) {
        ids.push_back(c->CardID);
    }
    return ids;
}

// Returns the scripted values in turn (each reduced into the asked range).
class ScriptedRandom final : public RandomSource {
  public:
    explicit ScriptedRandom(std::vector<int> values) : values_(std::move(values)) {}
    int Range(int lo, int hi) override {
        // The script starts over when it runs out. It must not be empty, because its size is the
        // divisor.
        int v = values_[next_++ % values_.size()];
        // The upper bound is excluded and must be above lo: Range(0, 40) with a scripted 43
        // returns 3.
        return lo + v % (hi - lo);
    }

  private:
    std::vector<int> values_;
    std::size_t next_ = 0;
};

struct SizeCase {
    int deckSize;
    int typeJoker;
    int cards;
    int jokers;
};

TEST_F(DeckTest, BuildsEverySizeAndSchemeFaceDownAtTheDeck) {
    const SizeCase cases[] = {{40, 0, 40, 0}, {40, 1, 40, 1}, {40, 2, 42, 2},
                              {48, 0, 48, 0}, {48, 1, 48, 1}, {48, 2, 50, 2}};
    for (const SizeCase& tc : cases) {
        SCOPED_TRACE(std::to_string(tc.deckSize) + "/" + std::to_string(tc.typeJoker));
        // Each row gets a deck object of its own, and this reference hides the fixture's pointer
        // of the same name. The prefab is set before InitComponents, as the fixture does, so that
        // the cards can get scene objects.
        Deck& deck = scene->CreateObject("Deck").AddBehaviour<Deck>();
        deck.CardPrefab = scene->GetTemplate("Card");
        deck.InitComponents(tc.deckSize, tc.typeJoker);
        ASSERT_EQ(static_cast<int>(deck._deck.size()), tc.cards);
        // tam is shared by all decks and counts without the extra jokers: 48 for the 50 cards of
        // 48/2.
        EXPECT_EQ(Deck::tam, tc.deckSize);
        EXPECT_EQ(deck.deckIndex, 0);
        std::vector<std::string> ids = Ids(deck);
        std::set<std::string> unique(ids.begin(), ids.end());
        EXPECT_EQ(static_cast<int>(unique.size()), tc.cards);
        int jokers = 0;
        for (const Card* c : deck._deck) {
            jokers += c->IsJoker() ? 1 : 0;
            ASSERT_NE(c->Object(), nullptr);
            EXPECT_EQ(c->Object()->position, Vec3(-4.98f, 0.0f, 0.0f));
            EXPECT_EQ(c->ShownImage(), back);
            EXPECT_FALSE(c->IsAnimate());
        }
        EXPECT_EQ(jokers, tc.jokers);
    }
}

TEST_F(DeckTest, JokerPositionsAndFaceImages) {
    deck->InitComponents(48, 2);
    EXPECT_EQ(deck->_deck[48]->CardID, "1J");
    EXPECT_EQ(deck->_deck[49]->CardID, "2J");
    EXPECT_EQ(deck->_deck[49]->frontCard->path, "Images/Cards/C");
    EXPECT_EQ(deck->_deck[47]->frontCard->path, "Images/Cards/12B");

    // A second InitComponents on the same deck replaces the cards, so the indices below refer to
    // the 40-card deck alone.
    deck->InitComponents(40, 1);
    EXPECT_EQ(deck->_deck[0]->CardID, "1O");
    EXPECT_EQ(deck->_deck[0]->Suit, "J");
    EXPECT_EQ(deck->_deck[0]->frontCard->path, "Images/Cards/1O");
    EXPECT_EQ(deck->_deck[9]->CardID, "10O");
    EXPECT_EQ(deck->_deck[9]->frontCard->path, "Images/Cards/12O");
}

TEST_F(DeckTest, InvalidArgumentsBuildNothing) {
    deck->InitComponents(44, 0);
    EXPECT_TRUE(deck->_deck.empty());
    deck->InitComponents(48, 3);
    EXPECT_TRUE(deck->_deck.empty());
    deck->Shuffle();  // an empty deck shuffles to nothing
    deck->ShowShuffleAnimation();
    EXPECT_TRUE(deck->listSeq.empty());
}

TEST_F(DeckTest, ShuffleByIdentifiers) {
    deck->InitComponents(48, 2);
    std::vector<std::string> built = Ids(*deck);

    deck->Shuffle(built);
    EXPECT_EQ(Ids(*deck), built);

    std::vector<std::string> reversed(built.rbegin(), built.rend());
    deck->Shuffle(reversed);
    EXPECT_EQ(Ids(*deck), reversed);

    // From a random order too: the result follows the list, not the previous order.
    SeededRandom rng(7);
    // The deck keeps the address of this local generator, so the generator must live through every
    // Shuffle() that draws from it.
    deck->random = &rng;
    deck->Shuffle();
    deck->Shuffle(built);
    EXPECT_EQ(Ids(*deck), built);
}

TEST_F(DeckTest, ShuffleByIdentifiersWithUnknownOrShortLists) {
    deck->InitComponents(40, 0);
    std::vector<std::string> built = Ids(*deck);
    deck->Shuffle(std::vector<std::string>{"7B", "XX", "1O"});
    std::vector<std::string> expected = built;
    // Index 36 is the seventh card of the fourth block of ten.
    ASSERT_EQ(expected[36], "7B");
    std::swap(expected[0], expected[36]);  // 7B comes to 0, 1O goes to 36
    // "XX" matches nothing: position 1 keeps its card; 1O comes back from 36 to 2.
    std::swap(expected[2], expected[36]);
    EXPECT_EQ(Ids(*deck), expected);
}

TEST_F(DeckTest, ShuffleMakesNExchangesOverTheWholeDeck) {
    deck->InitComponents(40, 0);
    std::vector<std::string> expected = Ids(*deck);
    std::vector<int> draws;
    for (int i = 0; i < 40; ++i) {
        // The draws start 3, 20, 37, 14. As 17 and 40 share no factor, each index from 0 to 39
        // comes up exactly once, and all of them already lie within the asked range.
        draws.push_back((i * 17 + 3) % 40);
    }
    for (int i = 0; i < 40; ++i) {
        // Position i is exchanged with the i-th draw in ascending order, one draw for each
        // position. Another order or an extra draw would give a different result.
        std::swap(expected[static_cast<std::size_t>(i)],
                  expected[static_cast<std::size_t>(draws[static_cast<std::size_t>(i)])]);
    }
    ScriptedRandom rng(draws);
    deck->random = &rng;
    deck->Shuffle();
    EXPECT_EQ(Ids(*deck), expected);
}

TEST_F(DeckTest, SeededShufflesRepeatAndKeepEveryCard) {
    deck->InitComponents(48, 2);
    std::vector<std::string> built = Ids(*deck);
    SeededRandom a(42);
    deck->random = &a;
    deck->Shuffle();
    std::vector<std::string> first = Ids(*deck);
    EXPECT_NE(first, built);
    EXPECT_TRUE(std::is_permutation(first.begin(), first.end(), built.begin()));

    // Shuffle() works from the current order, so the same seed repeats the result only after the
    // built order is restored.
    deck->Shuffle(built);
    SeededRandom b(42);
    deck->random = &b;
    deck->Shuffle();
    EXPECT_EQ(Ids(*deck), first);
}

TEST_F(DeckTest, ResetTurnsEveryCardFaceDownAtTheDeck) {
    deck->InitComponents(48, 2);
    // One frame lets the new cards start before they are animated, as NewCard does in the fixture.
    d.Step(kDt);
    for (int i = 0; i < 8; ++i) {
        Card* c = deck->_deck[static_cast<std::size_t>(i)];
        c->StartFlipDownToUp();
        c->StartTransition(0.65f, {1.0f * i - 3.0f, -2.27f});
    }
    // Each flip takes 33 frames and its move another 17, so all eight cards are at rest after 50.
    d.Step(kDt, 60);
    ASSERT_EQ(deck->_deck[0]->ShownImage(), deck->_deck[0]->frontCard);
    deck->deckIndex = 15;
    deck->Reset();
    EXPECT_EQ(deck->deckIndex, 0);
    for (const Card* c : deck->_deck) {
        EXPECT_EQ(c->ShownImage(), back);
        EXPECT_EQ(c->Object()->position, Vec3(-4.98f, 0.0f, 0.0f));
        EXPECT_FALSE(c->IsAnimate());
        EXPECT_FALSE(c->Selectable);
    }
}

TEST_F(DeckTest, ShuffleAnimationGathersCardsOneByOneAndEndsTogether) {
    deck->InitComponents(40, 0);
    deck->ShowShuffleAnimation();
    ASSERT_EQ(deck->listSeq.size(), 40u);
    GameObject& card20 = *deck->_deck[20]->Object();
    GameObject& card21 = *deck->_deck[21]->Object();
    // The piles lie at x -3.98, -1.98 and -2.98. Cards 20 and 21 go to different sides, and both
    // gather in the middle before they return to the deck.
    const float left = Constants::ChangeCoord(170, 320).x;
    const float right = Constants::ChangeCoord(370, 320).x;
    const float middle = Constants::ChangeCoord(270, 320).x;

    d.Step(kDt, 30);  // 0.6 s: split into two piles
    EXPECT_NEAR(card20.position.x, left, 1e-4f);
    EXPECT_NEAR(card21.position.x, right, 1e-4f);
    EXPECT_FLOAT_EQ(card20.position.z, 1.0f);

    d.Step(kDt, 62);  // 1.84 s: card 20 still waits (it gathers from 1.85 s to 2.35 s)
    EXPECT_NEAR(card20.position.x, left, 1e-4f);
    d.Step(kDt, 13);  // 2.10 s: on its way
    EXPECT_GT(card20.position.x, left + 0.01f);
    EXPECT_LT(card20.position.x, middle - 0.01f);
    d.Step(kDt, 13);  // 2.36 s: in the middle pile
    EXPECT_NEAR(card20.position.x, middle, 1e-4f);

    EXPECT_TRUE(scene->Tweens().IsTweening(card20));
    d.Step(kDt, 91);  // 4.18 s: every card on its way back
    // The size is read after an update both times: at 4.18 s all 40 sequences are still listed, at
    // 4.24 s none is.
    deck->UpdateListSeq();
    EXPECT_EQ(deck->listSeq.size(), 40u);
    d.Step(kDt, 3);  // 4.24 s: all done
    deck->UpdateListSeq();
    EXPECT_TRUE(deck->listSeq.empty());
    for (const Card* c : deck->_deck) {
        EXPECT_NEAR(c->Object()->position.x, -4.98f, 1e-4f);
        EXPECT_FALSE(scene->Tweens().IsTweening(*c->Object()));
    }
}

TEST_F(DeckTest, LastJokerOfSchemeTwoTreatsItsNegativePauseAsZero) {
    deck->InitComponents(48, 2);
    deck->ShowShuffleAnimation();
    GameObject& last = *deck->_deck[49]->Object();
    // By contrast, card 20 of the 40-card deck is still waiting in its side pile at 1.84 s.
    d.Step(kDt, 60);  // 1.2 s: already gathered (no pause before the middle)
    EXPECT_NEAR(last.position.x, Constants::ChangeCoord(270, 320).x, 1e-4f);
    EXPECT_TRUE(d.StepUntil([&] { return !scene->Tweens().IsTweening(last); }, kDt, 400));
    EXPECT_NEAR(last.position.x, -4.98f, 1e-4f);
}

TEST_F(DeckTest, FixedArrangements) {
    deck->InitComponents(48, 2);
    std::vector<std::string> built = Ids(*deck);
    deck->PutJoker();
    // PutJoker exchanges positions 6 and 49, so the second joker comes near the top and the old
    // seventh card goes to the end.
    EXPECT_EQ(deck->_deck[6]->CardID, "2J");
    EXPECT_EQ(deck->_deck[49]->CardID, built[6]);

    deck->Shuffle(built);
    deck->RunColorPlayer();
    std::vector<std::string> expected = built;
    // The ranges 5 to 9 and 8 to 12 overlap, so the order of the exchanges matters: the card from
    // 5 goes to 8 when k is 5 and on to 11 when k is 8.
    for (int k = 5; k <= 9; ++k) {
        std::swap(expected[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k + 3)]);
    }
    EXPECT_EQ(Ids(*deck), expected);
}

TEST(DeckWithoutScene, OwnsPlainCardsThatShuffleAndReset) {
    Deck deck;
    deck.InitComponents(40, 2);
    ASSERT_EQ(deck._deck.size(), 42u);
    // Without a prefab and a scene the cards have no objects. Reset then sets only Position, and
    // the animation has nothing to queue.
    EXPECT_EQ(deck._deck[0]->Object(), nullptr);
    EXPECT_EQ(deck._deck[41]->CardID, "2J");
    SeededRandom rng(3);
    deck.random = &rng;
    deck.deckIndex = 9;
    deck.Reset();
    EXPECT_EQ(deck.deckIndex, 0);
    EXPECT_EQ(deck._deck[0]->Position, Vec2(-4.98f, 0.0f));
    deck.ShowShuffleAnimation();
    EXPECT_TRUE(deck.listSeq.empty());
}

}  // namespace
