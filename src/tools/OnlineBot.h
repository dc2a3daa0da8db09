#pragma once

#include <deque>
#include <string>
#include <vector>

#include "online/GameClient.h"
#include "platform/Vec.h"
#include "tools/BotMind.h"

class Card;
class GameObject;
class HeadlessDriver;
class RandomSource;

// Plays the seat of a headless online client as a person would: it types its name and asks
// for matches, and at the table acts only through the pointer (taps on the piles and the hand)
// and the buttons. Its choices come from a computer player of the chosen level that mirrors
// the hand on the table.
class OnlineBot {
  public:
    OnlineBot(GameClient& client, HeadlessDriver& driver, int level, RandomSource& random,
              std::string name);

    // Call once before each frame step.
    void Act();

    // Ask for a new match whenever the client is back in the lobby (until cleared).
    bool wantMatch = true;
    // A paused bot does nothing (a player who walked away).
    bool paused = false;
    // Time of the bots' clock between Act calls, and the pause before each of its moves.
    float frameSeconds = 1.0f / 60.0f;
    float thinkSeconds = 0.0f;
    // After this many of its own moves the bot drops its connection once (0: never); the
    // client takes the seat back by itself.
    int dropAfter = 0;
    int movesMade = 0;
    bool dropped = false;

    struct MatchResult {
        bool won = false;
        int ownTotal = 0;
        int opponentTotal = 0;
    };

    // What the bot has seen.
    int matchesFinished = 0;  // matches that ended in GameOver (points, time-out, departure)
    int matchesWon = 0;
    int matchesAbandoned = 0;  // ended by ErrorMatch
    int roundsPlayed = 0;
    int disconnects = 0;
    // Closes this bot made, by kind (knock, "-10", Tolvena), and cards it laid off.
    int closes[3] = {0, 0, 0};
    int layoffs = 0;
    // Every match that ended in GameOver, from this seat.
    std::vector<MatchResult> results;

  private:
    void PlayTurn();
    void LayOff();
    bool TryClose();
    void Tap(Vec2 world);
    // Presses a table button as a move of its own.
    bool Move(CardTable::TableButton button);
    // Whether the bot has thought long enough for its next move.
    bool Thought();

    GameClient& client_;
    HeadlessDriver& driver_;
    BotMind mind_;
    std::string name_;
    std::deque<Vec2> taps_;
    float thought_ = 0.0f;
    GameClient::GameState lastState_ = GameClient::GameState::Disconnected;
};
