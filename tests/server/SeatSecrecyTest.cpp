// Two scripted protocol-2 players play whole matches over many seeds. Every message each seat
// receives is checked against the server's table at that moment: no card id reaches a seat while
// the card is hidden from it (in the other hand, in the stock, or laid face down to close),
// except the hands the rules reveal. Each player also checks the seed revealed at the round's end
// against the commitment, its deal, the first discard, every card it drew and every reshuffle.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "cards/Card.h"
#include "cards/DeckCatalog.h"
#include "hand/Player.h"
#include "server/ServerHarness.h"
#include "shuffle/ChaCha20Random.h"
#include "shuffle/DeckSeed.h"
#include "table/TableRules.h"
#include "tools/BotMind.h"

namespace {

using Ids = std::vector<std::string>;

// Owns one full set of cards and finds them by id. The map's raw pointers stay valid as long as
// the Deck lives, so the seats that keep these pointers must not outlive it.
struct Deck {
    Deck() : cards(DeckCatalog::MakeCards(DeckShuffler::DeckSize, DeckShuffler::TypeJoker)) {
        for (const auto& card : cards) {
            byId[card->CardID] = card.get();
        }
    }
    // An unknown or empty id gives a null pointer, not an exception.
    Card* operator()(const std::string& id) const {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
    std::vector<std::unique_ptr<Card>> cards;
    std::map<std::string, Card*> byId;
};

Ids IdsOf(const CardList& cards) {
    Ids ids;
    for (const Card* card : cards) {
        ids.push_back(card->CardID);
    }
    return ids;
}

// A player that sees only what its seat is sent and plays legal moves with a computer player's
// choices.
class ScriptedSeat {
  public:
    // Both seats get the same Deck but a different seed, so their choices differ while a run stays
    // repeatable. The online rules are applied to hand_ before the first deal arrives.
    ScriptedSeat(TestClient& client, const Deck& deck, std::uint64_t seed)
        : client_(client),
          deck_(deck),
          random_(ChaCha20Random::FromSeed(seed)),
          mind_(random_, 1, TableRules::kOnlineCloseLimit, TableRules::kOnlineSixCardsLimit) {
        TableRules::Online().Apply(hand_);
    }

    // read_ persists between calls, so a message is handled once, in arrival order, however many
    // arrived since the last call.
    void ReadNew() {
        for (; read_ < client_.inbox.size(); ++read_) {
            Handle(client_.inbox[read_]);
        }
    }

    // The next message this player sends, if any.
    std::optional<Msg> NextMove() {
        // Queued answers go out before the phase and turn are looked at, because closing and the
        // round's end need a reply from a seat that may not be on turn.
        if (!signals_.empty()) {
            Msg next = signals_.front();
            signals_.erase(signals_.begin());
            return next;
        }
        // waiting_ blocks a second request while the server's answer to a draw, reshuffle or close
        // is still due.
        if (phase_ != Phase::Playing || !myTurn_ || waiting_) {
            return std::nullopt;
        }
        CardList& hand = hand_.handPlayer;
        // A hand of exactly HANDSIZE cards still has to draw. With one card more, the code below
        // closes or discards.
        if (static_cast<int>(hand.size()) == TableRules::HANDSIZE) {
            waiting_ = true;
            // An empty stock has to be refilled before a draw. The reply sets stock_ and clears
            // waiting_, so the following call reaches the draw.
            if (stock_ == 0) {
                return Msg(NetworkTags::ShuffleDiscardedCards);
            }
            mind_.MirrorHand(hand);
            // A patient player draws from the stock until it runs out.
            if (!patient_ && !pile_.empty() &&
                mind_.WantsPile(hand, pile_, ownThrows_, rivalThrows_)) {
                // The card taken is already known from the pile, so the hand is updated at once
                // and no answer is awaited. The next call sees HANDSIZE + 1 cards and goes on to
                // close or discard.
                waiting_ = false;
                Card* top = pile_.back();
                pile_.pop_back();
                hand.push_back(top);
                return Msg(NetworkTags::PickTableCard).Text(top->CardID);
            }
            return Msg(NetworkTags::PickDeckCard);
        }
        // The best play is worked out on hand_ first, since AllowedClose is then asked about that
        // same hand.
        hand_.FindBestPlay();
        // events_ is emptied at each deal, so this sees a reshuffle of the current round alone.
        const bool refilled = std::any_of(events_.begin(), events_.end(),
                                          [](const StockEvent& e) { return e.reshuffle; });
        const auto close = TableRules::AllowedClose(hand_, ownThrows_, rivalThrows_);
        if (close && (!patient_ || refilled)) {
            waiting_ = true;
            return Msg(NetworkTags::Close).Int(static_cast<std::int32_t>(*close));
        }
        mind_.MirrorHand(hand);
        Card* discard = mind_.Discard(pile_, rivalTotal_);
        // If the computer player names no card, the last one in the hand goes, so the turn still
        // ends with a discard.
        if (discard == nullptr) {
            discard = hand.back();
        }
        // Cards are matched by pointer, which works because hand and pile both take theirs from
        // the one Deck. The erase needs a card that is in the hand.
        hand.erase(std::find(hand.begin(), hand.end(), discard));
        pile_.push_back(discard);
        ++ownThrows_;
        // The turn is given up without waiting for a reply. It comes back when the opponent's
        // PlayCard arrives or a new deal gives this seat the start.
        myTurn_ = false;
        return Msg(NetworkTags::PlayCard).Text(discard->CardID);
    }

    // A patient player closes only once the stock has been refilled in the round, and takes no
    // discard before.
    void SetPatient(bool patient) { patient_ = patient; }
    bool MatchOver() const { return phase_ == Phase::MatchOver; }
    int RoundsChecked() const { return roundsChecked_; }
    int MatchesDecided() const { return matches_; }
    int Reshuffles() const { return reshuffles_; }

  private:
    enum class Phase { Lobby, Playing, Closing, MatchOver };
    // One change to the stock, kept in order so that CheckSeed can replay the round. For a
    // reshuffle, card holds the one left face up on the new pile.
    struct StockEvent {
        bool reshuffle = false;
        std::string card;  // a draw: the card, empty when the opponent drew
        Ids pileBefore;    // a reshuffle: the pile as this seat saw it
    };

    // Brings this seat's picture of the round up to date from one message. Fields are read
    // strictly in the order they were written, so unused ones are still read and dropped to reach
    // those behind them.
    void Handle(const Received& m) {
        NetDataReader r = m.Fields();
        switch (m.tag) {
            case NetworkTags::GameSetup: {
                deals_ = r.GetBool();
                dealt_ = r.GetStringArray();
                discard_ = r.GetString();
                stock_ = r.GetInt();
                (void)r.GetInt();
                (void)r.GetString();
                (void)r.GetInt();
                (void)r.GetInt();
                rivalTotal_ = r.GetInt();
                commitment_ = r.GetString();
                hand_.handPlayer.clear();
                for (const std::string& id : dealt_) {
                    hand_.handPlayer.push_back(deck_(id));
                }
                pile_ = {deck_(discard_)};
                events_.clear();
                ownThrows_ = rivalThrows_ = 0;
                // The seat that did not deal starts the round.
                myTurn_ = !deals_;
                waiting_ = false;
                mind_.Reset();
                phase_ = Phase::Playing;
                break;
            }
            case NetworkTags::PickDeckCard: {
                const std::string card = r.GetString();
                // Both seats are told of a draw, so the count drops for the opponent's draws too.
                // The card id is empty in that case, and waiting_ is left alone.
                --stock_;
                events_.push_back({false, card, {}});
                if (!card.empty()) {
                    hand_.handPlayer.push_back(deck_(card));
                    waiting_ = false;
                }
                break;
            }
            case NetworkTags::PickTableCard:
                // This is the opponent's take. A take by this seat has already removed the card in
                // NextMove.
                pile_.pop_back();
                break;
            case NetworkTags::PlayCard:
                pile_.push_back(deck_(r.GetString()));
                ++rivalThrows_;
                myTurn_ = true;
                break;
            case NetworkTags::ShuffleDiscardedCards: {
                const std::string faceUp = r.GetString();
                // The event must be stored before pile_ is replaced, since the replay needs the
                // full old pile in its order.
                events_.push_back({true, faceUp, IdsOf(pile_)});
                ++reshuffles_;
                pile_ = {deck_(faceUp)};
                stock_ = r.GetInt();
                waiting_ = false;
                break;
            }
            case NetworkTags::Close: {
                const int type = r.GetInt();
                const bool closed = r.GetBool();
                phase_ = Phase::Closing;
                // The flag is true for the seat that closed, which answers with FinishClose. The
                // other seat answers only for type 0, with FinishLayoffCard.
                if (closed) {
                    signals_.push_back(Msg(NetworkTags::FinishClose));
                } else if (type == 0) {
                    signals_.push_back(Msg(NetworkTags::FinishLayoffCard));
                }
                break;
            }
            case NetworkTags::RoundEnd: {
                for (int i = 0; i < 6; ++i) {
                    (void)(i == 1 ? r.GetBool() : r.GetInt());
                }
                (void)r.GetStringArray();
                // The seed is checked while the deal, the commitment and the events of this round
                // are still held; the next GameSetup overwrites them.
                CheckSeed(r.GetString());
                signals_.push_back(Msg(NetworkTags::RoundEnd));
                break;
            }
            case NetworkTags::EndMatch:
                (void)r.GetBool();
                EXPECT_EQ(r.GetInt(), 0) << "decided on points";
                ++matches_;
                phase_ = Phase::MatchOver;
                // An answer still queued for the last round is dropped. Otherwise it would be sent
                // after the match had ended.
                signals_.clear();
                break;
            case NetworkTags::ErrorMatch:
            case NetworkTags::On_Player_Disconnected:
            case NetworkTags::TimeExceeded:
                ADD_FAILURE() << "protocol 2 never sends tag " << static_cast<int>(m.tag);
                break;
            default:
                break;
        }
        // Catches a message that lacks a field this seat tried to read.
        EXPECT_FALSE(r.Failed()) << "tag " << static_cast<int>(m.tag);
    }

    // The round replayed from the revealed seed, as this seat saw it.
    void CheckSeed(const std::string& hex) {
        const auto seed = DeckSeed::FromHex(hex);
        ASSERT_TRUE(seed.has_value()) << hex;
        EXPECT_EQ(DeckSeed::ToHex(DeckSeed::Commitment(*seed)), commitment_);
        const Ids order = DeckSeed::DealOrder(*seed);
        // The order's first HANDSIZE cards belong to the seat that did not deal and the next
        // HANDSIZE to the dealer. The card at index 2 * HANDSIZE is the first discard, and the
        // rest is the stock, drawn from the front.
        const auto first = order.begin() + (deals_ ? TableRules::HANDSIZE : 0);
        EXPECT_EQ(Ids(first, first + TableRules::HANDSIZE), dealt_);
        EXPECT_EQ(order[2 * TableRules::HANDSIZE], discard_);
        Ids stock(order.begin() + 2 * TableRules::HANDSIZE + 1, order.end());
        int k = 0;
        for (const StockEvent& e : events_) {
            if (e.reshuffle) {
                // Reshuffles are numbered from 1 within a round. The front card of the result lies
                // face up and the others become the new stock.
                const Ids pile = DeckSeed::ReshuffleOrder(*seed, ++k, e.pileBefore);
                EXPECT_EQ(pile.front(), e.card) << "reshuffle " << k;
                stock.assign(pile.begin() + 1, pile.end());
                continue;
            }
            ASSERT_FALSE(stock.empty());
            // An opponent's draw can't be compared, but it still uses up a card. With draws by
            // this seat, the opponent and this seat again, the two known cards are matched against
            // the first and third of the stock.
            if (!e.card.empty()) {
                EXPECT_EQ(e.card, stock.front());
            }
            stock.erase(stock.begin());
        }
        // Reached only if no ASSERT above ended the check early, so the count covers rounds
        // replayed to the end.
        ++roundsChecked_;
    }

    TestClient& client_;
    const Deck& deck_;
    // Must stay declared before mind_, which is constructed with it: members are initialized in
    // declaration order.
    ChaCha20Random random_;
    BotMind mind_;
    std::size_t read_ = 0;
    Phase phase_ = Phase::Lobby;
    Player hand_;
    // The top of the pile is at the back.
    CardList pile_;
    int stock_ = 0;
    bool deals_ = false;
    bool myTurn_ = false;
    bool waiting_ = false;
    int ownThrows_ = 0;
    int rivalThrows_ = 0;
    int rivalTotal_ = 0;
    Ids dealt_;
    std::string discard_;
    // Received with the deal and held until the seed is revealed at the round's end.
    std::string commitment_;
    std::vector<StockEvent> events_;
    std::vector<Msg> signals_;
    int roundsChecked_ = 0;
    int matches_ = 0;
    int reshuffles_ = 0;
    bool patient_ = false;
};

// Watches what each seat receives against the server's table.
class SecrecyCheck {
  public:
    explicit SecrecyCheck(ServerHarness& h) : h_(h) {}

    // Both seats must be registered before the first CheckNew, which follows these pointers
    // without a null check.
    void Seat(int seat, const TestClient& client) { clients_[seat] = &client; }

    // Checks the messages both seats received since the last call. Seat 0 is the first client.
    void CheckNew(std::int32_t gameId) {
        const MatchTable* table = h_.Server().FindTable(gameId);
        // The closer's own Close names the card laid face down; it is hidden from the other.
        for (int seat = 0; seat < 2; ++seat) {
            // This first pass leaves read_ untouched. It finds a face-down card before anything is
            // checked, so seat 0's messages are judged correctly even when seat 1 was the closer.
            for (std::size_t i = read_[seat]; i < clients_[seat]->inbox.size(); ++i) {
                const Received& m = clients_[seat]->inbox[i];
                if (m.tag == NetworkTags::GameSetup) {
                    // A new deal puts the card laid face down back into play.
                    faceDown_.clear();
                } else if (m.tag == NetworkTags::Close) {
                    NetDataReader r = m.Fields();
                    (void)r.GetInt();
                    if (r.GetBool()) {
                        faceDown_ = r.GetString();
                        // Holds the seat the card is hidden from, not the closer: if seat 0
                        // closes, this becomes 1.
                        faceDownFrom_ = 1 - seat;
                        faceDownCloses_ += faceDown_.empty() ? 0 : 1;
                    }
                }
            }
        }
        for (int seat = 0; seat < 2; ++seat) {
            for (; read_[seat] < clients_[seat]->inbox.size(); ++read_[seat]) {
                Check(seat, clients_[seat]->inbox[read_[seat]], table);
            }
        }
    }

    // Before a move is sent: the pile's top, which a take may name afterwards.
    void BeforeMove(std::int32_t gameId) {
        const MatchTable* table = h_.Server().FindTable(gameId);
        const Ids pile = table == nullptr ? Ids() : table->PileIds();
        // Has to be read before the move, because after a take the table no longer has that card
        // on its pile.
        pileTop_ = pile.empty() ? std::string() : pile.back();
    }

    int Checked() const { return checked_; }
    int FaceDownCloses() const { return faceDownCloses_; }

  private:
    // Gathers the card ids a message names and compares them with what the table hides from the
    // seat. The table shows the state after the whole batch, so CheckNew must run after each pump.
    void Check(int seat, const Received& m, const MatchTable* table) {
        Ids named;
        NetDataReader r = m.Fields();
        switch (m.tag) {
            case NetworkTags::GameSetup: {
                (void)r.GetBool();
                named = r.GetStringArray();
                named.push_back(r.GetString());
                break;
            }
            case NetworkTags::PickTableCard:
                // The card was face up on the pile: it now lies in the opponent's hand.
                EXPECT_EQ(r.GetString(), pileTop_);
                // Leaves early because the general check would count this card as hidden, now that
                // it is in the opponent's hand.
                return;
            case NetworkTags::PickDeckCard:
            case NetworkTags::PlayCard:
            case NetworkTags::LayoffCard:
            case NetworkTags::ShuffleDiscardedCards:
                named.push_back(r.GetString());
                break;
            case NetworkTags::Close: {
                (void)r.GetInt();
                const bool closed = r.GetBool();
                named.push_back(r.GetString());
                const Ids closerHand = r.GetStringArray();
                if (table != nullptr) {
                    // The revealed hand is compared as a whole and kept out of named, where the
                    // opponent's cards would count as leaks.
                    EXPECT_EQ(closerHand, table->HandIds(closed ? seat : 1 - seat))
                        << "a close reveals the closer's hand, nothing else";
                }
                break;
            }
            case NetworkTags::RoundEnd: {
                for (int i = 0; i < 6; ++i) {
                    (void)(i == 1 ? r.GetBool() : r.GetInt());
                }
                const Ids opponentHand = r.GetStringArray();
                if (table != nullptr) {
                    EXPECT_EQ(opponentHand, table->HandIds(1 - seat))
                        << "the round's end reveals the opponent's hand, nothing else";
                }
                break;
            }
            default:
                break;
        }
        // An empty id stands for a card that is not shown, such as the opponent's draw, and is no
        // leak.
        std::erase(named, std::string());
        if (named.empty()) {
            return;
        }
        // Messages without card ids have returned by now, so they may arrive once the table is
        // gone.
        ASSERT_NE(table, nullptr) << "cards named after the match: tag " << static_cast<int>(m.tag);
        std::set<std::string> hidden;
        for (const std::string& id : table->HandIds(1 - seat)) {
            hidden.insert(id);
        }
        for (const std::string& id : table->StockIds()) {
            hidden.insert(id);
        }
        // The closer knows the card, so it is hidden only from the other seat.
        if (!faceDown_.empty() && faceDownFrom_ == seat) {
            hidden.insert(faceDown_);
        }
        for (const std::string& id : named) {
            EXPECT_EQ(hidden.count(id), 0u) << "seat " << seat << " was sent hidden card " << id
                                            << " in tag " << static_cast<int>(m.tag);
            // Counts card ids, not messages.
            ++checked_;
        }
    }

    ServerHarness& h_;
    std::array<const TestClient*, 2> clients_{};
    std::array<std::size_t, 2> read_{};
    std::string faceDown_;
    int faceDownFrom_ = -1;
    std::string pileTop_;
    int checked_ = 0;
    int faceDownCloses_ = 0;
};

TEST(SeatSecrecy, NoSeatEverReceivesACardHiddenFromItAndEverySeedChecksOut) {
    constexpr int kMatches = 40;
    GameServerSettings settings;
    settings.decks = std::make_shared<DeckSource>();  // the real seeded decks
    // Set far above what the test sends, so that quick play is not held back by the message rate.
    settings.messagesPerSecond = 1e6;
    settings.messageBurst = 1e6;
    ServerHarness h(settings);
    ChaCha20Random noise = ChaCha20Random::FromSeed(12);
    for (int i = 0; i < 100000; ++i) {
        // The server's random source is filled from a fixed seed, which makes the run repeatable.
        h.random.script.push_back(noise.Range(0, 256));
    }
    const Deck deck;
    TestClient& first = h.ConnectVersion2();
    TestClient& second = h.ConnectVersion2();
    ScriptedSeat seats[2] = {ScriptedSeat(first, deck, 1), ScriptedSeat(second, deck, 2)};
    SecrecyCheck check(h);
    check.Seat(0, first);
    check.Seat(1, second);

    for (int match = 0; match < kMatches; ++match) {
        SCOPED_TRACE("match " + std::to_string(match));
        // Every fourth match plays on past the stock's end.
        for (ScriptedSeat& seat : seats) {
            // With 40 matches this picks 3, 7, 11 and so on up to 39, ten in all.
            seat.SetPatient(match % 4 == 3);
        }
        // Queued in this order, the first client always sits in seat 0.
        first.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
        // Pumping between the two sends lets the server handle the first player's request before
        // the second arrives.
        h.Pump();
        second.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
        h.Pump();
        const std::int32_t gameId = h.Server().GameOf(1);
        ASSERT_NE(gameId, 0);
        check.CheckNew(gameId);
        int steps = 0;
        for (; steps < 20000; ++steps) {
            seats[0].ReadNew();
            seats[1].ReadNew();
            std::optional<Msg> move;
            int mover = 0;
            // The increment still runs after a move is found, so mover ends one past the seat: 1
            // means the first client moved, 2 the second.
            for (; mover < 2 && !move; ++mover) {
                move = seats[mover].NextMove();
            }
            // Neither seat has anything to send, either because the match is over or because play
            // is stuck. The MatchOver assertion below tells the two apart.
            if (!move) {
                break;
            }
            check.BeforeMove(gameId);
            (mover == 1 ? first : second).Send(*move);
            h.Pump();
            check.CheckNew(gameId);
            // An ASSERT inside a helper returns from that helper alone, so the test has to stop
            // itself here.
            if (::testing::Test::HasFatalFailure()) {
                return;
            }
        }
        ASSERT_LT(steps, 20000) << "the match did not end";
        ASSERT_TRUE(seats[0].MatchOver() && seats[1].MatchOver());
    }
    EXPECT_EQ(seats[0].MatchesDecided(), kMatches);
    EXPECT_EQ(seats[1].MatchesDecided(), kMatches);
    EXPECT_GE(seats[0].RoundsChecked(), kMatches);
    EXPECT_EQ(seats[0].RoundsChecked(), seats[1].RoundsChecked());
    // These lower bounds keep the test from passing without having exercised card checks,
    // reshuffles and face-down closes.
    EXPECT_GT(check.Checked(), 1000);
    EXPECT_GT(seats[0].Reshuffles(), 0);
    EXPECT_GT(check.FaceDownCloses(), 0);
}

}  // namespace
