#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <vector>

class Card;

// A hand list: card objects owned by the deck, in some order.
using CardList = std::vector<Card*>;
// Read-only view of the cards of a hand list or of a group.
using CardView = std::span<Card* const>;

// One candidate group of an evaluation: its cards held in place, with room for the longest
// group a deck allows (a run of a whole suit with both jokers, laid-off cards included), so
// that building, copying and emptying groups never touches the heap.
class CardGroup {
  public:
    static constexpr std::size_t CAPACITY = 16;
    using value_type = Card*;
    using iterator = Card**;
    using const_iterator = Card* const*;

    CardGroup() : cards_{} {}
    CardGroup(std::initializer_list<Card*> cards)
        : CardGroup(CardView(cards.begin(), cards.size())) {}
    // The first CAPACITY cards of `cards`.
    explicit CardGroup(CardView cards);
    // The first `size` (at most CAPACITY) cards of `cards`: a group grown in a buffer of its
    // own, copied without a loop for the short groups.
    CardGroup(const std::array<Card*, CAPACITY>& cards, std::size_t size) : size_(size) {
        CopyCards(cards);
    }
    CardGroup(const CardGroup& other) : size_(other.size_) { CopyCards(other); }
    CardGroup& operator=(const CardGroup& other) {
        if (this != &other) {
            size_ = other.size_;
            CopyCards(other);
        }
        return *this;
    }
    ~CardGroup() = default;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    static constexpr std::size_t capacity() { return CAPACITY; }
    bool full() const { return size_ == CAPACITY; }

    Card* operator[](std::size_t i) const { return cards_[i]; }
    Card*& operator[](std::size_t i) { return cards_[i]; }
    Card* front() const { return cards_[0]; }
    Card* back() const { return cards_[size_ - 1]; }

    Card* const* data() const { return cards_.data(); }
    Card** data() { return cards_.data(); }
    Card* const* begin() const { return cards_.data(); }
    Card* const* end() const { return cards_.data() + size_; }
    Card** begin() { return cards_.data(); }
    Card** end() { return cards_.data() + size_; }

    // Appends when there is room; a full group is left as it is (returns false).
    bool push_back(Card* card) {
        if (size_ == CAPACITY) {
            return false;
        }
        cards_[size_++] = card;
        return true;
    }
    void clear() { size_ = 0; }

    // Same cards in the same order.
    bool operator==(const CardGroup& other) const;

  private:
    // Slots copied whole, whatever the size: groups are mostly this short, and a copy of fixed
    // length needs no loop. Every constructor sets them.
    static constexpr std::size_t SHORT = 4;
    static_assert(SHORT == 4, "CopyCards assigns the short slots one by one");

    // Between two distinct groups. The short slots are assigned one by one: a copy routine
    // would be an out-of-line call, after which every field of the caller is loaded again.
    void CopyCards(const CardGroup& other) { CopyCards(other.cards_); }
    void CopyCards(const std::array<Card*, CAPACITY>& cards) {
        cards_[0] = cards[0];
        cards_[1] = cards[1];
        cards_[2] = cards[2];
        cards_[3] = cards[3];
        if (size_ > SHORT) [[unlikely]] {
            CopyLongCards(cards);
        }
    }
    void CopyLongCards(const std::array<Card*, CAPACITY>& cards);

    // Only the first size_ cards and the SHORT first slots are ever read.
    std::array<Card*, CAPACITY> cards_;
    std::size_t size_ = 0;
};

// Candidate groups of an evaluation, in generation order.
using GroupList = std::vector<CardGroup>;

// Positions of a play's melds in the evaluation's group list. A play of disjoint groups of at
// least three cards holds at most a third of the hand, so a fixed capacity serves and a play
// never touches the heap.
class MeldIndexList {
  public:
    static constexpr std::size_t CAPACITY = 8;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    static constexpr std::size_t capacity() { return CAPACITY; }
    bool full() const { return count_ == CAPACITY; }

    int operator[](std::size_t i) const { return items_[i]; }
    int& operator[](std::size_t i) { return items_[i]; }
    int front() const { return items_[0]; }
    int back() const { return items_[count_ - 1]; }

    const int* begin() const { return items_.data(); }
    const int* end() const { return items_.data() + count_; }

    // Appends when there is room; a full list is left as it is (returns false).
    bool push_back(int meld) {
        if (count_ == CAPACITY) {
            return false;
        }
        items_[count_++] = meld;
        return true;
    }
    void clear() { count_ = 0; }

    bool operator==(const MeldIndexList& other) const;

  private:
    std::array<int, CAPACITY> items_{};
    std::size_t count_ = 0;
};

// One selection of card-disjoint melds of a hand, scored by its deadwood.
class PlayCards {
  public:
    PlayCards() : PlayCards(0) {}
    explicit PlayCards(int pointsHand) { Reset(pointsHand); }

    // No melds, no cards, no jokers, deadwood `pointsHand`.
    void Reset(int pointsHand) {
        melds.clear();
        numCards = 0;
        unusedCards = 0;
        numJokers = 0;
        deadwood = pointsHand;
    }

    // Fills numCards, unusedCards, numJokers and deadwood from the groups named in `melds`.
    // handPlayer is the evaluated hand (sorted copy); with eight cards the highest unmelded
    // card, the one to be discarded, is not counted.
    void CalculateStats(const GroupList& multiList, const CardList& handPlayer,
                        int totalPointsHand);

    MeldIndexList melds;
    int numCards = 0;
    int unusedCards = 0;
    int deadwood = 0;
    int numJokers = 0;
};

// Declared with the hand; no operation creates or reads it.
struct Move {
    std::vector<int> lists;
    int usedCards = 0;
    int unusedCards = 0;
    int unusedCardsSum = 0;
};
