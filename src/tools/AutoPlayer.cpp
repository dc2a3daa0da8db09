#include "tools/AutoPlayer.h"

#include <algorithm>

#include "backends/headless/HeadlessDriver.h"
#include "cards/Card.h"
#include "cards/Constants.h"
#include "match/SceneController.h"
#include "platform/GameObject.h"

namespace {

constexpr std::size_t HANDSIZE = Constants::HANDSIZE;
// Where a dragged card is let go to discard it: above the table's middle line.
constexpr float kRaisedY = 0.6f;

}  // namespace

AutoPlayer::AutoPlayer(SceneController& match, HeadlessDriver& driver, int level,
                       RandomSource& random)
    : match_(match), driver_(driver), mind_(random) {
    mind_.SetAIDifficulty(level);
    mind_.CloseLimitNumber = match.closeNumber;
    mind_.SixCardsLimit = match.sixCardsValue;
    mind_.SetDeck(match.deckSize, match.typeJoker);
}

void AutoPlayer::Act() {
    if (!gesture_.empty()) {
        Step step = gesture_.front();
        gesture_.pop_front();
        switch (step.gesture) {
            case Gesture::Click:
                driver_.PointerDown(step.at);
                driver_.PointerUp(step.at);
                break;
            case Gesture::Down:
                driver_.PointerDown(step.at);
                break;
            case Gesture::Move:
                driver_.PointerMove(step.at);
                break;
            case Gesture::Up:
                driver_.PointerUp(step.at);
                break;
        }
        return;
    }
    using GameState = SceneController::GameState;
    // A new round begins: noticed whatever moves on the table meanwhile.
    const bool dealing =
        match_.gameState == GameState::Shuffling || match_.gameState == GameState::DealCards;
    if (dealing && inRound_) {
        NewRound();
    }
    if (match_.gameState == GameState::Playing && !inRound_) {
        // The deal has just turned up the pile's first card; nobody has moved yet.
        inRound_ = true;
        Offer(match_.usedCardsTable.empty() ? nullptr : match_.usedCardsTable.back());
    }
    if (match_.CheckAnimations()) {
        return;
    }
    View now = Look();
    if (!(now == seen_)) {
        seen_ = std::move(now);
        return;
    }
    switch (match_.gameState) {
        case GameState::Playing:
            if (match_.turnGame == SceneController::TurnGame::SinglePlayer &&
                !match_.playerThrowcard) {
                PlayTurn();
            }
            break;
        case GameState::LayOff:
            LayOff();
            break;
        case GameState::RoundEnd:
        case GameState::GameOver:
        case GameState::TotalMatches:
            Press(match_.continueButton);
            break;
        default:
            break;
    }
}

AutoPlayer::View AutoPlayer::Look() const {
    View v;
    v.state = static_cast<int>(match_.gameState);
    v.turn = static_cast<int>(match_.turnGame);
    v.throwPending = match_.playerThrowcard;
    v.throwsPlayer = match_.cardsThrowPlayer;
    v.throwsCpu = match_.cardsThrowCpu;
    v.hand = match_.player.handPlayer;
    v.cpuHand = match_.cpu.handPlayer.size();
    v.stock = match_.cardsTable.size();
    v.pile = match_.usedCardsTable.size();
    v.pileTop = match_.usedCardsTable.empty() ? nullptr : match_.usedCardsTable.back();
    return v;
}

void AutoPlayer::NewRound() {
    inRound_ = false;
    mind_.Reset();
    decidedTurn_ = -1;
    decidedTop_ = nullptr;
    plannedDiscard_ = nullptr;
    offered_ = nullptr;
    seenCpuDiscards_ = -1;
}

void AutoPlayer::MirrorHand() {
    mind_.handPlayer = match_.player.handPlayer;
    mind_.totalPoints = match_.player.totalPoints;
    mind_.FindBestPlay();
}

void AutoPlayer::TrackCpuTake() {
    // Called at the start of the human's turn: the computer has answered the last discard.
    if (seenCpuDiscards_ == match_.cardsThrowCpu) {
        return;
    }
    seenCpuDiscards_ = match_.cardsThrowCpu;
    const CardList& pile = match_.usedCardsTable;
    const CardList& cpuHand = match_.cpu.handPlayer;
    if (offered_ != nullptr && match_.cardsTable.size() <= stockAtOffer_ &&
        std::find(cpuHand.begin(), cpuHand.end(), offered_) != cpuHand.end()) {
        // The offered card went from the pile into the computer's row.
        mind_.cardsTakenByPlayer.push_back(offered_);
    }
    offered_ = nullptr;
    if (!pile.empty()) {
        // The computer's discard, if it is one it took earlier, is no longer in its hand.
        auto& taken = mind_.cardsTakenByPlayer;
        const Card* top = pile.back();
        auto it = std::find_if(taken.begin(), taken.end(),
                               [top](const Card* c) { return c->CardID == top->CardID; });
        if (it != taken.end()) {
            taken.erase(it);
        }
    }
}

void AutoPlayer::Offer(Card* card) {
    offered_ = card;
    stockAtOffer_ = match_.cardsTable.size();
}

void AutoPlayer::PlayTurn() {
    const std::size_t n = match_.player.handPlayer.size();
    MirrorHand();
    const bool closeShown = match_.knockButton->visible || match_.menosDiezButton->visible ||
                            match_.runColorButton->visible;
    if (closeShown && mind_.CpuCanClose()) {
        Press(match_.runColorButton) || Press(match_.menosDiezButton) || Press(match_.knockButton);
        return;
    }
    if (n == HANDSIZE) {
        TrackCpuTake();
        const Card* top = match_.usedCardsTable.empty() ? nullptr : match_.usedCardsTable.back();
        if (decidedTurn_ != match_.cardsThrowPlayer || decidedTop_ != top) {
            decidedTurn_ = match_.cardsThrowPlayer;
            decidedTop_ = top;
            DecideTake();
        }
        if (wantsPile_ && !match_.usedCardsTable.empty()) {
            TapAt(match_.usedCardsTable.back()->Object()->position.xy());
        } else if (match_.shuffleDiscardedCardsButton->visible) {
            Press(match_.shuffleDiscardedCardsButton);
        } else if (!match_.cardsTable.empty()) {
            TapAt(match_.cardsTable.front()->Object()->position.xy());
        }
        return;
    }
    if (n == HANDSIZE + 1) {
        const CardList& hand = match_.player.handPlayer;
        Card* t = plannedDiscard_;
        plannedDiscard_ = nullptr;
        if (t == nullptr || std::find(hand.begin(), hand.end(), t) == hand.end()) {
            t = mind_.ThrowCard(match_.usedCardsTable, match_.cpu.totalPoints);
        }
        if (t == nullptr) {
            t = mind_.GetCardCloseGame();
        }
        if (t != nullptr) {
            Offer(t);
            PlayCard(t);
        }
    }
}

void AutoPlayer::DecideTake() {
    // As the computer decides: the pile's card is wanted when it lets the hand close, or when it
    // melds more cards and the discard chosen with it in hand is another card.
    wantsPile_ = false;
    plannedDiscard_ = nullptr;
    const CardList& pile = match_.usedCardsTable;
    if (pile.empty()) {
        return;
    }
    Card* top = pile.back();
    if (!mind_.IsValidCard(top, pile)) {
        return;
    }
    const int meldedBefore = mind_.bestPlayCards.numCards;
    mind_.handPlayer.push_back(top);
    mind_.FindBestPlay();
    Card* t = mind_.ThrowCard(pile, match_.cpu.totalPoints);
    const bool mayClose = match_.cardsThrowPlayer >= 1 && match_.cardsThrowCpu >= 1;
    if (mind_.CpuCanClose() && mayClose) {
        wantsPile_ = true;
    } else if (mind_.bestPlayCards.numCards > meldedBefore && t != nullptr && t != top) {
        wantsPile_ = true;
        plannedDiscard_ = t;
    }
    MirrorHand();
}

void AutoPlayer::LayOff() {
    if (!match_.continueButton->visible) {
        return;
    }
    if (match_.playerWhoCloseGame == SceneController::TurnGame::MachinePlayer) {
        const CardList& hand = match_.player.handPlayer;
        if (hand.size() != layoffHandSize_) {
            // A card went over (or the lay-off just began): every card may be tried again.
            layoffHandSize_ = hand.size();
            triedLayoff_.clear();
        }
        for (Card* card : match_.player.GetListOfDeadwoodCards()) {
            if (std::find(triedLayoff_.begin(), triedLayoff_.end(), card) == triedLayoff_.end()) {
                triedLayoff_.push_back(card);
                PlayCard(card);
                return;
            }
        }
    }
    triedLayoff_.clear();
    layoffHandSize_ = 0;
    Press(match_.continueButton);
}

bool AutoPlayer::Press(GameObject* button) {
    if (button == nullptr || !button->visible || button->button == nullptr ||
        !button->button->Click()) {
        return false;
    }
    return true;
}

void AutoPlayer::TapAt(Vec2 world) {
    ++taps_;
    if (match_.sortByManual) {
        // A press grabs and the release in a later frame acts.
        gesture_.push_back({Gesture::Down, world});
        gesture_.push_back({Gesture::Up, world});
    } else {
        gesture_.push_back({Gesture::Click, world});
    }
    Act();
}

void AutoPlayer::PlayCard(Card* card) {
    const Vec2 at = PointOn(card);
    if (!match_.sortByManual) {
        TapAt(at);
        return;
    }
    // Manual order: the card is dragged above the middle line and let go.
    ++taps_;
    const Vec2 raised{at.x, kRaisedY};
    gesture_.push_back({Gesture::Down, at});
    gesture_.push_back({Gesture::Move, raised});
    gesture_.push_back({Gesture::Up, raised});
    Act();
}

Vec2 AutoPlayer::PointOn(const Card* card) const {
    const CardList& hand = match_.player.handPlayer;
    auto self = std::find(hand.begin(), hand.end(), card);
    const Vec2 centre = card->Object()->position.xy();
    for (float dx = -0.55f; dx <= 0.56f; dx += 0.05f) {
        const Vec2 p{centre.x + dx, centre.y};
        if (!card->IntersectWith(p)) {
            continue;
        }
        bool covered = false;
        for (auto it = self == hand.end() ? hand.end() : self + 1; it != hand.end(); ++it) {
            if ((*it)->IntersectWith(p)) {
                covered = true;
                break;
            }
        }
        if (!covered) {
            return p;
        }
    }
    return centre;
}
