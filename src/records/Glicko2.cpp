/*
 * Applies one rating period to a player. Update moves the ratings to the internal scale, sums over
 * the games, gets the new sigma from NewVolatility and converts the results back.
 */
#include "records/Glicko2.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// The weight of an opponent: 1 when phi is 0 and less as phi grows, so a result against an
// uncertain rating moves the player less.
double G(double phi) {
    return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi));
}

double Expected(double mu, double muOpponent, double phiOpponent) {
    return 1.0 / (1.0 + std::exp(-G(phiOpponent) * (mu - muOpponent)));
}

}  // namespace

Glicko2::Glicko2(double tau) : tau_(tau) {
    // Written as a negation so that NaN, which fails the comparison, is refused too.
    if (!(tau > 0.0) || !std::isfinite(tau)) {
        throw std::invalid_argument("Glicko-2 tau must be a positive number");
    }
}

Glicko2Rating Glicko2::Update(const Glicko2Rating& player,
                              std::span<const Glicko2Game> games) const {
    const double mu = (player.rating - 1500.0) / kScale;
    const double phi = player.deviation / kScale;
    const double sigma = player.volatility;
    // Without games inverseV would stay 0 and leave no finite v, so this case is answered first.
    if (games.empty()) {
        return {player.rating, kScale * std::sqrt(phi * phi + sigma * sigma), sigma};
    }
    double inverseV = 0.0;
    double improvement = 0.0;  // sum of g(phi_j) (s_j - E_j)
    for (const Glicko2Game& game : games) {
        const double muJ = (game.opponent.rating - 1500.0) / kScale;
        const double phiJ = game.opponent.deviation / kScale;
        const double g = G(phiJ);
        const double e = Expected(mu, muJ, phiJ);
        inverseV += g * g * e * (1.0 - e);
        improvement += g * (game.score - e);
    }
    const double v = 1.0 / inverseV;
    const double delta = v * improvement;
    const double newSigma = NewVolatility(phi, sigma, delta, v);
    const double phiStar = std::sqrt(phi * phi + newSigma * newSigma);
    const double newPhi = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    const double newMu = mu + newPhi * newPhi * improvement;
    return {kScale * newMu + 1500.0, kScale * newPhi, newSigma};
}

// Step 5 of the algorithm: the Illinois variant of regula falsi on f.
double Glicko2::NewVolatility(double phi, double sigma, double delta, double v) const {
    const double a = std::log(sigma * sigma);
    const double tau2 = tau_ * tau_;
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2.0 * d * d) - (x - a) / tau2;
    };
    // lo and hi must enclose the root of f. The first case takes the point where the first term of
    // f is zero; the other walks down from a in steps of tau until f is no longer negative.
    double lo = a;
    double hi = 0.0;
    if (delta * delta > phi * phi + v) {
        hi = std::log(delta * delta - phi * phi - v);
    } else {
        double k = 1.0;
        while (f(a - k * tau_) < 0.0) {
            k += 1.0;
        }
        hi = a - k * tau_;
    }
    double fLo = f(lo);
    double fHi = f(hi);
    while (std::fabs(hi - lo) > kEpsilon) {
        const double c = lo + (lo - hi) * fLo / (fHi - fLo);
        const double fC = f(c);
        // A sign change between hi and c moves lo to the old hi, so the root stays enclosed.
        // Otherwise lo stays, and halving its stored value pulls the next c towards it, so that
        // one end does not stay fixed for many rounds.
        if (fC * fHi <= 0.0) {
            lo = hi;
            fLo = fHi;
        } else {
            fLo /= 2.0;
        }
        hi = c;
        fHi = fC;
    }
    // x is the logarithm of sigma squared, so half of it gives sigma.
    return std::exp(lo / 2.0);
}
