#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "hand/Player.h"
#include "platform/Vec.h"
#include "table/HandMarks.h"
#include "table/RoundSnapshot.h"
#include "table/RoundSummary.h"
#include "table/TableBadges.h"
#include "table/TableKeys.h"
#include "table/TableLayout.h"
#include "table/TablePrompts.h"

class Card;
class Deck;
class GameObject;
class HomePanel;
class RandomSource;
class Scene;

// What both table scenes share: the deck, the two hands and the two piles, the deal, the rows
// of the hands, the cards' drawing orders, the animation check and the scene objects of the
// table. The match against the computer and the online match each derive from it and keep
// only their own state machine; the differences between the two tables come in as a Style.
class CardTable {
  public:
    // The buttons of the table, by name.
    enum class TableButton { Knock, MenosDiez, RunColor, Continue, Shuffle };
    // The other scene objects of the table a player looks at.
    enum class TableObject {
        Alert,
        StockGlow,
        PileGlow,
        PlayerIcon,
        RivalIcon,
        PlayerPoints,
        RivalPoints,
        RoundPoints,
        ScorePanel,
        Trophy,
        WinText,
        TotalWinsPanel,
        TotalWinsPlayer,
        TotalWinsRival
    };
    enum class MeldMarker { Yellow, White, Green };

    // The whole table, read-only, for invariant checks.
    struct Audit {
        const Deck& deck;
        const CardList& stock;
        const CardList& pile;
        const Player& player;
        const CpuPlayer& cpu;
    };

    // Drawing orders of the cards and what the animation check waits for.
    struct Style {
        int pileOrder = 0;   // the discard pile's k-th card from the bottom: pileOrder + k
        int stockOrder = 0;  // the stock's k-th card from the top: stockOrder - k
        int handOrder = 0;   // the k-th card of either hand: handOrder + k
        // Added to a stock card while it moves or flips, when the caller lifts moving cards.
        int movingStockLift = 0;
        // The deck's shuffle sequences count as animations.
        bool waitForShuffleSequences = false;
    };

    // Names of the scene templates the table objects are made from.
    struct Templates {
        std::string_view label;
        std::string_view yellowCircle;
        std::string_view whiteCircle;
        std::string_view greenCircle;
        std::string_view glow;
    };

    CardTable(RandomSource& random, Style style);
    virtual ~CardTable() = default;
    CardTable(const CardTable&) = delete;
    CardTable& operator=(const CardTable&) = delete;

    // --- The deal ----------------------------------------------------------------------------
    // Seven cards from the deck's next position into the human's row, turning face up.
    void DealToPlayer();
    // Seven cards from the deck's next position into the other row, face down.
    void DealToCpu();
    // The next card face up onto the discard pile, and the rest of the deck into the stock.
    void InitDeal();
    void InitCardsTable();

    // --- Rows and drawing --------------------------------------------------------------------
    // Orders the human's hand by the chosen ordering, then moves it into its row.
    void AutoSortHandPlayer();
    // Moves the human's cards to their places in hand order.
    void SortHandPlayer();
    // Orders the other hand by melds and moves it into its row.
    void SortHandCpu();
    // Moves the other hand's cards to their places in hand order.
    void PlaceHandCpu();
    // Drawing orders of the piles and the hands; with `liftMovingStock` a moving stock card is
    // drawn above the piles.
    void OrderTableCards(bool liftMovingStock);
    // Whether a card moves, flips or tweens, or the alert shows.
    bool CheckAnimations() const;
    // The discard pile's top card into the human's hand; the computer remembers it.
    void UsedCardToPlayerHand();
    // Lays `card` of `from`'s hand off onto a meld of `onto` when the rules allow it: the card
    // joins the meld (at a run's start when it is below the run) and stands beside the meld's
    // cards in `onto`'s row. True when it moved.
    static bool LayOffCard(const CardList& layable, Player& from, Player& onto, Card* card);

    // --- A round kept and laid out again ---------------------------------------------------------
    // The hands, the piles and the computer's memory of the human's takes, by identity.
    void SnapshotLists(RoundSnapshot& snapshot) const;
    // Lays the table out from a snapshot's lists, which must hold every card of the deck once:
    // the human's cards and the pile face up (but its top card with `pileTopDown`), the other
    // hand face down, each card moving to its place. False, with the table untouched, when the
    // lists do not fit the deck.
    bool RestoreLists(const RoundSnapshot& snapshot, bool pileTopDown);
    // The deck's card with this identity, or null.
    Card* CardWithId(std::string_view id) const;
    static std::vector<std::string> Ids(const CardList& cards);

    // --- What a player sees ----------------------------------------------------------------------
    const Player& PlayerHand() const { return player; }
    // The other hand: its card objects lie face down until revealed.
    const CpuPlayer& RivalHand() const { return cpu; }
    const CardList& Stock() const { return cardsTable; }
    const CardList& Pile() const { return usedCardsTable; }
    int PlayerDiscards() const { return cardsThrowPlayer; }
    int RivalDiscards() const { return cardsThrowCpu; }
    bool PlayerDeals() const { return playerIsDealer; }
    int PlayerMatchesWon() const { return totalWinMatchesPlayer; }
    int RivalMatchesWon() const { return totalWinMatchesCpu; }
    const Card* TouchCard() const { return touchCard; }
    const Card* CloseCard() const { return closeCard; }
    const GameObject* ButtonOf(TableButton which) const { return ButtonObject(which); }
    bool Shows(TableButton which) const;
    // Clicks the button as a player would: only while it shows and takes clicks.
    bool Press(TableButton which);
    const GameObject* ObjectOf(TableObject which) const;
    const std::vector<GameObject*>& Markers(MeldMarker which) const;
    HomePanel* Home() const { return homePanel; }
    void AttachHomePanel(HomePanel* panel) { homePanel = panel; }

    // The rules and presentation the table plays with.
    int CloseLimit() const { return closeNumber; }
    int SixCardsRule() const { return sixCardsValue; }
    bool ManualOrder() const { return sortByManual; }
    bool OrderByRank() const { return sortByRank; }
    bool OrderBySuit() const { return sortBySuit; }
    bool MarksMelds() const { return colorPlayCards; }
    int DeckSize() const { return deckSize; }
    int JokerScheme() const { return typeJoker; }
    float CardMoveSeconds() const { return timeTransition; }
    bool ReducedMotion() const { return reducedMotion; }
    const std::string& Lang() const { return lang; }
    // The turn and step prompts, the refusal line and the opponent's last move.
    const TablePrompts& Prompts() const { return prompts; }
    // The round's summary on the round-points panel and the marks on the revealed rows.
    const RoundSummary& Summary() const { return summary; }
    const HandMarks& PlayerMarks() const { return playerMarks; }
    const HandMarks& RivalMarks() const { return rivalMarks; }
    // The stock's count and the joker ace's star.
    const TableBadges& Badges() const { return badges; }
    // Where the table's pieces stand for the window's shape.
    const TableLayout& Layout() const { return layout_; }

    Audit AuditView() const { return {*deck, cardsTable, usedCardsTable, player, cpu}; }

  protected:
    // Tests set up scripted positions through it (tests/table/TableScript.h).
    friend struct TableScript;

    // --- The table -----------------------------------------------------------------------------
    Deck* deck = nullptr;
    CardList cardsTable;      // the stock; element 0 is drawn next
    CardList usedCardsTable;  // the discard pile; the last element is on top
    Player player;
    CpuPlayer cpu;
    Card* touchCard = nullptr;
    Card* closeCard = nullptr;
    float timeTransition = 1.0f;
    // Cards jump to their places and turn over at once, and nothing on the table pulses.
    bool reducedMotion = false;
    static constexpr float kInstantMoveSeconds = 0.01f;
    bool playerIsDealer = false;
    int cardsThrowPlayer = 0;
    int cardsThrowCpu = 0;
    int totalWinMatchesPlayer = 0;
    int totalWinMatchesCpu = 0;
    std::string lang = "en";
    int deckSize = 48;
    int typeJoker = 0;
    int closeNumber = 5;
    int sixCardsValue = 0;
    bool sound = false;
    bool sortByRank = true;
    bool sortBySuit = false;
    bool sortByManual = false;
    bool sortByMelds = true;
    bool colorPlayCards = true;

    // --- Scene objects of the table ------------------------------------------------------------
    GameObject* knockButton = nullptr;
    GameObject* menosDiezButton = nullptr;
    GameObject* runColorButton = nullptr;
    GameObject* continueButton = nullptr;
    GameObject* shuffleDiscardedCardsButton = nullptr;
    GameObject* alertMsg = nullptr;
    GameObject* deckAvailableAnimation = nullptr;
    GameObject* cardsTableAvailableAnimation = nullptr;
    std::vector<GameObject*> yellowCircles;
    std::vector<GameObject*> whiteCircles;
    std::vector<GameObject*> greenCircles;
    GameObject* playerIcon = nullptr;
    GameObject* cpuIcon = nullptr;
    GameObject* playerPointsLabel = nullptr;
    GameObject* cpuPointsLabel = nullptr;
    GameObject* roundPointsLabel = nullptr;
    GameObject* scorePanel = nullptr;
    GameObject* trophyPanel = nullptr;
    GameObject* localizedStringWin = nullptr;
    GameObject* totalWinsPanel = nullptr;
    GameObject* totalWinsPlayerLabel = nullptr;
    GameObject* totalWinsCpuLabel = nullptr;
    HomePanel* homePanel = nullptr;  // the quit dialog; the table takes no input while it shows
    TablePrompts prompts{"en"};
    RoundSummary summary{"en"};
    HandMarks playerMarks;
    HandMarks rivalMarks;
    TableBadges badges;
    const Card* lastPlayerDiscard = nullptr;  // the human's latest discard this round

    // The opponent took `card` from the discard pile: the last-move line names it.
    void NoteRivalTook(const Card& card);
    // A new round: no last move, no discard of the human's yet.
    void ClearTableNotes();
    // A refused move of the human's: `onTurn` on his turn, else that it is not his turn.
    void RefuseMove(bool playersTurn, TablePrompts::Refusal onTurn);
    // Presses the close button a key names; with `refuse`, a button not offered says why.
    void PressCloseKey(const TableKeys& keys, bool refuse);

    // The hidden meld markers, the icons and the trophy and total-wins panels, the two glows
    // with their pulse, and the labels of the points and panels, in that order.
    void CreateTableObjects(Scene& scene, const Templates& templates, bool spanish);
    // The round summary's lines on `panel` (sized for them) and the marks of both rows.
    void CreateRoundSummary(Scene& scene, const Templates& templates, bool spanish,
                            GameObject* panel);
    void CreateBadges(Scene& scene, std::string_view labelTemplate) {
        badges.Create(scene, labelTemplate);
    }
    // A sprite on the UI layer.
    static GameObject* CreatePicture(Scene& scene, std::string_view name, std::string_view sprite,
                                     Vec3 at);
    // Lays the table out for a window of `shape`: the buttons, icons, labels, prompts and
    // panels go to their places, and cards in the rows move to theirs. Nothing else changes.
    void ApplyLayout(TableLayout::Shape shape);
    // Lays the table out again when the shape has changed; true when it did.
    bool FollowShape(TableLayout::Shape shape);
    // The objects of the deriving table, placed by ApplyLayout after the table's own.
    virtual void PlaceOwnObjects() {}
    // Puts `object` at its place in the tall layout, or back where it was built in the wide one.
    void PlaceAt(GameObject* object, TableLayout::Spot spot);
    // Moves `object` by the layout's overlay shift from where it was built.
    void PlaceOverlay(GameObject* object);
    // The place of `card` in `row`'s hand, and the height of its meld marks.
    Vec2 SlotOf(TableLayout::Row row, const Card* card) const;
    float MarkY(TableLayout::Row row, const Card* card) const;
    HandMarks::Height MarkHeights(TableLayout::Row row) const {
        return [this, row](const Card* card) { return MarkY(row, card); };
    }
    // Every card of the deck drawn in deck order.
    void OrderDeckCards();
    static Vec2 DiscardPilePosition();
    static void SetCardOrder(Card* card, int order);
    static void SetVisible(GameObject* object, bool visible);
    static bool IsVisible(const GameObject* object);
    static void SetText(GameObject* object, const std::string& text);

  private:
    GameObject* ButtonObject(TableButton which) const;
    void DealRow(Player& hand, TableLayout::Row row, bool faceUp);
    // Sends every card of `hand` but `held` to its slot of `row`.
    void PlaceRow(const CardList& hand, TableLayout::Row row, const Card* held = nullptr);
    // Where `object` was built, remembered the first time the layout places it.
    Vec3 BuiltPosition(GameObject* object);

    Style style_;
    TableLayout layout_;
    struct Built {
        GameObject* object;
        Vec3 position;
    };
    std::vector<Built> built_;
};
