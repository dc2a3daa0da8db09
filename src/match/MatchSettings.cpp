#include "match/MatchSettings.h"

#include <cmath>

namespace {

// Truncation toward zero that cannot overflow; values out of int range give `outside`.
int TruncOr(float value, int outside) {
    if (!std::isfinite(value) || value >= 2147483520.0f || value <= -2147483520.0f) {
        return outside;
    }
    return static_cast<int>(value);
}

}  // namespace

float MatchSettings::TimeTransition(float velocity) {
    // A stored value that is not a number would keep every card moving for ever.
    if (!std::isfinite(velocity)) {
        velocity = 0.5f;
    }
    return 1.15f - velocity;
}

int MatchSettings::CpuLevel(float difficulty) {
    // Any level number other than 0..3 plays Extreme.
    return TruncOr(difficulty * 10.0f, 4);
}

int MatchSettings::DeckSize(int stored) {
    return stored == 40 || stored == 48 ? stored : 48;
}

int MatchSettings::CloseNumber(float stored) {
    int value = TruncOr(stored, 5);
    return value >= 3 && value <= 5 ? value : 5;
}

int MatchSettings::TypeJoker(int stored) {
    return stored == 0 || stored == 1 ? stored : 2;
}

int MatchSettings::SixCards(int stored) {
    return stored != 0 ? 1 : 0;
}

void MatchSettings::SetOrdering(int rankValue, int suitValue, int freeValue) {
    sortByRank = rankValue == 1;
    sortBySuit = suitValue == 1;
    sortByManual = freeValue == 1;
    if ((rankValue == 0 && suitValue == 0) || (rankValue == 1 && suitValue == 1)) {
        sortByRank = true;
        sortBySuit = false;
    }
}
