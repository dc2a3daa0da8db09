/*
 * Drives one online seat by turning the client's state into at most one step per Act call. Act
 * books state changes first, then sends a waiting tap, then waits for animations, and only after
 * that chooses by state. PlayTurn and LayOff ask mind_ what to do and carry it out through Tap or
 * Move, which both count a move and restart the thinking pause.
 */
#include "tools/OnlineBot.h"

#include "backends/headless/HeadlessDriver.h"
#include "cards/Card.h"
#include "cards/Constants.h"
#include "platform/GameObject.h"

namespace {

constexpr std::size_t HANDSIZE = Constants::HANDSIZE;
using TableButton = CardTable::TableButton;
using GS = GameClient::GameState;

}  // namespace

OnlineBot::OnlineBot(GameClient& client, HeadlessDriver& driver, int level, RandomSource& random,
                     std::string name)
    : client_(client),
      driver_(driver),
      mind_(random, level, client.CloseLimit(), client.SixCardsRule()),
      name_(std::move(name)) {}

void OnlineBot::Act() {
    if (paused) {
        return;
    }
    const GS state = client_.State();
    // Counters rise on a change of state, not on each frame spent in it. lastState_ starts as
    // Disconnected, so a client that has not connected yet is not counted as a disconnect.
    if (state != lastState_) {
        if (state == GS::Disconnected) {
            ++disconnects;
        }
        if (state == GS::RoundEnd) {
            ++roundsPlayed;
        }
        // Leaving either kind of match end clears the mind before the next match.
        if (lastState_ == GS::GameOver || lastState_ == GS::ErrorMatch) {
            mind_.Reset();
        }
        lastState_ = state;
    }
    if (!taps_.empty()) {
        const Vec2 at = taps_.front();
        taps_.pop_front();
        driver_.PointerDown(at);
        driver_.PointerUp(at);
        return;
    }
    if (client_.CheckAnimations()) {
        return;
    }
    // movesMade keeps growing past dropAfter, so dropped is what limits this to one drop.
    if (dropAfter > 0 && !dropped && movesMade >= dropAfter && state == GS::Playing) {
        dropped = true;
        client_.DropConnection();
        return;
    }
    switch (state) {
        case GS::FindMatch:
            if (wantMatch) {
                driver_.SetText("inputField", name_);
                driver_.Click("findMatchButton");
            }
            break;
        case GS::Playing:
            if (client_.Turn() == GameClient::TurnGame::SinglePlayer && Thought()) {
                PlayTurn();
            }
            break;
        case GS::LayOff:
            if (Thought()) {
                LayOff();
            }
            break;
        case GS::RoundEnd:
            // Pressed directly and not through Move, so it adds nothing to movesMade and needs no
            // thinking pause.
            client_.Press(TableButton::Continue);
            break;
        case GS::GameOver:
            // The result is booked in the same call that presses Continue, so nothing is counted
            // while the button is still hidden.
            if (client_.Shows(TableButton::Continue)) {
                ++matchesFinished;
                if (client_.Winner() == GameClient::TurnGame::SinglePlayer) {
                    ++matchesWon;
                }
                results.push_back({client_.Winner() == GameClient::TurnGame::SinglePlayer,
                                   client_.PlayerHand().totalPoints,
                                   client_.RivalHand().totalPoints});
                client_.Press(TableButton::Continue);
            }
            break;
        case GS::TotalMatches:
            client_.Press(TableButton::Continue);
            break;
        case GS::ErrorMatch:
            if (client_.Shows(TableButton::Continue)) {
                ++matchesAbandoned;
                client_.Press(TableButton::Continue);
            }
            break;
        default:
            break;
    }
}

// The kind is also the index into closes: 2 for RunColor, 1 for MenosDiez, 0 for Knock. A close
// counts only if the client accepted the press.
bool OnlineBot::TryClose() {
    // A "-10" or a Tolvena is always taken; a knock when the computer player would knock.
    for (int kind : {2, 1}) {
        if (Move(kind == 2 ? TableButton::RunColor : TableButton::MenosDiez)) {
            ++closes[kind];
            return true;
        }
    }
    // Move stands last because it really presses the button; the tests before it must pass first.
    if (client_.Shows(TableButton::Knock) && mind_.Cpu().CpuCanClose() &&
        Move(TableButton::Knock)) {
        ++closes[0];
        return true;
    }
    return false;
}

// The hand's size tells which half of the turn is due: HANDSIZE means draw, one more means
// discard. Each call does one half, and the next waits for its own pause. The hand is mirrored
// first because TryClose relies on the mind's view of it.
void OnlineBot::PlayTurn() {
    const std::size_t n = client_.PlayerHand().handPlayer.size();
    mind_.MirrorHand(client_.PlayerHand().handPlayer);
    if (TryClose()) {
        return;
    }
    if (n == HANDSIZE) {
        const bool wantsPile = mind_.WantsPile(client_.PlayerHand().handPlayer, client_.Pile(),
                                               client_.PlayerDiscards(), client_.RivalDiscards());
        if (wantsPile && !client_.Pile().empty()) {
            Tap(client_.Pile().back()->Object()->position.xy());
        } else if (client_.Shows(TableButton::Shuffle)) {
            Move(TableButton::Shuffle);
        } else if (!client_.Stock().empty()) {
            Tap(client_.Stock().front()->Object()->position.xy());
        }
        return;
    }
    if (n == HANDSIZE + 1) {
        Card* t = mind_.Discard(client_.Pile(), client_.RivalHand().totalPoints);
        // Without a choice from the mind the last card goes, so the turn cannot stall.
        if (t == nullptr) {
            t = client_.PlayerHand().handPlayer.back();
        }
        Tap(PointOnCard(t, client_.PlayerHand().handPlayer));
    }
}

void OnlineBot::LayOff() {
    if (!client_.Shows(TableButton::Continue)) {
        return;
    }
    // Cards are laid off only when the rival closed. One card is tapped per call, and Continue is
    // pressed once the mind offers no more.
    if (client_.Closer() == GameClient::TurnGame::MachinePlayer) {
        Card* card = mind_.NextLayOff(client_.PlayerHand());
        if (mind_.CardWentOver()) {
            ++layoffs;
        }
        if (card != nullptr) {
            Tap(PointOnCard(card, client_.PlayerHand().handPlayer));
            return;
        }
    }
    mind_.EndLayOff();
    client_.Press(TableButton::Continue);
}

// With frameSeconds 0.25 and thinkSeconds 0.5, two calls return false and the third returns true.
// Time adds up only in calls that get here, so the rival's turn and running animations do not
// shorten the pause.
bool OnlineBot::Thought() {
    if (thought_ < thinkSeconds) {
        thought_ += frameSeconds;
        return false;
    }
    return true;
}

// A refused press leaves the move count and the pause as they were.
bool OnlineBot::Move(CardTable::TableButton button) {
    if (!client_.Press(button)) {
        return false;
    }
    ++movesMade;
    thought_ = 0.0f;
    return true;
}

void OnlineBot::Tap(Vec2 world) {
    ++movesMade;
    thought_ = 0.0f;
    taps_.push_back(world);
    // Sends the tap at once: the queue is no longer empty, so this inner Act returns after the
    // pointer events and does not reach the state switch again.
    Act();
}
