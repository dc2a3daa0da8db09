#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cards/Constants.h"
#include "hand/PlayCards.h"
#include "hand/PlaySearch.h"

class Card;

// One hand with its evaluation: the candidate groups, every play of disjoint melds, the best
// play and the close flags. The computer player derives from it and reads the results directly.
// Call FindBestPlay after every change of handPlayer and before reading any result.
class Player {
  public:
    // Largest hand the evaluation handles; the game holds at most HANDSIZE + 1 cards. A larger
    // hand is sorted and counted but gets no groups.
    static constexpr int MAX_EVALUATED_CARDS = 16;

    Player();
    virtual ~Player() = default;

    // --- Evaluation --------------------------------------------------------------------------
    void FindBestPlay();
    // handPlayerAux = handPlayer sorted by Value (stable).
    void InitPlayerHandAux();
    // Empties every group of `groups`, then the list.
    void ResetMultiList(GroupList& groups);
    // Positions in handPlayerAux of the jokers, ascending.
    std::vector<int> FindJokersInHand() const;
    static bool SetCards(const Card* card1, const Card* card2);
    static bool RunCards(const Card* card1, const Card* card2);
    // The card of handPlayerAux that continues `auxList` upwards in `suit`, or nullptr.
    Card* FindNextRunCard(CardView auxList, const std::string& suit) const;
    static bool CompleteDifferentLists(CardView listA, CardView listB);
    bool MeldCanCombine(const MeldIndexList& melds, CardView auxListA) const;
    void SetPointsHand();
    void FindPlays();
    void SetBestPlay();
    // Empty hand for a new round; totalPoints is kept.
    void Reset();

    // Worth of a card for the computer's opening choice.
    static int ReturnCardValue(const Card* card, const std::string& suit);

    // --- Closes and scoring ------------------------------------------------------------------
    bool CanClose() const { return IsRunColor || IsMenosDiez || IsKnock; }
    // Best play is one seven-card run of one suit (jokers included).
    bool RunColor() const;
    int GetDeadwood() const { return bestPlayCards.deadwood; }
    // Card a closer holding eight cards discards to close, or nullptr.
    Card* GetCardCloseGame() const;
    // Cards of handPlayerAux in none of the best melds, in handPlayerAux order.
    CardList GetListOfDeadwoodCards() const;
    // Lays `card` off on the first best meld that takes it (appended to its group).
    bool CardCanCombineWithClosePlay(Card* card);

    // --- Sorting -----------------------------------------------------------------------------
    static void SortOneList(CardList& cardsList);
    static void SortOneListBySuit(CardList& cardsList);
    void SortByRank();
    void SortBySuit();
    void SortByMelds(bool sortByRank, bool sortBySuit);
    static void Swap(CardList& list, int indexA, int indexB);
    void Swap(int indexA, int indexB);

    // --- Hand and results (public: the controllers and the computer player read them) --------
    CardList handPlayer;
    CardList handPlayerAux;
    GroupList multiList;
    PlayList playCards;
    int handPoints = 0;
    int totalPoints = 0;
    int roundPoints = 0;
    int turns = 0;
    bool sortByManual = false;
    std::string playerName;
    PlayCards bestPlayCards;
    float newPosY = static_cast<float>(Constants::PLAYER_HAND_POSY);
    float timeTransition = 0.5f;
    bool IsRunColor = false;
    bool IsColor = false;
    bool IsMenosDiez = false;
    bool IsKnock = false;
    int CloseLimitNumber = 0;
    int SixCardsLimit = 0;

  private:
    using Mask = std::uint32_t;
    static_assert(MAX_EVALUATED_CARDS <= 32, "hand positions must fit a mask");
    // Values with an entry in the value/suit position table; any other value is scanned for.
    static constexpr int TABLE_VALUES = 64;
    // Suit codes: the suit index for the four suits and the jokers, 5 + the position of the
    // first card with the same text for any other suit text.
    static constexpr int SUIT_CODES = 5 + MAX_EVALUATED_CARDS;

    static_assert(MAX_EVALUATED_CARDS <= static_cast<int>(CardGroup::CAPACITY),
                  "a group of the search must fit a CardGroup");
    static_assert(MAX_EVALUATED_CARDS <= PlaySearch::MAX_CARDS,
                  "the play search must take every evaluated position");
    // A candidate group being grown: its cards in order and what the play search needs of it.
    struct Draft {
        CardGroup cards;
        Mask mask = 0;
        int points = 0;
        int jokers = 0;
        void Clear() {
            cards.clear();
            mask = 0;
            points = 0;
            jokers = 0;
        }
    };

    // Steps of FindBestPlay.
    void PrepareHandTables();
    void StartGroups();
    void BuildNaturalGroups();
    void BuildJokerRuns();
    void FormPlays();
    // SetBestPlay's choice, made by the search while it formed the plays.
    void ChooseBestPlay();
    void DetectCloses();

    void Extend(Draft& draft, int p) const;
    void AddGroup(const Draft& draft);
    // Grows `run` by the cards of `suit` that continue it upwards from the value `top`, a group
    // at each card; returns the value reached.
    int GrowRunUp(Draft& run, int top, int suit);
    // First position of handPlayerAux with this value and suit code, or -1.
    int PositionOf(int value, int suitCode) const;
    // The search's offer of multiList as it stands, from its cards.
    void SummarizeGroups();
    void LogBestPlay() const;
    bool InBestMelds(const Card* card) const;
    void OrderHandLike(const CardList& order);

    // Groups under construction, kept here so that the search never clears their arrays.
    std::array<Draft, 4> drafts_{};
    // Per position of handPlayerAux for the current evaluation.
    int handSize_ = 0;
    std::array<int, MAX_EVALUATED_CARDS> value_{};
    std::array<int, MAX_EVALUATED_CARDS> suit_{};
    std::array<int, MAX_EVALUATED_CARDS> points_{};
    std::array<bool, MAX_EVALUATED_CARDS> joker_{};
    std::array<int, MAX_EVALUATED_CARDS> jokerPositions_{};
    int jokerCount_ = 0;
    Mask jokerMask_ = 0;
    // The positions holding the card's value, and the first position of a higher value.
    std::array<Mask, MAX_EVALUATED_CARDS> sameValue_{};
    std::array<int, MAX_EVALUATED_CARDS> nextValue_{};
    // The positions of each suit code.
    std::array<Mask, SUIT_CODES> suitMask_{};
    // The codes above the joker's in use (suit texts other than the five letters).
    std::uint32_t otherSuits_ = 0;
    // First position of each value of each suit; an entry is valid where the suit's value mask
    // has the value's bit.
    std::array<std::uint64_t, SUIT_CODES> valuesOfSuit_{};
    std::array<std::array<std::int8_t, TABLE_VALUES>, SUIT_CODES> positionOf_{};
};
