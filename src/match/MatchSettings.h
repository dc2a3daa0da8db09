#pragma once

class PreferenceStore;

// The settings a match against the computer reads when its scene is created, after the
// readers' clamps. Defaults are those of an empty store.
struct MatchSettings {
    float timeTransition = 0.65f;  // 1.15 - "velocity"
    int cpuLevel = 1;              // trunc("difficulty" * 10), given to SetAIDifficulty
    int deckSize = 48;
    bool sound = true;
    bool sortByRank = true;
    bool sortBySuit = false;
    bool sortByManual = false;
    bool sortByMelds = true;
    bool colorPlayCards = true;
    int closeNumber = 5;
    int typeJoker = 2;
    int sixCardsValue = 1;

    // Reads every setting in the order the match reads them, with the clamps below.
    static MatchSettings Read(const PreferenceStore& store);

    // Raw stored values in, values the match uses out.
    static float TimeTransition(float velocity);
    static int CpuLevel(float difficulty);
    static int DeckSize(int stored);
    static int CloseNumber(float stored);
    static int TypeJoker(int stored);
    static int SixCards(int stored);
    // Applies the rank/suit rule: both 0 or both 1 order by rank.
    void SetOrdering(int rankValue, int suitValue, int freeValue);
};
