#include "hand/Player.h"

#include <algorithm>
#include <bit>
#include <string>

#include "cards/Card.h"
#include "platform/Log.h"

namespace {

constexpr std::size_t kHandCapacity = Constants::HANDSIZE + 1;
// Room for the groups and plays of an eight-card hand with two jokers, so that the first
// evaluations do not have to grow the lists step by step.
constexpr std::size_t kGroupCapacity = 128;
constexpr std::size_t kPlayCapacity = 512;

// Stable insertion sort: hands are a handful of cards and this needs no buffer.
template <typename T, typename Less>
void StableSort(std::vector<T>& items, Less less) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        T item = items[i];
        std::size_t j = i;
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

// Suit index of the one-letter suits, looked up rather than compared letter by letter (random
// hands make such comparisons hard to predict); -1 for any other text.
int SuitCode(const std::string& suit) {
    static constexpr std::array<signed char, 256> kCodes = [] {
        std::array<signed char, 256> codes{};
        codes.fill(-1);
        codes['O'] = 0;
        codes['C'] = 1;
        codes['E'] = 2;
        codes['B'] = 3;
        codes['J'] = 4;
        return codes;
    }();
    return suit.size() == 1 ? kCodes[static_cast<unsigned char>(suit[0])] : -1;
}

}  // namespace

Player::Player() {
    handPlayer.reserve(kHandCapacity);
    handPlayerAux.reserve(kHandCapacity);
    multiList.reserve(kGroupCapacity);
    spareGroups_.reserve(kGroupCapacity);
    summaries_.reserve(kGroupCapacity);
    meldGroups_.reserve(kGroupCapacity);
    meldMasks_.reserve(kGroupCapacity);
    partners_.reserve(kGroupCapacity);
    discardOrder_.reserve(MAX_EVALUATED_CARDS);
    playCards.reserve(kPlayCapacity);
    bestPlayCards.Reset(0);
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void Player::FindBestPlay() {
    IsRunColor = false;
    IsColor = false;
    IsMenosDiez = false;
    IsKnock = false;
    InitPlayerHandAux();
    ResetMultiList(multiList);

    if (handPlayerAux.size() > static_cast<std::size_t>(MAX_EVALUATED_CARDS)) {
        Log::Warning("FindBestPlay: hand of " + std::to_string(handPlayerAux.size()) +
                     " cards is too large to evaluate");
        SetPointsHand();
        playCards.clear();
        bestPlayCards.Reset(handPoints);
        return;
    }

    PrepareHandTables();
    BuildNaturalGroups();
    BuildJokerRuns();
    FindPlays();
    SetBestPlay();
    DetectCloses();
}

void Player::InitPlayerHandAux() {
    handPlayerAux.assign(handPlayer.begin(), handPlayer.end());
    SortOneList(handPlayerAux);
}

void Player::ResetMultiList(GroupList& groups) {
    if (&groups == &multiList) {
        summaries_.clear();
    }
    for (CardList& group : groups) {
        group.clear();
        // Keep the emptied list's buffer for the next evaluation.
        spareGroups_.push_back(std::move(group));
    }
    groups.clear();
}

std::vector<int> Player::FindJokersInHand() const {
    std::vector<int> positions;
    for (std::size_t i = 0; i < handPlayerAux.size(); ++i) {
        if (handPlayerAux[i]->IsJoker()) {
            positions.push_back(static_cast<int>(i));
        }
    }
    return positions;
}

bool Player::SetCards(const Card* card1, const Card* card2) {
    return card1->Value == card2->Value;
}

bool Player::RunCards(const Card* card1, const Card* card2) {
    const int diff = card1->Value - card2->Value;
    return (diff == 1 || diff == -1) && card1->Suit == card2->Suit;
}

Card* Player::FindNextRunCard(const CardList& auxList, const std::string& suit) const {
    int v = 0;
    for (const Card* card : auxList) {
        if (!card->IsJoker()) {
            v = card->Value;
        } else if (v != 0) {
            ++v;
        }
    }
    for (Card* card : handPlayerAux) {
        if (card->Value == v + 1 && card->Suit == suit) {
            return card;
        }
    }
    return nullptr;
}

bool Player::CompleteDifferentLists(const CardList& listA, const CardList& listB) {
    for (const Card* a : listA) {
        if (std::find(listB.begin(), listB.end(), a) != listB.end()) {
            return false;
        }
    }
    return true;
}

bool Player::MeldCanCombine(const MeldIndexList& melds, const CardList& auxListA) const {
    for (int index : melds) {
        if (!CompleteDifferentLists(multiList[static_cast<std::size_t>(index)], auxListA)) {
            return false;
        }
    }
    return true;
}

void Player::SetPointsHand() {
    handPoints = 0;
    for (const Card* card : handPlayerAux) {
        handPoints += card->points;
    }
}

void Player::PrepareHandTables() {
    const CardList& h = handPlayerAux;
    jokerCount_ = 0;
    for (std::size_t p = 0; p < h.size(); ++p) {
        value_[p] = h[p]->Value;
        joker_[p] = h[p]->IsJoker();
        if (joker_[p]) {
            jokerPositions_[static_cast<std::size_t>(jokerCount_++)] = static_cast<int>(p);
        }
        // Equal codes for equal suit texts: the suit index for the four suits and the jokers;
        // any other text gets 5 + the position of the first card with the same text.
        int code = SuitCode(h[p]->Suit);
        if (code < 0) {
            std::size_t first = 0;
            while (h[first]->Suit != h[p]->Suit) {
                ++first;
            }
            code = 5 + static_cast<int>(first);
        }
        suit_[p] = code;
    }
}

void Player::AddGroup(const Draft& draft) {
    if (spareGroups_.empty()) {
        multiList.emplace_back();
    } else {
        multiList.push_back(std::move(spareGroups_.back()));
        spareGroups_.pop_back();
    }
    CardList& group = multiList.back();
    GroupSummary summary;
    summary.size = draft.size;
    for (int i = 0; i < draft.size; ++i) {
        const std::size_t p = draft.pos[static_cast<std::size_t>(i)];
        Card* card = handPlayerAux[p];
        group.push_back(card);
        summary.cards |= Mask{1} << p;
        summary.points += card->points;
        summary.jokers += joker_[p] ? 1 : 0;
    }
    summaries_.push_back(summary);
}

void Player::BuildNaturalGroups() {
    const int n = static_cast<int>(handPlayerAux.size());
    auto natural = [this](int p) { return !joker_[static_cast<std::size_t>(p)]; };
    auto value = [this](int p) { return value_[static_cast<std::size_t>(p)]; };
    // RunCards on positions: values one apart, same suit.
    auto neighbours = [&](int p, int q) {
        const int diff = value(p) - value(q);
        return (diff == 1 || diff == -1) &&
               suit_[static_cast<std::size_t>(p)] == suit_[static_cast<std::size_t>(q)];
    };
    Draft run;
    Draft set;
    Draft withJokers;
    for (int p = 0; p + 1 < n; ++p) {
        if (!natural(p)) {
            continue;
        }

        // Sets with H[p]: the pair, the pair with each joker and with both, then the pair grown
        // by later cards of the same value, each step also with the jokers added one by one.
        for (int q = p + 1; q < n; ++q) {
            if (!natural(q) || value(q) != value(p)) {
                continue;
            }
            set.Clear();
            set.Add(p);
            set.Add(q);
            AddGroup(set);
            if (jokerCount_ > 0) {
                withJokers = set;
                for (int j = 0; j < jokerCount_; ++j) {
                    Draft triple = set;
                    triple.Add(jokerPositions_[static_cast<std::size_t>(j)]);
                    AddGroup(triple);
                    withJokers.Add(jokerPositions_[static_cast<std::size_t>(j)]);
                    AddGroup(withJokers);
                }
            }
            for (int r = q + 1; r < n; ++r) {
                if (!natural(r) || value(r) != value(q)) {
                    continue;
                }
                set.Add(r);
                AddGroup(set);
                withJokers = set;
                for (int j = 0; j < jokerCount_; ++j) {
                    withJokers.Add(jokerPositions_[static_cast<std::size_t>(j)]);
                    AddGroup(withJokers);
                }
            }
        }

        // Runs from H[p]: every prefix grown upwards from each neighbour of H[p].
        for (int q = p + 1; q < n; ++q) {
            if (!natural(q) || !neighbours(p, q)) {
                continue;
            }
            run.Clear();
            run.Add(p);
            run.Add(q);
            AddGroup(run);
            for (int r = q + 1; r < n; ++r) {
                if (neighbours(run.Last(), r)) {
                    run.Add(r);
                    AddGroup(run);
                }
            }
        }
    }
}

int Player::PositionOf(int value, int suitCode) const {
    for (std::size_t p = 0; p < handPlayerAux.size(); ++p) {
        if (value_[p] == value && suit_[p] == suitCode) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

void Player::BuildJokerRuns() {
    const int n = static_cast<int>(handPlayerAux.size());
    Draft run;
    // Each pass places the remaining jokers, the first one at the lowest gap; then the first
    // joker is dropped and the rest are placed again.
    for (int first = 0; first < jokerCount_; ++first) {
        const int k = jokerCount_ - first;
        for (int t = 0; t < n; ++t) {
            if (joker_[static_cast<std::size_t>(t)]) {
                continue;
            }
            const int suit = suit_[static_cast<std::size_t>(t)];
            // The value the run has reached: a natural card sets it, a joker adds one.
            int top = value_[static_cast<std::size_t>(t)];
            run.Clear();
            run.Add(t);
            int placed = 0;
            while (true) {
                const int next = PositionOf(top + 1, suit);
                if (next >= 0) {
                    run.Add(next);
                    top = value_[static_cast<std::size_t>(next)];
                    AddGroup(run);
                    continue;
                }
                run.Add(jokerPositions_[static_cast<std::size_t>(first + placed)]);
                ++top;
                AddGroup(run);
                ++placed;
                if (placed == k) {
                    for (int above = PositionOf(top + 1, suit); above >= 0;
                         above = PositionOf(top + 1, suit)) {
                        run.Add(above);
                        top = value_[static_cast<std::size_t>(above)];
                        AddGroup(run);
                    }
                    break;
                }
            }
        }
    }
}

void Player::SummarizeGroups() {
    // The search summarised each group as it built it; a group changed since (or a list filled
    // from outside) is summarised again from its cards.
    const CardList& h = handPlayerAux;
    const std::size_t m = multiList.size();
    summaries_.resize(m);
    for (std::size_t g = 0; g < m; ++g) {
        const CardList& group = multiList[g];
        GroupSummary& s = summaries_[g];
        if (s.size == static_cast<int>(group.size()) && s.size > 0) {
            continue;
        }
        s = GroupSummary{};
        s.size = static_cast<int>(group.size());
        for (const Card* card : group) {
            s.points += card->points;
            s.jokers += card->IsJoker() ? 1 : 0;
            const auto it = std::find(h.begin(), h.end(), card);
            const auto p = static_cast<std::size_t>(it - h.begin());
            if (it != h.end() && p < static_cast<std::size_t>(MAX_EVALUATED_CARDS)) {
                s.cards |= Mask{1} << p;
            }
        }
    }
}

void Player::FindPlays() {
    SetPointsHand();
    playCards.clear();
    bestPlayCards.Reset(handPoints);
    if (handPlayerAux.size() > static_cast<std::size_t>(MAX_EVALUATED_CARDS)) {
        return;
    }
    SummarizeGroups();

    // With eight cards the discard is the first unmelded card in this order: highest points
    // first, hand order among equals.
    const std::size_t n = handPlayerAux.size();
    discardOrder_.clear();
    for (std::size_t p = 0; p < n; ++p) {
        discardOrder_.push_back(static_cast<int>(p));
    }
    StableSort(discardOrder_, [this](int a, int b) {
        return handPlayerAux[static_cast<std::size_t>(a)]->points >
               handPlayerAux[static_cast<std::size_t>(b)]->points;
    });

    // Only groups of three or more are melds; the disjointness tests are mask operations.
    meldGroups_.clear();
    meldMasks_.clear();
    int fewestMeldCards = MAX_EVALUATED_CARDS + 1;
    for (std::size_t g = 0; g < summaries_.size(); ++g) {
        if (summaries_[g].size >= 3) {
            meldGroups_.push_back(static_cast<int>(g));
            meldMasks_.push_back(summaries_[g].cards);
            fewestMeldCards = std::min(fewestMeldCards, std::popcount(summaries_[g].cards));
        }
    }
    const Mask handMask = (Mask{1} << n) - 1;
    const std::size_t count = meldGroups_.size();
    partners_.resize(count);
    for (std::size_t a = 0; a < count; ++a) {
        const int i = meldGroups_[a];
        const GroupSummary& gi = summaries_[static_cast<std::size_t>(i)];
        // The melds disjoint from this one, in order; gathered without a branch per test.
        std::size_t found = 0;
        for (std::size_t b = 0; b < count; ++b) {
            partners_[found] = b;
            found += (b != a && (gi.cards & meldMasks_[b]) == 0) ? 1 : 0;
        }
        for (std::size_t f = 0; f < found; ++f) {
            const std::size_t b = partners_[f];
            const int j = meldGroups_[b];
            const GroupSummary& gj = summaries_[static_cast<std::size_t>(j)];
            PlayCards& play = playCards.emplace_back(handPoints);
            play.melds.push_back(i);
            play.melds.push_back(j);
            Mask melded = gi.cards | gj.cards;
            int meldPoints = gi.points + gj.points;
            play.numCards = gi.size + gj.size;
            play.numJokers = gi.jokers + gj.jokers;
            // Later melds that fit beside the first two, taken in order; none can fit when
            // fewer hand cards are free than the smallest meld holds.
            int freeCards = std::popcount(handMask & ~melded);
            for (std::size_t c = b + 1;
                 c < count && !play.melds.full() && freeCards >= fewestMeldCards; ++c) {
                if ((melded & meldMasks_[c]) != 0) {
                    continue;
                }
                freeCards -= std::popcount(meldMasks_[c]);
                const GroupSummary& gk = summaries_[static_cast<std::size_t>(meldGroups_[c])];
                play.melds.push_back(meldGroups_[c]);
                melded |= gk.cards;
                meldPoints += gk.points;
                play.numCards += gk.size;
                play.numJokers += gk.jokers;
            }
            ScorePlay(play, melded, meldPoints);
        }
        PlayCards& single = playCards.emplace_back(handPoints);
        single.melds.push_back(i);
        single.numCards = gi.size;
        single.numJokers = gi.jokers;
        ScorePlay(single, gi.cards, gi.points);
    }
}

void Player::ScorePlay(PlayCards& play, Mask melded, int meldPoints) const {
    play.unusedCards = Constants::HANDSIZE - play.numCards;
    if (handPlayerAux.size() != kHandCapacity) {
        play.deadwood = handPoints - meldPoints;
        return;
    }
    // Eight cards: the highest unmelded card is the one to be discarded and does not count.
    if (play.unusedCards == 0) {
        play.deadwood = 0;
        return;
    }
    for (int p : discardOrder_) {
        if ((melded & (Mask{1} << p)) == 0) {
            play.deadwood =
                handPoints - meldPoints - handPlayerAux[static_cast<std::size_t>(p)]->points;
            return;
        }
    }
    // All eight melded: the start value stays, so the play never becomes the best one.
}

void Player::SetBestPlay() {
    const PlayCards* best = &bestPlayCards;
    for (const PlayCards& play : playCards) {
        if (play.deadwood < best->deadwood ||
            (play.deadwood == best->deadwood &&
             (play.numJokers < best->numJokers || play.melds.size() < best->melds.size()))) {
            best = &play;
        }
    }
    if (best != &bestPlayCards) {
        bestPlayCards = *best;
    }
    if (Log::Enabled(LogLevel::Debug)) {
        LogBestPlay();
    }
}

void Player::LogBestPlay() const {
    std::string line = "La mejor jugada es: ";
    for (int index : bestPlayCards.melds) {
        for (const Card* card : multiList[static_cast<std::size_t>(index)]) {
            line += card->CardID;
            line += " |";
        }
    }
    line += " y el deadwood es: ";
    line += std::to_string(bestPlayCards.deadwood);
    Log::Debug(line);
}

void Player::DetectCloses() {
    IsRunColor = RunColor();
    if (IsRunColor) {
        return;
    }
    const int d = bestPlayCards.deadwood;
    IsMenosDiez = d == 0;
    IsKnock =
        d != 0 && d <= CloseLimitNumber && (SixCardsLimit == 0 || bestPlayCards.numCards >= 6);
}

void Player::Reset() {
    roundPoints = 0;
    turns = 0;
    handPoints = 0;
    playCards.clear();
    bestPlayCards.Reset(0);
    handPlayerAux.clear();
    handPlayer.clear();
    ResetMultiList(multiList);
}

int Player::ReturnCardValue(const Card* card, const std::string& suit) {
    return card->points + (card->Suit == suit ? 23 : 15);
}

// ---------------------------------------------------------------------------------------------
// Closes and scoring

bool Player::InBestMelds(const Card* card) const {
    for (int index : bestPlayCards.melds) {
        if (index < 0 || static_cast<std::size_t>(index) >= multiList.size()) {
            continue;
        }
        for (const Card* melded : multiList[static_cast<std::size_t>(index)]) {
            if (melded->CardID == card->CardID) {
                return true;
            }
        }
    }
    return false;
}

bool Player::RunColor() const {
    if (bestPlayCards.melds.size() != 1 || bestPlayCards.numCards != Constants::HANDSIZE) {
        return false;
    }
    const int index = bestPlayCards.melds[0];
    if (index < 0 || static_cast<std::size_t>(index) >= multiList.size()) {
        return false;
    }
    const CardList& meld = multiList[static_cast<std::size_t>(index)];

    // Some natural suit plus the jokers must reach seven cards.
    struct SuitCount {
        const std::string* suit;
        int count;
    };
    std::array<SuitCount, kHandCapacity> counts{};
    std::size_t suits = 0;
    int jokers = 0;
    bool oneSuit = false;
    for (const Card* card : meld) {
        int reached = 0;
        if (card->IsJoker()) {
            ++jokers;
        } else {
            std::size_t s = 0;
            while (s < suits && *counts[s].suit != card->Suit) {
                ++s;
            }
            if (s == suits && suits < counts.size()) {
                counts[suits++] = SuitCount{&card->Suit, 0};
            }
            if (s < suits) {
                ++counts[s].count;
            }
        }
        for (std::size_t s = 0; s < suits; ++s) {
            reached = std::max(reached, counts[s].count);
        }
        if (reached + jokers >= Constants::HANDSIZE) {
            oneSuit = true;
        }
    }
    if (!oneSuit) {
        return false;
    }

    // From the first natural card on, every card is a joker or the next value.
    auto first =
        std::find_if(meld.begin(), meld.end(), [](const Card* c) { return !c->IsJoker(); });
    if (first == meld.end()) {
        return false;
    }
    int v = (*first)->Value + 1;
    for (auto it = first + 1; it != meld.end(); ++it, ++v) {
        if (!(*it)->IsJoker() && (*it)->Value != v) {
            return false;
        }
    }
    return true;
}

Card* Player::GetCardCloseGame() const {
    Card* highest = nullptr;
    for (Card* card : handPlayerAux) {
        if (!InBestMelds(card) && (highest == nullptr || card->Value > highest->Value)) {
            highest = card;
        }
    }
    if (highest != nullptr) {
        return highest;
    }
    // Every card melded: give up the last natural card of the last meld of four or more.
    Card* last = nullptr;
    for (int index : bestPlayCards.melds) {
        if (index < 0 || static_cast<std::size_t>(index) >= multiList.size()) {
            continue;
        }
        const CardList& meld = multiList[static_cast<std::size_t>(index)];
        if (meld.size() < 4) {
            continue;
        }
        for (Card* card : meld) {
            if (!card->IsJoker()) {
                last = card;
            }
        }
    }
    return last;
}

CardList Player::GetListOfDeadwoodCards() const {
    CardList deadwood;
    for (Card* card : handPlayerAux) {
        if (!InBestMelds(card)) {
            Log::Debug("Deadwood card :  " + card->CardID);
            deadwood.push_back(card);
        }
    }
    return deadwood;
}

bool Player::CardCanCombineWithClosePlay(Card* card) {
    for (int index : bestPlayCards.melds) {
        if (index < 0 || static_cast<std::size_t>(index) >= multiList.size()) {
            continue;
        }
        CardList& meld = multiList[static_cast<std::size_t>(index)];
        const Card* a = nullptr;
        const Card* b = nullptr;
        for (const Card* m : meld) {
            if (m->IsJoker()) {
                continue;
            }
            if (a == nullptr) {
                a = m;
            } else {
                b = m;
                break;
            }
        }
        if (b == nullptr) {
            continue;
        }
        if (a->Value == b->Value) {
            if (card->Value == a->Value) {
                meld.push_back(card);
                return true;
            }
            continue;
        }
        for (const Card* m : meld) {
            if (RunCards(card, m)) {
                meld.push_back(card);
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void Player::SortOneList(CardList& cardsList) {
    StableSort(cardsList, [](const Card* a, const Card* b) { return a->Value < b->Value; });
}

void Player::SortOneListBySuit(CardList& cardsList) {
    StableSort(cardsList, [](const Card* a, const Card* b) { return a->Suit < b->Suit; });
}

void Player::OrderHandLike(const CardList& order) {
    for (std::size_t i = 0; i < order.size() && i < handPlayer.size(); ++i) {
        auto it = std::find(handPlayer.begin() + static_cast<std::ptrdiff_t>(i), handPlayer.end(),
                            order[i]);
        if (it != handPlayer.end()) {
            std::iter_swap(handPlayer.begin() + static_cast<std::ptrdiff_t>(i), it);
        }
    }
}

void Player::SortByRank() {
    SortOneList(handPlayerAux);
    OrderHandLike(handPlayerAux);
}

void Player::SortBySuit() {
    SortOneListBySuit(handPlayerAux);
    OrderHandLike(handPlayerAux);
}

void Player::SortByMelds(bool sortByRank, bool sortBySuit) {
    std::size_t next = 0;
    for (int index : bestPlayCards.melds) {
        if (index < 0 || static_cast<std::size_t>(index) >= multiList.size()) {
            continue;
        }
        for (Card* card : multiList[static_cast<std::size_t>(index)]) {
            auto it = std::find(handPlayer.begin(), handPlayer.end(), card);
            if (it != handPlayer.end() && next < handPlayer.size()) {
                std::iter_swap(handPlayer.begin() + static_cast<std::ptrdiff_t>(next), it);
                ++next;
            }
        }
    }
    CardList rest(handPlayer.begin() + static_cast<std::ptrdiff_t>(next), handPlayer.end());
    if (sortByRank) {
        SortOneList(rest);
    } else if (sortBySuit) {
        SortOneListBySuit(rest);
    }
    for (Card* card : rest) {
        if (next >= handPlayer.size()) {
            break;
        }
        auto it = std::find(handPlayer.begin(), handPlayer.end(), card);
        std::iter_swap(handPlayer.begin() + static_cast<std::ptrdiff_t>(next), it);
        ++next;
    }
}

void Player::Swap(CardList& list, int indexA, int indexB) {
    if (indexA < 0 || indexB < 0 || static_cast<std::size_t>(indexA) >= list.size() ||
        static_cast<std::size_t>(indexB) >= list.size()) {
        return;
    }
    std::swap(list[static_cast<std::size_t>(indexA)], list[static_cast<std::size_t>(indexB)]);
}

void Player::Swap(int indexA, int indexB) {
    Swap(handPlayer, indexA, indexB);
}
