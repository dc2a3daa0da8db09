/*
 * Looks cards up by id, first in a built 48-card deck with two extra jokers, then in a short list
 * holding a duplicate. Pointers makes the list of raw pointers that the lookup takes, so the
 * owning vector must outlive it. A miss comes back as a null pointer.
 */
#include "cards/CardLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cards/Card.h"
#include "cards/DeckCatalog.h"
#include "hand/PlayCards.h"

namespace {

CardList Pointers(const std::vector<std::unique_ptr<Card>>& cards) {
    CardList out;
    for (const auto& card : cards) {
        out.push_back(card.get());
    }
    return out;
}

}  // namespace

TEST(CardLookupTest, FindsACardByItsExactIdentityOnly) {
    const auto cards = DeckCatalog::MakeCards(48, 2);
    const CardList deck = Pointers(cards);
    struct Case {
        const char* id;
        bool found;
    };
    for (const Case& c : {Case{"1O", true}, Case{"12B", true}, Case{"2J", true}, Case{"10C", true},
                          Case{"1o", false}, Case{"1O ", false}, Case{"13O", false},
                          Case{"", false}, Case{"O", false}}) {
        SCOPED_TRACE(c.id);
        const Card* card = CardLookup::ById(deck, c.id);
        if (c.found) {
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->CardID, c.id);
        } else {
            EXPECT_EQ(card, nullptr);
        }
    }
    EXPECT_EQ(CardLookup::ById({}, "1O"), nullptr);
}

TEST(CardLookupTest, TheFirstOfTwoCardsWithTheSameIdentityIsFound) {
    Card first("5E", 5, "E", 48, "Images/Cards/5E");
    Card second("5E", 5, "E", 48, "Images/Cards/5E");
    Card other("6E", 6, "E", 48, "Images/Cards/6E");
    // The card with another id stands first, so returning the front element would fail. Both 5E
    // cards hold equal data, so only the address tells them apart.
    const CardList list = {&other, &first, &second};
    EXPECT_EQ(CardLookup::ById(list, "5E"), &first);
}
