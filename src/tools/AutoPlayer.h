#pragma once

#include <deque>
#include <vector>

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

  private:
    enum class Gesture { Click, Down, Move, Up };
    struct Step {
        Gesture gesture;
        Vec2 at;
    };

    void PlayTurn();
    void LayOff();
    void TapAt(Vec2 world);
    void PlayCard(Card* card);
    void TrackCpuTake();
    void NewRound();

    SceneController& match_;
    HeadlessDriver& driver_;
    BotMind mind_;
    std::deque<Step> gesture_;

    // The discard the computer may take: the card and the pile size right after it.
    Card* lastDiscard_ = nullptr;
    std::size_t pileAfterDiscard_ = 0;
    int seenCpuDiscards_ = -1;
    bool inRound_ = false;
    int taps_ = 0;
};
