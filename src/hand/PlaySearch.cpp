#include "hand/PlaySearch.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "cards/Constants.h"

namespace {

constexpr int kEightCards = Constants::HANDSIZE + 1;
// Room for the melds and plays of an eight-card hand with two jokers, so that the first
// evaluations do not have to grow the lists step by step.
constexpr std::size_t kMeldCapacity = 128;
constexpr std::size_t kPlayCapacity = 512;
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7F;
constexpr std::uint64_t kHighBits = 0x8080808080808080;
// Times bit 0 of each byte: the eight bits gathered in the top byte, byte k's at bit 56 + k.
constexpr std::uint64_t kGather = 0x0102040810204080;

}  // namespace

PlaySearch::PlaySearch() : melds_(kMeldCapacity), meldSlots_(kMeldCapacity) {
    best_.Reset(0);
}

void PlaySearch::Start(int handSize, int handPoints, const std::array<int, MAX_CARDS>& points) {
    Clear(handPoints);
    handSize_ = handSize;
    handMask_ = (Mask{1} << handSize) - 1;
    if (handSize != kEightCards) {
        return;
    }
    FillMostPoints(mostPointsLow_, points[0], points[1], points[2], points[3]);
    FillMostPoints(mostPointsHigh_, points[4], points[5], points[6], points[7]);
}

void PlaySearch::FillMostPoints(std::array<int, 16>& most, int p0, int p1, int p2, int p3) {
    // The masks holding bit k are those below it with position k added; the loops are of fixed
    // length, so they compile to straight code.
    most[0] = std::numeric_limits<int>::min();
    most[1] = p0;
    most[2] = p1;
    most[3] = std::max(p0, p1);
    for (std::size_t m = 0; m < 4; ++m) {
        most[4 + m] = std::max(most[m], p2);
    }
    for (std::size_t m = 0; m < 8; ++m) {
        most[8 + m] = std::max(most[m], p3);
    }
}

void PlaySearch::Clear(int handPoints) {
    handSize_ = 0;
    handPoints_ = handPoints;
    handMask_ = 0;
    meldCount_ = 0;
    groupCount_ = 0;
    playCount_ = 0;
    packed_ = false;
    best_.Reset(handPoints);
}

void PlaySearch::Run() {
    fewestMeldCards_ = MAX_CARDS + 1;
    for (std::size_t a = 0; a < meldCount_; ++a) {
        fewestMeldCards_ = std::min(fewestMeldCards_, std::popcount(melds_[a].cards));
    }
    packed_ = handSize_ <= kPackedCards && meldCount_ <= kPackedMelds;
    if (packed_) {
        listed_ =
            meldCount_ == kPackedMelds ? ~std::uint64_t{0} : (std::uint64_t{1} << meldCount_) - 1;
        packedWords_ = (meldCount_ + 7) / 8;
        std::fill_n(packedMelds_.begin(), packedWords_, 0);
        for (std::size_t a = 0; a < meldCount_; ++a) {
            packedMelds_[a / 8] |= std::uint64_t{melds_[a].cards} << (8 * (a % 8));
        }
    }

    // The start play: no melds, no jokers, the hand's points.
    Candidate best;
    best.deadwood = handPoints_;
    bool found = false;
    std::size_t count = 0;
    if (packed_ && handSize_ < 3 * fewestMeldCards_) {
        found = handSize_ == kEightCards ? ChooseAmongPairs<true>(best, count)
                                         : ChooseAmongPairs<false>(best, count);
    } else {
        ForEachPlay([&](const Candidate& play) {
            ++count;
            if (Better(play.deadwood, play.numJokers, play.melds.size(), best)) {
                best = play;
                found = true;
            }
        });
    }
    playCount_ = count;
    if (found) {
        Write(best, best_);
    } else {
        best_.Reset(handPoints_);
    }
}

inline bool PlaySearch::Better(int deadwood, int numJokers, std::size_t numMelds,
                               const Candidate& best) {
    // Written without short-circuits, so that the choice needs no branch.
    return (deadwood < best.deadwood) |
           ((deadwood == best.deadwood) &
            ((numJokers < best.numJokers) | (numMelds < best.melds.size())));
}

template <bool kEight>
bool PlaySearch::ChooseAmongPairs(Candidate& best, std::size_t& count) const {
    // The plays of ForEachPlay in the same order, scored without being formed: each pair of
    // disjoint melds, then the meld alone. Only a better play is written to `best`.
    bool found = false;
    auto choose = [&](std::size_t first, std::size_t second, std::size_t numMelds, Mask melded,
                      int meldPoints, int numCards, int numJokers) {
        const int deadwood = Deadwood<kEight>(melded, meldPoints, numCards);
        if (Better(deadwood, numJokers, numMelds, best)) {
            best.melds.clear();
            best.melds.push_back(static_cast<int>(first));
            if (numMelds == 2) {
                best.melds.push_back(static_cast<int>(second));
            }
            best.numCards = numCards;
            best.numJokers = numJokers;
            best.deadwood = deadwood;
            found = true;
        }
    };
    for (std::size_t a = 0; a < meldCount_; ++a) {
        const Meld& m = melds_[a];
        const std::uint64_t partners = Partners(a);
        count += static_cast<std::size_t>(std::popcount(partners)) + 1;
        for (std::uint64_t bits = partners; bits != 0; bits &= bits - 1) {
            const auto b = static_cast<std::size_t>(std::countr_zero(bits));
            const Meld& n = melds_[b];
            choose(a, b, 2, m.cards | n.cards, m.points + n.points, m.size + n.size,
                   m.jokers + n.jokers);
        }
        choose(a, a, 1, m.cards, m.points, m.size, m.jokers);
    }
    return found;
}

void PlaySearch::WritePlays(std::vector<PlayCards>& plays) const {
    ForEachPlay(
        [&](const Candidate& candidate) { Write(candidate, plays.emplace_back(handPoints_)); });
}

template <typename Visit>
void PlaySearch::ForEachPlay(Visit visit) const {
    Candidate play;
    for (std::size_t a = 0; a < meldCount_; ++a) {
        if (packed_) {
            for (std::uint64_t bits = Partners(a); bits != 0; bits &= bits - 1) {
                VisitPair(a, static_cast<std::size_t>(std::countr_zero(bits)), play, visit);
            }
        } else {
            for (std::size_t b = 0; b < meldCount_; ++b) {
                // Never the meld itself, not even one with no card of the hand.
                if (b != a && (melds_[a].cards & melds_[b].cards) == 0) {
                    VisitPair(a, b, play, visit);
                }
            }
        }
        VisitSingle(a, play, visit);
    }
}

inline std::uint64_t PlaySearch::Partners(std::size_t meld) const {
    // Never the meld itself, not even one with no card of the hand.
    std::uint64_t sharing = std::uint64_t{1} << meld;
    const std::uint64_t cards = kEachByte * melds_[meld].cards;
    for (std::size_t k = 0; k < packedWords_; ++k) {
        // The top bit of each byte that holds a common card, then those bits gathered.
        const std::uint64_t common = packedMelds_[k] & cards;
        const std::uint64_t nonzero = (((common & kLowSeven) + kLowSeven) | common) & kHighBits;
        sharing |= ((nonzero >> 7) * kGather >> 56) << (8 * k);
    }
    return listed_ & ~sharing;
}

template <typename Visit>
inline void PlaySearch::VisitPair(std::size_t first, std::size_t second, Candidate& play,
                                  Visit& visit) const {
    const Meld& a = melds_[first];
    const Meld& b = melds_[second];
    play.melds.clear();
    play.melds.push_back(static_cast<int>(first));
    play.melds.push_back(static_cast<int>(second));
    Mask melded = a.cards | b.cards;
    int meldPoints = a.points + b.points;
    play.numCards = a.size + b.size;
    play.numJokers = a.jokers + b.jokers;
    // Later melds that fit beside the first two, taken in order; none can fit when fewer hand
    // cards are free than the smallest meld holds (always so in a hand of eight or fewer).
    int freeCards = std::popcount(handMask_ & ~melded);
    for (std::size_t c = second + 1;
         c < meldCount_ && !play.melds.full() && freeCards >= fewestMeldCards_; ++c) {
        const Meld& m = melds_[c];
        if ((melded & m.cards) != 0) {
            continue;
        }
        freeCards -= std::popcount(m.cards);
        play.melds.push_back(static_cast<int>(c));
        melded |= m.cards;
        meldPoints += m.points;
        play.numCards += m.size;
        play.numJokers += m.jokers;
    }
    play.deadwood = Deadwood(melded, meldPoints, play.numCards);
    visit(play);
}

template <typename Visit>
inline void PlaySearch::VisitSingle(std::size_t meld, Candidate& play, Visit& visit) const {
    const Meld& m = melds_[meld];
    play.melds.clear();
    play.melds.push_back(static_cast<int>(meld));
    play.numCards = m.size;
    play.numJokers = m.jokers;
    play.deadwood = Deadwood(m.cards, m.points, m.size);
    visit(play);
}

inline int PlaySearch::Deadwood(Mask melded, int meldPoints, int numCards) const {
    return handSize_ == kEightCards ? Deadwood<true>(melded, meldPoints, numCards)
                                    : Deadwood<false>(melded, meldPoints, numCards);
}

template <bool kEight>
inline int PlaySearch::Deadwood(Mask melded, int meldPoints, int numCards) const {
    if constexpr (!kEight) {
        return handPoints_ - meldPoints;
    }
    // Eight cards: the highest unmelded card is the one to be discarded and does not count.
    if (numCards == Constants::HANDSIZE) {
        return 0;
    }
    const Mask unmelded = handMask_ & ~melded;
    if (unmelded == 0) {
        // All eight melded: the start value stays, so the play never becomes the best one.
        return handPoints_;
    }
    const int discard =
        std::max(mostPointsLow_[unmelded & 15], mostPointsHigh_[unmelded >> 4 & 15]);
    return handPoints_ - meldPoints - discard;
}

void PlaySearch::Write(const Candidate& candidate, PlayCards& play) const {
    play.melds.clear();
    for (int m : candidate.melds) {
        play.melds.push_back(melds_[static_cast<std::size_t>(m)].group);
    }
    play.numCards = candidate.numCards;
    play.unusedCards = Constants::HANDSIZE - candidate.numCards;
    play.numJokers = candidate.numJokers;
    play.deadwood = candidate.deadwood;
}

PlayList::PlayList() {
    plays_.reserve(kPlayCapacity);
}
