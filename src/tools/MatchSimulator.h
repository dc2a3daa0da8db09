#pragma once

#include <array>
#include <cstdint>
#include <string>

// Plays whole matches of the computer against an automatic human player through the real
// "GameScene" controller on the headless backend, each match on a fresh engine and scene with its
// own in-memory settings store, so nothing of the player's own settings is read or written.
// A match's random sources are seeded from the run's seed and the match's number, and the seat
// that deals its first round alternates with that number, so the figures depend on the seed
// alone, whatever the number of threads.
class MatchSimulator {
  public:
    struct Options {
        int humanLevel = 4;  // SetAIDifficulty numbers: 0 Basic .. 4 Extreme
        int cpuLevel = 4;
        int matches = 100;
        int jobs = 1;
        std::uint64_t seed = 1;
        int deckSize = 48;
        int typeJoker = 2;
        int closeLimit = 5;
        int sixCards = 1;
        // Frame time of the headless engine. Everything in the match is timed by it, so a long
        // frame plays the same match in fewer steps.
        float frameTime = 0.1f;
        // A match still running after this many frames is abandoned and counted apart.
        long maxFramesPerMatch = 200000;
        // Checks the table's invariants after every frame (slower).
        bool audit = false;
        // The human's seat arranges its hand by hand and discards by dragging.
        bool manualOrder = false;
    };

    enum Side { Human = 0, Cpu = 1 };

    struct Result {
        int matches = 0;
        std::array<int, 2> wins{};
        int abandoned = 0;
        long rounds = 0;
        int minRounds = 0;
        int maxRounds = 0;
        // closes[side][kind], kind in MatchRules::CloseGameType order (knock, -10, Tolvena).
        std::array<std::array<long, 3>, 2> closes{};
        // Rounds in which the side took fewer points than the other (a tie counts for neither).
        std::array<long, 2> roundsWon{};
        // Sum of the side's round points over every round.
        std::array<long, 2> roundPoints{};
        // Matches whose first round the human's seat dealt (the computer's seat moved first).
        int humanDealtFirst = 0;
        long frames = 0;
        // Timing: the only figure that depends on the machine and the threads.
        double seconds = 0.0;
        // The first invariant that failed (audit only), empty when none did, and the number of
        // the match in which it failed.
        std::string fault;
        int faultMatch = -1;

        double MatchesPerSecond() const { return seconds > 0 ? matches / seconds : 0.0; }
        double RoundsPerMatch() const { return matches > 0 ? double(rounds) / matches : 0.0; }
        double MeanRoundPoints(int side) const {
            return rounds > 0 ? double(roundPoints[static_cast<std::size_t>(side)]) / rounds : 0.0;
        }
    };

    static Result Run(const Options& options);
};
