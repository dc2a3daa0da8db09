#pragma once

#include <deque>
#include <vector>

#include "cpu/CpuPlayer.h"
#include "platform/Vec.h"
#include "tools/BotMind.h"

class Card;
class HeadlessDriver;
class RandomSource;
class SceneController;

// Plays the human's seat of a headless match as a person would: it looks at the table and acts
// only through the pointer (taps on the piles and the hand, drags in the manual mode) and the
// buttons. Its choices come from a computer player of the chosen level that mirrors the human's
// hand and learns what the computer takes from the discard pile.
class AutoPlayer {
  public:
    AutoPlayer(SceneController& match, HeadlessDriver& driver, int level, RandomSource& random);

    // Call once before each frame step: continues a gesture under way, or decides the next
    // action when it is the human's move and nothing on the table moves.
    void Act();

    // Pointer actions taken so far, for tests.
    int Taps() const { return taps_; }
    // The cards it has seen the computer take from the discard pile and still hold.
    const CardList& KnownTakenByComputer() const { return mind_.Cpu().cardsTakenByPlayer; }

  private:
    enum class Gesture { Click, Down, Move, Up };
    struct Step {
        Gesture gesture;
        Vec2 at;
    };

    // What the table shows the player, as far as his choices depend on it.
    struct View {
        int state = -1;
        int turn = -1;
        bool throwPending = false;
        int throwsPlayer = 0;
        int throwsCpu = 0;
        CardList hand;
        std::size_t cpuHand = 0;
        std::size_t stock = 0;
        std::size_t pile = 0;
        const Card* pileTop = nullptr;
        bool operator==(const View&) const = default;
    };

    View Look() const;
    void PlayTurn();
    void LayOff();
    void TapAt(Vec2 world);
    void PlayCard(Card* card);
    void TrackCpuTake();
    void Offer(Card* card);
    void NewRound();

    SceneController& match_;
    HeadlessDriver& driver_;
    BotMind mind_;
    std::deque<Step> gesture_;

    // The table as seen at the last call; a change is acted on only once a frame step has shown
    // it (the buttons are set at the start of each step, before the input of that step).
    View seen_;
    // The card the computer was last offered on the pile (the deal's card or our discard), and
    // the stock's size then: a refill in between means the card went to the stock, not to it.
    Card* offered_ = nullptr;
    std::size_t stockAtOffer_ = 0;
    int seenCpuDiscards_ = -1;
    bool inRound_ = false;
    int taps_ = 0;
};
