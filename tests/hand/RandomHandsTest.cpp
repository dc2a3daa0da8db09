/*
 * Evaluates thousands of generated hands and compares each result with a slower, plainly written
 * reference. CheckHand does the work: it evaluates a hand, rebuilds the expected groups with
 * ReferenceGroups and the expected plays with ReferencePlays, picks the best play itself and then
 * checks the closing flags, the leftover cards and the sorting. The tests supply the hands, one
 * from full decks and one from a pool dense in melds. One Player is reused across the hands of a
 * deck, so results left over from an earlier evaluation would be noticed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "hand/HandTestSupport.h"

namespace {

// Plays as FindPlays forms them, written out with the list operations and CalculateStats.
std::vector<PlayCards> ReferencePlays(const Player& p) {
    std::vector<PlayCards> plays;
    const std::size_t m = p.multiList.size();
    // The order matters as much as the content, since CheckHand compares play by play. For each
    // group i come the plays with every fitting partner j, then the play of i alone.
    for (std::size_t i = 0; i < m; ++i) {
        if (p.multiList[i].size() < 3) {
            continue;
        }
        // j runs over all groups, not just later ones, so a fitting pair appears both as {i, j}
        // and as {j, i}.
        for (std::size_t j = 0; j < m; ++j) {
            if (j == i || p.multiList[j].size() < 3 ||
                !Player::CompleteDifferentLists(p.multiList[i], p.multiList[j])) {
                continue;
            }
            PlayCards play(p.handPoints);
            play.melds.push_back(static_cast<int>(i));
            play.melds.push_back(static_cast<int>(j));
            // Further melds are taken greedily and only from behind j. play.melds grows on the
            // way, so each candidate is tested against all melds already chosen.
            for (std::size_t k = j + 1; k < m; ++k) {
                if (p.multiList[k].size() >= 3 && p.MeldCanCombine(play.melds, p.multiList[k])) {
                    play.melds.push_back(static_cast<int>(k));
                }
            }
            play.CalculateStats(p.multiList, p.handPlayerAux, p.handPoints);
            plays.push_back(play);
        }
        PlayCards single(p.handPoints);
        single.melds.push_back(static_cast<int>(i));
        single.CalculateStats(p.multiList, p.handPlayerAux, p.handPoints);
        plays.push_back(single);
    }
    return plays;
}

// The candidate groups written out card by card with the hand's own helpers.
std::vector<CardList> ReferenceGroups(const Player& p) {
    const CardList& h = p.handPlayerAux;
    const std::size_t n = h.size();
    std::vector<int> jokers = p.FindJokersInHand();
    std::vector<CardList> groups;
    // Written as a + 1 < n because n - 1 would wrap around to a huge unsigned number for an empty
    // hand.
    for (std::size_t a = 0; a + 1 < n; ++a) {
        if (h[a]->IsJoker()) {
            continue;
        }
        for (std::size_t q = a + 1; q < n; ++q) {
            if (h[q]->IsJoker() || !Player::SetCards(h[a], h[q])) {
                continue;
            }
            CardList l{h[a], h[q]};
            groups.push_back(l);
            if (!jokers.empty()) {
                // m gathers the jokers while the other group holds just one of them. For 5C 5E
                // with 1J and 2J this gives 1J, 1J again, 2J, and then 1J with 2J.
                CardList m{h[a], h[q]};
                for (int j : jokers) {
                    groups.push_back({h[a], h[q], h[static_cast<std::size_t>(j)]});
                    m.push_back(h[static_cast<std::size_t>(j)]);
                    groups.push_back(m);
                }
            }
            // l keeps growing, so four equal cards A B C D give A B C and A B C D from the pair A
            // B, but not A B D.
            for (std::size_t r = q + 1; r < n; ++r) {
                if (h[r]->IsJoker() || h[r]->Value != h[q]->Value) {
                    continue;
                }
                l.push_back(h[r]);
                groups.push_back(l);
                CardList m = l;
                for (int j : jokers) {
                    m.push_back(h[static_cast<std::size_t>(j)]);
                    groups.push_back(m);
                }
            }
        }
        for (std::size_t q = a + 1; q < n; ++q) {
            if (h[q]->IsJoker() || !Player::RunCards(h[a], h[q])) {
                continue;
            }
            CardList l{h[a], h[q]};
            groups.push_back(l);
            // The hand is sorted, so one pass finds the rest of the run, and each longer stage is
            // recorded as its own group.
            for (std::size_t r = q + 1; r < n; ++r) {
                if (Player::RunCards(l.back(), h[r])) {
                    l.push_back(h[r]);
                    groups.push_back(l);
                }
            }
        }
    }
    // One round for each joker still in the list: with 1J and 2J the first round places both in
    // that order, the second places 2J alone.
    while (!jokers.empty()) {
        const std::size_t k = jokers.size();
        for (Card* start : h) {
            if (start->IsJoker()) {
                continue;
            }
            CardList l{start};
            std::size_t placed = 0;
            while (true) {
                // Natural cards go first; a joker is spent only when the hand has no fitting card.
                // The suit is taken from the first card because the last one may be a joker.
                if (Card* c = p.FindNextRunCard(l, start->Suit)) {
                    l.push_back(c);
                    groups.push_back(l);
                    continue;
                }
                l.push_back(h[static_cast<std::size_t>(jokers[placed])]);
                groups.push_back(l);
                if (++placed == k) {
                    // The last joker may have closed a gap, so the run still has to pick up the
                    // natural cards above it. With 3O 5O and one joker, this step adds 5O.
                    while (Card* c = p.FindNextRunCard(l, start->Suit)) {
                        l.push_back(c);
                        groups.push_back(l);
                    }
                    break;
                }
            }
        }
        jokers.erase(jokers.begin());
    }
    return groups;
}

// A group is a set (naturals of one value) or a run (first card natural, then each card one
// value higher, jokers standing in).
bool IsSetOrRun(CardView g) {
    std::vector<const Card*> naturals;
    for (const Card* c : g) {
        if (!c->IsJoker()) {
            naturals.push_back(c);
        }
    }
    if (naturals.empty()) {
        return false;
    }
    // One natural card with jokers also passes here, so [5O 1J 2J] is accepted as a set without
    // looking at the run rule.
    const bool set = std::all_of(naturals.begin(), naturals.end(),
                                 [&](const Card* c) { return c->Value == naturals[0]->Value; });
    if (set) {
        return true;
    }
    if (g[0]->IsJoker()) {
        return false;
    }
    // v is the value the current place stands for, and it rises over jokers too. In [3O 1J 5O] the
    // joker takes 4, so 5O is expected next and fits.
    int v = g[0]->Value;
    for (std::size_t i = 1; i < g.size(); ++i) {
        ++v;
        if (!g[i]->IsJoker() && (g[i]->Value != v || g[i]->Suit != g[0]->Suit)) {
            return false;
        }
    }
    return true;
}

bool ContainsGroup(const GroupList& groups, const CardList& wanted) {
    return std::find(groups.begin(), groups.end(), CardGroup(wanted)) != groups.end();
}

// `p` evaluates one hand after another, as in a match: nothing of the previous evaluation
// may show in the next.
void CheckHand(Player& p, const CardList& hand, std::uint64_t seed) {
    p.CloseLimitNumber = 5;
    // Even seeds allow closing with any number of melded cards, odd seeds ask for at least six.
    p.SixCardsLimit = static_cast<int>(seed % 2);
    p.handPlayer = hand;
    p.FindBestPlay();
    const std::string where = "seed " + std::to_string(seed) + " hand " + Ids(hand);

    // handPlayerAux holds the hand, sorted by Value, equal Values in hand order.
    CardList expectedAux = hand;
    // The sort has to be stable: the order of equal Values decides the card order inside the sets
    // and so the text compared below.
    std::stable_sort(expectedAux.begin(), expectedAux.end(),
                     [](const Card* a, const Card* b) { return a->Value < b->Value; });
    ASSERT_EQ(p.handPlayerAux, expectedAux) << where;

    int points = 0;
    for (const Card* c : hand) {
        points += c->points;
    }
    ASSERT_EQ(p.handPoints, points) << where;

    // Compared as text, which covers the order of the groups, the order of cards within them and
    // repeated groups.
    ASSERT_EQ(Groups(p.multiList), Groups(ReferenceGroups(p))) << where;
    for (const CardGroup& g : p.multiList) {
        ASSERT_GE(g.size(), 2u) << where;
        ASSERT_TRUE(IsSetOrRun(g)) << where << " group " << Ids(g);
        for (const Card* c : g) {
            ASSERT_NE(std::find(hand.begin(), hand.end(), c), hand.end()) << where;
        }
    }

    // Every natural run of three present in the hand is a candidate.
    for (Card* a : p.handPlayerAux) {
        if (a->IsJoker()) {
            continue;
        }
        // The list reaches three cards only if both following values are there. With 3O and 5O but
        // no 4O it stays at two and is not looked up.
        CardList run{a};
        for (int step = 1; step < 3; ++step) {
            for (Card* c : p.handPlayerAux) {
                if (!c->IsJoker() && c->Suit == a->Suit && c->Value == a->Value + step) {
                    run.push_back(c);
                    break;
                }
            }
        }
        if (run.size() == 3) {
            ASSERT_TRUE(ContainsGroup(p.multiList, run)) << where << " run " << Ids(run);
        }
    }

    // Plays: disjoint melds of three or more, and the same plays as the plain formulation.
    const std::vector<PlayCards> reference = ReferencePlays(p);
    ASSERT_EQ(p.playCards.size(), reference.size()) << where;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        const PlayCards& got = p.playCards[i];
        const PlayCards& want = reference[i];
        ASSERT_EQ(got.melds, want.melds) << where << " play " << i;
        ASSERT_EQ(got.numCards, want.numCards) << where << " play " << i;
        ASSERT_EQ(got.unusedCards, want.unusedCards) << where << " play " << i;
        ASSERT_EQ(got.deadwood, want.deadwood) << where << " play " << i;
        ASSERT_EQ(got.numJokers, want.numJokers) << where << " play " << i;
        std::set<const Card*> used;
        for (int index : got.melds) {
            const CardGroup& g = p.multiList[static_cast<std::size_t>(index)];
            ASSERT_GE(g.size(), 3u) << where;
            for (const Card* c : g) {
                ASSERT_TRUE(used.insert(c).second) << where << " melds share " << c->CardID;
            }
        }
    }

    // The best play: the first of the lowest deadwood, replaced on a tie by one with fewer
    // jokers or fewer melds; then the flags that follow from it.
    PlayCards best(p.handPoints);
    // Starts as the play without melds, at full handPoints. A play that melds all eight cards only
    // equals that figure and has no fewer jokers or melds, so it does not replace the start.
    for (const PlayCards& play : reference) {
        if (play.deadwood < best.deadwood ||
            (play.deadwood == best.deadwood &&
             (play.numJokers < best.numJokers || play.melds.size() < best.melds.size()))) {
            best = play;
        }
    }
    ASSERT_EQ(p.bestPlayCards.melds, best.melds) << where;
    ASSERT_EQ(p.bestPlayCards.deadwood, best.deadwood) << where;
    ASSERT_EQ(p.bestPlayCards.numCards, best.numCards) << where;
    ASSERT_EQ(p.bestPlayCards.numJokers, best.numJokers) << where;
    // Deadwood 0 means IsMenosDiez and rules out IsKnock. With a limit of 5, a deadwood of 4 from
    // five melded cards is a knock when SixCardsLimit is 0, but not when it is 1.
    if (!p.IsRunColor) {
        ASSERT_EQ(p.IsMenosDiez, best.deadwood == 0) << where;
        ASSERT_EQ(p.IsKnock, best.deadwood != 0 && best.deadwood <= p.CloseLimitNumber &&
                                 (p.SixCardsLimit == 0 || best.numCards >= 6))
            << where;
    }

    ASSERT_LE(p.bestPlayCards.deadwood, p.handPoints) << where;
    ASSERT_GE(p.bestPlayCards.deadwood, 0) << where;
    for (const PlayCards& play : p.playCards) {
        ASSERT_GE(play.deadwood, p.bestPlayCards.deadwood) << where;
    }
    const int flags = (p.IsRunColor ? 1 : 0) + (p.IsMenosDiez ? 1 : 0) + (p.IsKnock ? 1 : 0);
    ASSERT_LE(flags, 1) << where;

    // The deadwood cards and the best melds split the hand.
    std::size_t melded = 0;
    for (int index : p.bestPlayCards.melds) {
        melded += p.multiList[static_cast<std::size_t>(index)].size();
    }
    // The discard is listed here although the deadwood leaves it out. For an eight-card hand with
    // two melds of three, the list has two cards.
    ASSERT_EQ(p.GetListOfDeadwoodCards().size() + melded, hand.size()) << where;

    // Sorting keeps the cards.
    const CardList before = p.handPlayer;
    // The remainder of the seed divided by 3 covers the three ways to order the rest: by rank, by
    // suit, or not at all.
    p.SortByMelds(seed % 3 == 0, seed % 3 == 1);
    CardList a = before;
    CardList b = p.handPlayer;
    // Both lists are put in pointer order, so equality means the same cards regardless of their
    // places.
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    ASSERT_EQ(a, b) << where;
}

TEST(RandomHands, InvariantsHoldForEveryDeckAndJokerScheme) {
    constexpr int kHandsPerVariant = 3000;
    for (int deckSize : {40, 48}) {
        for (int typeJoker : {0, 1, 2}) {
            TestDeck deck(deckSize, typeJoker);
            Player player;
            std::vector<Card*> cards;
            for (const auto& c : deck.All()) {
                cards.push_back(c.get());
            }
            for (int i = 0; i < kHandsPerVariant; ++i) {
                // Unique over the whole test as long as i stays below 10000: deck size 48 with
                // typeJoker 2 and i = 7 gives 4820007.
                const std::uint64_t seed =
                    static_cast<std::uint64_t>(deckSize * 100000 + typeJoker * 10000 + i);
                std::mt19937_64 rng(seed);
                // The cards are not put back in order between rounds, so a hand depends on the
                // earlier shuffles as well as on its seed. To repeat a failing hand, use the card
                // ids in the message.
                std::shuffle(cards.begin(), cards.end(), rng);
                // Mostly seven and eight cards, some shorter hands.
                const std::size_t size = i % 10 == 0 ? static_cast<std::size_t>(i / 10 % 7)
                                                     : static_cast<std::size_t>(7 + i % 2);
                CheckHand(player, CardList(cards.begin(), cards.begin() + size), seed);
                // A failed ASSERT only leaves CheckHand, so the loop has to stop itself; otherwise
                // one fault would be reported for thousands of hands.
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// Hands rich in melds and jokers stress the search far more than random ones.
TEST(RandomHands, DenseHandsWithBothJokers) {
    TestDeck deck(48, 2);
    std::vector<Card*> pool;
    for (const char* id : {"1J", "2J", "3O", "4O", "5O", "6O", "5C", "5E", "5B", "4C", "6C", "4E",
                           "7O", "3C", "4B"}) {
        pool.push_back(deck.Get(id));
    }
    Player player;
    for (std::uint64_t seed = 1; seed <= 2000; ++seed) {
        std::mt19937_64 rng(seed);
        std::shuffle(pool.begin(), pool.end(), rng);
        // Seven cards for an even seed, eight for an odd one.
        CheckHand(player, CardList(pool.begin(), pool.begin() + 7 + static_cast<long>(seed % 2)),
                  seed);
        if (HasFatalFailure()) {
            return;
        }
    }
}

}  // namespace
