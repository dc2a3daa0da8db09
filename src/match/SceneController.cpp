/*
 * Runs a match of the human against the computer as a state machine stepped once a frame. Update
 * reads the input, refreshes buttons and marks, then runs the step of gameState: shuffling,
 * dealing, play, close, lay-off, scoring and the panels after a decided match. Cards move as
 * pointers between the stock cardsTable (drawn at the front), the discards usedCardsTable (top at
 * the back) and the two hands. playerThrowcard marks a discard that has been made but has not yet
 * passed the turn. After a change to a hand, FindBestPlay must run before its melds or deadwood
 * are read.
 */
#include "match/SceneController.h"

#include <algorithm>
#include <cmath>

#include "ads/AdConfig.h"
#include "cards/Card.h"
#include "cards/Constants.h"
#include "cards/Deck.h"
#include "cpu/MaestroHint.h"
#include "frontend/HomePanel.h"
#include "frontend/MatchStatistics.h"
#include "frontend/ScoreSheet.h"
#include "frontend/SettingsKeys.h"
#include "match/GameSceneTemplates.h"
#include "match/ScoreSheetPanel.h"
#include "platform/AdService.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/RandomSource.h"
#include "platform/Scene.h"
#include "table/RoundFacts.h"
#include "table/SuitMarks.h"
#include "table/TableRules.h"

namespace {

constexpr int HANDSIZE = Constants::HANDSIZE;
constexpr int NUM_CARDS = Constants::NUM_CARDS;
constexpr int kHeldCardOrder = NUM_CARDS + 200;  // above the discard pile's highest order
constexpr float kKeyRaise = 0.3f;  // how far the keyboard's chosen card stands out of the row

Vec2 World(float designX, float designY) {
    Constants::Coord c = Constants::ChangeCoord(designX, designY);
    return {c.x, c.y};
}

// Removes the first occurrence of the card; true when it was there.
bool RemoveCard(CardList& list, const Card* card) {
    auto it = std::find(list.begin(), list.end(), card);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

// The search compares pointers and does not read the card, so asking about a null card is allowed
// and gives false for a list without nulls.
bool Holds(const CardList& list, const Card* card) {
    return std::find(list.begin(), list.end(), card) != list.end();
}

// The signed count lets loops run down past 0, as FindTouchCard does, which an unsigned size could
// not.
int Size(const CardList& list) {
    return static_cast<int>(list.size());
}

// The discard pile grows at its back and the stock is drawn from its front. Both helpers give
// nullptr for an empty list, where back() or front() would be undefined.
Card* Top(const CardList& pile) {
    return pile.empty() ? nullptr : pile.back();
}

Card* First(const CardList& stock) {
    return stock.empty() ? nullptr : stock.front();
}

}  // namespace

namespace {

// Maps the close type by name rather than by number, so the two enumerations may be ordered
// differently.
CloseKind ClosedBy(SceneController::CloseGameType type) {
    switch (type) {
        case SceneController::CloseGameType::menosdiez:
            return CloseKind::menosdiez;
        case SceneController::CloseGameType::runcolor:
            return CloseKind::runcolor;
        case SceneController::CloseGameType::knock:
            break;
    }
    return CloseKind::knock;
}

// The discard pile above the hands, the hands above the stock.
constexpr CardTable::Style kTableStyle{NUM_CARDS + 100, NUM_CARDS, NUM_CARDS + 50, 0, false};

}  // namespace

// services.random is dereferenced here, so it must point to a live random source; services_ keeps
// its own copy of the pointers.
SceneController::SceneController(Services services)
    : CardTable(*services.random, kTableStyle), services_(services) {}

SceneController::~SceneController() = default;

// --- Creation ------------------------------------------------------------------------------------

void SceneController::Awake() {
    Scene& scene = *GetScene();
    scene.SetTargetFrameRate(60);
    lang = services_.store->GetString(SettingsKeys::Lang, "en");
    texts_ = MatchTexts(lang);
    cardsTable.clear();
    usedCardsTable.clear();
    alertMsg = &scene.Instantiate(*scene.GetTemplate(GameSceneTemplates::Alert));
    alertMsg->sortingLayer = SortingLayer::Labels;
    alertMsg->visible = false;
    gameState = GameState::Shuffling;
    turnGame = TurnGame::SinglePlayer;
    LoadPoints();
    LoadMatches();
    // Tested before CountDecidedMatch sets the totals to zero: afterwards the finished match would
    // look like one in progress and its kept round would be resumed.
    const bool decided = MatchRules::Decide(player.totalPoints, cpu.totalPoints) !=
                         MatchRules::MatchOutcome::Continue;
    CountDecidedMatch();
    // The rules, the deck and the table objects below are built from values read here, such as
    // closeNumber, deckSize and access_.suitMarks, so this has to come first.
    LoadPreferences();
    const TableRules rules(closeNumber, sixCardsValue);
    rules.Apply(player);
    rules.Apply(cpu);
    cpu.SetDeck(deckSize, typeJoker);
    GameObject& deckObject = scene.Instantiate(*scene.GetTemplate(GameSceneTemplates::DeckObject));
    deck = &deckObject.AddBehaviour<Deck>();
    deck->random = services_.random;
    deck->CardPrefab = scene.GetTemplate(GameSceneTemplates::CardPrefab);
    // The cards must exist before InitComponents, which hands deck->_deck to the suit marks when
    // these are on.
    deck->InitComponents(deckSize, typeJoker);
    InitComponents();
    FollowShape(TableLayout::ShapeFor(scene.ScreenSize()));
    player.sortByManual = sortByManual;
    if (decided) {
        // A new match: a round kept from the decided one does not go on.
        services_.store->SetString(RoundSnapshot::kKey, "");
    } else {
        // Runs last because it looks cards up by identifier and lays them out, which needs the
        // finished deck and layout. When it gives false, gameState is Shuffling and a new round is
        // dealt.
        ResumeRound();
    }
}

// Card lists are written just for a round in play, in closing or in lay-off. In any other state
// the snapshot tells who deals, which ResumeRound still uses.
void SceneController::SaveRound() {
    RoundSnapshot s;
    s.playerDeals = playerIsDealer;
    // A close pressed but not yet laid down is saved as the turn it was pressed in.
    const bool playing = gameState == GameState::Playing || gameState == GameState::DiscardCard;
    const bool dealt = !player.handPlayer.empty() && !cpu.handPlayer.empty();
    if (dealt && (playing || gameState == GameState::LayOff)) {
        s.phase = playing ? RoundSnapshot::Phase::Playing : RoundSnapshot::Phase::LayOff;
        SnapshotLists(s);
        s.takenByRival = Ids(rivalTaken_);
        s.playerTurn = turnGame == TurnGame::SinglePlayer;
        // Without this flag, a round left while a discard was in flight would come back with the
        // same side to move again.
        s.discardPending = playerThrowcard;
        s.playerDiscards = cardsThrowPlayer;
        s.rivalDiscards = cardsThrowCpu;
        s.playerClosed = playerWhoCloseGame == TurnGame::SinglePlayer;
        // During a lay-off flipCpuCards stays true until StepLayOff turns the computer's hand up,
        // so its opposite says whether the hand was shown.
        s.rivalRevealed = !flipCpuCards;
        s.laidOff = Ids(laidOff_);
    }
    services_.store->SetString(RoundSnapshot::kKey, s.Serialize());
    services_.store->Save();
}

// Rebuilds a kept round in stages: text, dealer, hand sizes, card lists, then the lay-off if there
// was one. A failure at any stage gives false; success leaves gameState at Playing or LayOff.
bool SceneController::ResumeRound() {
    PreferenceStore& store = *services_.store;
    const std::string text = store.GetString(RoundSnapshot::kKey, "");
    if (text.empty()) {
        return false;
    }
    // Taken off the store at once: a kept round is laid out once, never twice.
    store.SetString(RoundSnapshot::kKey, "");
    store.Save();
    const auto s = RoundSnapshot::Parse(text);
    if (!s) {
        Log::Warning("the kept round is damaged; a new round is dealt");
        return false;
    }
    // Taken before the phase test, since a snapshot without cards still tells whose deal is next.
    playerIsDealer = s->playerDeals;
    if (s->phase == RoundSnapshot::Phase::None) {
        return false;
    }
    const int mine = static_cast<int>(s->player.size());
    const int theirs = static_cast<int>(s->rival.size());
    bool sizesFit = false;
    if (s->phase == RoundSnapshot::Phase::Playing) {
        // The side to move may hold the card it drew; the other holds a hand.
        const int mover = s->playerTurn ? mine : theirs;
        const int waiting = s->playerTurn ? theirs : mine;
        // With a HANDSIZE of 7, 7 against 7 and 8 against 7 fit. 8 against 7 with a discard
        // pending does not, because that discard has already left the mover's hand.
        sizesFit = waiting == HANDSIZE &&
                   (mover == HANDSIZE || (mover == HANDSIZE + 1 && !s->discardPending));
    } else {
        // Laid-off cards go from one hand to the other, so 7 and 7 may have become 9 and 5, but
        // the sum cannot pass 14. The pile must not be empty because ResumeLayOff reads the
        // closing card from its back.
        sizesFit = !s->pile.empty() && mine + theirs <= 2 * HANDSIZE;
    }
    const bool pileTopDown = s->phase == RoundSnapshot::Phase::LayOff;
    if (!sizesFit || !RestoreLists(*s, pileTopDown)) {
        Log::Warning("the kept round does not fit this deck; a new round is dealt");
        return false;
    }
    rivalTaken_.clear();
    for (const std::string& id : s->takenByRival) {
        // rivalTaken_ informs the hints and places no card on the table, so an identifier without
        // a card is skipped and the round still goes on.
        if (Card* card = CardWithId(id)) {
            rivalTaken_.push_back(card);
        }
    }
    cardsThrowPlayer = s->playerDiscards;
    cardsThrowCpu = s->rivalDiscards;
    turnGame = s->playerTurn ? TurnGame::SinglePlayer : TurnGame::MachinePlayer;
    playerThrowcard = s->discardPending;
    // Set for both phases; ResumeLayOff replaces it with LayOff as its last act when it succeeds.
    gameState = GameState::Playing;
    if (s->phase == RoundSnapshot::Phase::LayOff && !ResumeLayOff(*s)) {
        Log::Warning("the kept lay-off does not fit the hands; a new round is dealt");
        // ResumeLayOff may have taken cards out of a hand before it gave up, so the whole table is
        // cleared for the new deal.
        ResetRound();
        gameState = GameState::Shuffling;
        return false;
    }
    ReorderDrawCards();
    Log::Info("the round left through the menu goes on");
    return true;
}

// Undoes the saved lay-offs and plays them again. A closer saved with 9 cards of which 2 were laid
// off goes back to 7, gets its best play from those 7, and then receives both cards again through
// LayOffCard. False may leave the hands half changed, which the caller clears up.
bool SceneController::ResumeLayOff(const RoundSnapshot& s) {
    Player& closer = s.playerClosed ? static_cast<Player&>(player) : static_cast<Player&>(cpu);
    Player& other = s.playerClosed ? static_cast<Player&>(cpu) : static_cast<Player&>(player);
    // The knocker's melds are those of his hand before the lay-offs; the cards laid off are
    // put back onto them.
    CardList laid;
    for (const std::string& id : s.laidOff) {
        // An unknown identifier gives a null card, which is refused below together with a card
        // that is not in the closer's hand.
        Card* card = CardWithId(id);
        auto at = std::find(closer.handPlayer.begin(), closer.handPlayer.end(), card);
        if (card == nullptr || at == closer.handPlayer.end()) {
            return false;
        }
        closer.handPlayer.erase(at);
        laid.push_back(card);
    }
    if (Size(closer.handPlayer) != HANDSIZE) {
        return false;
    }
    // Must run after the removals and before the lay-offs: with the laid-off cards still in the
    // hand, the best play could group the cards differently from the melds of the close.
    closer.FindBestPlay();
    for (Card* card : laid) {
        // laid is passed as the deadwood list because these cards are in neither hand at this
        // moment.
        if (!LayOffCard(laid, other, closer, card)) {
            return false;
        }
    }
    laidOff_ = laid;
    playerWhoCloseGame = s.playerClosed ? TurnGame::SinglePlayer : TurnGame::MachinePlayer;
    closeGameType = CloseGameType::knock;
    // ResumeRound has checked that the pile is not empty, which back() needs.
    closeCard = usedCardsTable.back();
    // After the human's knock the computer looks again: what it could lay off, it already has.
    cpuPutLayoffCards = false;
    // A hand not yet shown is left to StepLayOff, which turns it up while flipCpuCards is set. One
    // that was already shown has to be turned up here, as that step will pass it by.
    flipCpuCards = !s.rivalRevealed;
    if (s.rivalRevealed) {
        for (Card* card : cpu.handPlayer) {
            card->StartFlipDownToUp();
        }
    }
    SortHandPlayer();
    PlaceHandCpu();
    gameState = GameState::LayOff;
    return true;
}

void SceneController::LoadPreferences() {
    MatchSettings s = MatchSettings::Read(*services_.store);
    access_ = AccessOptions::Read(*services_.store);
    reducedMotion = access_.reducedMotion;
    followSeconds_ = s.timeTransition;
    // Reduced motion replaces the time of the card moves, while followSeconds_ keeps the time the
    // player chose.
    timeTransition = reducedMotion ? kInstantMoveSeconds : s.timeTransition;
    cpu.SetAIDifficulty(s.cpuLevel);
    deckSize = s.deckSize;
    sound = s.sound;
    sortByRank = s.sortByRank;
    sortBySuit = s.sortBySuit;
    sortByManual = s.sortByManual;
    sortByMelds = s.sortByMelds;
    colorPlayCards = s.colorPlayCards;
    closeNumber = s.closeNumber;
    typeJoker = s.typeJoker;
    sixCardsValue = s.sixCardsValue;
    GetScene()->SetSoundOn(sound);
}

void SceneController::LoadPoints() {
    player.totalPoints = services_.store->GetInt(SettingsKeys::TotalPointsPlayer, 0);
    cpu.totalPoints = services_.store->GetInt(SettingsKeys::TotalPointsCpu, 0);
}

void SceneController::SavePoints() {
    services_.store->SetInt(SettingsKeys::TotalPointsPlayer, player.totalPoints);
    services_.store->SetInt(SettingsKeys::TotalPointsCpu, cpu.totalPoints);
    services_.store->Save();
}

void SceneController::LoadMatches() {
    totalWinMatchesPlayer = services_.store->GetInt(SettingsKeys::TotalWinMatchesPlayer, 0);
    totalWinMatchesCpu = services_.store->GetInt(SettingsKeys::TotalWinMatchesCpu, 0);
}

void SceneController::SaveMatches() {
    services_.store->SetInt(SettingsKeys::TotalWinMatchesPlayer, totalWinMatchesPlayer);
    services_.store->SetInt(SettingsKeys::TotalWinMatchesCpu, totalWinMatchesCpu);
    services_.store->Save();
}

void SceneController::CountDecidedMatch() {
    // Saved totals that already decide a match come from a game left on the round's points
    // before Continue: that match is counted now and a new one starts.
    auto outcome = MatchRules::Decide(player.totalPoints, cpu.totalPoints);
    if (outcome == MatchRules::MatchOutcome::Continue) {
        return;
    }
    // Logged before the totals are set to zero below, while they still tell the result.
    Log::Info("the saved match of " + std::to_string(player.totalPoints) + " : " +
              std::to_string(cpu.totalPoints) + " was decided; a new match starts");
    if (outcome == MatchRules::MatchOutcome::PlayerWins) {
        totalWinMatchesPlayer += 1;
    } else {
        totalWinMatchesCpu += 1;
    }
    RecordDecidedMatch(outcome == MatchRules::MatchOutcome::PlayerWins);
    player.totalPoints = 0;
    cpu.totalPoints = 0;
    // SaveMatches ends with Save, so the zero totals and the raised win count go out together. If
    // the old totals stayed in the store, the next start would count the same match again.
    services_.store->SetInt(SettingsKeys::TotalPointsPlayer, 0);
    services_.store->SetInt(SettingsKeys::TotalPointsCpu, 0);
    SaveMatches();
    ResetMatchHints();
}

// The level is read from the store at the moment the match is recorded. The score sheet covers a
// single match, so it is emptied here, ready for the next one.
void SceneController::RecordDecidedMatch(bool humanWon) {
    MatchStatistics(*services_.store)
        .RecordMatch(MatchSettings::Read(*services_.store).cpuLevel, humanWon);
    ScoreSheet::Clear(*services_.store);
}

// Creates the table's own objects, then looks up the buttons the scene builder has already placed
// and gives them their handlers. BuildGameScene attaches the controller after CreateTable, so the
// Find calls meet existing objects.
void SceneController::InitComponents() {
    Scene& scene = *GetScene();
    auto make = [&scene](std::string_view tpl) -> GameObject* {
        return &scene.Instantiate(*scene.GetTemplate(tpl));
    };
    auto hidden = [](GameObject* o) {
        o->visible = false;
        return o;
    };
    CreateTableObjects(scene,
                       {GameSceneTemplates::Label, GameSceneTemplates::YellowCircle,
                        GameSceneTemplates::WhiteCircle, GameSceneTemplates::GreenCircle,
                        GameSceneTemplates::Glow},
                       texts_.Spanish());
    shuffleSound = scene.LoadSound(GameSceneTemplates::ShuffleSoundPath);
    // The winner's text stands over the human's row: it gets a banner of its own.
    localizedStringWin->sprite = scene.LoadSprite("Images/Banner");
    localizedStringWin->size = Vec2(4.6f, 0.92f);
    localizedStringWin->Label().size = 52.0f;
    localizedStringWin->Label().color = Color{1.0f, 0.86f, 0.45f, 1.0f};
    // The texts shown on a panel are drawn above it.
    for (GameObject* onPanel : {totalWinsPlayerLabel, totalWinsCpuLabel, localizedStringWin}) {
        onPanel->sortingLayer = SortingLayer::UI;
        onPanel->sortingOrder = static_cast<int>(SortingLayer::UI) + 10;
    }

    scorePanel = hidden(CreatePicture(scene, "scorePanel", "Images/Score", Vec3()));
    CreateRoundSummary(scene,
                       {GameSceneTemplates::Label, GameSceneTemplates::YellowCircle,
                        GameSceneTemplates::WhiteCircle, GameSceneTemplates::GreenCircle,
                        GameSceneTemplates::Glow},
                       texts_.Spanish(), scorePanel);
    CreateBadges(scene, GameSceneTemplates::Label);

    knockButton = scene.Find(GameSceneTemplates::KnockButton);
    menosDiezButton = scene.Find(GameSceneTemplates::MenosDiezButton);
    runColorButton = scene.Find(GameSceneTemplates::RunColorButton);
    continueButton = scene.Find(GameSceneTemplates::ContinueButton);
    shuffleDiscardedCardsButton = scene.Find(GameSceneTemplates::ShuffleButton);
    turnText = scene.Find(GameSceneTemplates::TurnMarker);
    knockButton->GetButton().onClick = [this] { KnockClick(); };
    menosDiezButton->GetButton().onClick = [this] { MenosDiezClick(); };
    runColorButton->GetButton().onClick = [this] { RunColorClick(); };
    continueButton->GetButton().onClick = [this] { ContinueClick(); };
    shuffleDiscardedCardsButton->GetButton().onClick = [this] { ShuffleClick(); };
    continueButton->visible = false;

    // The scene's own captions are Spanish, so they are replaced just for English.
    if (!texts_.Spanish()) {
        SetText(knockButton, texts_.KnockCaption());
        SetText(menosDiezButton, texts_.MenosDiezCaption());
        SetText(runColorButton, texts_.RunColorCaption());
        SetText(continueButton, texts_.ContinueCaption());
        SetText(shuffleDiscardedCardsButton, texts_.ShuffleCaption());
        SetText(turnText, texts_.TurnCaption());
    }
    turnText->visible = false;

    keyHighlight = hidden(make(GameSceneTemplates::KeyHighlight));
    if (access_.suitMarks) {
        suitMarks_ = &SuitMarks::AddTo(scene, deck->_deck);
    }
    sortButton = scene.Find(GameSceneTemplates::SortButton);
    sortButton->GetButton().onClick = [this] { SortClick(); };
    // Set in both languages, because the caption names the current order, which need not be the
    // one the scene's caption shows.
    SetText(sortButton, HandOrder::Caption(RowOrder(), texts_.Spanish()));
    InitHint(scene);

    OrderDeckCards();
    ShowPoints();
}

// --- Frame step ----------------------------------------------------------------------------------

void SceneController::Update(float dt) {
    if (services_.ads != nullptr) {
        services_.ads->Poll();  // the service's callbacks run here, on the game thread
    }
    // Followed before anything else reads positions, so that the pointer, the marks and the turn
    // marker use the layout of the present window.
    FollowShape(TableLayout::ShapeFor(GetScene()->ScreenSize()));
    // Refreshed before the keys are read, because PressButton ignores a button that is not
    // visible.
    SetVisibilityButtons();
    const InputState& input = GetScene()->Input();
    const bool sheetShown = scoreSheet_ != nullptr && scoreSheet_->IsShown();
    // An open panel withholds the player's input alone; the game's steps below go on behind it.
    if ((homePanel == nullptr || !homePanel->IsShown()) && !sheetShown) {
        HandlePointer(input);
        HandleKeyboard(input);
    }
    if (colorPlayCards) {
        DrawPlayCircles();
    }
    DrawRoundMarks();
    badges.Update(cardsTable, usedCardsTable, player, cpu,
                  gameState == GameState::Playing || gameState == GameState::DiscardCard ||
                      gameState == GameState::LayOff || gameState == GameState::RoundEnd);
    switch (gameState) {
        case GameState::Shuffling:
            StepShuffling(dt);
            break;
        case GameState::DealCards:
            StepDealCards();
            break;
        case GameState::Playing:
            StepPlaying(dt);
            break;
        case GameState::DiscardCard:
            StepHumanClose();
            break;
        case GameState::LayOff:
            StepLayOff();
            break;
        case GameState::RoundEnd:
            StepRoundEnd();
            break;
        case GameState::GameOver:
            // Nothing here changes the state: the panel waits for ContinueClick, and the button
            // appears once the table is still.
            if (!CheckAnimations() && !IsVisible(continueButton)) {
                SetVisible(continueButton, true);
            }
            break;
        case GameState::TotalMatches:
            // The hidden continue button also serves as the sign that the totals are not on show
            // yet, so ShowTotalWins runs once per visit to this state.
            if (!CheckAnimations() && !IsVisible(continueButton)) {
                SetVisible(continueButton, true);
                ShowTotalWins();
            }
            break;
        case GameState::Menu:
        case GameState::Options:
            break;
    }
    // Placed after the step, which may have moved the chosen card or taken it out of the hand.
    PlaceKeyHighlight();
    FadeHint(dt);
    prompts.Update(dt, PromptView());
}

TablePrompts::View SceneController::PromptView() const {
    TablePrompts::View view;
    view.playing = gameState == GameState::Playing;
    view.playerTurn = view.playing && HumanToMove();
    // After the computer's knock, StepLayOff shows the continue button once the computer's hand is
    // up; from then on the human may lay off, and the prompt says so.
    const bool layOff = gameState == GameState::LayOff &&
                        playerWhoCloseGame == TurnGame::MachinePlayer && IsVisible(continueButton);
    view.step = TablePrompts::StepFor(view.playerTurn, Size(player.handPlayer), layOff);
    // A card already chosen needs another prompt: the next tap on it throws it.
    if (DiscardChoice() != nullptr) {
        view.step = TablePrompts::Step::Confirm;
    }
    return view;
}

void SceneController::StepShuffling(float dt) {
    // An elapsedTime of exactly 0 marks the first frame of a shuffle; adding dt ends that, so the
    // shuffle and its sound do not repeat on the following frames.
    if (elapsedTime == 0.0f) {
        deck->Shuffle();
        if (sound) {
            GetScene()->PlaySound(shuffleSound);
        }
        for (int i = 0; i < Size(deck->_deck); ++i) {
            // The order falls along the deck: index 0 gets NUM_CARDS and index 3 gets NUM_CARDS -
            // 3, so the front card is drawn on top.
            SetCardOrder(deck->_deck[static_cast<std::size_t>(i)], NUM_CARDS - i);
        }
        if (!reducedMotion) {
            deck->ShowShuffleAnimation();
        }
        elapsedTime += dt;
    } else if (elapsedTime > (reducedMotion ? kStillShuffleSeconds : 4.0f)) {
        gameState = GameState::DealCards;
        // Back to zero, so that the next visit to Shuffling begins with a new shuffle.
        elapsedTime = 0.0f;
        // Asked for before each deal, so that an ad may be ready when ContinueClick calls ShowAd
        // after a decided match. It does nothing until EnableAds has created the ad.
        LoadAd();
    } else {
        elapsedTime += dt;
    }
}

// Deals over as many frames as the motion needs: a hand is dealt when it is empty and nothing
// moves. The side that does not deal gets its cards first and also has the first turn.
void SceneController::StepDealCards() {
    TurnGame nextTurn;
    const char* alert;
    if (playerIsDealer) {
        if (!CheckAnimations() && cpu.handPlayer.empty()) {
            DealToCpu();
            ReorderDrawCards();
        }
        if (!CheckAnimations() && player.handPlayer.empty()) {
            DealToPlayer();
        }
        nextTurn = TurnGame::MachinePlayer;
    } else {
        if (!CheckAnimations() && player.handPlayer.empty()) {
            DealToPlayer();
        }
        if (!CheckAnimations() && cpu.handPlayer.empty()) {
            DealToCpu();
            ReorderDrawCards();
        }
        nextTurn = TurnGame::SinglePlayer;
    }
    alert = texts_.DealAlert(playerIsDealer);
    // Called again each frame until both hands are dealt and at rest; the lines below then run
    // once, as they leave this state.
    if (CheckAnimations() || player.handPlayer.empty() || cpu.handPlayer.empty()) {
        return;
    }
    InitDeal();
    gameState = GameState::Playing;
    turnGame = nextTurn;
    ShowAlert(alert);
    // Both hands are evaluated before the sort, since an order by melds is built from the best
    // play.
    player.FindBestPlay();
    cpu.FindBestPlay();
    if (sortByManual) {
        SortHandPlayer();
    } else {
        AutoSortHandPlayer();
    }
    // The computer's row is spaced as the human's from the start; its order stays until its
    // first sort.
    PlaceHandCpu();
    ReorderDrawCards();
}

// A turn waits behind three gates: cards in motion, the pause after the computer's move, and the
// change of turn after a discard. Each one ends the step for this frame.
void SceneController::StepPlaying(float dt) {
    ReorderDrawCards();
    if (CheckAnimations()) {
        return;
    }
    if (holdLeft_ > 0.0f) {
        holdLeft_ -= dt;
        // The card the computer took from the pile stays face up during the pause, so that the
        // human can see it, and is turned down as the time runs out.
        if (holdLeft_ <= 0.0f && heldFaceUp_ != nullptr) {
            heldFaceUp_->StartFlipUpToDown();
            heldFaceUp_ = nullptr;
        }
        return;
    }
    // The turn changes here, once the thrown card has come to rest, and not where the card was
    // thrown. The new side starts on the next frame.
    if (playerThrowcard) {
        playerThrowcard = false;
        if (turnGame == TurnGame::SinglePlayer) {
            turnGame = TurnGame::MachinePlayer;
            // The human has just thrown the top card, so it leaves the computer's list of the
            // cards he took: he no longer holds it.
            if (!usedCardsTable.empty()) {
                const Card* top = usedCardsTable.back();
                auto& taken = cpu.cardsTakenByPlayer;
                auto it = std::find_if(taken.begin(), taken.end(),
                                       [top](const Card* c) { return c->CardID == top->CardID; });
                if (it != taken.end()) {
                    taken.erase(it);
                }
            }
        } else {
            turnGame = TurnGame::SinglePlayer;
        }
        return;
    }
    if (turnGame == TurnGame::SinglePlayer) {
        // Switched off first, so that both glows go out as soon as the human holds his eighth
        // card.
        SetVisible(deckAvailableAnimation, false);
        SetVisible(cardsTableAvailableAnimation, false);
        if (Size(player.handPlayer) == HANDSIZE && !CheckAnimations()) {
            SetVisible(deckAvailableAnimation, true);
            SetVisible(cardsTableAvailableAnimation, true);
        }
    } else {
        StepCpuTurn();
    }
}

// Hides the buttons and then shows those the rules allow at this moment. Nothing is remembered
// from the last frame, so a change of hand, turn or state needs no code of its own to hide a
// button.
void SceneController::SetVisibilityButtons() {
    SetVisible(knockButton, false);
    SetVisible(menosDiezButton, false);
    SetVisible(runColorButton, false);
    SetVisible(shuffleDiscardedCardsButton, false);
    SetVisible(hintButton, HintAvailable());
    SetVisible(sortButton,
               !player.handPlayer.empty() &&
                   (gameState == GameState::Playing || gameState == GameState::DiscardCard ||
                    gameState == GameState::LayOff || gameState == GameState::RoundEnd));
    if (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer) {
        // At most one close is offered. The scene places the three close buttons on the same spot,
        // so two visible at once would cover each other.
        if (auto close = AllowedHumanClose()) {
            SetVisible(*close == CloseGameType::runcolor    ? runColorButton
                       : *close == CloseGameType::menosdiez ? menosDiezButton
                                                            : knockButton,
                       true);
        }
        // The discards may go back into the stock just when it is empty and the human still has to
        // draw: seven cards in hand and no discard in flight.
        if (cardsTable.empty() && Size(player.handPlayer) == HANDSIZE && !playerThrowcard) {
            SetVisible(shuffleDiscardedCardsButton, true);
        }
    }
    if (gameState == GameState::Playing) {
        const bool rival = turnGame == TurnGame::MachinePlayer;
        if (Layout().Tall()) {
            turnText->position = Vec3(
                Layout().At(rival ? TableLayout::Spot::RivalTurn : TableLayout::Spot::PlayerTurn),
                0.0f);
        } else {
            turnText->position = rival ? Vec3(-5.1f, 1.1f, 0.0f) : Vec3(-5.1f, -2.55f, 0.0f);
        }
        turnText->visible = true;
    } else {
        turnText->visible = false;
    }
}

std::optional<SceneController::CloseGameType> SceneController::AllowedHumanClose() const {
    // A discard still in flight has ended the human's turn: no close until his next one.
    if (gameState != GameState::Playing || turnGame != TurnGame::SinglePlayer || playerThrowcard) {
        return std::nullopt;
    }
    // The buttons, the click handler and the hint all ask this method, so they agree on when a
    // close is open.
    return TableRules::AllowedClose(player, cardsThrowPlayer, cardsThrowCpu);
}

// --- Table drawing -------------------------------------------------------------------------------

void SceneController::ReorderDrawCards() {
    OrderTableCards(false);
    // A card held in the manual mode is drawn above everything while it is dragged.
    if (sortByManual && touchCard != nullptr && Holds(player.handPlayer, touchCard)) {
        SetCardOrder(touchCard, kHeldCardOrder);
    }
    // A card in the stock and somewhere else at once would be a fault of the table's lists.
    // Every CardID belongs to exactly one card object, so comparing the objects finds the same
    // pairs as comparing the identifiers, without a text comparison per pair.
    auto check = [this](const CardList& list, const char* where) {
        for (const Card* card : list) {
            for (const Card* stock : cardsTable) {
                if (card == stock) {
                    Log::Error("Duplicidad de la carta " + card->CardID + where);
                }
            }
        }
    };
    check(player.handPlayer, " en las cartas del jugador y el mazo");
    check(cpu.handPlayer, " en las cartas de la cpu y el mazo");
    check(usedCardsTable, " en las usadas y el mazo");
}

void SceneController::DrawPlayCircles() {
    // Hidden first, so that the markers of a meld that has shrunk or gone do not stay on the
    // table.
    for (auto* list : {&yellowCircles, &whiteCircles, &greenCircles}) {
        for (GameObject* marker : *list) {
            marker->visible = false;
        }
    }
    if (gameState != GameState::Playing && gameState != GameState::LayOff &&
        gameState != GameState::RoundEnd) {
        return;
    }
    const auto& melds = player.bestPlayCards.melds;
    for (std::size_t m = 0; m < melds.size(); ++m) {
        // Each entry of melds is a position in player.multiList. Both come from the same
        // FindBestPlay, so the hand must be evaluated again after a change before this draws it.
        const CardGroup& group = player.multiList[static_cast<std::size_t>(melds[m])];
        auto& colour = m == 0 ? yellowCircles : m == 1 ? whiteCircles : greenCircles;
        // Each colour has HANDSIZE markers; an eighth card of one meld goes unmarked.
        for (std::size_t k = 0; k < group.size() && k < colour.size(); ++k) {
            const GameObject* cardObject = group[k]->Object();
            colour[k]->position =
                Vec3(cardObject->position.x, MarkY(TableLayout::Row::Player, group[k]),
                     cardObject->position.z);
            colour[k]->visible = true;
        }
    }
}

void SceneController::DrawRoundMarks() {
    const bool closed = gameState == GameState::LayOff || gameState == GameState::RoundEnd;
    // The score panel turns visible in the same step that fills the two deadwood lists, so its
    // visibility tells that they hold this round's cards.
    const bool scored = gameState == GameState::RoundEnd && IsVisible(scorePanel);
    // The computer's melds show once its hand is turned up; the human's own markers are
    // DrawPlayCircles', unless meld marking is off.
    rivalMarks.Update(cpu, MarkHeights(TableLayout::Row::Rival), closed && !flipCpuCards,
                      scored ? &rivalDeadwood_ : nullptr);
    playerMarks.Update(player, MarkHeights(TableLayout::Row::Player), scored && !colorPlayCards,
                       scored ? &playerDeadwood_ : nullptr);
}

void SceneController::ShowAlert(const std::string& msg) {
    alertMsg->visible = true;
    SetText(alertMsg, msg);
    Tweener& tweens = GetScene()->Tweens();
    // Without motion the tween only times the banner.
    const Vec3 grown = reducedMotion ? alertMsg->scale : Vec3(1.1f, 1.1f, 1.0f);
    Tween grow = tweens.ScaleTo(*alertMsg, grown, 1.0f);
    // The callback runs long after this function has returned, so it holds the banner's pointer by
    // value and refers to the scene's tweener, not to a local.
    GameObject* banner = alertMsg;
    grow.OnComplete([&tweens, banner] {
        tweens.Kill(*banner);
        banner->visible = false;
    });
}

// Makes a new stock from the discards and then opens a new pile with its first card. AICpu calls
// it too when the computer finds the stock empty.
void SceneController::ShuffleClick() {
    ShowAlert(texts_.ShuffleAlert());
    PassAndShuffleCardsTable();
    InitDealUsedCards();
}

void SceneController::PassAndShuffleCardsTable() {
    // From here until usedCardsTable is cleared, the cards are in both lists. ReorderDrawCards
    // would log them as duplicates, so it must not run in between.
    cardsTable = usedCardsTable;
    const int n = Size(cardsTable);
    for (int i = 0; i < n; ++i) {
        // Range(0, n) has to give a value from 0 to n - 1, as it is used as an index into n cards.
        int r = services_.random->Range(0, n);
        std::swap(cardsTable[static_cast<std::size_t>(i)], cardsTable[static_cast<std::size_t>(r)]);
    }
    Vec2 stock = World(Constants::DECK_POSX, Constants::DECK_POSY);
    for (Card* card : usedCardsTable) {
        card->Reset(stock);
    }
    usedCardsTable.clear();
}

// Turns the front card of the stock over onto the pile, so 20 collected discards become a stock of
// 19 and a pile of 1. An empty stock leaves everything as it is.
void SceneController::InitDealUsedCards() {
    if (cardsTable.empty()) {
        return;
    }
    Card* card = cardsTable.front();
    card->StartTransition(timeTransition, DiscardPilePosition());
    card->isFlipDownToUp = true;
    card->isStartedFlip = true;
    deck->deckIndex += 1;
    usedCardsTable.push_back(card);
    cardsTable.erase(cardsTable.begin());
}

// --- The human's input ---------------------------------------------------------------------------

void SceneController::HandlePointer(const InputState& input) {
    // A touch comes before the mouse, and just the first finger is read.
    const bool touch = input.touchCount > 0;
    if (CheckAnimations()) {
        // A release while cards move does nothing, but a held card is let go: it returns to its
        // place and the next tap acts on what it touches instead of ending this hold.
        const bool released = touch ? input.GetTouch(0).phase == TouchPhase::Ended : input.mouseUp;
        if (sortByManual && released && touchCard != nullptr) {
            touchCard = nullptr;
            SortHandPlayer();
        } else if (sortByManual && touchCard != nullptr && Holds(player.handPlayer, touchCard)) {
            // It stays under the pointer (the rest of the row may be moving to a new layout).
            const Vec2 pos =
                GetScene()->ScreenToWorld(touch ? input.GetTouch(0).position : input.mousePosition);
            touchCard->Object()->position = Vec3(pos, 0.0f);
            touchCard->Position = pos;
        }
        return;
    }
    Scene& scene = *GetScene();
    const Vec2 screen = touch ? input.GetTouch(0).position : input.mousePosition;
    if (sortByManual) {
        // Dragging needs the press, the hold and the release, while the sorted row below acts on
        // the release alone.
        bool active = touch || input.mouseDown || input.mouseUp || input.mouseHeld;
        if (active) {
            HandleInputManual(scene.ScreenToWorld(screen));
        }
        return;
    }
    bool released = touch ? input.GetTouch(0).phase == TouchPhase::Ended : input.mouseUp;
    if (released) {
        HandleInput(scene.ScreenToWorld(screen));
    }
}

void SceneController::HandleInput(Vec2 pos) {
    // In a lay-off just the cards of the hand answer a tap; the two piles are closed.
    if (gameState == GameState::LayOff) {
        if (!sortByManual && FindTouchCard(pos)) {
            PointerPlaysCard();
            // A tap holds nothing: a refused card would otherwise count as held.
            touchCard = nullptr;
        }
        return;
    }
    if (gameState != GameState::Playing) {
        return;
    }
    // The hand is tested before the piles. In the manual mode the hand is left out, and a release
    // that reaches this point can act on the piles alone.
    if (!sortByManual && FindTouchCard(pos)) {
        PointerPlaysCard();
    } else {
        if (!usedCardsTable.empty() && usedCardsTable.back()->IntersectWith(pos)) {
            HandleInputUsedCards();
        } else if (!cardsTable.empty() && cardsTable.front()->IntersectWith(pos)) {
            HandleInputDeck();
        } else {
            if (!sortByManual) {
                touchCard = nullptr;
            }
            return;
        }
        // A drawn card joins the end of the hand, and this brings it into its place in the row.
        if (sortByManual) {
            SortHandPlayer();
        } else {
            AutoSortHandPlayer();
        }
    }
    if (!sortByManual) {
        touchCard = nullptr;
    }
}

// Reduces the touch phase or the mouse state to one action, so that both devices share the code
// for grabbing and dragging. A frame that reports the button as both pressed and held counts as a
// grab, because mouseDown is tested first.
void SceneController::HandleInputManual(Vec2 pos) {
    const InputState& input = GetScene()->Input();
    enum class Action { None, Grab, Drag, ReleaseTouch, ReleaseMouse };
    Action action = Action::None;
    if (input.touchCount > 0) {
        switch (input.GetTouch(0).phase) {
            case TouchPhase::Ended:
                action = Action::ReleaseTouch;
                break;
            case TouchPhase::Moved:
                action = Action::Drag;
                break;
            case TouchPhase::Began:
                action = Action::Grab;
                break;
            case TouchPhase::Stationary:
            case TouchPhase::Canceled:
                break;
        }
    } else if (input.mouseDown) {
        action = Action::Grab;
    } else if (input.mouseHeld) {
        action = Action::Drag;
    } else if (input.mouseUp) {
        action = Action::ReleaseMouse;
    }

    switch (action) {
        case Action::None:
            return;
        case Action::Grab:
            FindTouchCard(pos);
            return;
        case Action::ReleaseTouch:
            ReleaseTouchOrMouse(pos);
            return;
        case Action::Drag: {
            if (touchCard == nullptr) {
                return;
            }
            // The card's place is kept twice, in its object and in Position, and both must follow
            // the pointer.
            touchCard->Object()->position = Vec3(pos, 0.0f);
            touchCard->Position = pos;
            CardList& hand = player.handPlayer;
            auto found = std::find(hand.begin(), hand.end(), touchCard);
            if (found == hand.end()) {
                return;
            }
            const int i = static_cast<int>(found - hand.begin());
            // The row's reading order: left to right, and line after line in the tall layout.
            auto xAt = [&hand, this](int index) {
                return Layout().ReadingKey(
                    hand[static_cast<std::size_t>(index)]->Object()->position.xy());
            };
            // The dragged card trades places with one neighbour at a time: at index 3 it moves to
            // 4 once its reading key passes that of the card at 4. A fast drag catches up over the
            // following events.
            if (i < Size(hand) - 1 && xAt(i) > xAt(i + 1)) {
                player.Swap(i, i + 1);
            }
            // If the test above has just swapped, index i holds the neighbour; comparing with
            // touchCard keeps this test from moving that card instead.
            if (i > 0 && i < Size(hand) && hand[static_cast<std::size_t>(i)] == touchCard &&
                xAt(i) < xAt(i - 1)) {
                player.Swap(i, i - 1);
            }
            ReorderDrawCards();
            return;
        }
        case Action::ReleaseMouse: {
            if (touchCard == nullptr) {
                // With no card held, the release counts as a tap, which is how the piles are used
                // in the manual mode.
                HandleInput(pos);
                return;
            }
            const float y = touchCard->Object()->position.y;
            const float playAbove = Layout().PlayAboveY();
            // A card raised over the line is played. In play that takes eight cards in hand, so a
            // raise before the draw just returns the card; in a lay-off the count does not matter.
            if ((y >= playAbove && Size(player.handPlayer) == HANDSIZE + 1) ||
                (gameState == GameState::LayOff && y >= playAbove)) {
                PointerPlaysCard();
            }
            // The hold ends whether the card was played or not, and the sort puts a card that is
            // still in the hand back into the row.
            touchCard = nullptr;
            SortHandPlayer();
            return;
        }
    }
}

void SceneController::ReleaseTouchOrMouse(Vec2 pos) {
    // As with the mouse, a release without a held card is a tap on the table.
    if (touchCard == nullptr) {
        HandleInput(pos);
        return;
    }
    const float y = touchCard->Object()->position.y;
    const float playAbove = Layout().PlayAboveY();
    // A raised card lays off in LayOff as it does with the mouse.
    if ((y >= playAbove && Size(player.handPlayer) == HANDSIZE + 1) ||
        (gameState == GameState::LayOff && y >= playAbove)) {
        PointerPlaysCard();
    }
    touchCard = nullptr;
    SortHandPlayer();
}

// Searched from the end, so where two cards overlap the later one is found. On a miss touchCard
// keeps its old value, and callers that need it empty must clear it.
bool SceneController::FindTouchCard(Vec2 pos) {
    for (int i = Size(player.handPlayer) - 1; i >= 0; --i) {
        Card* card = player.handPlayer[static_cast<std::size_t>(i)];
        if (card->IntersectWith(pos)) {
            touchCard = card;
            return true;
        }
    }
    return false;
}

bool SceneController::ChoosingDiscard() const {
    return access_.confirmDiscard && gameState == GameState::Playing && HumanToMove() &&
           Size(player.handPlayer) == HANDSIZE + 1;
}

const Card* SceneController::DiscardChoice() const {
    // highlightCard_ is both the keyboard's choice and the discard waiting to be confirmed, so an
    // arrow key changes the card that would be thrown.
    return ChoosingDiscard() ? highlightCard_ : nullptr;
}

void SceneController::PointerPlaysCard() {
    // With the discard confirmed, the first tap on a card only chooses it; a tap on the chosen
    // card (or Enter) throws it.
    if (ChoosingDiscard() && touchCard != highlightCard_ &&
        TableRules::MayDiscard(player, touchCard)) {
        highlightCard_ = touchCard;
        return;
    }
    HandleInputPlayerHand();
}

// Plays touchCard as the state allows: a discard in the human's turn, a lay-off after the
// computer's close, and otherwise during play a refusal. It leaves touchCard set, so the caller
// has to clear it.
void SceneController::HandleInputPlayerHand() {
    if (touchCard == nullptr) {
        return;
    }
    if (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer &&
        TableRules::MayDiscard(player, touchCard)) {
        // This ends the human's right to draw or close at once, although turnGame changes later,
        // when StepPlaying finds the card at rest.
        playerThrowcard = true;
        cardsThrowPlayer += 1;
        lastPlayerDiscard = touchCard;
        usedCardsTable.push_back(touchCard);
        RemoveCard(player.handPlayer, touchCard);
        touchCard->StartTransition(timeTransition, DiscardPilePosition());
        // Until this call the melds may still name the card that has just been thrown.
        player.FindBestPlay();
        if (sortByManual) {
            SortHandPlayer();
        } else {
            AutoSortHandPlayer();
        }
        return;
    }
    if (gameState == GameState::LayOff && playerWhoCloseGame == TurnGame::MachinePlayer) {
        if (LayOffCard(player.GetListOfDeadwoodCards(), player, cpu, touchCard)) {
            laidOff_.push_back(touchCard);
            SortHandCpu();
            // Just the human's hand is evaluated again: the computer's melds are those of its
            // close, and further lay-offs are judged by them.
            player.FindBestPlay();
            // Close the gap the card left in the human's row.
            if (sortByManual) {
                SortHandPlayer();
            } else {
                AutoSortHandPlayer();
            }
            ReorderDrawCards();
        } else {
            prompts.Refuse(TablePrompts::Refusal::CannotLayOff);
        }
        return;
    }
    if (gameState == GameState::Playing) {
        RefuseMove(HumanToMove(), TablePrompts::Refusal::DrawFirst);
    }
}

void SceneController::HandleInputUsedCards() {
    if (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer && !playerThrowcard &&
        TableRules::MayTakePile(player, usedCardsTable, Top(usedCardsTable))) {
        UsedCardToPlayerHand();
        player.FindBestPlay();
    } else {
        RefuseDraw();
    }
}

void SceneController::HandleInputDeck() {
    if (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer && !playerThrowcard &&
        TableRules::MayDrawFromStock(player, cardsTable, First(cardsTable))) {
        Card* card = cardsTable.front();
        cardsTable.erase(cardsTable.begin());
        card->StartFlipDownToUp();
        // The card joins at the end of the hand. The callers sort the row afterwards;
        // HandleKeyboard notices the draw by the changed count.
        player.handPlayer.push_back(card);
        player.FindBestPlay();
    } else {
        RefuseDraw();
    }
}

void SceneController::RefuseDraw() {
    if (gameState == GameState::Playing) {
        // A draw is refused with AlreadyDrawn, while a card tapped before the draw is refused with
        // DrawFirst in HandleInputPlayerHand.
        RefuseMove(HumanToMove(), TablePrompts::Refusal::AlreadyDrawn);
    }
}

bool SceneController::HumanToMove() const {
    return turnGame == TurnGame::SinglePlayer && !playerThrowcard;
}

// --- The computer's turn -------------------------------------------------------------------------

void SceneController::StepCpuTurn() {
    // Called once a frame while nothing moves. A turn that draws from the stock takes two calls:
    // AICpu brings the hand to eight, and the next call closes or throws. Taking the top discard
    // does both in one call.
    cpu.FindBestPlay();
    if (cpu.CpuCanClose() && TableRules::CloseOpen(cardsThrowCpu, cardsThrowPlayer)) {
        CpuCloseGame();
        return;
    }
    if (Size(cpu.handPlayer) == HANDSIZE + 1) {
        cardsThrowCpu += 1;
        Card* t = cpu.ThrowCard(usedCardsTable, player.totalPoints);
        if (t == nullptr) {
            // Every card is melded but the computer may not close yet: it lays down the card it
            // would close with, so the turn passes instead of waiting for ever.
            t = cpu.GetCardCloseGame();
        }
        if (TableRules::MayDiscard(cpu, t)) {
            RemoveCard(cpu.handPlayer, t);
            CpuDiscard(t);
            // Close the gap the discard left in the computer's row.
            cpu.FindBestPlay();
            SortHandCpu();
        }
        return;
    }
    AICpu();
}

void SceneController::CpuDiscard(Card* card) {
    card->StartFlipDownToUp();
    card->StartTransition(timeTransition, DiscardPilePosition());
    // The card belongs to the pile at once, while its picture still travels; StepPlaying waits for
    // the motion before it reads the flag set below.
    usedCardsTable.push_back(card);
    playerThrowcard = true;
}

// Chooses where the computer draws. The top discard is tried for real: it is added to the hand and
// kept if that opens a close or melds more cards than before. Otherwise the trial is undone and a
// card comes from the stock.
void SceneController::AICpu() {
    if (usedCardsTable.empty()) {
        if (cardsTable.empty() && Size(cpu.handPlayer) == HANDSIZE) {
            ShuffleClick();
        }
        return;
    }
    Card* top = usedCardsTable.back();
    if (TableRules::MayTakePile(cpu, usedCardsTable, top) && cpu.IsValidCard(top, usedCardsTable)) {
        // Read before the trial, because FindBestPlay overwrites bestPlayCards. The gain is judged
        // against this number.
        const int meldedBefore = cpu.bestPlayCards.numCards;
        // For the moment the card is in the hand and on the pile at once; each way out below
        // removes it from one of the two.
        cpu.handPlayer.push_back(top);
        cpu.FindBestPlay();
        Card* t = cpu.ThrowCard(usedCardsTable, player.totalPoints);
        if (cpu.CpuCanClose() && TableRules::CloseOpen(cardsThrowCpu, cardsThrowPlayer)) {
            // The card has to leave the pile before CpuCloseGame, which pushes the closing card
            // there; a later pop_back would remove that one instead.
            usedCardsTable.pop_back();
            NoteRivalTook(*top);
            CpuCloseGame();
            cpu.FindBestPlay();
            SortHandCpu();
            return;
        }
        // Going from 3 melded cards to 4 is a gain, staying at 3 is not. The card to throw must be
        // another one, since taking a card and throwing it back would change nothing.
        if (cpu.bestPlayCards.numCards > meldedBefore && t != nullptr && t != top) {
            cardsThrowCpu += 1;
            NoteRivalTook(*top);
            if (moveHold_) {
                // With the hold on, the card stays face up until StepPlaying turns it down;
                // without it, the card is turned down at once.
                HoldRivalMove(top);
            } else {
                top->StartFlipUpToDown();
            }
            t->StartFlipDownToUp();
            // Removes the taken card, which is still at the back; this has to happen before the
            // thrown card is pushed there.
            usedCardsTable.pop_back();
            rivalTaken_.push_back(top);
            RemoveCard(cpu.handPlayer, t);
            usedCardsTable.push_back(t);
            t->StartTransition(timeTransition, DiscardPilePosition());
            playerThrowcard = true;
            cpu.FindBestPlay();
            SortHandCpu();
            return;
        }
        // Undoes the trial. The second evaluation brings the results back to the seven cards
        // really held.
        RemoveCard(cpu.handPlayer, top);
        cpu.FindBestPlay();
    }
    // Refilling the stock uses up this step. On a later frame the computer looks again, now at the
    // newly opened pile.
    if (cardsTable.empty() && Size(cpu.handPlayer) == HANDSIZE) {
        ShuffleClick();
        cpu.FindBestPlay();
        SortHandCpu();
        return;
    }
    if (!TableRules::MayDrawFromStock(cpu, cardsTable, First(cardsTable))) {
        return;
    }
    Card* drawn = cardsTable.front();
    cardsTable.erase(cardsTable.begin());
    cpu.handPlayer.push_back(drawn);
    cpu.FindBestPlay();
    SortHandCpu();
    prompts.RivalDrew();
    if (moveHold_) {
        // A card from the stock stays hidden, so there is just the pause and no card to turn down
        // afterwards.
        HoldRivalMove(nullptr);
    }
}

void SceneController::HoldRivalMove(Card* shown) {
    holdLeft_ = MoveHoldSeconds();
    heldFaceUp_ = shown;
}

void SceneController::CpuCloseGame() {
    playerWhoCloseGame = TurnGame::MachinePlayer;
    flipCpuCards = true;
    // Tested first, because a run of seven can also leave a deadwood of 0 and would then pass for
    // menosdiez.
    if (cpu.RunColor()) {
        closeGameType = CloseGameType::runcolor;
    } else if (cpu.bestPlayCards.deadwood != 0) {
        closeGameType = CloseGameType::knock;
    } else {
        closeGameType = CloseGameType::menosdiez;
    }
    ShowAlert(texts_.CloseAlert(closeGameType));
    // With eight cards, one of them goes to the pile as the closing card. With seven, the top
    // discard takes that part and is turned face down.
    if (Size(cpu.handPlayer) == HANDSIZE + 1) {
        Card* c = cpu.GetCardCloseGame();
        if (c != nullptr) {
            c->StartTransition(timeTransition, DiscardPilePosition());
            closeCard = c;
            RemoveCard(cpu.handPlayer, c);
            usedCardsTable.push_back(c);
            cpu.FindBestPlay();
        }
    } else if (!usedCardsTable.empty()) {
        closeCard = usedCardsTable.back();
        closeCard->StartFlipUpToDown();
    }
    // Just a knock is followed by lay-offs; the other two closes go straight to the scoring.
    gameState = closeGameType == CloseGameType::knock ? GameState::LayOff : GameState::RoundEnd;
}

// --- The human's closes --------------------------------------------------------------------------

void SceneController::KnockClick() {
    HumanClose(CloseGameType::knock, knockButton);
}

void SceneController::MenosDiezClick() {
    HumanClose(CloseGameType::menosdiez, menosDiezButton);
}

void SceneController::RunColorClick() {
    HumanClose(CloseGameType::runcolor, runColorButton);
}

// Notes the close and leaves the work to StepHumanClose, which waits for the cards to rest. With
// no close open, AllowedHumanClose gives an empty optional, which differs from every type, so the
// click is ignored.
void SceneController::HumanClose(CloseGameType type, GameObject* button) {
    // A click may come from a button shown before the hand or the turn changed.
    if (AllowedHumanClose() != type) {
        return;
    }
    SetVisible(button, false);
    playerWhoCloseGame = TurnGame::SinglePlayer;
    closeGameType = type;
    gameState = GameState::DiscardCard;
}

void SceneController::StepHumanClose() {
    ReorderDrawCards();
    if (CheckAnimations()) {
        return;
    }
    if (playerWhoCloseGame == TurnGame::SinglePlayer && Size(player.handPlayer) == HANDSIZE + 1) {
        // Chosen from the play of all eight cards, so it comes before the card is removed and the
        // hand evaluated again.
        closeCard = player.GetCardCloseGame();
        if (closeCard != nullptr) {
            closeCard->StartFlipUpToDown();
            closeCard->StartTransition(timeTransition, DiscardPilePosition());
            RemoveCard(player.handPlayer, closeCard);
            usedCardsTable.push_back(closeCard);
            player.FindBestPlay();
            // A row the player arranged by hand keeps its order.
            if (!sortByManual) {
                AutoSortHandPlayer();
            }
        }
    } else if (playerWhoCloseGame == TurnGame::SinglePlayer && !usedCardsTable.empty()) {
        closeCard = usedCardsTable.back();
        closeCard->StartFlipUpToDown();
    }
    // Asks the next state to turn the computer's hand up: StepLayOff after a knock, StepRoundEnd
    // after the other closes.
    flipCpuCards = true;
    gameState = closeGameType == CloseGameType::knock ? GameState::LayOff : GameState::RoundEnd;
}

// --- Lay-off and round end -----------------------------------------------------------------------

void SceneController::StepLayOff() {
    // Works through stages, one per call at rest. The computer's hand is turned up first. If the
    // computer closed, the human gets the continue button and may lay off; if the human closed,
    // the computer lays off in passes until one moves nothing.
    ReorderDrawCards();
    if (CheckAnimations() || IsVisible(continueButton)) {
        return;
    }
    if (flipCpuCards) {
        flipCpuCards = false;
        cpu.FindBestPlay();
        // handPlayerAux is filled by the FindBestPlay above, so that call has to come first.
        for (Card* card : cpu.handPlayerAux) {
            card->StartFlipDownToUp();
        }
        SortHandCpu();
        return;
    }
    if (playerWhoCloseGame == TurnGame::MachinePlayer) {
        SetVisible(continueButton, true);
        return;
    }
    if (!cpuPutLayoffCards) {
        bool moved = false;
        // Taken as a list of its own before the loop, because a lay-off changes the computer's
        // hand while the loop runs.
        const CardList deadwood = cpu.GetListOfDeadwoodCards();
        for (Card* card : deadwood) {
            if (LayOffCard(deadwood, cpu, player, card)) {
                laidOff_.push_back(card);
                moved = true;
            }
        }
        cpu.FindBestPlay();
        // A pass that moved a card is followed by another, since one lay-off can make room for the
        // next: a 5 put on the run 2-3-4 lets a 6 follow.
        if (!moved) {
            cpuPutLayoffCards = true;
            SetVisible(continueButton, true);
        } else {
            // Close the gaps the cards left in the computer's row.
            PlaceHandCpu();
        }
        // A laid-off card stands on its meld; an order by rank or suit alone would take it away.
        if (sortByMelds) {
            AutoSortHandPlayer();
        } else {
            SortHandPlayer();
        }
        ReorderDrawCards();
    }
}

void SceneController::StepRoundEnd() {
    ReorderDrawCards();
    // The continue button, shown further down, keeps the rest from running again; without this
    // test the points would be added on every frame.
    if (CheckAnimations() || IsVisible(continueButton)) {
        return;
    }
    // After a knock StepLayOff has already turned the hand up; this serves the closes that skip
    // the lay-off.
    if (flipCpuCards) {
        flipCpuCards = false;
        cpu.FindBestPlay();
        for (Card* card : cpu.handPlayerAux) {
            card->StartFlipDownToUp();
        }
        SortHandCpu();
    }
    SetVisible(continueButton, true);
    CalculateRoundPoints();
    SetVisible(scorePanel, true);
    // Kept for DrawRoundMarks, which marks these cards while the score panel is shown.
    playerDeadwood_ = player.GetListOfDeadwoodCards();
    rivalDeadwood_ = cpu.GetListOfDeadwoodCards();
    summary.Show(SummaryFacts());
    // The other side deals the next round. StepDealCards reads this, and SaveRound stores it even
    // when no cards are on the table.
    playerIsDealer = !playerIsDealer;
    // Saved before Continue is pressed, so a game left on this panel keeps the round's points.
    // Totals that already decide the match are then counted by CountDecidedMatch at the next
    // start.
    SavePoints();
    LoadPoints();
    RecordRound();
    SetVisible(deckAvailableAnimation, false);
    SetVisible(cardsTableAvailableAnimation, false);
    if (onRoundScored) {
        onRoundScored(*this);
    }
}

// Must follow CalculateRoundPoints, which sets the round points of both sides. The statistics get
// the human's points, while the score sheet gets those of both.
void SceneController::RecordRound() {
    const bool humanClosed = playerWhoCloseGame == TurnGame::SinglePlayer;
    MatchStatistics(*services_.store)
        .RecordRound(MatchSettings::Read(*services_.store).cpuLevel, player.roundPoints,
                     humanClosed, ClosedBy(closeGameType));
    ScoreSheet::Append(*services_.store,
                       {player.roundPoints, cpu.roundPoints, humanClosed, ClosedBy(closeGameType)});
}

void SceneController::CalculateRoundPoints() {
    const bool humanClosed = playerWhoCloseGame == TurnGame::SinglePlayer;
    // The rule speaks of closer and opponent. These references map the two roles onto the human
    // and the computer, so the points land in the right hand object without a second branch.
    Player& closer = humanClosed ? static_cast<Player&>(player) : static_cast<Player&>(cpu);
    Player& opponent = humanClosed ? static_cast<Player&>(cpu) : static_cast<Player&>(player);
    const int jokers = static_cast<int>(closer.FindJokersInHand().size());
    auto [closerPoints, opponentPoints] = MatchRules::RoundPoints(
        closeGameType, jokers, closer.GetDeadwood(), opponent.GetDeadwood());
    if (!(closeGameType == CloseGameType::runcolor && jokers == 0)) {
        closer.roundPoints = closerPoints;
    }
    opponent.roundPoints = opponentPoints;
    player.totalPoints += player.roundPoints;
    cpu.totalPoints += cpu.roundPoints;
    // The text is made after the round points are set, since the facts are gathered from both
    // hands at this moment.
    SetText(roundPointsLabel, summary.PointsText(SummaryFacts()));
    ShowPoints();
}

RoundSummary::Facts SceneController::SummaryFacts() const {
    const bool humanClosed = playerWhoCloseGame == TurnGame::SinglePlayer;
    // Only the side that did not close lays off.
    return RoundFacts::Gather(summary, "CPU", player, cpu,
                              {humanClosed, closeGameType, humanClosed ? 0 : Size(laidOff_),
                               humanClosed ? Size(laidOff_) : 0});
}

// One button leads through everything after a close, and the state gives it its meaning: LayOff to
// RoundEnd, then back to Shuffling, or through GameOver and TotalMatches when the match is
// decided. In other states it does nothing.
void SceneController::ContinueClick() {
    switch (gameState) {
        case GameState::LayOff:
            if (!CheckAnimations()) {
                SetVisible(continueButton, false);
                gameState = GameState::RoundEnd;
            }
            break;
        case GameState::RoundEnd: {
            SetVisible(continueButton, false);
            auto outcome = MatchRules::Decide(player.totalPoints, cpu.totalPoints);
            if (outcome == MatchRules::MatchOutcome::Continue) {
                gameState = GameState::Shuffling;
                // The dealer and the totals are kept; just what belongs to the finished round is
                // cleared.
                ResetRound();
            } else {
                const bool human = outcome == MatchRules::MatchOutcome::PlayerWins;
                if (human) {
                    totalWinMatchesPlayer += 1;
                } else {
                    totalWinMatchesCpu += 1;
                }
                RecordDecidedMatch(human);
                // The decided match is over for the store at once: a game left on the
                // match-over panel opens on a new match instead of deciding this one again.
                services_.store->SetInt(SettingsKeys::TotalPointsPlayer, 0);
                services_.store->SetInt(SettingsKeys::TotalPointsCpu, 0);
                SaveMatches();
                LoadMatches();
                ResetMatchHints();
                // Set before ShowGameOver, which picks the winner's text from it.
                playerWhoWinMatch = human ? TurnGame::SinglePlayer : TurnGame::MachinePlayer;
                // Just the stored totals are zero so far. Those in memory stay as they are until
                // the next press, when ResetGameOver clears them.
                gameState = GameState::GameOver;
                ShowGameOver();
                ShowAd();
            }
            SetVisible(scorePanel, false);
            summary.Hide();
            break;
        }
        case GameState::GameOver:
            UnshowGameOver();
            gameState = GameState::TotalMatches;
            ResetGameOver();
            SetVisible(continueButton, false);
            // Comes after ResetGameOver, so the totals written are the zeros of the new match.
            SavePoints();
            LoadPoints();
            ShowPoints();
            break;
        case GameState::TotalMatches:
            // The table needs no clearing here: ResetGameOver did that on the press before, and
            // elapsedTime is already 0 for the new shuffle.
            UnshowTotalWins();
            gameState = GameState::Shuffling;
            SetVisible(continueButton, false);
            break;
        default:
            break;
    }
}

void SceneController::ShowGameOver() {
    SetVisible(trophyPanel, true);
    SetVisible(localizedStringWin, true);
    SetText(localizedStringWin, texts_.MatchResult(playerWhoWinMatch != TurnGame::MachinePlayer));
}

void SceneController::UnshowGameOver() {
    SetVisible(trophyPanel, false);
    SetVisible(localizedStringWin, false);
}

void SceneController::ShowTotalWins() {
    SetVisible(totalWinsPanel, true);
    SetVisible(totalWinsPlayerLabel, true);
    SetVisible(totalWinsCpuLabel, true);
    SetText(totalWinsPlayerLabel, std::to_string(totalWinMatchesPlayer));
    SetText(totalWinsCpuLabel, std::to_string(totalWinMatchesCpu));
}

void SceneController::UnshowTotalWins() {
    SetVisible(totalWinsPanel, false);
    SetVisible(totalWinsPlayerLabel, false);
    SetVisible(totalWinsCpuLabel, false);
}

// Clears what belongs to one round and leaves the match totals and the dealer alone. The pointers
// to single cards, such as touchCard, highlightCard_ and heldFaceUp_, are dropped with the lists;
// left set, they would act on a card that is back in the deck. New state of a round has to be
// reset here too.
void SceneController::ResetRound() {
    deck->Reset();
    player.Reset();
    cpu.Reset();
    cardsTable.clear();
    usedCardsTable.clear();
    rivalTaken_.clear();
    // Zero is what makes StepShuffling begin with a new shuffle.
    elapsedTime = 0.0f;
    cardsThrowCpu = 0;
    cardsThrowPlayer = 0;
    playerThrowcard = false;
    cpuPutLayoffCards = false;
    laidOff_.clear();
    playerDeadwood_.clear();
    rivalDeadwood_.clear();
    closeCard = nullptr;
    touchCard = nullptr;
    highlightCard_ = nullptr;
    raisedCard_ = nullptr;
    // A pause left over would delay the first turn of the next round.
    holdLeft_ = 0.0f;
    heldFaceUp_ = nullptr;
    ClearTableNotes();
}

void SceneController::ResetGameOver() {
    ResetRound();
    player.totalPoints = 0;
    cpu.totalPoints = 0;
    ShowPoints();
}

// --- Ads -----------------------------------------------------------------------------------------

void SceneController::Start() {
    // The menu button and the score sheet are attached after Awake.
    PlaceOwnObjects();
    // Without an ad service the match runs the same; all that follows concerns ads.
    if (services_.ads == nullptr) {
        return;
    }
    Log::Debug("Registrando los eventos de inicio del servicio de anuncios");
    // Set before Start, so that an answer which comes at once still finds its handler.
    services_.ads->SetInitializationHandlers(
        [this](const AdSdkConfiguration& config) { SdkInitializationCompletedEvent(config); },
        [this](const AdError& error) { SdkInitializationFailedEvent(error); });
    const AdConfig* config = services_.adConfig;
    if (config == nullptr) {
        // Held in a member, so that EnableAds can use the same defaults when the service reports
        // that it is ready.
        defaultAdConfig_ = std::make_unique<AdConfig>();
        config = defaultAdConfig_.get();
    }
    Log::Debug("Iniciando el servicio de anuncios");
    services_.ads->Start(config->GetAppKey());
}

// The handlers capture this controller. They are cleared and the ad is destroyed here, so that no
// callback is left to reach an object that is gone.
void SceneController::OnDestroy() {
    SaveRound();
    if (services_.ads != nullptr) {
        services_.ads->ClearInitializationHandlers();
    }
    if (interstitialAd != nullptr) {
        interstitialAd->Destroy();
        interstitialAd.reset();
    }
}

void SceneController::SdkInitializationCompletedEvent(const AdSdkConfiguration& config) {
    Log::Debug("Servicio de anuncios iniciado: " + config.ToString());
    // The ad is created just after the service has reported success; until then interstitialAd is
    // null, and LoadAd and ShowAd do nothing.
    EnableAds();
    enableAds = true;
}

void SceneController::SdkInitializationFailedEvent(const AdError& error) {
    Log::Debug("El servicio de anuncios no pudo iniciarse: " + error.ToString());
}

void SceneController::EnableAds() {
    const AdConfig* config = services_.adConfig;
    if (config == nullptr) {
        if (defaultAdConfig_ == nullptr) {
            defaultAdConfig_ = std::make_unique<AdConfig>();
        }
        config = defaultAdConfig_.get();
    }
    interstitialAd = services_.ads->CreateInterstitial(config->GetInterstitialAdUnitId());
    InterstitialHandlers handlers;
    // Each of these handlers just writes to the log, so no state of the game depends on an ad
    // event.
    handlers.onAdLoaded = [this](const AdInfo& i) { InterstitialOnAdLoadedEvent(i); };
    handlers.onAdLoadFailed = [this](const AdError& e) { InterstitialOnAdLoadFailedEvent(e); };
    handlers.onAdDisplayed = [this](const AdInfo& i) { InterstitialOnAdDisplayedEvent(i); };
    handlers.onAdDisplayFailed = [this](const AdInfo& i, const AdError& e) {
        InterstitialOnAdDisplayFailedEvent(i, e);
    };
    handlers.onAdClicked = [this](const AdInfo& i) { InterstitialOnAdClickedEvent(i); };
    handlers.onAdClosed = [this](const AdInfo& i) { InterstitialOnAdClosedEvent(i); };
    handlers.onAdInfoChanged = [this](const AdInfo& i) { InterstitialOnAdInfoChangedEvent(i); };
    interstitialAd->SetHandlers(std::move(handlers));
}

void SceneController::LoadAd() {
    if (interstitialAd != nullptr) {
        interstitialAd->Load();
    }
}

void SceneController::ShowAd() {
    if (interstitialAd != nullptr) {
        interstitialAd->Show();
    }
}

void SceneController::InterstitialOnAdLoadedEvent(const AdInfo& adInfo) {
    Log::Debug("Anuncio intersticial cargado: " + adInfo.ToString());
}

void SceneController::InterstitialOnAdLoadFailedEvent(const AdError& error) {
    Log::Debug("Fallo al cargar el anuncio intersticial: " + error.ToString());
}

void SceneController::InterstitialOnAdDisplayedEvent(const AdInfo& adInfo) {
    Log::Debug("Anuncio intersticial mostrado: " + adInfo.ToString());
}

void SceneController::InterstitialOnAdDisplayFailedEvent(const AdInfo& adInfo,
                                                         const AdError& error) {
    Log::Debug("Fallo al mostrar el anuncio intersticial: " + adInfo.ToString() + " " +
               error.ToString());
}

void SceneController::InterstitialOnAdClickedEvent(const AdInfo& adInfo) {
    Log::Debug("Anuncio intersticial pulsado: " + adInfo.ToString());
}

void SceneController::InterstitialOnAdClosedEvent(const AdInfo& adInfo) {
    Log::Debug("Anuncio intersticial cerrado: " + adInfo.ToString());
}

void SceneController::InterstitialOnAdInfoChangedEvent(const AdInfo& adInfo) {
    Log::Debug("Informacion del anuncio intersticial cambiada: " + adInfo.ToString());
}

// --- Keyboard ------------------------------------------------------------------------------------

void SceneController::HandleKeyboard(const InputState& input) {
    // Keys pressed while cards move are dropped, as a key could otherwise act on a hand that is
    // still changing place.
    if (CheckAnimations()) {
        return;
    }
    if (input.GetKeyDown(Key::H)) {
        ShowHint();
    }
    // The count before any key acts; it is compared again after the draw keys.
    const int n = Size(player.handPlayer);
    // Has to run before the arrows, whose search takes for granted that a highlighted card is in
    // the hand.
    ForgetHighlightOutsideHand();
    const bool arrows = input.GetKeyDown(Key::Left) || input.GetKeyDown(Key::Right);
    // Tab gives a button the focus: Enter and Space are then the button's, until the arrows go
    // back to the cards.
    bool widgetFocused = TableWidgetFocused();
    if (arrows && n > 0) {
        if (widgetFocused) {
            GetScene()->ReleaseWidgetFocus();
            widgetFocused = false;
        }
        const int step = input.GetKeyDown(Key::Right) ? 1 : -1;
        // With nothing chosen, Right starts at the first card and Left at the last. From a chosen
        // card the step stops at the ends: with 7 cards, Right at index 6 stays at 6.
        int index = step > 0 ? 0 : n - 1;
        if (highlightCard_ != nullptr) {
            const auto at =
                std::find(player.handPlayer.begin(), player.handPlayer.end(), highlightCard_);
            index = std::clamp(static_cast<int>(at - player.handPlayer.begin()) + step, 0, n - 1);
        }
        highlightCard_ = player.handPlayer[static_cast<std::size_t>(index)];
    }
    const bool cardPlay =
        (gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer &&
         n == HANDSIZE + 1) ||
        (gameState == GameState::LayOff && playerWhoCloseGame == TurnGame::MachinePlayer);
    const bool enter = input.GetKeyDown(Key::Enter) && !widgetFocused;
    const bool space = input.GetKeyDown(Key::Space) && !widgetFocused;
    // With nothing chosen yet, the first key shows where the keyboard is, and does no more.
    const bool cardsTakeKeys = gameState == GameState::Playing || cardPlay;
    const bool firstKey =
        enter || space || input.GetKeyDown(Key::Up) || input.GetKeyDown(Key::Down);
    if (firstKey && highlightCard_ == nullptr && !widgetFocused && cardsTakeKeys && n > 0 &&
        HighlightShows()) {
        // Starts on the card a hint pointed at if that is still in the hand, otherwise on the
        // first card.
        const auto hinted =
            std::find(player.handPlayer.begin(), player.handPlayer.end(), hintCard_);
        highlightCard_ = hinted != player.handPlayer.end() ? *hinted : player.handPlayer.front();
        return;
    }
    const bool onCard = highlightCard_ != nullptr && cardsTakeKeys;
    // Space goes to the chosen card in any state, Enter just while the cards take keys. In other
    // states Enter passes on to the continue button below.
    if ((space && highlightCard_ != nullptr) || (enter && onCard)) {
        touchCard = highlightCard_;
        HandleInputPlayerHand();
        touchCard = nullptr;
        return;
    }
    if (input.GetKeyDown(Key::C) || enter) {
        // PressButton ignores a hidden button, so these keys have no effect while there is nothing
        // to continue.
        PressButton(continueButton);
        return;
    }
    if (gameState == GameState::Playing) {
        // S has two uses: it shuffles while the shuffle button is shown, which needs an empty
        // stock, and otherwise draws from the stock.
        if (input.GetKeyDown(Key::S) && IsVisible(shuffleDiscardedCardsButton)) {
            PressButton(shuffleDiscardedCardsButton);
        } else if (input.GetKeyDown(Key::S) && !cardsTable.empty()) {
            HandleInputDeck();
        } else if (input.GetKeyDown(Key::D) && !usedCardsTable.empty()) {
            HandleInputUsedCards();
        }
        // A changed count, such as 8 against the 7 noted above, means that a card was drawn and
        // the row has to be laid out again.
        if (Size(player.handPlayer) != n) {
            if (sortByManual) {
                SortHandPlayer();
            } else {
                AutoSortHandPlayer();
            }
            // The close keys below act on the buttons the new hand shows.
            SetVisibilityButtons();
        }
    }
    PressCloseKey(TableKeys::Read(input), gameState == GameState::Playing);
}

bool SceneController::HighlightShows() const {
    return gameState == GameState::Playing || gameState == GameState::LayOff ||
           gameState == GameState::DiscardCard;
}

bool SceneController::TableWidgetFocused() const {
    auto focused = [](const GameObject* o) {
        // Both tests for null are needed: the array may hold an object not set yet, and an object
        // need not have a button.
        return o != nullptr && o->button != nullptr && o->button->focused;
    };
    for (const GameObject* o : {knockButton, menosDiezButton, runColorButton, continueButton,
                                shuffleDiscardedCardsButton, hintButton, sortButton}) {
        if (focused(o)) {
            return true;
        }
    }
    return (homePanel != nullptr && focused(homePanel->backButton)) ||
           (scoreSheet_ != nullptr && focused(scoreSheet_->sheetButton));
}

void SceneController::ForgetHighlightOutsideHand() {
    // The highlight follows its card through draws, discards and sorts until it leaves the hand.
    if (!Holds(player.handPlayer, highlightCard_)) {
        highlightCard_ = nullptr;
    }
}

void SceneController::PlaceKeyHighlight() {
    ForgetHighlightOutsideHand();
    // One focus at a time: a button Tab has chosen hides the cards' highlight.
    const bool show = highlightCard_ != nullptr && HighlightShows() && !TableWidgetFocused();
    Card* chosen = show ? highlightCard_ : nullptr;
    // The chosen card stands raised out of the row while it rests, so it shows which card the
    // keyboard acts on; a card that is no longer chosen goes back into the row.
    auto rowY = [this](const Card* card) { return SlotOf(TableLayout::Row::Player, card).y; };
    auto setY = [](Card* card, float y) {
        card->Position.y = y;
        card->Object()->position.y = y;
    };
    if (raisedCard_ != nullptr && raisedCard_ != chosen) {
        // Just a card at rest that is still in the hand is lowered. One in motion is on its way to
        // a place of its own, and setting its height would disturb that.
        if (!raisedCard_->IsAnimate() && Holds(player.handPlayer, raisedCard_)) {
            setY(raisedCard_, rowY(raisedCard_));
        }
        raisedCard_ = nullptr;
    }
    // A sort puts the chosen card back into the row: it is raised again where it now rests.
    if (chosen != nullptr && !chosen->IsAnimate() &&
        std::fabs(chosen->Object()->position.y - rowY(chosen)) < 1e-3f) {
        // The test above passes when the card lies within 0.001 of its row height. After this lift
        // it stands 0.3 higher, so the next frames do not lift it again.
        setY(chosen, rowY(chosen) + kKeyRaise);
        raisedCard_ = chosen;
    }
    keyHighlight->visible = show;
    if (show) {
        const GameObject* card = chosen->Object();
        keyHighlight->position = Vec3(card->position.x, card->position.y, card->position.z);
        keyHighlight->sortingOrder = NUM_CARDS + 49;
    }
}

// --- Helpers -------------------------------------------------------------------------------------

void SceneController::ShowPoints() {
    SetText(playerPointsLabel, std::to_string(player.totalPoints));
    SetText(cpuPointsLabel, std::to_string(cpu.totalPoints));
}

// Moves on to the next order. The choice is kept in memory and not written to the store here, so
// the next scene starts from the stored order again. Going to the free order leaves the rank and
// suit flags as they were.
void SceneController::SortClick() {
    const HandOrder::Kind next = HandOrder::Next(RowOrder());
    sortByManual = next == HandOrder::Kind::Free;
    if (!sortByManual) {
        sortByRank = next == HandOrder::Kind::Rank;
        sortBySuit = next == HandOrder::Kind::Suit;
    }
    // The hand object has its own copy of the flag, and the two must stay equal.
    player.sortByManual = sortByManual;
    touchCard = nullptr;
    SetText(sortButton, HandOrder::Caption(next, texts_.Spanish()));
    if (sortByManual) {
        SortHandPlayer();  // the row stays as it is, now the player's to arrange
    } else {
        AutoSortHandPlayer();
    }
}

// The test for visibility gives a key the same limits as a tap: a button that is hidden cannot be
// pressed by either.
void SceneController::PressButton(GameObject* button) {
    if (button != nullptr && button->visible) {
        button->GetButton().Click();
    }
}

// --- Hints ---------------------------------------------------------------------------------------

namespace {

constexpr float kHintSeconds = 4.0f;
constexpr float kHintFadeSeconds = 1.0f;  // the last part of the line's time, fading out
// Between the computer's row and the piles, clear of the cards, the icons and the buttons.
constexpr Vec3 kHintLinePosition{0.45f, 1.13f, 0.0f};

}  // namespace

void SceneController::PlaceOwnObjects() {
    PlaceAt(hintButton, TableLayout::Spot::HintButton);
    PlaceAt(sortButton, TableLayout::Spot::SortButton);
    PlaceAt(hintText, TableLayout::Spot::HintLine);
    // The home panel is attached after Awake, so it can still be null when this runs early.
    if (homePanel != nullptr) {
        PlaceAt(homePanel->backButton, TableLayout::Spot::MenuButton);
    }
}

void SceneController::InitHint(Scene& scene) {
    hintButton = scene.Find(GameSceneTemplates::HintButton);
    hintButton->GetButton().onClick = [this] { ShowHint(); };
    hintButton->visible = false;
    if (!texts_.Spanish()) {
        SetText(hintButton, texts_.HintCaption());
    }
    hintText = &scene.Instantiate(*scene.GetTemplate(GameSceneTemplates::Label));
    hintText->name = "hintLine";
    hintText->position = kHintLinePosition;
    hintText->Label().size = 22.0f;
    hintText->visible = false;
    // The count goes on from the store, so hints used before the game was left still belong to
    // this match.
    hintsThisMatch_ = services_.store->GetInt(SettingsKeys::HintsUsedMatch, 0);
}

bool SceneController::HintAvailable() const {
    // A hint is given at the two points of a turn where the human has a choice: with seven cards
    // before the draw and with eight before the discard.
    const int n = Size(player.handPlayer);
    return gameState == GameState::Playing && turnGame == TurnGame::SinglePlayer &&
           !playerThrowcard && (n == HANDSIZE || n == HANDSIZE + 1) && !CheckAnimations();
}

void SceneController::ShowHint() {
    if (!HintAvailable()) {
        return;
    }
    // One close at most is open, so at most one of the three flags below is true. With none open
    // all three are false, because an empty optional equals no close type.
    const auto close = AllowedHumanClose();
    const MaestroHint::Table table{usedCardsTable,
                                   rivalTaken_,
                                   cpu.totalPoints,
                                   deckSize,
                                   typeJoker,
                                   close == CloseGameType::knock,
                                   close == CloseGameType::menosdiez,
                                   close == CloseGameType::runcolor};
    const MaestroHint::Advice advice = MaestroHint::Advise(player, table);
    if (advice.kind == MaestroHint::Kind::None) {
        return;
    }
    SetText(hintText, texts_.HintLine(advice));
    hintText->Label().color.a = 1.0f;
    hintText->visible = true;
    hintSeconds_ = kHintSeconds;
    // Remembered, so that the first key pressed in HandleKeyboard can start on this card.
    hintCard_ = advice.card;
    // The card to throw stands raised under the keyboard's highlight.
    const auto pointed = std::find(player.handPlayer.begin(), player.handPlayer.end(), advice.card);
    if (advice.card != nullptr && pointed != player.handPlayer.end()) {
        highlightCard_ = *pointed;
    }
    // Reached just when advice is on show, so a request that was refused or had no answer is not
    // counted.
    CountHint();
}

void SceneController::FadeHint(float dt) {
    if (hintSeconds_ <= 0.0f) {
        return;
    }
    hintSeconds_ -= dt;
    // The advice is about this turn only.
    if (gameState != GameState::Playing || turnGame != TurnGame::SinglePlayer) {
        // With the time at zero, the block at the end hides the line in this same frame.
        hintSeconds_ = 0.0f;
    }
    // The line stays opaque until its last second and then fades evenly: with 2.5 seconds left the
    // alpha is 1, with 0.25 left it is 0.25.
    hintText->Label().color.a = std::clamp(hintSeconds_ / kHintFadeSeconds, 0.0f, 1.0f);
    if (hintSeconds_ <= 0.0f) {
        hintSeconds_ = 0.0f;
        hintText->visible = false;
        hintCard_ = nullptr;
    }
}

// Keeps two counts: the one of this match, held in memory and copied to the store, and the overall
// one, which is read from the store and raised by one. Save is not called here.
void SceneController::CountHint() {
    hintsThisMatch_ += 1;
    PreferenceStore& store = *services_.store;
    store.SetInt(SettingsKeys::HintsUsedMatch, hintsThisMatch_);
    store.SetInt(SettingsKeys::HintsUsed, store.GetInt(SettingsKeys::HintsUsed, 0) + 1);
}

// Clears the count of the match in memory and in the store together; the overall count goes on.
void SceneController::ResetMatchHints() {
    hintsThisMatch_ = 0;
    services_.store->SetInt(SettingsKeys::HintsUsedMatch, 0);
}
