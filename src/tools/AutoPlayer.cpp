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
    : match_(match),
      driver_(driver),
      mind_(random, level, match.closeNumber, match.sixCardsValue) {}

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
    if (match_.CheckAnimations()) {
        return;
    }
    using GameState = SceneController::GameState;
    switch (match_.gameState) {
        case GameState::Shuffling:
        case GameState::DealCards:
            if (inRound_) {
                NewRound();
            }
            break;
        case GameState::Playing:
            inRound_ = true;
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
            PressButton(match_.continueButton);
            break;
        default:
            break;
    }
}

void AutoPlayer::NewRound() {
    inRound_ = false;
    mind_.Reset();
    lastDiscard_ = nullptr;
    seenCpuDiscards_ = -1;
}

void AutoPlayer::TrackCpuTake() {
    // Called at the start of the human's turn: the computer has answered the last discard.
    if (seenCpuDiscards_ == match_.cardsThrowCpu) {
        return;
    }
    seenCpuDiscards_ = match_.cardsThrowCpu;
    if (match_.cardsThrowCpu == 0) {
        return;  // the pile's card was turned up by the deal
    }
    const CardList& pile = match_.usedCardsTable;
    if (lastDiscard_ != nullptr && pile.size() == pileAfterDiscard_ && !pile.empty() &&
        pile.back() != lastDiscard_ &&
        std::find(pile.begin(), pile.end(), lastDiscard_) == pile.end()) {
        // The pile did not grow and our card left it: the computer took it.
        mind_.Cpu().cardsTakenByPlayer.push_back(lastDiscard_);
    }
    if (!pile.empty()) {
        // The computer's discard, if it is one it took earlier, is no longer in its hand.
        auto& taken = mind_.Cpu().cardsTakenByPlayer;
        const Card* top = pile.back();
        auto it = std::find_if(taken.begin(), taken.end(),
                               [top](const Card* c) { return c->CardID == top->CardID; });
        if (it != taken.end()) {
            taken.erase(it);
        }
    }
    lastDiscard_ = nullptr;
}

void AutoPlayer::PlayTurn() {
    const std::size_t n = match_.player.handPlayer.size();
    mind_.MirrorHand(match_.player.handPlayer);
    const bool closeShown = match_.knockButton->visible || match_.menosDiezButton->visible ||
                            match_.runColorButton->visible;
    if (closeShown && mind_.Cpu().CpuCanClose()) {
        PressButton(match_.runColorButton) || PressButton(match_.menosDiezButton) ||
            PressButton(match_.knockButton);
        return;
    }
    if (n == HANDSIZE) {
        TrackCpuTake();
        const bool wantsPile = mind_.WantsPile(match_.player.handPlayer, match_.usedCardsTable,
                                               match_.cardsThrowPlayer, match_.cardsThrowCpu);
        if (wantsPile && !match_.usedCardsTable.empty()) {
            TapAt(match_.usedCardsTable.back()->Object()->position.xy());
        } else if (match_.shuffleDiscardedCardsButton->visible) {
            PressButton(match_.shuffleDiscardedCardsButton);
        } else if (!match_.cardsTable.empty()) {
            TapAt(match_.cardsTable.front()->Object()->position.xy());
        }
        return;
    }
    if (n == HANDSIZE + 1) {
        Card* t = mind_.Discard(match_.usedCardsTable, match_.cpu.totalPoints);
        if (t != nullptr) {
            lastDiscard_ = t;
            pileAfterDiscard_ = match_.usedCardsTable.size() + 1;
            PlayCard(t);
        }
    }
}

void AutoPlayer::LayOff() {
    if (!match_.continueButton->visible) {
        return;
    }
    if (match_.playerWhoCloseGame == SceneController::TurnGame::MachinePlayer) {
        if (Card* card = mind_.NextLayOff(match_.player)) {
            PlayCard(card);
            return;
        }
    }
    mind_.EndLayOff();
    PressButton(match_.continueButton);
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
    const Vec2 at = PointOnCard(card, match_.player.handPlayer);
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
