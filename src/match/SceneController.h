#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "hand/Player.h"
#include "match/MatchSettings.h"
#include "match/MatchTexts.h"
#include "platform/Behaviour.h"
#include "platform/Vec.h"
#include "table/MatchRules.h"

#include "platform/AdService.h"

class AdConfig;
class Card;
class Deck;
class GameObject;
class HomePanel;
class PreferenceStore;
class RandomSource;
struct InputState;
struct SoundClip;

// The controller of "GameScene": one match of the human against the computer. It owns the deck,
// both hands and the two table piles, runs the state machine once per frame behind the animation
// gate, and keeps the match totals in the preference store so a match goes on when the game is
// opened again.
class SceneController : public Behaviour {
  public:
    enum class GameState {
        Menu,
        Shuffling,
        DealCards,
        Playing,
        DiscardCard,
        LayOff,
        RoundEnd,
        GameOver,
        TotalMatches,
        Options
    };
    using TurnGame = MatchRules::TurnGame;
    using CloseGameType = MatchRules::CloseGameType;

    // Collaborators, all owned elsewhere and outliving the scene. `ads` may be null (no ads);
    // without `adConfig` the deployment defaults are used.
    struct Services {
        PreferenceStore* store = nullptr;
        AdService* ads = nullptr;
        const AdConfig* adConfig = nullptr;
        RandomSource* random = nullptr;
    };

    explicit SceneController(Services services);
    ~SceneController() override;

    // Engine hooks: creation, start of the ads, frame step, teardown.
    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // --- Settings and totals -------------------------------------------------------------------
    void LoadPreferences();
    void LoadPoints();
    void SavePoints();
    void LoadMatches();
    void SaveMatches();
    // Counts a match that the saved totals already decide and starts a new one (creation).
    void CountDecidedMatch();

    // --- Table ---------------------------------------------------------------------------------
    void InitComponents();
    void SetVisibilityButtons();
    bool CheckAnimations() const;
    void DealToPlayer();
    void DealToCpu();
    void InitDeal();
    void InitCardsTable();
    void ReorderDrawCards();
    void SortHandPlayer();
    void AutoSortHandPlayer();
    void SortHandCpu();
    // Moves the computer's cards to their places in hand order.
    void PlaceHandCpu();
    void DrawPlayCircles();
    void ShowAlert(const std::string& msg);
    void ShuffleClick();
    void PassAndShuffleCardsTable();
    void InitDealUsedCards();

    // --- The human's input ---------------------------------------------------------------------
    void HandleInput(Vec2 pos);
    void HandleInputManual(Vec2 pos);
    void ReleaseTouchOrMouse(Vec2 pos);
    bool FindTouchCard(Vec2 pos);
    void HandleInputPlayerHand();
    void HandleInputUsedCards();
    void UsedCardToPlayerHand();
    void HandleInputDeck();

    // --- The computer's turn, closes and scoring -----------------------------------------------
    void AICpu();
    void CpuCloseGame();
    void KnockClick();
    void MenosDiezClick();
    void RunColorClick();
    void CalculateRoundPoints();
    void ContinueClick();
    void ShowGameOver();
    void UnshowGameOver();
    void ShowTotalWins();
    void UnshowTotalWins();
    void ResetRound();
    void ResetGameOver();

    // --- Interstitial ads ----------------------------------------------------------------------
    void SdkInitializationCompletedEvent(const AdSdkConfiguration& config);
    void SdkInitializationFailedEvent(const AdError& error);
    void EnableAds();
    void LoadAd();
    void ShowAd();
    void InterstitialOnAdLoadedEvent(const AdInfo& adInfo);
    void InterstitialOnAdLoadFailedEvent(const AdError& error);
    void InterstitialOnAdDisplayedEvent(const AdInfo& adInfo);
    void InterstitialOnAdDisplayFailedEvent(const AdInfo& adInfo, const AdError& error);
    void InterstitialOnAdClickedEvent(const AdInfo& adInfo);
    void InterstitialOnAdClosedEvent(const AdInfo& adInfo);
    void InterstitialOnAdInfoChangedEvent(const AdInfo& adInfo);

    // --- Match state (public: the simulator, the automatic player and tests read it) -----------
    GameState gameState = GameState::Shuffling;
    TurnGame turnGame = TurnGame::SinglePlayer;
    TurnGame playerWhoCloseGame = TurnGame::SinglePlayer;
    TurnGame playerWhoWinMatch = TurnGame::SinglePlayer;
    CloseGameType closeGameType = CloseGameType::knock;
    Deck* deck = nullptr;
    CardList cardsTable;      // the stock; element 0 is drawn next
    CardList usedCardsTable;  // the discard pile; the last element is on top
    Player player;
    CpuPlayer cpu;
    Card* touchCard = nullptr;
    Card* closeCard = nullptr;
    float timeTransition = 1.0f;
    float elapsedTime = 0.0f;
    bool playerIsDealer = false;
    int cardsThrowPlayer = 0;
    int cardsThrowCpu = 0;
    bool playerThrowcard = false;
    bool flipCpuCards = false;
    bool cpuPutLayoffCards = false;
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

    // --- Scene elements ------------------------------------------------------------------------
    GameObject* knockButton = nullptr;
    GameObject* menosDiezButton = nullptr;
    GameObject* runColorButton = nullptr;
    GameObject* continueButton = nullptr;
    GameObject* shuffleDiscardedCardsButton = nullptr;
    GameObject* turnText = nullptr;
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
    const SoundClip* shuffleSound = nullptr;
    GameObject* keyHighlight = nullptr;  // the keyboard's highlight over a hand card
    HomePanel* homePanel = nullptr;      // the quit dialog; the table takes no input while it shows

    // --- Ads -----------------------------------------------------------------------------------
    std::unique_ptr<InterstitialAd> interstitialAd;
    bool enableAds = false;

    // Called once per round when its points have been added to the totals (simulator, tests).
    std::function<void(const SceneController&)> onRoundScored;

  private:
    void StepShuffling(float dt);
    void StepDealCards();
    void StepPlaying();
    void StepCpuTurn();
    void StepHumanClose();
    void StepLayOff();
    void StepRoundEnd();
    void HandlePointer(const InputState& input);
    void HandleKeyboard(const InputState& input);
    void PlaceKeyHighlight();
    void CpuDiscard(Card* card);
    void ShowPoints();
    void SetVisible(GameObject* object, bool visible);
    bool IsVisible(const GameObject* object) const;
    void SetText(GameObject* object, const std::string& text);
    void SetCardOrder(Card* card, int order);
    void MoveCard(Card* card, Vec2 designPos);
    Vec2 DiscardPilePosition() const;
    void PressButton(GameObject* button);

    Services services_;
    std::unique_ptr<AdConfig> defaultAdConfig_;
    MatchTexts texts_{"en"};
    int highlightIndex_ = -1;     // hand position highlighted from the keyboard, -1 none
    Card* raisedCard_ = nullptr;  // the highlighted card while it stands raised
};
