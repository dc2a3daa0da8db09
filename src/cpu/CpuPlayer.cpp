/*
 * Makes the CPU's decisions on taking the offered card, discarding and closing, by passing them to
 * the AI of the selected level. The decisions rest on the evaluated hand: handPlayerAux, multiList
 * and bestPlayCards must already agree with each other when they are asked for. From these,
 * FindAlmostCombinations lists the near runs, SetCardInfo fills the knowledge grid, and
 * SetTriangleCards reads that grid, so the three have to run in this order. The Maestro level
 * receives the player itself and decides from there.
 */
#include "cpu/CpuPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>

#include "cards/Constants.h"

namespace {

// The row order has to match Constants::GetIndexSuit, which gives 0 to 3 for these four suits and
// 4 for the jokers.
constexpr const char* kRowLetters[kCardInfoRows] = {"O", "C", "E", "B", "J"};
constexpr int kNormalDrawRange = 5;  // one time in five
constexpr int kNormalDrawHit = 1;
constexpr int kBasicFirstClosingTurn = 11;

RandomSource& ProcessRandom() {
    // Seeded once, on the first call, and then shared by the players built without a source of
    // their own. Being static, it outlives the pointers they keep to it.
    static SeededRandom random{std::random_device{}()};
    return random;
}

}  // namespace

CpuPlayer::CpuPlayer() : CpuPlayer(ProcessRandom()) {}

// Only the address is kept, so the source must live as long as the player. Passing a seeded one
// makes the Normal level's draws repeatable.
CpuPlayer::CpuPlayer(RandomSource& random) : random_(&random) {
    newPosY = static_cast<float>(Constants::MACHINE_HAND_POSY);
    InitCardInfo();
}

void CpuPlayer::SetAIDifficulty(int _value) {
    selectedAI = SelectedAIFromNumber(_value);
}

void CpuPlayer::Reset() {
    Player::Reset();
    maestroAI.NewRound();
}

bool CpuPlayer::IsValidCard(Card* card, const CardList& usedCards) {
    // Counted before any return, so offers of a joker count too; CpuCanClose uses the number to
    // hold back the Basic level.
    ++turns;
    // A joker is taken at every level. The test reads the suit, not the identifier, so with joker
    // scheme 1 it also covers the card 1O.
    if (card->Suit == "J") {
        return true;
    }
    switch (selectedAI) {
        case SelectedAI::Basic:
            return false;
        case SelectedAI::Normal: {
            // Drawn before the card is examined, so each such call uses exactly one random number
            // whether or not the card is useful.
            const bool drawn = random_->Range(0, kNormalDrawRange) == kNormalDrawHit;
            return drawn && normalAI.IsValidCard(card, multiList);
        }
        case SelectedAI::Hard:
            // The hand may have changed since the pairs were last listed, and the check below
            // reads them.
            FindAlmostCombinations();
            return hardAI.IsValidCard(card, multiList, almostCombineCardsList);
        case SelectedAI::VeryHard:
        case SelectedAI::InsaneAI: {
            // The Extreme level reads no almost-combination, so it does not rebuild them.
            if (selectedAI == SelectedAI::VeryHard) {
                FindAlmostCombinations();
            }
            // Finds the card that would be discarded from the present hand, because the checks
            // below weigh its points together with the deadwood. Both levels use the VeryHard
            // choice here.
            const Card* throwCard = veryHardAI.ThrowCard(
                bestPlayCards.melds, handPlayerAux, multiList, almostCombineCardsList, usedCards);
            if (throwCard == nullptr) {
                return false;  // all seven cards are melded
            }
            if (selectedAI == SelectedAI::VeryHard) {
                return veryHardAI.IsValidCard(card, bestPlayCards.melds, multiList,
                                              almostCombineCardsList, GetDeadwood(),
                                              throwCard->points);
            }
            return extremeAI.IsValidCard(card, bestPlayCards.melds, multiList,
                                         almostCombineCardsList, GetDeadwood(), throwCard->points);
        }
        case SelectedAI::Maestro:
            return maestroAI.IsValidCard(*this, card, usedCards, cardsTakenByPlayer);
    }
    return false;
}

Card* CpuPlayer::ThrowCard(const CardList& usedCards, int playerPoints) {
    // Runs before the switch because SetCardInfo reads these pairs to set combType for cards that
    // no group holds.
    FindAlmostCombinations();
    const MeldIndexList& melds = bestPlayCards.melds;
    switch (selectedAI) {
        case SelectedAI::Basic:
            // The levels other than Maestro choose in two steps: first a card their own rules call
            // useless, then, if there is none, a fallback through ThrowCard. For Basic the
            // fallback matters when each card is in some group of three or more but not all those
            // groups are among the melds.
            if (Card* card = basicAI.GetUnusefulCard(multiList, handPlayerAux)) {
                return card;
            }
            return basicAI.ThrowCard(melds, handPlayerAux, multiList);
        case SelectedAI::Normal:
            if (Card* card = normalAI.GetUnusefulCard(multiList, handPlayerAux)) {
                return card;
            }
            return normalAI.ThrowCard(melds, handPlayerAux, multiList, almostCombineCardsList,
                                      usedCards);
        case SelectedAI::Hard:
            // The grid must be refilled before each discard choice that reads it, since both the
            // used cards and the hand change between turns.
            SetCardInfo(usedCards);
            if (Card* card = hardAI.GetUnusefulCard(cardInfo, multiList, handPlayerAux,
                                                    almostCombineCardsList, usedCards)) {
                return card;
            }
            return hardAI.ThrowCard(melds, handPlayerAux, multiList, almostCombineCardsList,
                                    usedCards);
        case SelectedAI::VeryHard:
            SetCardInfo(usedCards);
            // Runs on the fresh grid and before the card is chosen. totalPoints is the CPU's own
            // score, playerPoints the one passed in by the caller.
            veryHardAI.UpdateBehavior(bestPlayCards, handPlayerAux, cardInfo, multiList,
                                      static_cast<int>(usedCards.size()), totalPoints,
                                      playerPoints);
            if (Card* card = veryHardAI.GetUnusefulCard(cardInfo, multiList, handPlayerAux,
                                                        almostCombineCardsList, usedCards,
                                                        bestPlayCards, cardsTakenByPlayer)) {
                return card;
            }
            return veryHardAI.ThrowCard(melds, handPlayerAux, multiList, almostCombineCardsList,
                                        usedCards);
        case SelectedAI::InsaneAI:
            SetCardInfo(usedCards);
            // Needs the combType and melds that SetCardInfo has just written, so the two calls
            // cannot be swapped.
            SetTriangleCards();
            extremeAI.UpdateBehavior(bestPlayCards, handPlayerAux, cardInfo, multiList,
                                     static_cast<int>(usedCards.size()), totalPoints, playerPoints);
            if (Card* card = extremeAI.GetUnusefulCard(
                    cardInfo, multiList, handPlayerAux, almostCombineCardsList, usedCards,
                    bestPlayCards, cardsTakenByPlayer, triangleCards)) {
                return card;
            }
            // This level has no fallback of its own here and shares the VeryHard one.
            return veryHardAI.ThrowCard(melds, handPlayerAux, multiList, almostCombineCardsList,
                                        usedCards);
        case SelectedAI::Maestro:
            return maestroAI.ThrowCard(*this, usedCards, cardsTakenByPlayer, playerPoints);
    }
    return nullptr;
}

bool CpuPlayer::CpuCanClose() {
    // With the limit at 11, Basic is refused while turns is 10 or less, even if its hand could
    // close.
    if (selectedAI == SelectedAI::Basic && turns < kBasicFirstClosingTurn) {
        return false;
    }
    if (selectedAI == SelectedAI::Maestro) {
        // The level's own wish is asked only once CanClose has agreed, so it can refuse a
        // permitted close but not force a forbidden one.
        return CanClose() && maestroAI.WantsToClose(*this);
    }
    return CanClose();
}

void CpuPlayer::InitCardInfo() {
    for (int row = 0; row < kCardInfoRows; ++row) {
        for (int column = 0; column < kCardInfoColumns; ++column) {
            const int value = column + 1;
            // Row 1, column 4 becomes 5C with value 5. The identifiers are built like those of
            // DeckCatalog, which lets SetMeldCardInfo match cells to cards by text.
            cardInfo[static_cast<size_t>(row)][static_cast<size_t>(column)] =
                CardInfo(std::to_string(value) + kRowLetters[row], kRowLetters[row], value);
        }
    }
}

void CpuPlayer::LowerProbability(const Card* card) {
    CardInfo& cell = HandQueries::CellOf(cardInfo, card);
    // A cell starts at 1/52, about 0.0192. One sighting leaves about 0.0096, still above the floor
    // of 0.009; a second brings it to about 0, which the floor turns into exactly 0 so that no
    // rounding remainder is left.
    cell.probability -= CardInfo::kSightingStep;
    if (cell.probability < CardInfo::kSeenFloor) {
        cell.probability = 0.0f;
    }
}

void CpuPlayer::SetCardInfo(const CardList& usedCards) {
    for (auto& row : cardInfo) {
        for (CardInfo& cell : row) {
            // Starting again from the unseen value keeps sightings from adding up over the turns,
            // and clearing melds keeps old group indexes from mixing with new ones. combType is
            // not reset here; only the cells of hand cards get a new one below.
            cell.probability = CardInfo::kUnseenProbability;
            cell.melds.clear();
        }
    }
    // Sightings are entered before the hand loop, because that loop tests whether the missing card
    // of a pair can still turn up.
    for (const Card* card : usedCards) {
        LowerProbability(card);
    }
    // Only these two levels remember what the opponent picked up. A card found in both lists is
    // lowered twice and so drops to 0.
    if (selectedAI == SelectedAI::VeryHard || selectedAI == SelectedAI::InsaneAI) {
        for (const Card* card : cardsTakenByPlayer) {
            LowerProbability(card);
        }
    }
    for (const Card* card : handPlayerAux) {
        CardInfo& cell = HandQueries::CellOf(cardInfo, card);
        cell.probability += CardInfo::kInHandBonus;
        SetMeldCardInfo(cell);
    }
}

void CpuPlayer::SetMeldCardInfo(CardInfo& cell) {
    int largest = 0;
    for (size_t index = 0; index < multiList.size(); ++index) {
        const CardGroup& group = multiList[index];
        for (const Card* card : group) {
            if (card->CardID == cell.cardID) {
                // Stores a position in multiList, not a copy of the group, so the entry is valid
                // only until the groups are evaluated again.
                cell.melds.push_back(static_cast<int>(index));
                largest = std::max(largest, static_cast<int>(group.size()));
            }
        }
    }
    // Pairs count only for a card in no group at all. One possible pair is enough, so the search
    // stops there with combType 1.
    if (largest == 0) {
        for (const AlmostCombine& pair : almostCombineCardsList) {
            if ((pair.cardA->CardID == cell.cardID || pair.cardB->CardID == cell.cardID) &&
                AlmostCombineIsPossible(pair)) {
                largest = 1;
                break;
            }
        }
    }
    cell.combType = largest;
}

namespace {

// How much the two cards of an almost-combination are already used, from the sizes of their
// largest groups.
int AlmostCombineValue(int a, int b) {
    // Sorting the two sizes makes the result independent of which card comes first: sizes 3 and 0
    // give 2, just as 0 and 3 do.
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    if (low == 0 && high == 0) {
        return 0;
    }
    if (low == 0 && high == 2) {
        return 1;
    }
    if (low == 0 && high > 2) {
        return 2;
    }
    if (low == 2 && high == 2) {
        return 3;
    }
    if (low == 2 && high == 3) {
        return 4;
    }
    // Other combinations, such as 3 and 3 or 2 and 4, get the same value as two unused cards.
    return 0;
}

}  // namespace

void CpuPlayer::FindAlmostCombinations() {
    almostCombineCardsList.clear();
    for (size_t i = 0; i < handPlayerAux.size(); ++i) {
        // Starting at i + 1 visits each pair once and makes cardA the one that comes earlier in
        // handPlayerAux.
        for (size_t j = i + 1; j < handPlayerAux.size(); ++j) {
            Card* a = handPlayerAux[i];
            Card* b = handPlayerAux[j];
            // 4C and 6C pass unless some group already holds both; 4C and 6E fail on the suit.
            if (std::abs(a->Value - b->Value) != 2 || a->Suit != b->Suit || CardsInOneMeld(a, b)) {
                continue;
            }
            almostCombineCardsList.push_back(
                {a, b, AlmostCombineValue(FindBestRunOfCard(a), FindBestRunOfCard(b))});
        }
    }
}

bool CpuPlayer::AlmostCombineIsPossible(const AlmostCombine& almostC) const {
    const Card* low = almostC.cardA->Value < almostC.cardB->Value ? almostC.cardA : almostC.cardB;
    // The missing card lies one above the lower value: for 4C and 6C the cell of 5C is asked. The
    // answer is only as fresh as the last SetCardInfo.
    if (!HandQueries::CanTurnUp(cardInfo, GetIndexSuit(low), low->Value + 1)) {
        return false;
    }
    if (HandQueries::CellOf(cardInfo, almostC.cardA).value == 3) {
        return !CardIsInRankTrio(almostC.cardA);
    }
    if (HandQueries::CellOf(cardInfo, almostC.cardB).value == 3) {
        return !CardIsInRankTrio(almostC.cardB);
    }
    return true;
}

bool CpuPlayer::CardsInOneMeld(const Card* cardA, const Card* cardB) const {
    return std::any_of(multiList.begin(), multiList.end(), [&](const CardGroup& group) {
        return HandQueries::HoldsCardID(group, cardA) && HandQueries::HoldsCardID(group, cardB);
    });
}

bool CpuPlayer::CardIsInRankTrio(const Card* card) const {
    for (int index : bestPlayCards.melds) {
        const CardGroup& group = multiList[static_cast<size_t>(index)];
        // Two equal values at the front tell a set from a run, whose neighbours differ. The size
        // must be exactly 3, so a set of four does not count. The indexes in melds must belong to
        // the current multiList.
        if (group.size() == 3 && group[0]->Value == group[1]->Value &&
            HandQueries::HoldsCardID(group, card)) {
            return true;
        }
    }
    return false;
}

int CpuPlayer::FindBestRunOfCard(const Card* card) const {
    int largest = 0;
    // Looks through all groups, sets as well as runs and not just the chosen melds; a card in none
    // gives 0.
    for (const CardGroup& group : multiList) {
        if (HandQueries::HoldsCardID(group, card)) {
            largest = std::max(largest, static_cast<int>(group.size()));
        }
    }
    return largest;
}

int CpuPlayer::GetIndexSuit(const Card* card) {
    return Constants::GetIndexSuit(card);
}

void CpuPlayer::SetTriangleCards() {
    for (Card* x : handPlayerAux) {
        const CardInfo& cell = HandQueries::CellOf(cardInfo, x);
        // Keeps only cards that sit in exactly two groups, neither larger than a pair. With groups
        // 5C 5E and 5C 6C, the card 5C is such a corner.
        if (cell.combType != 2 || cell.melds.size() != 2) {
            continue;
        }
        Card* partners[2] = {nullptr, nullptr};
        bool flags[2] = {false, false};
        for (size_t k = 0; k < 2; ++k) {
            const CardGroup& group = multiList[static_cast<size_t>(cell.melds[k])];
            // The partner is whichever card of the pair is not x, so for the corner 5C the
            // partners are 5E and 6C.
            partners[k] = group[0]->CardID == x->CardID ? group[1] : group[0];
            // A partner that already belongs to a larger group is rejected, since its combType is
            // then above 2.
            flags[k] = HandQueries::CellOf(cardInfo, partners[k]).combType == 2 &&
                       ExtremeAI::ParCanCombine(group[0], group[1], cardInfo);
        }
        // Both sides must hold; one pair that fails either test is enough to leave the corner out.
        if (flags[0] && flags[1]) {
            triangleCards.push_back({x, partners[0], partners[1]});
        }
    }
}
