#include "hand/Player.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "cards/Card.h"
#include "platform/Log.h"

namespace {

constexpr std::size_t kHandCapacity = Constants::HANDSIZE + 1;
// Room for the groups of an eight-card hand with two jokers, so that the first evaluations do
// not have to grow the list step by step.
constexpr std::size_t kGroupCapacity = 128;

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

// The 19 comparators that sort eight items.
constexpr std::array<std::pair<std::size_t, std::size_t>, 19> kEightNetwork = {{
    {0, 2}, {1, 3}, {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {2, 3},
    {4, 5}, {6, 7}, {2, 4}, {3, 5}, {1, 4}, {3, 6}, {1, 2}, {3, 4}, {5, 6},
}};

template <std::size_t... I>
void SortEight(std::array<std::int64_t, 8>& keys, std::index_sequence<I...>) {
    // Unrolled: each comparator takes the smaller key to its first place. The exchange is
    // done with a mask, as the compiler turns min and max into hard-to-predict branches.
    (
        [&keys] {
            constexpr auto a = kEightNetwork[I].first;
            constexpr auto b = kEightNetwork[I].second;
            const auto ka = static_cast<std::uint64_t>(keys[a]);
            const auto kb = static_cast<std::uint64_t>(keys[b]);
            const std::uint64_t exchange =
                (ka ^ kb) & (std::uint64_t{0} - static_cast<std::uint64_t>(keys[b] < keys[a]));
            keys[a] = static_cast<std::int64_t>(ka ^ exchange);
            keys[b] = static_cast<std::int64_t>(kb ^ exchange);
        }(),
        ...);
}

void SortEight(std::array<std::int64_t, 8>& keys) {
    SortEight(keys, std::make_index_sequence<kEightNetwork.size()>{});
}

constexpr std::size_t kJokerSuitCode = 4;

}  // namespace

Player::Player() {
    handPlayer.reserve(kHandCapacity);
    handPlayerAux.reserve(kHandCapacity);
    multiList.reserve(kGroupCapacity);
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

    if (handPlayerAux.size() > static_cast<std::size_t>(MAX_EVALUATED_CARDS)) {
        Log::Warning("FindBestPlay: hand of " + std::to_string(handPlayerAux.size()) +
                     " cards is too large to evaluate");
        ResetMultiList(multiList);
        SetPointsHand();
        playCards.clear();
        bestPlayCards.Reset(handPoints);
        return;
    }

    PrepareHandTables();
    SetPointsHand();
    StartGroups();
    BuildNaturalGroups();
    BuildJokerRuns();
    FormPlays();
    ChooseBestPlay();
    DetectCloses();
}

void Player::InitPlayerHandAux() {
    handPlayerAux.assign(handPlayer.begin(), handPlayer.end());
    SortOneList(handPlayerAux);
}

void Player::ResetMultiList(GroupList& groups) {
    for (CardGroup& group : groups) {
        group.clear();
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

Card* Player::FindNextRunCard(CardView auxList, const std::string& suit) const {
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

bool Player::CompleteDifferentLists(CardView listA, CardView listB) {
    for (const Card* a : listA) {
        if (std::find(listB.begin(), listB.end(), a) != listB.end()) {
            return false;
        }
    }
    return true;
}

bool Player::MeldCanCombine(const MeldIndexList& melds, CardView auxListA) const {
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
    handSize_ = static_cast<int>(std::min(h.size(), static_cast<std::size_t>(MAX_EVALUATED_CARDS)));
    // Clear the suit tables of the previous hand: the five letters, and any other suit text.
    for (std::size_t code = 0; code <= kJokerSuitCode; ++code) {
        valuesOfSuit_[code] = 0;
        suitMask_[code] = 0;
    }
    for (; otherSuits_ != 0; otherSuits_ &= otherSuits_ - 1) {
        const auto code = static_cast<std::size_t>(std::countr_zero(otherSuits_));
        valuesOfSuit_[code] = 0;
        suitMask_[code] = 0;
    }
    // The positions of each value, while every value has an entry.
    std::array<Mask, TABLE_VALUES> byValue{};
    bool valuesInTable = true;
    // Counted in locals: the table stores could otherwise change them as far as the compiler
    // knows.
    const int n = handSize_;
    int jokers = 0;
    Mask jokerMask = 0;
    for (int p = 0; p < n; ++p) {
        const Card& card = *h[static_cast<std::size_t>(p)];
        const auto i = static_cast<std::size_t>(p);
        // Equal codes for equal suit texts; the joker letter has its own code.
        int code = SuitCode(card.Suit);
        if (code < 0) {
            std::size_t first = 0;
            while (h[first]->Suit != card.Suit) {
                ++first;
            }
            code = 5 + static_cast<int>(first);
            otherSuits_ |= std::uint32_t{1} << code;
        }
        value_[i] = card.Value;
        suit_[i] = code;
        points_[i] = card.points;
        const bool joker = code == static_cast<int>(kJokerSuitCode);
        joker_[i] = joker;
        jokerPositions_[static_cast<std::size_t>(jokers)] = p;
        jokers += joker ? 1 : 0;
        jokerMask |= static_cast<Mask>(joker) << p;
        const auto s = static_cast<std::size_t>(code);
        suitMask_[s] |= Mask{1} << p;
        const auto v = static_cast<unsigned>(card.Value);
        valuesInTable = valuesInTable && v < TABLE_VALUES;
        byValue[v % TABLE_VALUES] |= Mask{1} << p;
        if (v < TABLE_VALUES && (valuesOfSuit_[s] >> v & 1) == 0) {
            valuesOfSuit_[s] |= std::uint64_t{1} << v;
            positionOf_[s][v] = static_cast<std::int8_t>(p);
        }
    }
    jokerCount_ = jokers;
    jokerMask_ = jokerMask;
    // H is in value order: the cards of one value stand together, from the first position of
    // the value to the last, and the next value starts after the last.
    if (valuesInTable) {
        for (int p = 0; p < n; ++p) {
            const auto i = static_cast<std::size_t>(p);
            sameValue_[i] = byValue[static_cast<std::size_t>(value_[i])];
            nextValue_[i] = std::bit_width(sameValue_[i]);
        }
        return;
    }
    std::array<int, MAX_EVALUATED_CARDS> first;
    for (int p = 0; p < handSize_; ++p) {
        const auto i = static_cast<std::size_t>(p);
        first[i] = p > 0 && value_[i] == value_[i - 1] ? first[i - 1] : p;
    }
    for (int p = handSize_ - 1; p >= 0; --p) {
        const auto i = static_cast<std::size_t>(p);
        nextValue_[i] = p + 1 < handSize_ && value_[i + 1] == value_[i] ? nextValue_[i + 1] : p + 1;
        sameValue_[i] = ((Mask{1} << nextValue_[i]) - 1) & ~((Mask{1} << first[i]) - 1);
    }
}

inline int Player::PositionOf(int value, int suitCode) const {
    const auto s = static_cast<std::size_t>(suitCode);
    const auto v = static_cast<unsigned>(value);
    if (v < TABLE_VALUES) {
        return (valuesOfSuit_[s] >> v & 1) != 0 ? positionOf_[s][v] : -1;
    }
    for (int p = 0; p < handSize_; ++p) {
        if (value_[static_cast<std::size_t>(p)] == value &&
            suit_[static_cast<std::size_t>(p)] == suitCode) {
            return p;
        }
    }
    return -1;
}

void Player::StartGroups() {
    // The groups are dropped with the list: emptying each one first would change nothing.
    multiList.clear();
    playCards.NewSearch().Start(handSize_, handPoints, points_);
}

inline void Player::Extend(Draft& draft, int p) const {
    const auto i = static_cast<std::size_t>(p);
    draft.cards.push_back(handPlayerAux[i]);
    draft.mask |= Mask{1} << p;
    draft.points += points_[i];
    draft.jokers += joker_[i] ? 1 : 0;
}

inline void Player::AddGroup(const Draft& draft) {
    multiList.push_back(draft.cards);
    playCards.Search().Offer(draft.mask, draft.points, draft.jokers,
                             static_cast<int>(draft.cards.size()));
}

void Player::BuildNaturalGroups() {
    const int n = handSize_;
    const Mask naturals = ((Mask{1} << n) - 1) & ~jokerMask_;
    auto after = [](int p) { return ~((Mask{2} << p) - 1); };
    auto addJoker = [this](Draft& draft, int j) {
        Extend(draft, jokerPositions_[static_cast<std::size_t>(j)]);
        AddGroup(draft);
    };
    Draft& set = drafts_[0];
    Draft& withJokers = drafts_[1];
    Draft& run = drafts_[2];
    Draft& triple = drafts_[3];
    for (int p = 0; p + 1 < n; ++p) {
        const auto i = static_cast<std::size_t>(p);
        if (joker_[i]) {
            continue;
        }

        // Sets with H[p]: the pair, the pair with each joker and with both, then the pair grown
        // by later cards of the same value, each step also with the jokers added one by one.
        const Mask sameAfter = sameValue_[i] & naturals & after(p);
        for (Mask qs = sameAfter; qs != 0; qs &= qs - 1) {
            const int q = std::countr_zero(qs);
            set.Clear();
            Extend(set, p);
            Extend(set, q);
            AddGroup(set);
            withJokers = set;
            for (int j = 0; j < jokerCount_; ++j) {
                triple = set;
                addJoker(triple, j);
                addJoker(withJokers, j);
            }
            for (Mask rs = sameAfter & after(q); rs != 0; rs &= rs - 1) {
                Extend(set, std::countr_zero(rs));
                AddGroup(set);
                withJokers = set;
                for (int j = 0; j < jokerCount_; ++j) {
                    addJoker(withJokers, j);
                }
            }
        }

        // Runs from H[p]: from each card of its suit one value higher, grown upwards. Every
        // card of the next value lies after the run's last card, so the first of them in H
        // continues the run.
        const int next = nextValue_[i];
        if (next >= n || value_[static_cast<std::size_t>(next)] != value_[i] + 1) {
            continue;
        }
        const int suit = suit_[i];
        for (Mask qs = sameValue_[static_cast<std::size_t>(next)] &
                       suitMask_[static_cast<std::size_t>(suit)];
             qs != 0; qs &= qs - 1) {
            const int q = std::countr_zero(qs);
            run.Clear();
            Extend(run, p);
            Extend(run, q);
            AddGroup(run);
            GrowRunUp(run, value_[static_cast<std::size_t>(q)], suit);
        }
    }
}

inline int Player::GrowRunUp(Draft& run, int top, int suit) {
    for (int next = PositionOf(top + 1, suit); next >= 0; next = PositionOf(top + 1, suit)) {
        Extend(run, next);
        ++top;
        AddGroup(run);
    }
    return top;
}

void Player::BuildJokerRuns() {
    const int n = handSize_;
    const int jokers = jokerCount_;
    // Everything the loops read, held in locals: the group stores could otherwise change any of
    // it as far as the compiler knows, and it would be loaded again after each group.
    Card* const* const hand = handPlayerAux.data();
    const int* const points = points_.data();
    const int* const jokerPositions = jokerPositions_.data();
    PlaySearch& search = playCards.Search();
    // The run so far, its cards in order in a buffer the groups are copied from.
    std::array<Card*, CardGroup::CAPACITY> cards{};
    // Each pass places the remaining jokers, the first one at the lowest gap; then the first
    // joker is dropped and the rest are placed again.
    const Mask naturals = ((Mask{1} << n) - 1) & ~jokerMask_;
    for (int first = 0; first < jokers; ++first) {
        for (Mask ts = naturals; ts != 0; ts &= ts - 1) {
            const int t = std::countr_zero(ts);
            const int suit = suit_[static_cast<std::size_t>(t)];
            const std::uint64_t values = valuesOfSuit_[static_cast<std::size_t>(suit)];
            const std::int8_t* const positions = positionOf_[static_cast<std::size_t>(suit)].data();
            // The card of the suit with value v, the first in H, or -1.
            auto positionOf = [&](int v) {
                if (static_cast<unsigned>(v) < TABLE_VALUES) {
                    return (values >> v & 1) != 0 ? int{positions[v]} : -1;
                }
                return PositionOf(v, suit);
            };
            std::size_t size = 0;
            Mask mask = 0;
            int runPoints = 0;
            int runJokers = 0;
            auto extend = [&](int p, int joker) {
                cards[size++] = hand[p];
                mask |= Mask{1} << p;
                runPoints += points[p];
                runJokers += joker;
            };
            auto addGroup = [&] {
                // A copy of the size: the list would otherwise take the address of the counter.
                multiList.emplace_back(cards, std::size_t{size});
                search.Offer(mask, runPoints, runJokers, static_cast<int>(size));
            };
            // Adds the cards of the suit that continue the run upwards, a group at each card.
            // The value the run has reached: a natural card sets it, a joker adds one.
            int top = value_[static_cast<std::size_t>(t)];
            auto growUp = [&] {
                for (int next = positionOf(top + 1); next >= 0; next = positionOf(top + 1)) {
                    extend(next, 0);
                    ++top;
                    addGroup();
                }
            };
            extend(t, 0);
            // Each joker fills the first gap above the natural cards that continue the run.
            for (int j = first; j < jokers; ++j) {
                growUp();
                extend(jokerPositions[j], 1);
                ++top;
                addGroup();
            }
            growUp();
        }
    }
}

void Player::SummarizeGroups() {
    const CardList& h = handPlayerAux;
    PlaySearch& search = playCards.NewSearch();
    search.Start(handSize_, handPoints, points_);
    for (const CardGroup& group : multiList) {
        Mask cards = 0;
        int points = 0;
        int jokers = 0;
        for (const Card* card : group) {
            points += card->points;
            jokers += card->IsJoker() ? 1 : 0;
            const auto it = std::find(h.begin(), h.end(), card);
            const auto p = static_cast<std::size_t>(it - h.begin());
            if (it != h.end() && p < static_cast<std::size_t>(MAX_EVALUATED_CARDS)) {
                cards |= Mask{1} << p;
            }
        }
        search.Offer(cards, points, jokers, static_cast<int>(group.size()));
    }
}

void Player::FindPlays() {
    SetPointsHand();
    if (handPlayerAux.size() > static_cast<std::size_t>(MAX_EVALUATED_CARDS)) {
        playCards.clear();
        bestPlayCards.Reset(handPoints);
        return;
    }
    PrepareHandTables();
    SummarizeGroups();
    FormPlays();
}

void Player::FormPlays() {
    playCards.Search().Run();
    bestPlayCards.Reset(handPoints);
}

void Player::ChooseBestPlay() {
    bestPlayCards = playCards.Search().Best();
    if (Log::Enabled(LogLevel::Debug)) {
        LogBestPlay();
    }
}

void Player::SetBestPlay() {
    const PlayCards* best = &bestPlayCards;
    for (const PlayCards& play : playCards) {
        // Written without short-circuits, so that the choice needs no branch.
        const bool better =
            (play.deadwood < best->deadwood) |
            ((play.deadwood == best->deadwood) &
             ((play.numJokers < best->numJokers) | (play.melds.size() < best->melds.size())));
        best = better ? &play : best;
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
    const CardGroup& meld = multiList[static_cast<std::size_t>(index)];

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
        const CardGroup& meld = multiList[static_cast<std::size_t>(index)];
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
        CardGroup& meld = multiList[static_cast<std::size_t>(index)];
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
                return meld.push_back(card);
            }
            continue;
        }
        for (const Card* m : meld) {
            if (RunCards(card, m)) {
                return meld.push_back(card);
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void Player::SortOneList(CardList& cardsList) {
    const std::size_t n = cardsList.size();
    if (n > kHandCapacity) {
        StableSort(cardsList, [](const Card* a, const Card* b) { return a->Value < b->Value; });
        return;
    }
    // A hand: a sorting network over keys of value and list position (the position keeps the
    // sort stable), padded to eight with keys above any card.
    std::array<Card*, kHandCapacity> cards{};
    std::array<std::int64_t, kHandCapacity> keys;
    keys.fill(std::numeric_limits<std::int64_t>::max());
    for (std::size_t i = 0; i < n; ++i) {
        cards[i] = cardsList[i];
        keys[i] = static_cast<std::int64_t>(cards[i]->Value) * (std::int64_t{1} << 32) +
                  static_cast<std::int64_t>(i);
    }
    SortEight(keys);
    for (std::size_t i = 0; i < n; ++i) {
        cardsList[i] = cards[static_cast<std::size_t>(keys[i] & 0xFFFFFFFF)];
    }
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
