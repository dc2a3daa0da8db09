/*
 * Checks the table of card identities for both deck sizes and the three joker schemes, then the
 * cards made from it. Build gives plain identities in a fixed order; MakeCards must give cards
 * with the same fields at the same indices. An unsupported size or scheme gives an empty list and
 * a count of 0 instead of an error. The last test covers the mapping from suit letter to index.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cards/Card.h"
#include "cards/Constants.h"
#include "cards/DeckCatalog.h"

namespace {

// Returns a pointer into the caller's vector, so it is valid only while that vector lives
// unchanged. Null means that no id matched.
const CardIdentity* Find(const std::vector<CardIdentity>& cards, const std::string& id) {
    for (const CardIdentity& card : cards) {
        if (card.cardID == id) {
            return &card;
        }
    }
    return nullptr;
}

struct IdentityCase {
    int deckSize;
    int typeJoker;
    const char* id;
    int value;
    const char* suit;
    int points;
    const char* image;
};

class CardIdentityTest : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(CardIdentityTest, HasValueSuitPointsAndFace) {
    const IdentityCase& c = GetParam();
    const auto cards = DeckCatalog::Build(c.deckSize, c.typeJoker);
    const CardIdentity* card = Find(cards, c.id);
    ASSERT_NE(card, nullptr) << c.id;
    EXPECT_EQ(card->value, c.value);
    EXPECT_EQ(card->suit, c.suit);
    EXPECT_EQ(card->points, c.points);
    EXPECT_EQ(card->imagePath, c.image);
}

// In the 40-card rows the printed number is the value plus 2 from 8 upwards, so 8B shows 10B,
// while 7O keeps its 7. Scheme 1 turns 1O itself into a joker: the id and face stay, but the suit
// becomes J and the points 25. Scheme 2 leaves 1O plain and adds 1J and 2J, which share one face.
INSTANTIATE_TEST_SUITE_P(Decks, CardIdentityTest,
                         ::testing::Values(
                             // 40 cards: ids carry the Value, faces the printed number.
                             IdentityCase{40, 0, "9C", 9, "C", 10, "Images/Cards/11C"},
                             IdentityCase{40, 0, "8B", 8, "B", 10, "Images/Cards/10B"},
                             IdentityCase{40, 0, "7O", 7, "O", 7, "Images/Cards/7O"},
                             IdentityCase{40, 0, "10E", 10, "E", 10, "Images/Cards/12E"},
                             // 48 cards: ids and faces agree.
                             IdentityCase{48, 0, "9E", 9, "E", 9, "Images/Cards/9E"},
                             IdentityCase{48, 0, "10E", 10, "E", 10, "Images/Cards/10E"},
                             IdentityCase{48, 0, "12E", 12, "E", 10, "Images/Cards/12E"},
                             // Joker schemes.
                             IdentityCase{48, 1, "1O", 1, "J", 25, "Images/Cards/1O"},
                             IdentityCase{40, 1, "1O", 1, "J", 25, "Images/Cards/1O"},
                             IdentityCase{48, 2, "1O", 1, "O", 1, "Images/Cards/1O"},
                             IdentityCase{48, 2, "1J", 1, "J", 25, "Images/Cards/C"},
                             IdentityCase{40, 2, "2J", 2, "J", 25, "Images/Cards/C"}));

TEST(DeckCatalog, BuildOrderAndSizes) {
    struct Case {
        int deckSize, typeJoker;
        std::size_t count;
        int jokers;
    };
    // Only scheme 2 makes the deck longer, by two cards; scheme 1 has its one joker inside the
    // normal count.
    for (const Case c : {Case{40, 0, 40, 0}, Case{40, 1, 40, 1}, Case{40, 2, 42, 2},
                         Case{48, 0, 48, 0}, Case{48, 1, 48, 1}, Case{48, 2, 50, 2}}) {
        SCOPED_TRACE(std::to_string(c.deckSize) + "/" + std::to_string(c.typeJoker));
        const auto cards = DeckCatalog::Build(c.deckSize, c.typeJoker);
        ASSERT_EQ(cards.size(), c.count);
        EXPECT_EQ(DeckCatalog::CardCount(c.deckSize, c.typeJoker), static_cast<int>(c.count));
        std::set<std::string> ids;
        int jokers = 0;
        const int ranks = c.deckSize / 4;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            ids.insert(cards[i].cardID);
            jokers += cards[i].suit == "J" ? 1 : 0;
            // The extra jokers follow the suited cards, so the formula below holds only for
            // indices under deckSize.
            if (i < static_cast<std::size_t>(c.deckSize)) {
                const int value = static_cast<int>(i) % ranks + 1;
                // The suits come in blocks in the order O, C, E, B. With 40 cards ranks is 10, so
                // index 36 gives value 36 % 10 + 1 = 7 and letter 36 / 10 = 3, which is 7B.
                const char letter = "OCEB"[static_cast<int>(i) / ranks];
                EXPECT_EQ(cards[i].cardID, std::to_string(value) + letter) << i;
                EXPECT_EQ(cards[i].value, value);
            }
        }
        EXPECT_EQ(ids.size(), c.count) << "ids are unique";
        EXPECT_EQ(jokers, c.jokers);
        EXPECT_EQ(cards[0].cardID, "1O");
        if (c.typeJoker == 2) {
            EXPECT_EQ(cards[c.count - 2].cardID, "1J");
            EXPECT_EQ(cards[c.count - 1].cardID, "2J");
        }
    }
}

TEST(DeckCatalog, RejectsUnknownSizesAndSchemes) {
    EXPECT_TRUE(DeckCatalog::Build(52, 0).empty());
    EXPECT_TRUE(DeckCatalog::Build(48, 3).empty());
    EXPECT_TRUE(DeckCatalog::Build(40, -1).empty());
    EXPECT_EQ(DeckCatalog::CardCount(52, 0), 0);
}

TEST(DeckCatalog, MakeCardsMatchesTheIdentities) {
    const auto ids = DeckCatalog::Build(40, 1);
    const auto cards = DeckCatalog::MakeCards(40, 1);
    // Stops the test here if the sizes differ, because the loop indexes both vectors with one
    // counter.
    ASSERT_EQ(cards.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(cards[i]->CardID, ids[i].cardID);
        EXPECT_EQ(cards[i]->Value, ids[i].value);
        EXPECT_EQ(cards[i]->Suit, ids[i].suit);
        EXPECT_EQ(cards[i]->points, ids[i].points);
        EXPECT_EQ(cards[i]->imagePath, ids[i].imagePath);
    }
    // Index 0 is 1O, the joker of scheme 1.
    EXPECT_TRUE(cards[0]->IsJoker());
}

TEST(Card, SuitIndex) {
    struct Case {
        const char* suit;
        int index;
    };
    // Index 4 stands for the joker suit and also for whatever is not exactly one of the four
    // capital letters, such as lower case, empty or doubled text.
    for (const Case c : {Case{"O", 0}, Case{"C", 1}, Case{"E", 2}, Case{"B", 3}, Case{"J", 4},
                         Case{"o", 4}, Case{"", 4}, Case{"OO", 4}}) {
        EXPECT_EQ(Constants::GetIndexSuit(c.suit), c.index) << c.suit;
    }
    Card joker("1J", 1, "J", 48, DeckCatalog::EXTRA_JOKER_IMAGE);
    // A card can be passed by reference or by pointer, and both forms must agree with the lookup
    // by letter.
    EXPECT_EQ(Constants::GetIndexSuit(joker), 4);
    EXPECT_EQ(Constants::GetIndexSuit(&joker), 4);
}

}  // namespace
