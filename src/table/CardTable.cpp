/*
 * Holds the card lists of a two-handed table and the scene objects that show them. The deck owns
 * the order of the deal: deckIndex moves through it while the rows and the first discard are
 * taken, and what remains becomes the stock. After that, play moves card pointers between hands,
 * stock and pile, while the placing methods slide cards to slots worked out by layout_. The rows
 * must be dealt before InitDeal, because it copies the rest of the deck into the stock and cards
 * dealt later would be in two lists.
 */
#include "table/CardTable.h"

#include <algorithm>

#include "cards/Card.h"
#include "cards/CardLookup.h"
#include "cards/Constants.h"
#include "cards/Deck.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "table/TableRules.h"

namespace {

constexpr int NUM_CARDS = Constants::NUM_CARDS;

Vec2 World(float designX, float designY) {
    Constants::Coord c = Constants::ChangeCoord(designX, designY);
    return {c.x, c.y};
}

int Size(const CardList& list) {
    return static_cast<int>(list.size());
}

}  // namespace

CardTable::CardTable(RandomSource& random, Style style) : cpu(random), style_(style) {}

// --- The deal ------------------------------------------------------------------------------------

void CardTable::DealRow(Player& hand, TableLayout::Row row, bool faceUp) {
    // Needs a deck with at least HANDSIZE cards left from deckIndex on. The index moves with each
    // card, so the next row starts where this one stopped.
    for (int i = 0; i < Constants::HANDSIZE; ++i) {
        Card* card = deck->_deck[static_cast<std::size_t>(deck->deckIndex)];
        if (faceUp) {
            card->isFlipDownToUp = true;
            card->isStartedFlip = true;
        }
        card->StartTransition(timeTransition, layout_.DealSlot(row, i));
        deck->deckIndex += 1;
        hand.handPlayer.push_back(card);
    }
}

void CardTable::DealToPlayer() {
    DealRow(player, TableLayout::Row::Player, true);
}

void CardTable::DealToCpu() {
    DealRow(cpu, TableLayout::Row::Rival, false);
}

// Turns up the first card of the discard pile and makes the stock from the rest.
void CardTable::InitDeal() {
    Card* card = deck->_deck[static_cast<std::size_t>(deck->deckIndex)];
    card->StartTransition(timeTransition, DiscardPilePosition());
    card->isFlipDownToUp = true;
    card->isStartedFlip = true;
    deck->deckIndex += 1;
    usedCardsTable.push_back(card);
    // Comes after deckIndex has passed the turned-up card; otherwise that card would lie in the
    // stock as well as on the pile.
    InitCardsTable();
}

void CardTable::InitCardsTable() {
    for (int i = deck->deckIndex; i < Size(deck->_deck); ++i) {
        cardsTable.push_back(deck->_deck[static_cast<std::size_t>(i)]);
    }
    // The front of the stock gets the highest order: index 0 has NUM_CARDS, index 1 one less, and
    // so on down.
    for (int k = 0; k < Size(cardsTable); ++k) {
        SetCardOrder(cardsTable[static_cast<std::size_t>(k)], NUM_CARDS - k);
    }
}

// --- Rows and drawing ----------------------------------------------------------------------------

void CardTable::AutoSortHandPlayer() {
    // Melds win over rank, and rank over suit. With the three flags off, the hand keeps its order
    // and is merely laid out again.
    if (sortByMelds) {
        player.SortByMelds(sortByRank, sortBySuit);
    } else if (sortByRank) {
        player.SortByRank();
    } else if (sortBySuit) {
        player.SortBySuit();
    }
    SortHandPlayer();
}

void CardTable::PlaceRow(const CardList& hand, TableLayout::Row row, const Card* held) {
    // The count includes the held card, so the others leave its slot open while it is being
    // dragged.
    const int n = Size(hand);
    for (int i = 0; i < n; ++i) {
        Card* card = hand[static_cast<std::size_t>(i)];
        if (card != held) {
            card->StartTransition(timeTransition, layout_.Slot(row, i, n));
        }
    }
}

void CardTable::SortHandPlayer() {
    // Places the row in the order the hand already has; the reordering is done in
    // AutoSortHandPlayer.
    PlaceRow(player.handPlayer, TableLayout::Row::Player);
}

void CardTable::SortHandCpu() {
    // The rival's sort flags are fixed here and do not follow the player's settings. Call
    // PlaceHandCpu instead when the order must stay as it is.
    cpu.SortByMelds(true, false);
    PlaceHandCpu();
}

void CardTable::PlaceHandCpu() {
    PlaceRow(cpu.handPlayer, TableLayout::Row::Rival);
}

void CardTable::OrderTableCards(bool liftMovingStock) {
    // The pile grows upward, as its last element is the top card: with three cards the orders are
    // pileOrder, pileOrder + 1 and pileOrder + 2.
    for (int k = 0; k < Size(usedCardsTable); ++k) {
        SetCardOrder(usedCardsTable[static_cast<std::size_t>(k)], style_.pileOrder + k);
    }
    // The stock runs the other way, with its front card highest. A card still in motion can be
    // raised by movingStockLift, so that its order is no longer tied to its place in the stock
    // alone.
    for (int k = 0; k < Size(cardsTable); ++k) {
        Card* card = cardsTable[static_cast<std::size_t>(k)];
        const bool lift = liftMovingStock && card->IsAnimate();
        SetCardOrder(card, style_.stockOrder - k + (lift ? style_.movingStockLift : 0));
    }
    // The casts give both hands one pointer type, which the braced list needs.
    for (const Player* hand :
         {static_cast<const Player*>(&player), static_cast<const Player*>(&cpu)}) {
        for (int k = 0; k < Size(hand->handPlayer); ++k) {
            SetCardOrder(hand->handPlayer[static_cast<std::size_t>(k)], style_.handOrder + k);
        }
    }
}

bool CardTable::CheckAnimations() const {
    // A visible alert counts as an animation, so a caller that waits for this to turn false also
    // waits for the alert to go.
    if (alertMsg != nullptr && alertMsg->visible) {
        return true;
    }
    if (deck == nullptr) {
        return false;
    }
    for (const Card* card : deck->_deck) {
        // Both are asked, because tweens on the card's object are counted apart from the card's
        // own animation state.
        if (card->IsAnimate() || card->Object()->TweenCount() > 0) {
            return true;
        }
    }
    if (!style_.waitForShuffleSequences) {
        return false;
    }
    // The list is updated first, so that the answer rests on its present content. Styles that do
    // not wait for shuffles have returned before this.
    deck->UpdateListSeq();
    return !deck->listSeq.empty();
}

void CardTable::UsedCardToPlayerHand() {
    // The pile must not be empty. The card goes to the end of the hand, with no sorting or moving
    // here, and is also noted in the rival's record of what the player took.
    Card* top = usedCardsTable.back();
    usedCardsTable.pop_back();
    player.handPlayer.push_back(top);
    cpu.cardsTakenByPlayer.push_back(top);
}

namespace {

// The group of `hand`'s best melds that holds `card`, or null.
CardGroup* MeldHolding(Player& hand, const Card* card) {
    // The melds are indexes into multiList, and one outside it is passed over. The result points
    // into the hand's own list: a change through it changes the meld, and it holds only until
    // multiList is altered.
    for (int index : hand.bestPlayCards.melds) {
        if (index < 0 || static_cast<std::size_t>(index) >= hand.multiList.size()) {
            continue;
        }
        CardGroup& group = hand.multiList[static_cast<std::size_t>(index)];
        if (std::find(group.begin(), group.end(), card) != group.end()) {
            return &group;
        }
    }
    return nullptr;
}

// A card laid off below a run goes to the run's start: 3O onto 4O 5O 6O reads 3O 4O 5O 6O.
void PutAtRunStart(CardGroup& group, Card* card) {
    // Zero stands for no card counted yet, so the first plain card sets the lowest value.
    int lowest = 0;
    int highest = 0;
    for (const Card* c : group) {
        // The new card is left out so that it can be compared with the run it joins, and jokers
        // have no value of their own to compare.
        if (c == card || c->IsJoker()) {
            continue;
        }
        lowest = lowest == 0 ? c->Value : std::min(lowest, c->Value);
        highest = std::max(highest, c->Value);
    }
    // Cards of one rank have the same lowest and highest value, so a set is left alone. For 4O 5O
    // 6O with 3O at the back, the values are 4 and 6; 3 is below 4, and the rotation brings the
    // last card to the front. A 7O would stay at the back.
    const bool run = lowest != highest;
    if (run && card->Value < lowest && group.back() == card) {
        std::rotate(group.begin(), group.end() - 1, group.end());
    }
}

}  // namespace

bool CardTable::LayOffCard(const CardList& layable, Player& from, Player& onto, Card* card) {
    // Asked before either hand is touched, so a refused card leaves both rows as they were.
    if (!TableRules::MayLayOff(layable, onto, card)) {
        return false;
    }
    auto inFrom = std::find(from.handPlayer.begin(), from.handPlayer.end(), card);
    // A card that is not in the giving hand is accepted too; there is then nothing to erase.
    if (inFrom != from.handPlayer.end()) {
        from.handPlayer.erase(inFrom);
    }
    CardList& row = onto.handPlayer;
    // When no best meld lists the card, it goes to the end of the row.
    CardGroup* group = MeldHolding(onto, card);
    if (group == nullptr) {
        row.push_back(card);
        return true;
    }
    PutAtRunStart(*group, card);
    // Beside the meld in the row: before its first card at the run's start, else after its last.
    const bool atStart = group->front() == card;
    // For the row 4O 5O 6O 9C, a 3O stops the scan at 4O and is put before it, while a 7O lets the
    // scan run on and lands after 6O, ahead of 9C. If none of the meld's cards is in the row, the
    // starting value stands: the end for a card at the start, the beginning otherwise.
    auto place = atStart ? row.end() : row.begin();
    for (auto it = row.begin(); it != row.end(); ++it) {
        if (std::find(group->begin(), group->end(), *it) == group->end()) {
            continue;
        }
        if (atStart) {
            place = it;
            break;
        }
        place = it + 1;
    }
    // Inserted after the loop, since inserting into the row would invalidate the iterators the
    // loop uses.
    row.insert(place, card);
    return true;
}

// --- A round kept and laid out again ------------------------------------------------------------

std::vector<std::string> CardTable::Ids(const CardList& cards) {
    std::vector<std::string> ids;
    ids.reserve(cards.size());
    for (const Card* card : cards) {
        ids.push_back(card->CardID);
    }
    return ids;
}

Card* CardTable::CardWithId(std::string_view id) const {
    // Gives null when there is no deck, so callers must check the result.
    return deck == nullptr ? nullptr : CardLookup::ById(deck->_deck, id);
}

void CardTable::SnapshotLists(RoundSnapshot& s) const {
    // Cards are stored by id in list order, which is what RestoreLists needs to rebuild the same
    // hands, stock and pile.
    s.player = Ids(player.handPlayer);
    s.rival = Ids(cpu.handPlayer);
    s.stock = Ids(cardsTable);
    s.pile = Ids(usedCardsTable);
    s.takenByPlayer = Ids(cpu.cardsTakenByPlayer);
}

bool CardTable::RestoreLists(const RoundSnapshot& s, bool pileTopDown) {
    if (deck == nullptr) {
        return false;
    }
    // Shared by the four lists below, so a card named twice is refused even when the two places
    // are in different lists.
    std::vector<const Card*> placed;
    auto cardsOf = [&](const std::vector<std::string>& ids, CardList& out) {
        for (const std::string& id : ids) {
            Card* card = CardWithId(id);
            if (card == nullptr || std::find(placed.begin(), placed.end(), card) != placed.end()) {
                return false;
            }
            placed.push_back(card);
            out.push_back(card);
        }
        return true;
    };
    // Filled as locals first: a snapshot that fails halfway leaves the table as it was.
    CardList human;
    CardList rival;
    CardList stock;
    CardList pile;
    // No duplicates and as many cards as the deck holds together mean that each deck card has
    // exactly one place.
    if (!cardsOf(s.player, human) || !cardsOf(s.rival, rival) || !cardsOf(s.stock, stock) ||
        !cardsOf(s.pile, pile) || placed.size() != deck->_deck.size()) {
        return false;
    }
    CardList taken;
    // These cards also lie in one of the lists above, so they are not checked against placed. An
    // id the deck does not know is dropped without failing the restore.
    for (const std::string& id : s.takenByPlayer) {
        if (Card* card = CardWithId(id)) {
            taken.push_back(card);
        }
    }
    // Comes before the flips and moves below, which are set on cards already put back at the
    // deck's place.
    for (Card* card : deck->_deck) {
        card->Reset(Deck::DeckPosition());
    }
    player.handPlayer = human;
    cpu.handPlayer = rival;
    cardsTable = stock;
    usedCardsTable = pile;
    cpu.cardsTakenByPlayer = taken;
    auto turnUp = [](Card* card) {
        card->isFlipDownToUp = true;
        card->isStartedFlip = true;
    };
    for (Card* card : player.handPlayer) {
        turnUp(card);
    }
    for (Card* card : usedCardsTable) {
        // With pileTopDown the top card of the pile is not turned up here, though it still moves
        // to the pile with the others.
        if (!(pileTopDown && card == usedCardsTable.back())) {
            turnUp(card);
        }
        card->StartTransition(timeTransition, DiscardPilePosition());
    }
    // The snapshot holds no melds, so they are worked out again from the restored hands.
    player.FindBestPlay();
    cpu.FindBestPlay();
    // These two place the cards without sorting, which keeps the saved order of both rows.
    SortHandPlayer();
    PlaceHandCpu();
    return true;
}

// --- Scene objects -------------------------------------------------------------------------------

GameObject* CardTable::CreatePicture(Scene& scene, std::string_view name, std::string_view sprite,
                                     Vec3 at) {
    GameObject& o = scene.CreateObject(name);
    o.sprite = scene.LoadSprite(sprite);
    o.sortingLayer = SortingLayer::UI;
    o.sortingOrder = static_cast<int>(SortingLayer::UI);
    o.position = at;
    return &o;
}

void CardTable::CreateTableObjects(Scene& scene, const Templates& templates, bool spanish) {
    // The result of GetTemplate is dereferenced at once, so the template names passed in must
    // exist in the scene.
    auto make = [&scene](std::string_view tpl) -> GameObject* {
        return &scene.Instantiate(*scene.GetTemplate(tpl));
    };
    auto hidden = [](GameObject* o) {
        o->visible = false;
        return o;
    };
    // One marker of each colour per dealt card, hidden until needed.
    for (int i = 0; i < Constants::HANDSIZE; ++i) {
        yellowCircles.push_back(hidden(make(templates.yellowCircle)));
        whiteCircles.push_back(hidden(make(templates.whiteCircle)));
        greenCircles.push_back(hidden(make(templates.greenCircle)));
    }

    playerIcon =
        CreatePicture(scene, "PlayerIcon", spanish ? "Images/PlayerIcon" : "Images/PlayerIconEn",
                      Vec3(World(60, 150), 0));
    cpuIcon = CreatePicture(scene, "CpuIcon", "Images/CpuIcon", Vec3(World(60, 500), 0));
    // Both drawn at their pictures' own sizes, given so that their places can be checked.
    trophyPanel = hidden(CreatePicture(scene, "trophy", "Images/trophy", Vec3()));
    trophyPanel->size = {1.6f, 2.0f};
    totalWinsPanel = hidden(CreatePicture(scene, "TotalWins", "Images/totalwinsplayers", Vec3()));
    totalWinsPanel->size = {4.6f, 3.2f};

    deckAvailableAnimation = hidden(make(templates.glow));
    deckAvailableAnimation->position = Vec3(-4.97f, 0.0f, 0.0f);
    cardsTableAvailableAnimation = hidden(make(templates.glow));
    cardsTableAvailableAnimation->position = Vec3(-3.14f, 0.0f, 0.0f);
    for (GameObject* glow : {deckAvailableAnimation, cardsTableAvailableAnimation}) {
        // With reduced motion no pulse is made and the glows keep a steady colour.
        if (reducedMotion) {
            break;
        }
        Tween pulse = scene.Tweens().ColorTo(*glow, Color{0.75f, 0.65f, 0.30f, 1.0f}, 1.0f);
        // -1 repeats without end, and Yoyo runs the colour back and forth instead of jumping to
        // its start.
        pulse.SetLoops(-1, LoopType::Yoyo);
    }

    auto label = [&](std::string_view name, Vec2 at, bool visible) {
        GameObject* o = make(templates.label);
        o->name = std::string(name);
        o->position = Vec3(at, 0);
        o->visible = visible;
        return o;
    };
    const int sx = Constants::SCREEN_SIZEX;
    const int sy = Constants::SCREEN_SIZEY;
    totalWinsPlayerLabel = label("totalwinsplayer", World(sx / 2 - 110, sy / 2 - 91), false);
    totalWinsCpuLabel = label("totalwinscpu", World(sx / 2 + 110, sy / 2 - 91), false);
    localizedStringWin = label("localizedStringWin", World(sx / 2, sy / 4), false);
    playerPointsLabel = label("playerPointsLabel", {-5.1f, -2.11f}, true);
    cpuPointsLabel = label("cpuPointsLabel", {-5.1f, 1.4f}, true);
    roundPointsLabel = label("roundPointsLabel", {0.0f, -0.09f}, false);
    SetText(roundPointsLabel, "0");
    // The object is replaced to set its language, so Create must come after the assignment: labels
    // made on the earlier object would not be in this one.
    prompts = TablePrompts(spanish ? "es" : "en");
    prompts.Create(scene, templates.label);
}

namespace {

constexpr Vec2 kSummaryCentre{0.6f, 0.0f};

}  // namespace

void CardTable::CreateRoundSummary(Scene& scene, const Templates& templates, bool spanish,
                                   GameObject* panel) {
    constexpr Vec2 centre = kSummaryCentre;
    if (panel != nullptr) {
        panel->position = Vec3(centre, 0.0f);
        panel->size = RoundSummary::kPanelSize;
    }
    summary = RoundSummary(spanish ? "es" : "en");
    // Uses the label made in CreateTableObjects, which therefore has to run first.
    summary.Create(scene, templates.label, roundPointsLabel, centre);
    const HandMarks::Templates marks{templates.label, templates.yellowCircle, templates.whiteCircle,
                                     templates.greenCircle};
    playerMarks.Create(scene, marks);
    rivalMarks.Create(scene, marks);
}

void CardTable::NoteRivalTook(const Card& card) {
    // Compares addresses, not ids: it is true when the card is the very object noted as the
    // player's last discard. With no discard noted it is false.
    prompts.RivalTook(card, &card == lastPlayerDiscard);
}

void CardTable::ClearTableNotes() {
    prompts.ClearLastMove();
    lastPlayerDiscard = nullptr;
}

void CardTable::RefuseMove(bool playersTurn, TablePrompts::Refusal onTurn) {
    // Out of turn, the caller's reason gives way to the plain one that it is not the player's
    // turn.
    prompts.Refuse(playersTurn ? onTurn : TablePrompts::Refusal::NotYourTurn);
}

void CardTable::PressCloseKey(const TableKeys& keys, bool refuse) {
    GameObject* button = keys.CloseButton(knockButton, menosDiezButton, runColorButton);
    // The keys name no closing button, so there is nothing to press or refuse.
    if (button == nullptr) {
        return;
    }
    // A visible button is clicked like any other press, so key and pointer share one handler. For
    // a hidden one the player is told why, if the caller asks for it.
    if (button->visible) {
        button->GetButton().Click();
    } else if (refuse) {
        using R = TablePrompts::Refusal;
        prompts.Refuse(button == knockButton       ? R::KnockNotAllowed
                       : button == menosDiezButton ? R::MenosDiezNotAllowed
                                                   : R::RunColorNotAllowed);
    }
}

void CardTable::OrderDeckCards() {
    // Runs opposite to InitCardsTable: index 0 gets NUM_CARDS, index 1 one more, so later cards of
    // the deck lie higher.
    for (int i = 0; i < Size(deck->_deck); ++i) {
        SetCardOrder(deck->_deck[static_cast<std::size_t>(i)], NUM_CARDS + i);
    }
}

// --- Layout --------------------------------------------------------------------------------------

Vec3 CardTable::BuiltPosition(GameObject* object) {
    // Remembers where an object stood when first asked about and returns that place from then on,
    // even after the object has moved. The first call must therefore come before any layout moves
    // the object.
    for (const Built& b : built_) {
        if (b.object == object) {
            return b.position;
        }
    }
    built_.push_back({object, object->position});
    return object->position;
}

void CardTable::PlaceAt(GameObject* object, TableLayout::Spot spot) {
    if (object == nullptr) {
        return;
    }
    const Vec3 built = BuiltPosition(object);
    // The wide table puts the object back exactly where it was built; the tall one takes x and y
    // from the layout and keeps the built depth.
    object->position = layout_.Tall() ? Vec3(layout_.At(spot), built.z) : built;
}

void CardTable::PlaceOverlay(GameObject* object) {
    if (object != nullptr) {
        // The shift is added to the built place, not the present one, so repeated layouts do not
        // add up: built at x 1 with a shift of 2, it stands at 3 however often this runs.
        object->position = BuiltPosition(object) + Vec3(layout_.OverlayShift(), 0.0f);
    }
}

void CardTable::ApplyLayout(TableLayout::Shape shape) {
    using Spot = TableLayout::Spot;
    // Replaced first, because the placing methods called below read layout_.
    layout_ = TableLayout(shape);
    // The three closing buttons share one spot; those that do not exist are skipped in PlaceAt.
    for (GameObject* button : {knockButton, menosDiezButton, runColorButton}) {
        PlaceAt(button, Spot::CloseButton);
    }
    PlaceAt(continueButton, Spot::LowerButton);
    PlaceAt(shuffleDiscardedCardsButton, Spot::LowerButton);
    PlaceAt(playerIcon, Spot::PlayerIcon);
    PlaceAt(cpuIcon, Spot::RivalIcon);
    for (GameObject* icon : {playerIcon, cpuIcon}) {
        if (icon != nullptr) {
            icon->scale = Vec3(layout_.IconScale(), layout_.IconScale(), 1.0f);
        }
    }
    PlaceAt(playerPointsLabel, Spot::PlayerPoints);
    PlaceAt(cpuPointsLabel, Spot::RivalPoints);
    PlaceAt(alertMsg, Spot::Alert);
    for (GameObject* o : {totalWinsPanel, totalWinsPlayerLabel, totalWinsCpuLabel}) {
        PlaceOverlay(o);
    }
    // On the wide table the winner's banner lies over the player's row, which the tall table
    // needs whole; the trophy goes clear of the piles.
    PlaceAt(localizedStringWin, Spot::ResultRibbon);
    PlaceAt(trophyPanel, Spot::Trophy);
    // The wide table uses the same centre as CreateRoundSummary, so going tall and back restores
    // the panel's first place.
    const Vec2 summaryCentre = layout_.Tall() ? layout_.At(Spot::SummaryCentre) : kSummaryCentre;
    if (scorePanel != nullptr) {
        scorePanel->position = Vec3(summaryCentre, 0.0f);
        // Across the tall table's width, over both piles whole.
        const Vec2 wide = RoundSummary::kPanelSize;
        scorePanel->size =
            layout_.Tall() ? Vec2{layout_.ViewSize().x - 0.2f, wide.y + 0.25f} : wide;
    }
    summary.MoveTo(summaryCentre);
    if (layout_.Tall()) {
        const TableLayout::PromptPlaces p = layout_.Prompts();
        prompts.MoveTo(p.x, p.turnY, p.stepY, p.refusalY, p.lastMoveY);
    } else {
        prompts.MoveToDesignPlaces();
    }
    PlaceOwnObjects();
    if (!player.handPlayer.empty()) {
        // A card being dragged stays under the pointer; it takes its slot when let go.
        const bool held = std::find(player.handPlayer.begin(), player.handPlayer.end(),
                                    touchCard) != player.handPlayer.end();
        // touchCard counts as held only while it is in the player's hand; otherwise the whole row
        // is placed.
        PlaceRow(player.handPlayer, TableLayout::Row::Player, held ? touchCard : nullptr);
    }
    if (!cpu.handPlayer.empty()) {
        PlaceHandCpu();
    }
}

bool CardTable::FollowShape(TableLayout::Shape shape) {
    // The same shape changes nothing, so this can be called repeatedly without restarting the
    // cards' moves.
    if (shape == layout_.GetShape()) {
        return false;
    }
    ApplyLayout(shape);
    return true;
}

namespace {

int IndexIn(const CardList& hand, const Card* card) {
    auto at = std::find(hand.begin(), hand.end(), card);
    // A card that is not in the hand is given index 0, so SlotOf and MarkY then answer for the
    // first slot.
    return at == hand.end() ? 0 : static_cast<int>(at - hand.begin());
}

}  // namespace

Vec2 CardTable::SlotOf(TableLayout::Row row, const Card* card) const {
    const CardList& hand = row == TableLayout::Row::Player ? player.handPlayer : cpu.handPlayer;
    // Worked out from the hand as it is now, not from where the card is drawn, which may still be
    // on its way there.
    return layout_.Slot(row, IndexIn(hand, card), Size(hand));
}

float CardTable::MarkY(TableLayout::Row row, const Card* card) const {
    const CardList& hand = row == TableLayout::Row::Player ? player.handPlayer : cpu.handPlayer;
    return layout_.MarkY(row, IndexIn(hand, card), Size(hand));
}

// --- Helpers -------------------------------------------------------------------------------------

Vec2 CardTable::DiscardPilePosition() {
    // The offset of one and a half card widths is added in design units, before World converts the
    // point.
    return World(Constants::CARD_WIDTH * 1.5f + Constants::DECK_POSX, Constants::DECK_POSY);
}

void CardTable::SetCardOrder(Card* card, int order) {
    card->Object()->sortingOrder = order;
}

void CardTable::SetVisible(GameObject* object, bool visible) {
    // Null is accepted, so callers need not know which objects this table has.
    if (object != nullptr) {
        object->visible = visible;
    }
}

bool CardTable::IsVisible(const GameObject* object) {
    return object != nullptr && object->visible;
}

void CardTable::SetText(GameObject* object, const std::string& text) {
    if (object != nullptr) {
        object->Label().text = text;
    }
}

// --- What a player sees --------------------------------------------------------------------------

GameObject* CardTable::ButtonObject(TableButton which) const {
    switch (which) {
        case TableButton::Knock:
            return knockButton;
        case TableButton::MenosDiez:
            return menosDiezButton;
        case TableButton::RunColor:
            return runColorButton;
        case TableButton::Continue:
            return continueButton;
        case TableButton::Shuffle:
            return shuffleDiscardedCardsButton;
    }
    // Reached for a value outside the enumeration. Null here, or for a button not made, lets Shows
    // and Press answer false.
    return nullptr;
}

bool CardTable::Shows(TableButton which) const {
    const GameObject* button = ButtonObject(which);
    return button != nullptr && button->visible;
}

bool CardTable::Press(TableButton which) {
    GameObject* button = ButtonObject(which);
    // A hidden button cannot be pressed, and each test guards the next; the result is Click's own
    // answer once all of them hold.
    return button != nullptr && button->visible && button->button != nullptr &&
           button->button->Click();
}

const GameObject* CardTable::ObjectOf(TableObject which) const {
    // The pointer may be null when the object has not been made, so callers must check it.
    switch (which) {
        case TableObject::Alert:
            return alertMsg;
        case TableObject::StockGlow:
            return deckAvailableAnimation;
        case TableObject::PileGlow:
            return cardsTableAvailableAnimation;
        case TableObject::PlayerIcon:
            return playerIcon;
        case TableObject::RivalIcon:
            return cpuIcon;
        case TableObject::PlayerPoints:
            return playerPointsLabel;
        case TableObject::RivalPoints:
            return cpuPointsLabel;
        case TableObject::RoundPoints:
            return roundPointsLabel;
        case TableObject::ScorePanel:
            return scorePanel;
        case TableObject::Trophy:
            return trophyPanel;
        case TableObject::WinText:
            return localizedStringWin;
        case TableObject::TotalWinsPanel:
            return totalWinsPanel;
        case TableObject::TotalWinsPlayer:
            return totalWinsPlayerLabel;
        case TableObject::TotalWinsRival:
            return totalWinsCpuLabel;
    }
    return nullptr;
}

const std::vector<GameObject*>& CardTable::Markers(MeldMarker which) const {
    switch (which) {
        case MeldMarker::Yellow:
            return yellowCircles;
        case MeldMarker::White:
            return whiteCircles;
        case MeldMarker::Green:
            // Leaves the switch for the return below, which also serves values outside the
            // enumeration: a reference has to refer to some list.
            break;
    }
    return greenCircles;
}
