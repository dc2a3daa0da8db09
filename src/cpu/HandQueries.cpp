/*
 * Looks cards up in groups and in the knowledge grid, and counts which ones could still complete a
 * set or a run. A grid position comes from a card's suit index and its Value - 1. CellOf expects a
 * card that fits the grid, while CanTurnUp accepts positions outside it, so CountRunCompletions
 * can step past either end of a suit. Both CountSetCompletions overloads share one loop and differ
 * only in how they recognise a card already in the group.
 */
#include "cpu/HandQueries.h"

#include <algorithm>
#include <cassert>

#include "cards/Constants.h"

namespace {
constexpr int kJokerRow = 4;
}

bool HandQueries::IsJoker(const Card* card) {
    return Constants::GetIndexSuit(card) == kJokerRow;
}

bool HandQueries::HoldsCardID(CardView group, const Card* card) {
    return std::any_of(group.begin(), group.end(),
                       [card](const Card* c) { return c->CardID == card->CardID; });
}

bool HandQueries::HoldsCard(CardView group, const Card* card) {
    return std::find(group.begin(), group.end(), card) != group.end();
}

bool HandQueries::InGroups(const Card* card, const MeldIndexList& melds,
                           const GroupList& multiList) {
    // The indexes in melds must be valid positions in multiList, since the access is unchecked; an
    // empty melds gives false.
    for (int index : melds) {
        if (HoldsCard(multiList[static_cast<size_t>(index)], card)) {
            return true;
        }
    }
    return false;
}

CardInfo& HandQueries::CellOf(CardInfoGrid& grid, const Card* card) {
    const int row = Constants::GetIndexSuit(card);
    assert(card->Value >= 1 && card->Value <= kCardInfoColumns);
    return grid[static_cast<size_t>(row)][static_cast<size_t>(card->Value - 1)];
}

const CardInfo& HandQueries::CellOf(const CardInfoGrid& grid, const Card* card) {
    const int row = Constants::GetIndexSuit(card);
    assert(card->Value >= 1 && card->Value <= kCardInfoColumns);
    return grid[static_cast<size_t>(row)][static_cast<size_t>(card->Value - 1)];
}

bool HandQueries::CanTurnUp(const CardInfoGrid& grid, int row, int value) {
    // Tested before the subtraction below, because value 0 would become -1 and turn into a huge
    // column index when cast.
    if (row < 0 || row >= kCardInfoRows || value < 1 || value > kCardInfoColumns) {
        return false;
    }
    return grid[static_cast<size_t>(row)][static_cast<size_t>(value - 1)].probability > 0.0f;
}

namespace {

template <typename InGroup>
int CountSetRows(const CardInfoGrid& grid, int value, InGroup inGroup) {
    if (value < 1 || value > kCardInfoColumns) {
        return 0;
    }
    int count = 0;
    for (int row = 0; row < kCardInfoRows - 1; ++row) {
        const CardInfo& cell = grid[static_cast<size_t>(row)][static_cast<size_t>(value - 1)];
        // With the sevens of rows 0 and 1 in the group, row 2 at probability 0 and row 3 at 0.2,
        // only row 3 counts and the result is 1.
        if (!inGroup(cell.cardID) && cell.probability > 0.0f) {
            ++count;
        }
    }
    return count;
}

}  // namespace

int HandQueries::CountSetCompletions(const CardInfoGrid& grid, int value, CardView group) {
    return CountSetRows(grid, value, [&group](const std::string& id) {
        return std::any_of(group.begin(), group.end(),
                           [&id](const Card* c) { return c->CardID == id; });
    });
}

int HandQueries::CountSetCompletions(const CardInfoGrid& grid, int value, const Card* a,
                                     const Card* b) {
    return CountSetRows(
        grid, value, [a, b](const std::string& id) { return a->CardID == id || b->CardID == id; });
}

int HandQueries::CountRunCompletions(const CardInfoGrid& grid, const Card* a, const Card* b) {
    const Card* low = a->Value < b->Value ? a : b;
    const Card* high = low == a ? b : a;
    int count = 0;
    // A pair of 4 and 5 asks for the 3 and the 6; an ace and a 2 ask for the 3 alone.
    if (low->Value != 1 && CanTurnUp(grid, Constants::GetIndexSuit(low), low->Value - 1)) {
        ++count;
    }
    if (CanTurnUp(grid, Constants::GetIndexSuit(high), high->Value + 1)) {
        ++count;
    }
    return count;
}
