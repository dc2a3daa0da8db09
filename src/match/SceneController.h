#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "frontend/AccessOptions.h"
#include "hand/Player.h"
#include "match/MatchSettings.h"
#include "match/MatchTexts.h"
#include "platform/Behaviour.h"
#include "platform/Vec.h"
#include "table/CardTable.h"
#include "table/HandOrder.h"
#include "table/MatchRules.h"

#include "platform/AdService.h"

class AdConfig;
class Card;
class Deck;
class GameObject;
class HomePanel;
class PreferenceStore;
class RandomSource;
class Scene;
class ScoreSheetPanel;
class SuitMarks;
struct InputState;
struct SoundClip;

// The controller of "GameScene": one match of the human against the computer. It owns the deck,
// both hands and the two table piles, runs the state machine once per frame behind the animation
// gate, and keeps the match totals in the preference store so a match goes on when the game is
// opened again.
class SceneController : public Behaviour, public CardTable {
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
    // The statistics and the score sheet of a scored round and of a decided match.
    void RecordRound();
    void RecordDecidedMatch(bool humanWon);
    // The round as it stands into the store (teardown), and back onto the table (creation):
    // true when a kept round was laid out again.
    void SaveRound();
    bool ResumeRound();

    // --- Table ---------------------------------------------------------------------------------
    // The deal, the rows and the animation check are the table's (CardTable).
    void InitComponents();
    void SetVisibilityButtons();
    void ReorderDrawCards();
    void DrawPlayCircles();
    // The marks of the revealed rows at the end of a round: the computer's melds, and the
    // points of both sides' unmelded cards once the round is scored.
    void DrawRoundMarks();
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
    void HandleInputDeck();

    // --- The computer's turn, closes and scoring -----------------------------------------------
    void AICpu();
    void CpuCloseGame();
    void KnockClick();
    void MenosDiezClick();
    void RunColorClick();
    void CalculateRoundPoints();
    // What the round summary says of the round just scored.
    RoundSummary::Facts SummaryFacts() const;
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

    // --- What a player sees (the table's own view is CardTable's) ------------------------------
    GameState State() const { return gameState; }
    TurnGame Turn() const { return turnGame; }
    TurnGame Closer() const { return playerWhoCloseGame; }
    TurnGame Winner() const { return playerWhoWinMatch; }
    CloseGameType CloseKind() const { return closeGameType; }
    // A discard has just been made; the turn passes at the next frame step.
    bool DiscardPending() const { return playerThrowcard; }
    float ShuffleSeconds() const { return elapsedTime; }
    const GameObject* TurnMarker() const { return turnText; }
    const GameObject* KeyHighlight() const { return keyHighlight; }
    const GameObject* HintButton() const { return hintButton; }
    const GameObject* SortButton() const { return sortButton; }
    // The order of the human's row on this table; the sort button cycles it.
    HandOrder::Kind RowOrder() const {
        return HandOrder::From(sortByRank, sortBySuit, sortByManual);
    }
    // The sort button: the next order, and the row sorted by it now (not stored).
    void SortClick();
    const GameObject* HintLine() const { return hintText; }
    // The card the last hint points at while its line shows, or none.
    const Card* HintCard() const { return hintCard_; }
    int HintsThisMatch() const { return hintsThisMatch_; }
    const InterstitialAd* Interstitial() const { return interstitialAd.get(); }
    bool AdsEnabled() const { return enableAds; }

    // Who deals the next round (the simulator starts matches with either dealer).
    void SetPlayerIsDealer(bool playerDeals) { playerIsDealer = playerDeals; }
    // With the hold on, the computer's turn rests after its draw (MoveHoldSeconds) so a person
    // can follow it; off by default, for the simulator and scripted tables.
    void SetMoveHold(bool on) { moveHold_ = on; }
    float MoveHoldSeconds() const { return 0.6f + 0.5f * followSeconds_; }
    // The accessibility settings the table was opened with.
    const AccessOptions& Access() const { return access_; }
    // The suit marks beside the cards' corner indexes, or null when they are off.
    const SuitMarks* SuitMarksShown() const { return suitMarks_; }
    // The card a tap has chosen to throw when a discard takes a second tap, or null.
    const Card* DiscardChoice() const;
    // The score sheet over the table; the table takes no input while it shows. Optional.
    void AttachScoreSheet(const ScoreSheetPanel* sheet) { scoreSheet_ = sheet; }
    // Called once per round when its points have been added to the totals.
    void OnRoundScored(std::function<void(const SceneController&)> hook) {
        onRoundScored = std::move(hook);
    }

  private:
    // Tests set up scripted positions through it (tests/table/TableScript.h).
    friend struct TableScript;

    // --- Match state ---------------------------------------------------------------------------
    GameState gameState = GameState::Shuffling;
    TurnGame turnGame = TurnGame::SinglePlayer;
    TurnGame playerWhoCloseGame = TurnGame::SinglePlayer;
    TurnGame playerWhoWinMatch = TurnGame::SinglePlayer;
    CloseGameType closeGameType = CloseGameType::knock;
    float elapsedTime = 0.0f;
    bool playerThrowcard = false;
    bool flipCpuCards = false;
    bool cpuPutLayoffCards = false;

    // --- Scene elements of this table only -----------------------------------------------------
    GameObject* turnText = nullptr;
    const SoundClip* shuffleSound = nullptr;
    GameObject* keyHighlight = nullptr;  // the keyboard's highlight over a hand card
    GameObject* hintButton = nullptr;
    GameObject* hintText = nullptr;  // the last hint's line, fading out
    GameObject* sortButton = nullptr;

    // --- Ads -----------------------------------------------------------------------------------
    std::unique_ptr<InterstitialAd> interstitialAd;
    bool enableAds = false;

    // Called once per round when its points have been added to the totals (simulator, tests).
    std::function<void(const SceneController&)> onRoundScored;

    void PlaceOwnObjects() override;
    void StepShuffling(float dt);
    void StepDealCards();
    void StepPlaying(float dt);
    void StepCpuTurn();
    void StepHumanClose();
    void StepLayOff();
    void StepRoundEnd();
    // The close the human may make at this moment, if any: the one his button shows.
    std::optional<CloseGameType> AllowedHumanClose() const;
    void HumanClose(CloseGameType type, GameObject* button);
    void HandlePointer(const InputState& input);
    void HandleKeyboard(const InputState& input);
    // A hand card the pointer touched is played (thrown or laid off), or only chosen while a
    // discard waits for its confirmation.
    void PointerPlaysCard();
    bool ChoosingDiscard() const;
    void ForgetHighlightOutsideHand();
    // The states in which the keyboard's highlight stands on a hand card.
    bool HighlightShows() const;
    // Whether Tab has given one of the table's buttons the keyboard focus.
    bool TableWidgetFocused() const;
    void PlaceKeyHighlight();
    void CpuDiscard(Card* card);
    void ShowPoints();
    void PressButton(GameObject* button);
    // --- Hints -----------------------------------------------------------------------------------
    void InitHint(Scene& scene);
    // Only the human's turn in Playing, while nothing moves.
    bool HintAvailable() const;
    void ShowHint();
    void FadeHint(float dt);
    void CountHint();
    void ResetMatchHints();
    TablePrompts::View PromptView() const;
    // Says why a draw was refused.
    void RefuseDraw();
    // The human's turn, with no discard of his in flight.
    bool HumanToMove() const;
    // Starts the rest after the computer's draw; `shown` stays face up until it ends.
    void HoldRivalMove(Card* shown);
    // The laying off after a knock, from a kept round whose lists are on the table.
    bool ResumeLayOff(const RoundSnapshot& snapshot);

    Services services_;
    std::unique_ptr<AdConfig> defaultAdConfig_;
    MatchTexts texts_{"en"};
    const ScoreSheetPanel* scoreSheet_ = nullptr;
    Card* highlightCard_ = nullptr;  // the hand card chosen from the keyboard, or none
    Card* raisedCard_ = nullptr;     // the highlighted card while it stands raised
    const Card* hintCard_ = nullptr;
    float hintSeconds_ = 0.0f;  // how long the hint's line still shows
    int hintsThisMatch_ = 0;
    CardList rivalTaken_;      // the pile's cards the computer took this round, as the human saw
    CardList laidOff_;         // the cards laid off onto the closer's melds this round
    CardList playerDeadwood_;  // the unmelded cards of each side once the round is scored
    CardList rivalDeadwood_;
    AccessOptions access_;
    float followSeconds_ = 1.0f;  // the card-speed setting's move time, for the computer's rest
    SuitMarks* suitMarks_ = nullptr;
    static constexpr float kStillShuffleSeconds = 0.5f;
    bool moveHold_ = false;
    float holdLeft_ = 0.0f;       // the computer's turn rests while it is above 0
    Card* heldFaceUp_ = nullptr;  // the taken card shown until the rest ends
};
