/*
 * Turns the raw numbers kept in the preference store into the values a match runs on. Read fetches
 * each key with a default and passes the number through its clamp, so an absent or out-of-range
 * entry still gives a usable setting. The clamps are static and touch no state; SetOrdering writes
 * to the object it is called on.
 */
#include "match/MatchSettings.h"

#include <cmath>

#include "frontend/SettingsKeys.h"
#include "platform/PreferenceStore.h"

namespace {

// Truncation toward zero that cannot overflow; values out of int range give `outside`.
int TruncOr(float value, int outside) {
    // Converting a float outside int's range is undefined, so the range is tested before the cast;
    // 2147483520 is the largest float below 2^31.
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
    // A higher velocity gives a shorter move: 0.5 gives 0.65 and 1.0 gives 0.15.
    return 1.15f - velocity;
}

int MatchSettings::CpuLevel(float difficulty) {
    // 5 plays Maestro; any other level number outside 0..3 plays Extreme.
    return TruncOr(difficulty * 10.0f, 4);
}

int MatchSettings::DeckSize(int stored) {
    return stored == 40 || stored == 48 ? stored : 48;
}

int MatchSettings::CloseNumber(float stored) {
    // 4.9 truncates to 4 and is kept; 2.9 truncates to 2 and falls back to 5, as does a value that
    // is not finite.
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
    // Set apart from the pair, so the manual order can be on together with sortByRank or
    // sortBySuit.
    sortByManual = freeValue == 1;
    if ((rankValue == 0 && suitValue == 0) || (rankValue == 1 && suitValue == 1)) {
        sortByRank = true;
        sortBySuit = false;
    }
}

MatchSettings MatchSettings::Read(const PreferenceStore& store) {
    namespace K = SettingsKeys;
    MatchSettings s;
    s.timeTransition = TimeTransition(store.GetFloat(K::Velocity, 0.5f));
    s.cpuLevel = CpuLevel(store.GetFloat(K::Difficulty, 0.1f));
    int storedDeck = store.GetInt(K::DeckSize, 48);
    s.sound = store.GetInt(K::Sound, 1) == 1;
    int rank = store.GetInt(K::RankValue, 1);
    int suit = store.GetInt(K::SuitValue, 0);
    int free = store.GetInt(K::FreeValue, 0);
    s.SetOrdering(rank, suit, free);
    s.sortByMelds = store.GetInt(K::MeldsValue, 1) == 1;
    s.colorPlayCards = store.GetInt(K::ColorValue, 1) == 1;
    s.deckSize = DeckSize(storedDeck);
    s.closeNumber = CloseNumber(store.GetFloat(K::CloseValue, 5.0f));
    s.typeJoker = TypeJoker(store.GetInt(K::TypeJoker, 2));
    s.sixCardsValue = SixCards(store.GetInt(K::SixCardsValue, 1));
    return s;
}
