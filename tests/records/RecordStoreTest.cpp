// The record store against a real SQLite file and a real PostgreSQL: the same tests for both.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>
#include <vector>

#include "StoreBackends.h"

namespace {

template <class Backend>
class RecordStoreTest : public StoreTest<Backend> {};
TYPED_TEST_SUITE(RecordStoreTest, StoreBackends, BackendNames);

TYPED_TEST(RecordStoreTest, NameBelongsToOneToken) {
    auto store = this->Open();
    const TokenHash ana = IdentityToken::Hash(IdentityToken::Generate());
    const TokenHash other = IdentityToken::Hash(IdentityToken::Generate());
    const NameClaim first = store->ClaimName(ana, "Ana");
    ASSERT_TRUE(first.Accepted());
    // The same token again: the same player.
    EXPECT_EQ(store->ClaimName(ana, "Ana").player, first.player);
    const NameClaim refused = store->ClaimName(other, "Ana");
    EXPECT_EQ(refused.refusal, NameRefusal::Taken);
    EXPECT_FALSE(refused.reason.empty());
    EXPECT_FALSE(store->FindPlayer(other).has_value());
    // Names are exact text.
    EXPECT_TRUE(store->ClaimName(other, "ana").Accepted());
    EXPECT_TRUE(store->IsNameHeld("Ana"));
    // A new name frees the old one.
    EXPECT_EQ(store->ClaimName(ana, "Ana María").player, first.player);
    EXPECT_EQ(store->GetPlayer(first.player)->name, "Ana María");
    EXPECT_FALSE(store->IsNameHeld("Ana"));
    EXPECT_TRUE(store->IsNameHeld("Ana María"));
    const NameClaim freed = store->ClaimName(IdentityToken::Hash(IdentityToken::Generate()), "Ana");
    EXPECT_TRUE(freed.Accepted());
    EXPECT_NE(freed.player, first.player);
    // Nor may the renamed player take a name someone holds.
    EXPECT_EQ(store->ClaimName(ana, "ana").refusal, NameRefusal::Taken);
    EXPECT_EQ(store->FindPlayer(ana)->name, "Ana María");
}

// Two store objects (two processes) giving out the same names at once: each name goes to one
// token only.
TYPED_TEST(RecordStoreTest, NamesClaimedAtOnceGoToOneTokenEach) {
    this->Open();  // migrated before the race
    constexpr int kNames = 30;
    std::array<std::vector<NameClaim>, 2> claims;
    auto claim = [&](std::size_t writer) {
        auto store = this->Open();
        for (int i = 0; i < kNames; ++i) {
            claims[writer].push_back(store->ClaimName(
                IdentityToken::Hash(IdentityToken::Generate()), "N" + std::to_string(i)));
        }
    };
    std::thread one(claim, 0);
    std::thread two(claim, 1);
    one.join();
    two.join();
    for (int i = 0; i < kNames; ++i) {
        const NameClaim& a = claims[0][static_cast<std::size_t>(i)];
        const NameClaim& b = claims[1][static_cast<std::size_t>(i)];
        EXPECT_NE(a.Accepted(), b.Accepted()) << "N" << i;
        EXPECT_EQ((a.Accepted() ? b : a).refusal, NameRefusal::Taken) << "N" << i;
    }
}

TYPED_TEST(RecordStoreTest, RefusesEmptyAndOverlongNames) {
    auto store = this->Open();
    const TokenHash token = IdentityToken::Hash(IdentityToken::Generate());
    EXPECT_EQ(store->ClaimName(token, "").refusal, NameRefusal::Invalid);
    EXPECT_EQ(store->ClaimName(token, std::string(65, 'x')).refusal, NameRefusal::Invalid);
    EXPECT_TRUE(store->ClaimName(token, std::string(64, 'x')).Accepted());
}

// Each match is one rating period for both players, from their ratings before it.
TYPED_TEST(RecordStoreTest, RatingsFollowAKnownSequenceOfResults) {
    auto store = this->Open();
    const PlayerId a = NewPlayer(*store, "A");
    const PlayerId b = NewPlayer(*store, "B");
    const PlayerId c = NewPlayer(*store, "C");
    struct Game {
        PlayerId first, second;
        MatchResult result;
    };
    const Game games[] = {{a, b, MatchResult::FirstWon},
                          {c, a, MatchResult::SecondWon},
                          {b, c, MatchResult::Draw},
                          {a, b, MatchResult::SecondWon},
                          {c, b, MatchResult::FirstWon}};
    std::map<PlayerId, Glicko2Rating> expected;
    const Glicko2 glicko;
    int number = 0;
    for (const Game& g : games) {
        const auto after = RateMatch(glicko, {expected[g.first], expected[g.second]}, g.result);
        expected[g.first] = after[0];
        expected[g.second] = after[1];
        EXPECT_EQ(
            store->RecordMatch(Match("m" + std::to_string(++number), g.first, g.second, g.result)),
            RecordOutcome::Recorded);
    }
    // After the first match: the published values for two new players, one win.
    const StoredMatch first = store->LastMatches(a, 10).back();
    EXPECT_NEAR(first.after[0].rating, 1662.31, 0.01);
    EXPECT_NEAR(first.after[0].deviation, 290.32, 0.01);
    EXPECT_NEAR(first.after[1].rating, 1337.69, 0.01);
    for (const auto& [id, rating] : expected) {
        const PlayerRecord player = *store->GetPlayer(id);
        EXPECT_NEAR(player.rating.rating, rating.rating, 1e-9) << player.name;
        EXPECT_NEAR(player.rating.deviation, rating.deviation, 1e-9) << player.name;
        EXPECT_NEAR(player.rating.volatility, rating.volatility, 1e-12) << player.name;
    }
    EXPECT_EQ(store->GetPlayer(a)->matches, 3);
    EXPECT_EQ(store->GetPlayer(a)->wins, 2);
    EXPECT_EQ(store->GetPlayer(b)->wins, 1);  // the draw counts for neither
    EXPECT_EQ(store->GetPlayer(c)->wins, 1);
}

TYPED_TEST(RecordStoreTest, MatchIsStoredWholeAndListedLatestFirst) {
    auto store = this->Open();
    const PlayerId a = NewPlayer(*store, "Ana");
    const PlayerId b = NewPlayer(*store, "Beto");
    MatchRecord first = Match("first", a, b, MatchResult::SecondWon, MatchEnding::Departure);
    first.rounds.push_back({{4, 0}, std::nullopt, -1, ""});
    MatchRecord second = Match("second", b, a, MatchResult::FirstWon, MatchEnding::Violation);
    second.endedAt = first.endedAt + 60;
    second.rounds.clear();
    MatchRecord third = Match("third", a, b, MatchResult::FirstWon, MatchEnding::Concession);
    third.endedAt = second.endedAt;  // the same second: the later one is listed first
    for (const MatchRecord* m : {&first, &second, &third}) {
        ASSERT_EQ(store->RecordMatch(*m), RecordOutcome::Recorded);
    }
    const auto listed = store->LastMatches(a, 10);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].record, third);
    EXPECT_EQ(listed[1].record, second);
    EXPECT_EQ(listed[2].record, first);
    EXPECT_EQ(listed[2].names, (std::array<std::string, 2>{"Ana", "Beto"}));
    EXPECT_EQ(listed[1].names, (std::array<std::string, 2>{"Beto", "Ana"}));
    // Each match starts from the ratings the one before left.
    EXPECT_EQ(listed[1].before[1], listed[2].after[0]);
    EXPECT_EQ(listed[0].before[0], listed[1].after[1]);
    EXPECT_EQ(listed[0].after[0], store->GetPlayer(a)->rating);
    EXPECT_EQ(store->LastMatches(a, 2).size(), 2u);
    EXPECT_EQ(store->LastMatches(b, 1)[0].record.id, "third");
    EXPECT_TRUE(store->LastMatches(a, 0).empty());
    EXPECT_TRUE(store->LastMatches(a + b + 100, 5).empty());
}

TYPED_TEST(RecordStoreTest, AMatchWrittenAgainChangesNothing) {
    auto store = this->Open();
    const PlayerId a = NewPlayer(*store, "A");
    const PlayerId b = NewPlayer(*store, "B");
    const MatchRecord match = Match("once", a, b, MatchResult::FirstWon);
    ASSERT_EQ(store->RecordMatch(match), RecordOutcome::Recorded);
    const PlayerRecord before = *store->GetPlayer(a);
    EXPECT_EQ(store->RecordMatch(match), RecordOutcome::AlreadyRecorded);
    // Even with other contents, the id decides.
    EXPECT_EQ(store->RecordMatch(Match("once", a, b, MatchResult::SecondWon)),
              RecordOutcome::AlreadyRecorded);
    const PlayerRecord after = *store->GetPlayer(a);
    EXPECT_EQ(after.rating, before.rating);
    EXPECT_EQ(after.matches, 1);
    EXPECT_EQ(store->LastMatches(a, 10).size(), 1u);
}

TYPED_TEST(RecordStoreTest, RejectsBadMatchesWithoutWritingAnything) {
    auto store = this->Open();
    const PlayerId a = NewPlayer(*store, "A");
    const PlayerId b = NewPlayer(*store, "B");
    auto with = [&](auto change) {
        MatchRecord m = Match("bad", a, b, MatchResult::FirstWon);
        change(m);
        return m;
    };
    const MatchRecord bad[] = {
        with([](MatchRecord& m) { m.id = ""; }),
        with([](MatchRecord& m) { m.id = "x'; DROP TABLE players; --"; }),
        with([](MatchRecord& m) { m.id = std::string(65, 'a'); }),
        with([&](MatchRecord& m) {
            m.players = {a, a};
        }),
        with([&](MatchRecord& m) {
            m.players = {a, 0};
        }),
        with([&](MatchRecord& m) {
            m.players = {a, a + b + 100};
        }),  // unknown player
        with([](MatchRecord& m) { m.rounds[0].deckCommitment = "ABCD"; }),
        with([](MatchRecord& m) { m.rounds[0].deckCommitment = "abc"; }),
        with([](MatchRecord& m) { m.rounds[0].closer = -1; }),
        with([](MatchRecord& m) { m.rounds[0].close.reset(); }),
        with([](MatchRecord& m) { m.rounds[0].closer = 2; }),
        with([](MatchRecord& m) { m.rounds[1].points[0] = 10001; }),
    };
    for (const MatchRecord& m : bad) {
        try {
            store->RecordMatch(m);
            ADD_FAILURE() << "accepted match '" << m.id << "'";
        } catch (const RecordStoreError& e) {
            EXPECT_EQ(e.GetKind(), RecordStoreError::Kind::Rejected) << e.what();
        }
    }
    EXPECT_EQ(store->GetPlayer(a)->matches, 0);
    EXPECT_EQ(store->GetPlayer(a)->rating, Glicko2Rating{});
    EXPECT_TRUE(store->LastMatches(a, 10).empty());
    EXPECT_EQ(store->RecordMatch(Match("good", a, b, MatchResult::FirstWon)),
              RecordOutcome::Recorded);
}

TYPED_TEST(RecordStoreTest, LeaderboardRanksPlayersWhoHavePlayed) {
    auto store = this->Open();
    std::vector<PlayerId> ids;
    for (const char* name : {"P1", "P2", "P3", "P4", "P5"}) {
        ids.push_back(NewPlayer(*store, name));
    }
    NewPlayer(*store, "Idle");
    // P1 beats P2; P3 beats P4; P5 beats P1. P2 and P4 then have the same rating.
    store->RecordMatch(Match("a", ids[0], ids[1], MatchResult::FirstWon));
    store->RecordMatch(Match("b", ids[2], ids[3], MatchResult::FirstWon));
    store->RecordMatch(Match("c", ids[4], ids[0], MatchResult::FirstWon));
    const auto board = store->Leaderboard(20);
    ASSERT_EQ(board.size(), 5u);  // not the player who never played
    for (std::size_t i = 1; i < board.size(); ++i) {
        EXPECT_GE(board[i - 1].player.rating.rating, board[i].player.rating.rating);
    }
    EXPECT_EQ(board[0].player.name, "P5");
    EXPECT_EQ(board[0].place, 1);
    EXPECT_EQ(board[1].player.name, "P3");
    EXPECT_EQ(board[1].place, 2);
    const auto top2 = store->Leaderboard(2);
    ASSERT_EQ(top2.size(), 2u);
    EXPECT_EQ(top2[1].player.id, board[1].player.id);
    // Places of players outside the top, and of equal ratings.
    std::map<std::string, int> places;
    for (const LeaderboardEntry& entry : board) {
        places[entry.player.name] = entry.place;
        EXPECT_EQ(store->PlaceOf(entry.player.id)->place, entry.place) << entry.player.name;
    }
    EXPECT_EQ(places["P1"], 3);
    EXPECT_EQ(places["P2"], 4);
    EXPECT_EQ(places["P4"], 4);
    EXPECT_FALSE(store->PlaceOf(ids.back() + 1).has_value());
    EXPECT_TRUE(store->Leaderboard(0).empty());
}

TYPED_TEST(RecordStoreTest, ReopenKeepsEveryPlayerRatingAndMatch) {
    const TokenHash ana = IdentityToken::Hash(IdentityToken::Generate());
    PlayerId a = 0;
    PlayerId b = 0;
    std::vector<StoredMatch> before;
    {
        auto store = this->Open();
        EXPECT_EQ(store->SchemaVersion(), RecordStore::kSchemaVersion);
        a = store->ClaimName(ana, "Ana").player;
        b = NewPlayer(*store, "Beto");
        store->RecordMatch(Match("m1", a, b, MatchResult::FirstWon));
        store->RecordMatch(Match("m2", b, a, MatchResult::FirstWon, MatchEnding::Time));
        before = store->LastMatches(a, 10);
    }
    // Opening again runs no migration twice and finds everything.
    auto store = this->Open();
    EXPECT_EQ(store->SchemaVersion(), RecordStore::kSchemaVersion);
    EXPECT_EQ(store->FindPlayer(ana)->id, a);
    EXPECT_EQ(store->ClaimName(IdentityToken::Hash(IdentityToken::Generate()), "Ana").refusal,
              NameRefusal::Taken);
    const auto after = store->LastMatches(a, 10);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].record, before[i].record);
        EXPECT_EQ(after[i].after, before[i].after);
    }
    EXPECT_EQ(store->GetPlayer(b)->rating, before[0].after[0]);
    EXPECT_EQ(store->GetPlayer(a)->matches, 2);
    EXPECT_EQ(store->RecordMatch(Match("m1", a, b, MatchResult::FirstWon)),
              RecordOutcome::AlreadyRecorded);
}

// Two store objects on one database, as two server processes would be, writing at once: no
// rating update is lost. Each player's matches must form one unbroken chain of ratings, every
// match starting from the rating the one before left.
TYPED_TEST(RecordStoreTest, TwoWritersAtOnceKeepRatingsConsistent) {
    auto setup = this->Open();
    std::vector<PlayerId> ids;
    for (int i = 0; i < 4; ++i) {
        ids.push_back(NewPlayer(*setup, "W" + std::to_string(i)));
    }
    constexpr int kPerWriter = 40;
    auto write = [&](int writer) {
        auto store = this->Open();
        for (int i = 0; i < kPerWriter; ++i) {
            const PlayerId first = ids[static_cast<std::size_t>((i + writer) % 4)];
            const PlayerId second = ids[static_cast<std::size_t>((i + writer + 1 + i % 2) % 4)];
            store->RecordMatch(Match("w" + std::to_string(writer) + "-" + std::to_string(i), first,
                                     second,
                                     i % 3 == 0 ? MatchResult::SecondWon : MatchResult::FirstWon));
            // Both writers also write the same shared matches.
            store->RecordMatch(
                Match("shared-" + std::to_string(i), ids[0], ids[3], MatchResult::FirstWon));
        }
    };
    std::thread one(write, 0);
    std::thread two(write, 1);
    one.join();
    two.join();
    int total = 0;
    for (const PlayerId id : ids) {
        const PlayerRecord player = *setup->GetPlayer(id);
        const auto matches = setup->LastMatches(id, 1000);
        EXPECT_EQ(player.matches, static_cast<int>(matches.size()));
        total += player.matches;
        std::vector<std::pair<Glicko2Rating, Glicko2Rating>> steps;
        for (const StoredMatch& m : matches) {
            const int seat = m.record.players[0] == id ? 0 : 1;
            steps.emplace_back(m.before[seat], m.after[seat]);
        }
        // Follow the chain from a new player's rating.
        Glicko2Rating at;
        const std::size_t count = steps.size();
        for (std::size_t n = 0; n < count; ++n) {
            auto found = std::find_if(steps.begin(), steps.end(),
                                      [&](const auto& step) { return step.first == at; });
            ASSERT_NE(found, steps.end()) << player.name << ": the chain breaks after " << n;
            at = found->second;
            steps.erase(found);
        }
        EXPECT_EQ(at, player.rating) << player.name;
    }
    EXPECT_EQ(total, 2 * (2 * kPerWriter + kPerWriter));
}

}  // namespace
