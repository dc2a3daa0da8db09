/*
 * Builds the Identity, LastMatches and Leaderboard answers as raw messages, field by field in a
 * fixed order. Each builder puts the tag first; the two lists then put a row count before their
 * rows, and the leaderboard ends with the asking player's own place and rating. The writer adds no
 * field names, so a changed order here would be read as wrong values.
 */
#pragma once

// The server's answers about lasting players, as tests send them.
#include <string>
#include <vector>

#include "protocol/NetDataWriter.h"
#include "protocol/NetworkTags.h"

// An empty `issued` means no new token, and the client keeps the one it has.
inline NetDataWriter IdentityAnswer(const std::string& issued, int rating, int deviation,
                                    int matches = 0, int wins = 0) {
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::Identity));
    (void)w.PutString(issued);
    w.PutInt(rating);
    w.PutInt(deviation);
    w.PutInt(matches);
    w.PutInt(wins);
    return w;
}

struct Played {
    std::string opponent;
    bool won;
    MatchEnd ending;
    int own;
    int other;
    int ratingAfter;
};

inline NetDataWriter LastMatchesAnswer(const std::vector<Played>& matches) {
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::LastMatches));
    w.PutInt(static_cast<std::int32_t>(matches.size()));
    for (const Played& m : matches) {
        (void)w.PutString(m.opponent);
        w.PutBool(m.won);
        w.PutInt(static_cast<std::int32_t>(m.ending));
        w.PutInt(m.own);
        w.PutInt(m.other);
        w.PutInt(m.ratingAfter);
    }
    return w;
}

struct Ranked {
    std::string name;
    int rating;
    int deviation;
    int matches;
};

// A `place` of 0 stands for a player who is not ranked yet.
inline NetDataWriter LeaderboardAnswer(const std::vector<Ranked>& rows, int place, int rating) {
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::Leaderboard));
    w.PutInt(static_cast<std::int32_t>(rows.size()));
    for (const Ranked& r : rows) {
        (void)w.PutString(r.name);
        w.PutInt(r.rating);
        w.PutInt(r.deviation);
        w.PutInt(r.matches);
    }
    w.PutInt(place);
    w.PutInt(rating);
    return w;
}
