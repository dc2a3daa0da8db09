#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cards/Constants.h"
#include "hand/PlayCards.h"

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
    Card* FindNextRunCard(const CardList& auxList, const std::string& suit) const;
    static bool CompleteDifferentLists(const CardList& listA, const CardList& listB);
    bool MeldCanCombine(const MeldIndexList& melds, const CardList& auxListA) const;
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
    std::vector<PlayCards> playCards;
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

    // A group under construction, as positions in handPlayerAux.
    struct Draft {
        std::array<std::uint8_t, MAX_EVALUATED_CARDS> pos{};
        int size = 0;
        void Clear() { size = 0; }
        void Add(int p) { pos[static_cast<std::size_t>(size++)] = static_cast<std::uint8_t>(p); }
        int Last() const { return pos[static_cast<std::size_t>(size - 1)]; }
    };
    // What the play search needs of one group of multiList.
    struct GroupSummary {
        Mask cards = 0;
        int points = 0;
        int jokers = 0;
        int size = 0;
    };

    void PrepareHandTables();
    void BuildNaturalGroups();
    void BuildJokerRuns();
    void AddGroup(const Draft& draft);
    // First position of handPlayerAux with this value and suit code, or -1.
    int PositionOf(int value, int suitCode) const;
    void SummarizeGroups();
    void ScorePlay(PlayCards& play, Mask melded, int meldPoints) const;
    void DetectCloses();
    void LogBestPlay() const;
    bool InBestMelds(const Card* card) const;
    void OrderHandLike(const CardList& order);

    // Per position of handPlayerAux for the current evaluation.
    std::array<int, MAX_EVALUATED_CARDS> value_{};
    std::array<int, MAX_EVALUATED_CARDS> suit_{};
    std::array<bool, MAX_EVALUATED_CARDS> joker_{};
    std::array<int, MAX_EVALUATED_CARDS> jokerPositions_{};
    int jokerCount_ = 0;
    // One entry per group of multiList.
    std::vector<GroupSummary> summaries_;
    // Positions of the groups of three or more cards, their masks, and scratch for the
    // melds disjoint from one of them.
    std::vector<int> meldGroups_;
    std::vector<Mask> meldMasks_;
    std::vector<std::size_t> partners_;
    // Positions of handPlayerAux by points, highest first.
    std::vector<int> discardOrder_;
    // Emptied groups kept for reuse, so a warm evaluation does not allocate.
    GroupList spareGroups_;
};
