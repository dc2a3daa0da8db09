#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "hand/PlayCards.h"

// The plays of one evaluation, formed on the positions of the evaluated hand: for each meld, a
// play with each other meld that shares no card with it (then the later melds that still fit),
// then the meld alone. It holds what scoring needs, so the best play is chosen without listing
// the plays, and the list is written out only when someone reads it.
class PlaySearch {
  public:
    using Mask = std::uint32_t;
    static constexpr int MAX_CARDS = 16;

    PlaySearch();

    // A new search over a hand of `handSize` cards (at most MAX_CARDS) worth `handPoints`, with
    // the points of each position.
    void Start(int handSize, int handPoints, const std::array<int, MAX_CARDS>& points);
    // No hand: no melds, no plays, the start play worth `handPoints`.
    void Clear(int handPoints);
    // Offers the next group of the group list, its cards as positions; only a meld (three
    // cards or more) is kept.
    void Offer(Mask cards, int points, int jokers, int size) {
        if (meldCount_ == meldSlots_) [[unlikely]] {
            meldSlots_ *= 2;
            melds_.resize(meldSlots_);
        }
        // Written for every group, kept for a meld: the test of the size needs no branch.
        melds_[meldCount_] = Meld{cards, points, jokers, size, groupCount_++};
        meldCount_ += size >= 3 ? 1 : 0;
    }
    // Forms the plays once every group was offered: counts them and keeps the best one.
    void Run();

    std::size_t PlayCount() const { return playCount_; }
    // Lowest deadwood, then fewer jokers or fewer melds, the first found among equals; the
    // start play when no play is below the hand's points.
    const PlayCards& Best() const { return best_; }
    // Every play, in order, appended to `plays`.
    void WritePlays(std::vector<PlayCards>& plays) const;

  private:
    struct Meld {
        Mask cards = 0;
        int points = 0;
        int jokers = 0;
        int size = 0;
        int group = 0;
    };
    // A play being scored: its melds as positions in melds_.
    struct Candidate {
        MeldIndexList melds;
        int numCards = 0;
        int numJokers = 0;
        int deadwood = 0;
    };

    // Lower deadwood, or as low with fewer jokers or fewer melds, than `best`.
    static bool Better(int deadwood, int numJokers, std::size_t numMelds, const Candidate& best);
    // Run's choice when no third meld fits beside two (fewer cards left than a meld holds);
    // counts the plays into `count`, true when one beat `best`.
    template <bool kEight>
    bool ChooseAmongPairs(Candidate& best, std::size_t& count) const;
    template <typename Visit>
    void ForEachPlay(Visit visit) const;
    template <typename Visit>
    void VisitPair(std::size_t first, std::size_t second, Candidate& play, Visit& visit) const;
    template <typename Visit>
    void VisitSingle(std::size_t meld, Candidate& play, Visit& visit) const;
    // Bit b set when meld b shares no card with `meld`, from the packed melds.
    std::uint64_t Partners(std::size_t meld) const;
    int Deadwood(Mask melded, int meldPoints, int numCards) const;
    // Deadwood for a hand known to hold eight cards (kEight) or not.
    template <bool kEight>
    int Deadwood(Mask melded, int meldPoints, int numCards) const;
    // most[m] = the most of the points p0-p3 of the positions in the 4-bit mask m.
    static void FillMostPoints(std::array<int, 16>& most, int p0, int p1, int p2, int p3);
    void Write(const Candidate& candidate, PlayCards& play) const;

    // Melds packed a byte each, for hands of up to eight cards.
    static constexpr int kPackedCards = 8;
    static constexpr std::size_t kPackedMelds = 64;

    int handSize_ = 0;
    int handPoints_ = 0;
    Mask handMask_ = 0;
    // The melds in group list order: the first meldCount_ of meldSlots_ entries.
    std::vector<Meld> melds_;
    std::size_t meldSlots_ = 0;
    std::size_t meldCount_ = 0;
    int groupCount_ = 0;
    // The fewest hand cards of a meld: no further meld fits beside fewer free cards.
    int fewestMeldCards_ = 0;
    // Up to kPackedCards cards and kPackedMelds melds: the cards of meld a in byte a % 8 of
    // packed_[a / 8]; the bits of the melds.
    bool packed_ = false;
    std::array<std::uint64_t, kPackedMelds / 8> packedMelds_{};
    std::size_t packedWords_ = 0;
    std::uint64_t listed_ = 0;
    // Eight cards: the most points among the positions of a 4-bit mask, over positions 0-3
    // and 4-7.
    std::array<int, 16> mostPointsLow_{};
    std::array<int, 16> mostPointsHigh_{};
    std::size_t playCount_ = 0;
    PlayCards best_;
};

// Every play of the last evaluation, in order, as a list of PlayCards written out from its
// search on the first read after an evaluation. Reads and changes go to the written list; as a
// first read writes, one list is never read from two threads at once.
class PlayList {
  public:
    PlayList();

    // The search of a new evaluation; the written list is dropped.
    PlaySearch& NewSearch() {
        plays_.clear();
        written_ = false;
        return search_;
    }
    // The search of the current evaluation, while its groups are offered.
    PlaySearch& Search() { return search_; }

    std::size_t size() const { return written_ ? plays_.size() : search_.PlayCount(); }
    bool empty() const { return size() == 0; }
    const PlayCards& operator[](std::size_t i) const { return Written()[i]; }
    PlayCards& operator[](std::size_t i) { return Written()[i]; }
    std::vector<PlayCards>::const_iterator begin() const { return Written().begin(); }
    std::vector<PlayCards>::const_iterator end() const { return Written().end(); }
    std::vector<PlayCards>::iterator begin() { return Written().begin(); }
    std::vector<PlayCards>::iterator end() { return Written().end(); }
    void push_back(const PlayCards& play) { Written().push_back(play); }
    // No plays and no search.
    void clear() {
        search_.Clear(0);
        plays_.clear();
        written_ = true;
    }

  private:
    const std::vector<PlayCards>& Written() const {
        if (!written_) {
            search_.WritePlays(plays_);
            written_ = true;
        }
        return plays_;
    }
    std::vector<PlayCards>& Written() {
        std::as_const(*this).Written();
        return plays_;
    }

    PlaySearch search_;
    mutable std::vector<PlayCards> plays_;
    mutable bool written_ = true;
};
