#pragma once

#include <string>

class SceneController;

// Checks the invariants of a running match after a frame: every dealt card lies in exactly one
// of the four lists (stock, discard pile, the two hands), hands hold seven or eight cards while
// the round is played, and the match totals equal the sum of the round points since the match
// began. Used by tests and the simulator.
class MatchAudit {
  public:
    explicit MatchAudit(const SceneController& match);

    // Call from the controller's round-scored hook.
    void RoundScored();
    // An empty text when everything holds, else the first fault found.
    std::string Check();

    int Rounds() const { return rounds_; }

  private:
    const SceneController& match_;
    int basePlayer_;
    int baseCpu_;
    int sumPlayer_ = 0;
    int sumCpu_ = 0;
    int rounds_ = 0;
};
