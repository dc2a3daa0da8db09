#pragma once

#include <span>

// A player's strength on the Glicko-2 scale (Glickman, "Example of the Glicko-2 system").
struct Glicko2Rating {
    double rating = 1500.0;
    double deviation = 350.0;
    double volatility = 0.06;

    bool operator==(const Glicko2Rating&) const = default;
};

// One game of a rating period: the opponent's rating at the start of the period and the
// player's score (1 win, 0.5 draw, 0 loss).
struct Glicko2Game {
    Glicko2Rating opponent;
    double score = 0.0;
};

// The rating update of Glicko-2 for one rating period. Stateless apart from its constants.
class Glicko2 {
  public:
    static constexpr double kDefaultTau = 0.5;
    static constexpr double kScale = 173.7178;
    static constexpr double kEpsilon = 1e-6;

    // tau limits how fast the volatility may change (reasonable values 0.3 to 1.2).
    // Throws std::invalid_argument unless tau is a positive number.
    explicit Glicko2(double tau = kDefaultTau);

    // The player's rating after a period with `games`; with no games only the deviation grows.
    Glicko2Rating Update(const Glicko2Rating& player, std::span<const Glicko2Game> games) const;

    double Tau() const { return tau_; }

  private:
    double NewVolatility(double phi, double sigma, double delta, double v) const;

    double tau_;
};
