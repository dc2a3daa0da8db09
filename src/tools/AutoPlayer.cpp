/*
 * Plays one seat of a match by turning decisions into queued pointer steps and button presses.
 * Each Act call sends one queued step or, once the table is still and looks the same as at the
 * last look, picks an action by match state: a turn, a lay-off or Continue. PlayTurn mirrors the
 * seat into the mind first, then tries a close, a draw or a discard according to hand size. Offer
 * and TrackCpuTake work as a pair across turns, the first noting the card left for the computer
 * and the second checking where it went.
 */
#include "tools/AutoPlayer.h"

#include <algorithm>

#include "backends/headless/HeadlessDriver.h"
#include "cards/Card.h"
#include "cards/Constants.h"
#include "match/SceneController.h"
#include "platform/GameObject.h"

namespace {

constexpr std::size_t HANDSIZE = Constants::HANDSIZE;
using TableButton = CardTable::TableButton;
// Where a dragged card is let go to discard it: above the table's middle line.
constexpr float kRaisedY = 0.6f;

}  // namespace

AutoPlayer::AutoPlayer(SceneController& match, HeadlessDriver& driver, int level,
                       RandomSource& random)
    : match_(match),
      driver_(driver),
      mind_(random, level, match.CloseLimit(), match.SixCardsRule()) {
    mind_.Cpu().SetDeck(match.DeckSize(), match.JokerScheme());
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
        match_.State() == GameState::Shuffling || match_.State() == GameState::DealCards;
    // NewRound clears inRound_, so the reset runs once however many calls the dealing lasts.
    if (dealing && inRound_) {
        NewRound();
    }
    if (match_.State() == GameState::Playing && !inRound_) {
        // The deal has just turned up the pile's first card; nobody has moved yet.
        inRound_ = true;
        Offer(match_.Pile().empty() ? nullptr : match_.Pile().back());
    }
    if (match_.CheckAnimations()) {
        return;
    }
    View now = Look();
    // Any difference, even a reordered hand, costs one call: if the stock goes from 20 to 19, this
    // call only stores the new view and the next one acts if nothing else has changed.
    if (!(now == seen_)) {
        seen_ = std::move(now);
        return;
    }
    switch (match_.State()) {
        case GameState::Playing:
            if (match_.Turn() == SceneController::TurnGame::SinglePlayer &&
                !match_.DiscardPending()) {
                PlayTurn();
            }
            break;
        case GameState::LayOff:
            LayOff();
            break;
        case GameState::RoundEnd:
        case GameState::GameOver:
        case GameState::TotalMatches:
            match_.Press(TableButton::Continue);
            break;
        default:
            break;
    }
}

AutoPlayer::View AutoPlayer::Look() const {
    View v;
    v.state = static_cast<int>(match_.State());
    v.turn = static_cast<int>(match_.Turn());
    v.throwPending = match_.DiscardPending();
    v.throwsPlayer = match_.PlayerDiscards();
    v.throwsCpu = match_.RivalDiscards();
    v.hand = match_.PlayerHand().handPlayer;
    v.cpuHand = match_.RivalHand().handPlayer.size();
    v.stock = match_.Stock().size();
    v.pile = match_.Pile().size();
    v.pileTop = match_.Pile().empty() ? nullptr : match_.Pile().back();
    return v;
}

void AutoPlayer::NewRound() {
    inRound_ = false;
    mind_.Reset();
    offered_ = nullptr;
    // -1 matches no discard count, so the first turn of the new round is tracked even when the
    // computer has discarded nothing yet.
    seenCpuDiscards_ = -1;
}

void AutoPlayer::TrackCpuTake() {
    // Called at the start of the human's turn: the computer has answered the last discard.
    if (seenCpuDiscards_ == match_.RivalDiscards()) {
        return;
    }
    seenCpuDiscards_ = match_.RivalDiscards();
    const CardList& pile = match_.Pile();
    const CardList& cpuHand = match_.RivalHand().handPlayer;
    // With 20 cards in the stock at the offer, a take leaves 20 and a stock draw leaves 19. More
    // than 20 means a refill, after which finding the card in the computer's hand no longer proves
    // it came from the pile.
    if (offered_ != nullptr && match_.Stock().size() <= stockAtOffer_ &&
        std::find(cpuHand.begin(), cpuHand.end(), offered_) != cpuHand.end()) {
        // The offered card went from the pile into the computer's row.
        mind_.Cpu().cardsTakenByPlayer.push_back(offered_);
    }
    offered_ = nullptr;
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
}

void AutoPlayer::Offer(Card* card) {
    offered_ = card;
    stockAtOffer_ = match_.Stock().size();
}

void AutoPlayer::PlayTurn() {
    const Player& seat = match_.PlayerHand();
    const std::size_t n = seat.handPlayer.size();
    // CpuCanClose and the fallback discard read the mirrored hand, so it must be refreshed before
    // either is asked.
    mind_.MirrorSeat(seat);
    const bool closeShown = match_.Shows(TableButton::Knock) ||
                            match_.Shows(TableButton::MenosDiez) ||
                            match_.Shows(TableButton::RunColor);
    if (closeShown && mind_.Cpu().CpuCanClose()) {
        // The chain stops at the first press that returns true, so the later buttons are not
        // pressed after it.
        match_.Press(TableButton::RunColor) || match_.Press(TableButton::MenosDiez) ||
            match_.Press(TableButton::Knock);
        return;
    }
    if (n == HANDSIZE) {
        TrackCpuTake();
        const bool wantsPile =
            mind_.WantsPileWithPlan(seat, match_.Pile(), match_.PlayerDiscards(),
                                    match_.RivalDiscards(), match_.RivalHand().totalPoints);
        if (wantsPile && !match_.Pile().empty()) {
            TapAt(match_.Pile().back()->Object()->position.xy());
        } else if (match_.Shows(TableButton::Shuffle)) {
            // If this leaves the hand at HANDSIZE, a later call comes back here and judges the
            // pile again should its top have changed.
            match_.Press(TableButton::Shuffle);
        } else if (!match_.Stock().empty()) {
            TapAt(match_.Stock().front()->Object()->position.xy());
        }
        return;
    }
    if (n == HANDSIZE + 1) {
        Card* t =
            mind_.PlannedDiscard(seat.handPlayer, match_.Pile(), match_.RivalHand().totalPoints);
        if (t != nullptr) {
            // Noted before PlayCard, which sends the first pointer step at once, so the stock size
            // is the one from before the computer can answer.
            Offer(t);
            PlayCard(t);
        }
    }
}

void AutoPlayer::LayOff() {
    if (!match_.Shows(TableButton::Continue)) {
        return;
    }
    if (match_.Closer() == SceneController::TurnGame::MachinePlayer) {
        // The mind learns whether a card went over from the hand size at its next call, and offers
        // another card if the size is unchanged.
        if (Card* card = mind_.NextLayOff(match_.PlayerHand())) {
            PlayCard(card);
            return;
        }
    }
    mind_.EndLayOff();
    match_.Press(TableButton::Continue);
}

void AutoPlayer::TapAt(Vec2 world) {
    ++taps_;
    if (match_.ManualOrder()) {
        // A press grabs and the release in a later frame acts.
        gesture_.push_back({Gesture::Down, world});
        gesture_.push_back({Gesture::Up, world});
    } else {
        gesture_.push_back({Gesture::Click, world});
    }
    // The queue was empty when the decision was made, so this nested call sends the step just
    // queued and returns; in manual order Up waits for the next call.
    Act();
}

void AutoPlayer::PlayCard(Card* card) {
    const Vec2 at = PointOnCard(card, match_.PlayerHand().handPlayer);
    if (!match_.ManualOrder()) {
        TapAt(at);
        return;
    }
    // Manual order: the card is dragged above the middle line and let go.
    ++taps_;
    const Vec2 raised{at.x, kRaisedY};
    // Spread over three calls: Down now, Move in the next, Up in the one after, at the raised
    // point.
    gesture_.push_back({Gesture::Down, at});
    gesture_.push_back({Gesture::Move, raised});
    gesture_.push_back({Gesture::Up, raised});
    Act();
}
