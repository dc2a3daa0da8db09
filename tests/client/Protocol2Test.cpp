/*
 * Runs a protocol 2 client against a scripted server and checks that the table shows and keeps
 * just what its seat has been told. SeededDeal works out a whole round from a seed, so a test
 * knows the hidden cards that the client does not; P2 writes the server's messages field by field
 * and sends them. A test typically answers the client's Hello, deals a round, then alternates taps
 * and messages, stepping after them so that the client handles each before the next check. The
 * later tests cover lost connections, the resume token's file, match ends, rematches and the turn
 * clock.
 */
#include <sys/stat.h>

#include <fstream>
#include <set>

#include "ClientHarness.h"
#include "platform/RandomSource.h"
#include "shuffle/DeckSeed.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;

namespace {

// Takes plain ints so that expected messages can be listed without casts; each value is cut to its
// low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) {
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// A round dealt from a seed, as the server would deal it, and the messages of one seat's view.
struct SeededDeal {
    DeckSeed::Bytes seed;
    // All 50 cards in deal order: 0 to 6 are the non-dealer's hand, 7 to 13 the dealer's, 14 the
    // first discard and 15 to 49 the stock.
    std::vector<std::string> order;
    // Whether the client under test sits in the dealer's seat. The other seat moves first then.
    bool dealer;

    // The same number gives the same seed and the same order on each run, so the tests can name
    // cards by their place in the deal.
    SeededDeal(std::uint64_t s, bool dealerSeat) : dealer(dealerSeat) {
        SeededRandom random(s);
        seed = DeckSeed::Draw(random);
        order = DeckSeed::DealOrder(seed);
    }
    // Copies n cards starting at from. The range is not checked, so from + n must not exceed the
    // 50 cards of the order.
    std::vector<std::string> Slice(std::size_t from, std::size_t n) const {
        return {order.begin() + static_cast<std::ptrdiff_t>(from),
                order.begin() + static_cast<std::ptrdiff_t>(from + n)};
    }
    // The dealer's own cards are the second seven of the order, the non-dealer's the first seven;
    // RivalHand takes the opposite half.
    std::vector<std::string> OwnHand() const { return Slice(dealer ? 7 : 0, 7); }
    std::vector<std::string> RivalHand() const { return Slice(dealer ? 0 : 7, 7); }
    const std::string& FirstDiscard() const { return order[14]; }
    // The k-th card of the stock (from 0).
    const std::string& Stock(std::size_t k) const { return order[15 + k]; }
    // The commitment goes out with the deal and the seed itself at the round's end, which lets the
    // client check the one against the other.
    std::string Commitment() const { return DeckSeed::ToHex(DeckSeed::Commitment(seed)); }
    std::string Seed() const { return DeckSeed::ToHex(seed); }
};

// A client that speaks protocol 2 with the scripted server.
class P2 : public ClientHarness {
  public:
    // Fixes the harness to protocol 2. The folder is given by the tests that look for the resume
    // token's file in it.
    explicit P2(const std::string& lang = "en", std::filesystem::path folder = {})
        : ClientHarness(lang, true, 2, std::move(folder)) {}

    static constexpr const char* kToken = "0123456789abcdef0123456789abcdef";
    void SendToken(const std::string& token = kToken) { SendText(NetworkTags::ResumeToken, token); }
    // Writes the whole table as one seat sees it. The fields carry no names, so their order and
    // types are the format: moving one shifts everything read after it. The opponent's hand and
    // the stock go out as counts, the player's hand and the pile as card names.
    void SendSeatView(const std::vector<std::string>& hand, int rivalCount,
                      const std::vector<std::string>& pile, bool myTurn, int msLeft = 30000,
                      std::int32_t id = 300, int turnLimit = 60) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::SeatView));
        w.PutInt(id);
        (void)w.PutString("Rival");
        w.PutInt(2);
        w.PutBool(false);
        // The player's points so far; the resume test reads them back as totalPoints.
        w.PutInt(12);
        w.PutInt(-7);
        (void)w.PutString(std::string(64, 'a'));
        w.PutInt(turnLimit);
        w.PutInt(0);
        (void)w.PutStringArray(hand);
        w.PutInt(rivalCount);
        (void)w.PutStringArray(pile);
        // The stock is what remains of the 50 cards: with 7 in hand, 2 on the pile and 8 with the
        // opponent it is 33.
        w.PutInt(50 - static_cast<int>(hand.size() + pile.size()) - rivalCount);
        // The discards made so far, the player's 3 and then the opponent's 4, which the resume
        // test reads back.
        w.PutInt(3);
        w.PutInt(4);
        w.PutBool(myTurn);
        w.PutInt(msLeft);
        Send(w);
    }
    // The connection drops; the client comes back, agrees on protocol 2 and gets its seat back
    // (the seat view is the caller's).
    void DropAndResume() {
        // The token has to reach the client before the connection drops, since it is what the
        // client sends to ask for its seat.
        SendToken();
        Step();
        host->Disconnect(server.peers.back(), DisconnectReason::TimedOut);
        // The first Hello was sent at the first connection, so a count of two means that the
        // client has come back. A failed ASSERT here ends this helper but not the test that called
        // it.
        ASSERT_TRUE(StepUntil([&] { return server.Count(NetworkTags::Hello) == 2; }, 60));
        AnswerHello();
        SendResumeAnswer(true);
    }
    // With resumed true the client still needs a seat view to rebuild the table; with false the
    // reason is sent along and the client goes to the lobby.
    void SendResumeAnswer(bool resumed, const std::string& why = "") {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Resume));
        w.PutBool(resumed);
        (void)w.PutString(why);
        Send(w);
    }

    // Chooses the protocol for the connection: 2 by default, while 1 makes the client expect the
    // older deal with the whole deck order.
    void AnswerHello(int version = 2) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
        w.PutInt(version);
        (void)w.PutString("Tolvena");
        Send(w);
        Step();
    }
    // The deal as one seat gets it: its own seven cards, the first discard and the commitment. The
    // opponent's hand and the stock's order are not in the message.
    void SendSeatDeal(const SeededDeal& d, std::int32_t id = 300, int round = 1,
                      int turnLimit = 60) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
        w.PutBool(d.dealer);
        (void)w.PutStringArray(d.OwnHand());
        (void)w.PutString(d.FirstDiscard());
        // The size of the stock: 50 cards less two hands of seven and the first discard.
        w.PutInt(35);
        w.PutInt(id);
        (void)w.PutString("Rival");
        w.PutInt(round);
        w.PutInt(0);
        w.PutInt(0);
        (void)w.PutString(d.Commitment());
        w.PutInt(turnLimit);
        Send(w);
    }
    // The player draws the stock's first card and throws it; the opponent draws a hidden card
    // and throws the stock's second.
    void PlayOneTurnEach(const SeededDeal& d) {
        // The player must have the first turn, so the deal has to be one where this client is not
        // the dealer. The tap just asks for a card; the card arrives with the server's answer.
        TapStock();
        Step();
        SendText(NetworkTags::PickDeckCard, d.Stock(0));
        Step();
        // The drawn card has to come to rest in the hand before it can be tapped where it lies.
        ASSERT_TRUE(WaitIdle());
        TapCard(InHand(d.Stock(0)));
        Step();
        SendText(NetworkTags::PickDeckCard, "");
        SendText(NetworkTags::PlayCard, d.Stock(1));
        Step();
    }
    // Connects, agrees on protocol 2 and deals the round up to the first turn.
    void Start(const SeededDeal& d, int turnLimit = 60) {
        AnswerHello();
        SendSeatDeal(d, 300, 1, turnLimit);
        // Playing alone is not enough, because the deal may still be moving; waiting for both
        // gives the test a table at rest.
        ASSERT_TRUE(StepUntil(
            [this] { return client->State() == GS::Playing && !client->CheckAnimations(); }));
    }
    // Ends the round with fixed scores of 10 for the player and 20 for the opponent, which the
    // summary test looks for. The opponent's hand and the seed are given by the caller so that a
    // test can send ones that do not fit the deal.
    void SendRoundEnd2(const std::vector<std::string>& rivalHand, const std::string& seed) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::RoundEnd));
        w.PutInt(0);
        w.PutBool(false);
        w.PutInt(10);
        w.PutInt(20);
        w.PutInt(10);
        w.PutInt(20);
        (void)w.PutStringArray(rivalHand);
        (void)w.PutString(seed);
        Send(w);
    }
    // The reason goes as a plain integer, so callers cast their MatchEnd value.
    void SendEndMatch2(bool won, int reason) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::EndMatch));
        w.PutBool(won);
        w.PutInt(reason);
        w.PutInt(0);
        w.PutInt(0);
        w.PutInt(-1);
        Send(w);
    }

    // Where every card of the opponent's hand and the stock stands.
    std::multiset<std::pair<float, float>> HiddenPlaces() const {
        // A multiset, because cards of the stock can lie at the same place and a set would count
        // them once. The exact comparison of floats holds for cards that have not moved at all.
        std::multiset<std::pair<float, float>> places;
        for (const CardList* list : {&client->RivalHand().handPlayer, &client->Stock()}) {
            for (const Card* card : *list) {
                places.insert({card->Object()->position.x, card->Object()->position.y});
            }
        }
        return places;
    }
    // A card is face down when its sprite is its own back, so a turn of the card shows in which
    // sprite it carries.
    bool ShowsFace(const Card* card) const { return card->Object()->sprite != card->backCard; }
};

}  // namespace

TEST(Protocol2Test, HelloIsSentAtConnectAndTheLobbyWaitsForTheAnswer) {
    P2 h;
    ASSERT_EQ(h.server.Count(NetworkTags::Hello), 1);
    const std::vector<std::uint8_t> hello = h.server.WithTag(NetworkTags::Hello).front();
    // Four 32-bit integers with the low byte first: the tag 0x16, then 2, 1 and 2. What follows
    // them in the message is not compared.
    EXPECT_EQ(std::vector<std::uint8_t>(hello.begin(), hello.begin() + 16),
              Bytes({0x16, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
    // The connection stands but the protocol is not agreed yet, so the lobby must not open before
    // the answer.
    EXPECT_EQ(h.client->State(), GS::Connecting);
    h.AnswerHello();
    EXPECT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_EQ(h.client->Protocol(), 2);
}

TEST(Protocol2Test, AServerThatChoosesProtocol1GetsTheWholeDeckOrder) {
    P2 h;
    // The client offered protocol 2 but has to follow the server's choice; the match then starts
    // with the older message, and the table has to be filled as before.
    h.AnswerHello(1);
    EXPECT_EQ(h.client->Protocol(), 1);
    h.StartMatch(false, ClientHarness::Order({"5B", "9C"}));
    EXPECT_EQ(h.Ids(h.client->PlayerHand().handPlayer).size(), 7u);
    EXPECT_EQ(h.client->Stock().size(), 35u);
}

TEST(Protocol2Test, AProtocol1ClientSendsNoHello) {
    // The harness on its own speaks protocol 1, where there is no answer to wait for and the lobby
    // opens at once.
    ClientHarness h;
    EXPECT_EQ(h.server.Count(NetworkTags::Hello), 0);
    EXPECT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_EQ(h.client->Protocol(), 1);
}

TEST(Protocol2Test, AnUnsupportedVersionIsShownInBothLanguages) {
    struct Case {
        const char* lang;
        const char* text;
    };
    for (const Case& c : {Case{"en", "This version does not match the server's."},
                          Case{"es", "Versión incompatible con el servidor"}}) {
        SCOPED_TRACE(c.lang);
        {
            // A version can be turned down in two ways, and both must give the same text: here
            // with a Refused message, in the second block with an ErrorMatch carrying 9.
            P2 refused(c.lang);
            NetDataWriter w;
            w.PutInt(static_cast<std::int32_t>(NetworkTags::Refused));
            w.PutInt(static_cast<std::int32_t>(RefusalReason::UnsupportedVersion));
            (void)w.PutString("no common version");
            refused.Send(w);
            refused.Step();
            EXPECT_EQ(refused.driver.TextOf("netStatusText"), c.text);
            EXPECT_NE(refused.client->State(), GS::FindMatch);
            // The server then disconnects with its reason.
            refused.host->Disconnect(refused.server.peers.back(),
                                     DisconnectReason::UnsupportedVersion);
            ASSERT_TRUE(refused.StepUntil(
                [&] { return refused.client->State() == GS::Disconnected; }, 100));
            // The disconnect that follows must not replace the reason with a general message about
            // a lost connection.
            EXPECT_EQ(refused.driver.TextOf("netStatusText"), c.text);
        }
        {
            P2 old(c.lang);
            old.SendInt(NetworkTags::ErrorMatch, 9);
            old.Step();
            EXPECT_EQ(old.driver.TextOf("netStatusText"), c.text);
        }
    }
}

TEST(Protocol2Test, TheDealShowsOnlyWhatTheSeatMaySee) {
    // Both seats are tried because their own cards come from different halves of the deal order.
    for (bool dealer : {false, true}) {
        SCOPED_TRACE(dealer ? "dealer" : "non-dealer");
        SeededDeal d(21, dealer);
        P2 h;
        h.Start(d);
        std::vector<std::string> own = h.Ids(h.client->PlayerHand().handPlayer);
        std::vector<std::string> dealt = d.OwnHand();
        // The table may arrange the hand differently from the deal, so both lists are sorted and
        // compared as sets of cards.
        std::sort(own.begin(), own.end());
        std::sort(dealt.begin(), dealt.end());
        EXPECT_EQ(own, dealt);
        EXPECT_EQ(h.Ids(h.client->Pile()), std::vector<std::string>{d.FirstDiscard()});
        EXPECT_EQ(h.client->Stock().size(), 35u);
        for (const CardList* list : {&h.client->RivalHand().handPlayer, &h.client->Stock()}) {
            for (const Card* card : *list) {
                EXPECT_TRUE(h.client->IsStandIn(card)) << card->CardID;
                EXPECT_FALSE(h.ShowsFace(card)) << card->CardID;
            }
        }
        for (const Card* card : h.client->PlayerHand().handPlayer) {
            EXPECT_FALSE(h.client->IsStandIn(card));
        }
    }
}

TEST(Protocol2Test, OwnStockDrawWaitsForTheCardAndNothingVisibleJumps) {
    SeededDeal d(23, false);
    P2 h;
    h.Start(d);
    // Taken before the tap, so that any shift of a hidden card, which would give away a swap on
    // the table, shows up in the comparisons below.
    const auto placesBefore = h.HiddenPlaces();
    const Vec3 stockTop = h.client->Stock().front()->Object()->position;
    h.TapStock();
    h.Step();
    ASSERT_EQ(h.server.Count(NetworkTags::PickDeckCard), 1);
    // Protocol 2's draw names no card.
    EXPECT_EQ(h.server.WithTag(NetworkTags::PickDeckCard).front().size(), 4u);
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    // The hand grows when the server names the card, not at the tap; until then the client waits.
    EXPECT_EQ(h.client->PlayerHand().handPlayer.size(), 7u);
    EXPECT_EQ(h.HiddenPlaces(), placesBefore);

    // The drawn card may stand anywhere hidden on this table: it comes from the stock's top.
    const std::string drawn = d.Stock(0);
    h.SendText(NetworkTags::PickDeckCard, drawn);
    h.Step();
    Card* card = h.InHand(drawn);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(h.client->IsStandIn(card));
    EXPECT_EQ(h.client->State(), GS::Playing);
    EXPECT_EQ(h.client->Stock().size(), 34u);
    // Nothing else moved: the hidden places are those before less the stock's top.
    auto placesAfter = h.HiddenPlaces();
    auto expected = placesBefore;
    // Erasing through find takes out a single entry. Erasing by value would remove every card
    // lying at that place, and the stock can have several there.
    expected.erase(expected.find({stockTop.x, stockTop.y}));
    EXPECT_EQ(placesAfter, expected);
    ASSERT_TRUE(h.WaitIdle());
    // The face is checked once the card has arrived, when it must have been turned over for its
    // owner.
    EXPECT_TRUE(h.ShowsFace(card));
}

TEST(Protocol2Test, ADrawAnswerNamingAKnownCardConcedes) {
    SeededDeal d(24, false);
    P2 h;
    h.Start(d);
    h.TapStock();
    h.Step();
    // The first discard lies face up on the pile, so it cannot have come from the stock. The
    // client must report the match as out of step and leave its hand at seven cards.
    h.SendText(NetworkTags::PickDeckCard, d.FirstDiscard());
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 1);
    EXPECT_EQ(h.client->PlayerHand().handPlayer.size(), 7u);
}

TEST(Protocol2Test, OpponentsDrawsAndDiscardsSwapOnlyHiddenCards) {
    SeededDeal d(25, true);  // the opponent moves first
    P2 h;
    h.Start(d);
    // It takes the first discard: that card is known and stays so.
    h.SendText(NetworkTags::PickTableCard, d.FirstDiscard());
    h.Step();
    const Card* taken =
        GameClient::GetCardObjectInList(d.FirstDiscard(), h.client->RivalHand().handPlayer);
    ASSERT_NE(taken, nullptr);
    EXPECT_FALSE(h.client->IsStandIn(taken));
    // Then it discards a card it was dealt.
    h.SendText(NetworkTags::PlayCard, d.RivalHand()[3]);
    h.Step();
    ASSERT_EQ(h.Ids(h.client->Pile()), std::vector<std::string>{d.RivalHand()[3]});
    EXPECT_FALSE(h.client->IsStandIn(h.client->Pile().back()));
    ASSERT_TRUE(h.WaitIdle());
    EXPECT_TRUE(h.ShowsFace(h.client->Pile().back()));
    EXPECT_EQ(h.client->Turn(), TG::SinglePlayer);

    // Its stock draw is "a card": the top stand-in goes to its hand.
    h.TapPile();
    h.Step();
    ASSERT_TRUE(h.WaitIdle());
    h.TapCard(h.client->PlayerHand().handPlayer.front());
    h.Step();
    ASSERT_EQ(h.client->Turn(), TG::MachinePlayer);
    // Kept as a pointer, so the checks below can tell that this very card moved to the opponent's
    // hand and still counts as unknown.
    const Card* top = h.client->Stock().front();
    h.SendText(NetworkTags::PickDeckCard, "");
    h.Step();
    EXPECT_EQ(h.client->RivalHand().handPlayer.size(), 8u);
    EXPECT_NE(std::find(h.client->RivalHand().handPlayer.begin(),
                        h.client->RivalHand().handPlayer.end(), top),
              h.client->RivalHand().handPlayer.end());
    EXPECT_TRUE(h.client->IsStandIn(top));
    // It discards the card it drew; the card it took from the pile is never swapped away.
    h.SendText(NetworkTags::PlayCard, d.Stock(0));
    h.Step();
    EXPECT_EQ(h.Ids(h.client->Pile()).back(), d.Stock(0));
    EXPECT_EQ(GameClient::GetCardObjectInList(d.FirstDiscard(), h.client->RivalHand().handPlayer),
              taken);
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    // A discard of a card it cannot hold (one of this player's) is out of step.
    ASSERT_TRUE(h.WaitIdle());
    h.TapStock();
    h.Step();
    // Stock(0) went to the opponent, so the player's draw is the next card, Stock(1).
    h.SendText(NetworkTags::PickDeckCard, d.Stock(1));
    h.Step();
    ASSERT_TRUE(h.WaitIdle());
    h.TapCard(h.client->PlayerHand().handPlayer.front());
    h.Step();
    ASSERT_EQ(h.client->PlayerHand().handPlayer.size(), 7u);
    h.SendText(NetworkTags::PickDeckCard, "");
    h.Step();
    // This card is in the player's own hand and known to be there, so the opponent cannot throw
    // it; the client must answer with one ErrorMatch.
    h.SendText(NetworkTags::PlayCard, h.client->PlayerHand().handPlayer.front()->CardID);
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 1);
}

TEST(Protocol2Test, AReshuffleLeavesTheNamedCardFaceUpAndTheRestAsStandIns) {
    SeededDeal d(26, true);
    P2 h;
    h.Start(d);
    // The opponent draws and discards until the stock is empty.
    std::size_t k = 0;
    // The script gives the opponent turn after turn without a move by the player. After 35 rounds
    // the stock is empty and the pile holds 36 cards, the first discard included.
    while (!h.client->Stock().empty()) {
        h.SendText(NetworkTags::PickDeckCard, "");
        h.SendText(NetworkTags::PlayCard, d.Stock(k++));
        h.Step();
    }
    ASSERT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    ASSERT_TRUE(h.WaitIdle());
    ASSERT_TRUE(h.client->Shows(CardTable::TableButton::Shuffle));
    ASSERT_TRUE(h.client->Press(CardTable::TableButton::Shuffle));
    h.Step();
    ASSERT_EQ(h.server.Count(NetworkTags::ShuffleDiscardedCards), 1);
    // The request is the tag alone: the client asks for the shuffle, and the server decides which
    // card stays.
    EXPECT_EQ(h.server.WithTag(NetworkTags::ShuffleDiscardedCards).front().size(), 4u);
    const std::size_t pile = h.client->Pile().size();
    // Index 5 is the fifth card the opponent threw, Stock(4), since the first discard is at index
    // 0. A card from inside the pile shows that the client follows the server's choice and does
    // not simply keep the last one.
    const std::string stays = h.client->Pile()[5]->CardID;
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::ShuffleDiscardedCards));
    (void)w.PutString(stays);
    // The cards that go back to the stock: all of the pile but the one that stays, so 35 of 36.
    w.PutInt(static_cast<std::int32_t>(pile - 1));
    h.Send(w);
    h.Step();
    EXPECT_EQ(h.Ids(h.client->Pile()), std::vector<std::string>{stays});
    EXPECT_EQ(h.client->Stock().size(), pile - 1);
    EXPECT_EQ(h.client->State(), GS::Playing);
    ASSERT_TRUE(h.WaitIdle());
    for (const Card* card : h.client->Stock()) {
        EXPECT_TRUE(h.client->IsStandIn(card));
        EXPECT_FALSE(h.ShowsFace(card));
    }
    // An answer while the stock still holds cards is out of step.
    P2 bad;
    // This table has just been dealt, so its stock still has 35 cards when the answer comes.
    bad.Start(d);
    NetDataWriter wrong;
    wrong.PutInt(static_cast<std::int32_t>(NetworkTags::ShuffleDiscardedCards));
    (void)wrong.PutString(d.FirstDiscard());
    wrong.PutInt(0);
    bad.Send(wrong);
    bad.Step();
    EXPECT_EQ(bad.server.Count(NetworkTags::ErrorMatch), 1);
}

TEST(Protocol2Test, TheOpponentsCloseRevealsItsHandAndLaysAStandInFaceDown) {
    SeededDeal d(27, true);
    P2 h;
    h.Start(d);
    h.SendText(NetworkTags::PickDeckCard, "");
    h.Step();
    // The server orders and names the closer's hand; the eighth card is laid face down.
    std::vector<std::string> shown = d.RivalHand();
    // The opponent keeps the card it drew, Stock(0), in place of the third card it was dealt. That
    // third card is the one laid down, and the message does not name it.
    shown[2] = d.Stock(0);
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::Close));
    w.PutInt(0);
    w.PutBool(false);
    (void)w.PutString("");
    (void)w.PutStringArray(shown);
    w.PutBool(true);
    h.Send(w);
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
    EXPECT_EQ(h.client->State(), GS::LayOff);
    std::vector<std::string> held = h.Ids(h.client->RivalHand().handPlayer);
    // Sorted on both sides, so this compares which cards are held and not where they stand in the
    // hand.
    std::sort(held.begin(), held.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(held, shown);
    for (const Card* card : h.client->RivalHand().handPlayer) {
        EXPECT_FALSE(h.client->IsStandIn(card));
    }
    // The first discard and the card laid to close.
    ASSERT_EQ(h.client->Pile().size(), 2u);
    const Card* laid = h.client->Pile().back();
    EXPECT_EQ(h.client->CloseCard(), laid);
    EXPECT_TRUE(h.client->IsStandIn(laid));
    ASSERT_TRUE(h.WaitIdle());
    EXPECT_FALSE(h.ShowsFace(laid));
}

TEST(Protocol2Test, TheRoundsDeckIsCheckedAgainstTheRevealedSeed) {
    struct Case {
        const char* what;
        bool honestSeed;
        bool honestHand;
        const char* line;
    };
    for (const Case& c : {Case{"honest", true, true, "deck check passed"},
                          Case{"another seed", false, true, "deck check FAILED: "},
                          Case{"a hand not dealt", true, false, "deck check FAILED: "}}) {
        SCOPED_TRACE(c.what);
        SeededDeal d(28, false);
        P2 h;
        h.Start(d);
        // The check needs a round with moves in it. The opponent throws the very card it drew,
        // Stock(1), so its hand at the end is again the one it was dealt.
        h.PlayOneTurnEach(d);
        ASSERT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
        std::vector<std::string> rivalHand = d.RivalHand();
        if (!c.honestHand) {
            // After one turn each, Stock(0) and Stock(1) are gone and Stock(5) still lies in the
            // stock, so an opponent's hand that has it does not fit the deal.
            rivalHand[0] = d.Stock(5);
        }
        LogCapture log;
        // The seed of another deal does not match the commitment that came with this one.
        h.SendRoundEnd2(rivalHand, c.honestSeed ? d.Seed() : SeededDeal(29, false).Seed());
        h.Step();
        EXPECT_TRUE(log.Has(c.line));
        ASSERT_TRUE(h.client->LastDeckCheck().has_value());
        // LastDeckCheck has a value as soon as the check has run; an empty one means that nothing
        // was wrong.
        EXPECT_EQ(h.client->LastDeckCheck()->empty(), c.honestSeed && c.honestHand);
        EXPECT_TRUE(h.client->CpuRevealed());
    }
}

TEST(Protocol2Test, DecidedMatchEndsAreShownAndRecorded) {
    struct Case {
        MatchEnd reason;
        bool won;
        const char* en;
        const char* es;
    };
    // The same reason needs a different sentence for each side, so reasons are listed both as won
    // and as lost.
    const std::vector<Case> cases = {
        {MatchEnd::Time, false, "Time expired.", "Se agotó el tiempo"},
        {MatchEnd::Time, true, "The opponent's time expired.", "El rival agotó el tiempo"},
        {MatchEnd::Violation, false, "Illegal move: you lose the match.",
         "Jugada ilegal: pierdes la partida"},
        {MatchEnd::Violation, true, "The opponent made an illegal move.",
         "El rival hizo una jugada ilegal"},
        {MatchEnd::Departure, true, "Your opponent has left the match.",
         "Tu rival ha abandonado la partida."},
        {MatchEnd::Departure, false, "You left the match.", "Abandonaste la partida"},
        {MatchEnd::Concession, true, "The opponent conceded.", "El rival se rindió"},
        {MatchEnd::Concession, false, "Match conceded: the table was out of step with the server.",
         "Partida cedida: la mesa no coincidía con el servidor"},
    };
    for (const Case& c : cases) {
        for (const char* lang : {"en", "es"}) {
            SCOPED_TRACE(std::string(lang) + " reason " +
                         std::to_string(static_cast<int>(c.reason)) + (c.won ? " won" : " lost"));
            P2 h(lang);
            h.Start(SeededDeal(30, false));
            h.SendEndMatch2(c.won, static_cast<int>(c.reason));
            h.Step();
            EXPECT_EQ(h.client->State(), GS::GameOver);
            EXPECT_EQ(h.driver.TextOf("netStatusText"), std::string(lang) == "es" ? c.es : c.en);
            // The result is taken from the won flag and counts once, whatever the reason was.
            EXPECT_EQ(h.client->OnlineWins(), c.won ? 1 : 0);
            EXPECT_EQ(h.client->OnlineLosses(), c.won ? 0 : 1);
        }
    }
}

namespace {

// A data folder of its own for one test.
struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& suffix = "") {
        // The process number and the test's name keep runs that happen at the same time apart; the
        // suffix is for a second folder within one test.
        path = std::filesystem::temp_directory_path() /
               ("tolvena-p2-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + suffix);
        // Something may be left from a run that was cut short, and an old token file would change
        // what the client does at the start.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    // Runs as well when a failed ASSERT leaves the test early.
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path Token() const { return path / "resume-token"; }
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison.
std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A hand and a pile for the seat views, independent of the seeded deal: after a resume the table
// must show these cards and not the ones dealt before.
const std::vector<std::string> kHand = {"1O", "2O", "3O", "4C", "5C", "6E", "7B"};
const std::vector<std::string> kPile = {"12B", "11B"};

}  // namespace

TEST(Protocol2Test, TheResumeTokenIsKeptPrivatelyAndForgottenWhenTheMatchEnds) {
    // Declared before the client, so it is destroyed after it and the folder is still there while
    // the client shuts down.
    TempFolder folder;
    P2 h("en", folder.path);
    h.AnswerHello();
    h.SendToken();
    h.SendSeatDeal(SeededDeal(31, false), 4242);
    h.Step();
    ASSERT_TRUE(std::filesystem::exists(folder.Token()));
    // One line with the server's address, its port, the match and the token. The match number
    // comes from the deal that follows the token, so the file needs both messages.
    EXPECT_EQ(ReadAll(folder.Token()), "127.0.0.1 15500 4242 " + std::string(P2::kToken) + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(folder.Token().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions, which must let the owner alone
    // read and write.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    h.SendEndMatch2(true, static_cast<int>(MatchEnd::Departure));
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::GameOver; }));
    EXPECT_FALSE(std::filesystem::exists(folder.Token()));
    // The token has to go from memory too, or the client would ask for a seat in a match that is
    // over.
    EXPECT_FALSE(h.client->ResumeTokenHeld().has_value());
}

TEST(Protocol2Test, ALostConnectionIsTakenBackAndTheTableRebuiltFromTheSeatView) {
    P2 h;
    h.Start(SeededDeal(32, false));
    h.SendToken();
    h.Step();
    const NetPeerId first = h.server.peers.back();
    // A timeout is a lost connection and not an end of the match, so the client must try to come
    // back.
    h.host->Disconnect(first, DisconnectReason::TimedOut);
    h.Step();
    EXPECT_TRUE(h.client->Reconnecting());
    EXPECT_EQ(h.client->State(), GS::WaitingServer);
    EXPECT_EQ(h.client->PlayerHand().handPlayer.size(), 7u);  // the table stays
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Reconnecting…");
    // The first attempt comes after half a second.
    h.Step(ClientHarness::kDt, 20);
    // Twenty frames are less than the half second of waiting, so no second Hello may have been
    // sent yet.
    EXPECT_EQ(h.server.Count(NetworkTags::Hello), 1);
    ASSERT_TRUE(h.StepUntil([&] { return h.server.Count(NetworkTags::Hello) == 2; }, 40));
    h.AnswerHello();
    // With a token in hand the client asks for its seat right after the versions are agreed. It
    // must not report itself ready, as it does not want a new match.
    ASSERT_EQ(h.server.Count(NetworkTags::Resume), 1);
    EXPECT_EQ(h.server.LastText(NetworkTags::Resume), P2::kToken);
    EXPECT_EQ(h.server.Count(NetworkTags::Player_Ready), 0);

    h.SendResumeAnswer(true);
    h.SendSeatView(kHand, 8, kPile, false);
    h.Step();
    EXPECT_FALSE(h.client->Reconnecting());
    EXPECT_EQ(h.client->State(), GS::Playing);
    EXPECT_EQ(h.client->Turn(), TG::MachinePlayer);
    EXPECT_FALSE(h.driver.Find("coin")->visible);
    std::vector<std::string> held = h.Ids(h.client->PlayerHand().handPlayer);
    std::sort(held.begin(), held.end());
    std::vector<std::string> expected = kHand;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
    EXPECT_EQ(h.Ids(h.client->Pile()), kPile);
    EXPECT_EQ(h.client->RivalHand().handPlayer.size(), 8u);
    // 50 cards less the player's 7, the pile's 2 and the opponent's 8, which leaves 33.
    EXPECT_EQ(h.client->Stock().size(), 50u - 7 - 2 - 8);
    EXPECT_EQ(h.client->PlayerDiscards(), 3);
    EXPECT_EQ(h.client->RivalDiscards(), 4);
    EXPECT_EQ(h.client->PlayerHand().totalPoints, 12);
    for (const Card* card : h.client->Stock()) {
        EXPECT_TRUE(h.client->IsStandIn(card));
        EXPECT_FALSE(h.ShowsFace(card));
    }
    for (const Card* card : h.client->Pile()) {
        EXPECT_TRUE(h.ShowsFace(card));
    }
    // Play goes on with the replayed and the new messages as usual.
    h.SendText(NetworkTags::PlayCard, "1J");
    h.Step();
    EXPECT_EQ(h.Ids(h.client->Pile()).back(), "1J");
    EXPECT_EQ(h.client->Turn(), TG::SinglePlayer);
    EXPECT_EQ(h.server.Count(NetworkTags::ErrorMatch), 0);
}

TEST(Protocol2Test, TheTurnClockRunsOnFromTheSeatView) {
    P2 h;
    h.Start(SeededDeal(33, false));
    h.DropAndResume();
    h.SendSeatView(kHand, 7, kPile, true, 25000);
    h.Step();
    EXPECT_EQ(h.client->Turn(), TG::SinglePlayer);
    // 25000 ms become 25 s, and the frames stepped since have taken a little off. A clock started
    // anew would stand near 60.
    EXPECT_LT(h.client->TurnSecondsLeft(), 25.0f);
    EXPECT_GT(h.client->TurnSecondsLeft(), 24.0f);
}

TEST(Protocol2Test, ASeatNotTakenBackLeadsToTheLobby) {
    TempFolder folder;
    P2 h("en", folder.path);
    h.AnswerHello();
    h.SendToken();
    h.SendSeatDeal(SeededDeal(34, false));
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
    h.host->Disconnect(h.server.peers.back(), DisconnectReason::TimedOut);
    ASSERT_TRUE(h.StepUntil([&] { return h.server.Count(NetworkTags::Hello) == 2; }, 60));
    h.AnswerHello();
    // The server turns the request down, so the client has to give up the match: back to the
    // lobby, token file removed, and no win or loss counted because the result is unknown.
    h.SendResumeAnswer(false, "the match is over");
    h.Step();
    EXPECT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_FALSE(h.client->Reconnecting());
    EXPECT_FALSE(std::filesystem::exists(folder.Token()));
    EXPECT_EQ(h.client->OnlineWins() + h.client->OnlineLosses(), 0);
}

TEST(Protocol2Test, WithoutAServerTheAttemptsBackOffAndEndWithTheGrace) {
    TempFolder folder;
    P2 h("en", folder.path);
    h.AnswerHello();
    h.SendToken();
    h.SendSeatDeal(SeededDeal(35, false));
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
    // Stopping and dropping the host leaves nothing to connect to, so each attempt fails.
    h.host->Stop();
    h.host.reset();
    h.Step();
    EXPECT_TRUE(h.client->Reconnecting());
    // 0.5 s, 1 s, 2 s, ... apart (at most 8 s): a handful of attempts in the grace, not one a
    // frame; each failed attempt ends in a lost connection.
    LogCapture log;
    // 61 * 60 frames are just over a minute at 60 frames a second. The bound ends the loop if the
    // client never stops trying, and the checks below then fail.
    for (int frame = 0; frame < 61 * 60 && h.client->Reconnecting(); ++frame) {
        h.Step();
    }
    const auto attempts =
        std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& l) {
            return l.find("Desconectado del servidor") != std::string::npos;
        });
    // Waits of 0.5, 1, 2, 4 and 8 s put the fifth attempt at 15.5 s, and one every 8 s after that
    // gives about ten within a minute. The range leaves room for the time that each failed attempt
    // takes.
    EXPECT_GE(attempts, 5);
    EXPECT_LE(attempts, 12);
    EXPECT_FALSE(h.client->Reconnecting());
    EXPECT_EQ(h.client->State(), GS::Disconnected);
    EXPECT_FALSE(std::filesystem::exists(folder.Token()));
}

TEST(Protocol2Test, ARestartTakesTheSeatBackAtOnceFromTheKeptToken) {
    TempFolder folder;
    {
        // Written before the client exists, as if an earlier run had left it. The block closes the
        // stream, so the line is in the file when the client reads it.
        std::ofstream out(folder.Token());
        out << "127.0.0.1 15500 4242 " << P2::kToken << "\n";
    }
    P2 h("en", folder.path);
    h.AnswerHello();
    // The client was never dealt a hand in this run; the file alone makes it ask for the seat and
    // skip the lobby.
    EXPECT_EQ(h.server.Count(NetworkTags::Resume), 1);
    EXPECT_NE(h.client->State(), GS::FindMatch);
    h.SendResumeAnswer(true);
    h.SendSeatView(kHand, 7, kPile, true, 40000, 4242);
    h.Step();
    EXPECT_EQ(h.client->State(), GS::Playing);
    EXPECT_EQ(h.client->GameId(), 4242);
    EXPECT_EQ(h.client->PlayerHand().handPlayer.size(), 7u);

    // A token kept for a server that no Redirect could name is not used.
    TempFolder other("-other");
    {
        std::ofstream out(other.Token());
        // The line has the usual form but its address is no server to go back to, so the client
        // must ignore the token and open the lobby.
        out << "0.0.0.0 15500 4242 " << P2::kToken << "\n";
    }
    P2 elsewhere("en", other.path);
    elsewhere.AnswerHello();
    EXPECT_EQ(elsewhere.server.Count(NetworkTags::Resume), 0);
    EXPECT_EQ(elsewhere.client->State(), GS::FindMatch);
}

TEST(Protocol2Test, TheOpponentsReconnectCountsDownInBothLanguages) {
    for (const auto& [lang, text, later] :
         {std::tuple{"en", "Rival is reconnecting… 45 s", "Rival is reconnecting… 44 s"},
          std::tuple{"es", "Rival se está reconectando… 45 s",
                     "Rival se está reconectando… 44 s"}}) {
        SCOPED_TRACE(lang);
        P2 h(lang);
        h.Start(SeededDeal(36, true));
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::OpponentStatus));
        // 1 says that the opponent is away, followed by the milliseconds it has left to return; 0
        // further down says that it is back.
        w.PutInt(1);
        w.PutInt(45000);
        h.Send(w);
        h.Step();
        EXPECT_TRUE(h.client->OpponentAway());
        EXPECT_EQ(h.driver.TextOf("netStatusText"), text);
        EXPECT_TRUE(h.driver.Find("netStatusText")->visible);
        // A second of frames later the client must have counted down by itself, without another
        // message.
        h.Step(ClientHarness::kDt, 60);
        EXPECT_EQ(h.driver.TextOf("netStatusText"), later);
        NetDataWriter back;
        back.PutInt(static_cast<std::int32_t>(NetworkTags::OpponentStatus));
        back.PutInt(0);
        back.PutInt(0);
        h.Send(back);
        h.Step();
        EXPECT_FALSE(h.client->OpponentAway());
        EXPECT_FALSE(h.driver.Find("netStatusText")->visible);
    }
}

TEST(Protocol2Test, TheGameOverRibbonOffersARematch) {
    P2 h;
    h.Start(SeededDeal(37, false));
    h.SendEndMatch2(false, static_cast<int>(MatchEnd::Time));
    h.Step();
    // The ribbon comes up some time after the match end, so the test waits for its Continue button
    // before it looks for the rematch.
    ASSERT_TRUE(h.StepUntil([&] { return h.client->Shows(CardTable::TableButton::Continue); }));
    h.Step();
    const GameObject* button = h.driver.Find("rematchButton");
    ASSERT_TRUE(button->visible);
    EXPECT_EQ(h.driver.TextOf("rematchButton"), "Rematch");
    // From the server, 0 says that the opponent wants a rematch, and 1, used further down, takes
    // the offer away.
    h.SendInt(NetworkTags::Rematch, 0);
    h.Step();
    EXPECT_EQ(h.driver.TextOf("netStatusText"), "Rival wants a rematch");
    h.driver.Click("rematchButton");
    h.Step();
    EXPECT_EQ(h.server.Count(NetworkTags::Rematch), 1);
    // The button goes after one click, so the wish cannot be sent twice.
    EXPECT_FALSE(button->visible);
    // A new match follows from the server.
    h.SendToken("fedcba9876543210fedcba9876543210");
    // A new match number and the other seat, so the table must be dealt again from the game over
    // screen and not keep anything of the old match.
    h.SendSeatDeal(SeededDeal(38, true), 301);
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Playing; }));
    EXPECT_EQ(h.client->GameId(), 301);

    // Off when the server says so.
    P2 off("es");
    off.Start(SeededDeal(39, false));
    off.SendEndMatch2(true, static_cast<int>(MatchEnd::Concession));
    ASSERT_TRUE(off.StepUntil([&] { return off.driver.Find("rematchButton")->visible; }));
    EXPECT_EQ(off.driver.TextOf("rematchButton"), "Revancha");
    off.SendInt(NetworkTags::Rematch, 1);
    off.Step();
    EXPECT_FALSE(off.driver.Find("rematchButton")->visible);
}

TEST(Protocol2Test, TheCountdownFollowsTheServersTurnLimit) {
    struct Case {
        int limit;
        float expected;
    };
    // A limit of 0 would end every turn at once: the table keeps 60 s.
    for (const Case& c : {Case{30, 30.0f}, Case{90, 90.0f}, Case{0, 60.0f}}) {
        SCOPED_TRACE(c.limit);
        P2 h;
        h.Start(SeededDeal(41, false), c.limit);
        ASSERT_EQ(h.client->Turn(), TG::SinglePlayer);
        EXPECT_FLOAT_EQ(h.client->TurnLimit(), c.expected);
        const float left = h.client->TurnSecondsLeft();
        EXPECT_GT(left, c.expected - 2.0f);
        EXPECT_LE(left, c.expected);
        // Leaves between four and five seconds: with 29.6 s left, 25 steps of one second bring it
        // to 4.6, which the label shows as 4.
        h.Step(1.0f, static_cast<int>(left) - 4);
        ASSERT_EQ(h.client->State(), GS::Playing);
        EXPECT_EQ(h.driver.TextOf("countdownLabel"), "4");
        EXPECT_EQ(h.driver.Find("countdownLabel")->Label().color, Color::Red());
        // Six more seconds run past zero. The client ends the match itself and reports the expired
        // time once, even though the steps go on.
        h.Step(1.0f, 6);
        EXPECT_EQ(h.client->State(), GS::GameOver);
        EXPECT_EQ(h.server.Count(NetworkTags::TimeExceeded), 1);
    }
}

TEST(Protocol2Test, TheSeatViewsTurnLimitBoundsTheClock) {
    P2 h;
    h.Start(SeededDeal(33, false));
    h.DropAndResume();
    // The seat view says 45 s; a time left beyond it is held to it.
    h.SendSeatView(kHand, 7, kPile, true, 200000, 300, 45);
    h.Step();
    EXPECT_FLOAT_EQ(h.client->TurnLimit(), 45.0f);
    EXPECT_LE(h.client->TurnSecondsLeft(), 45.0f);
    EXPECT_GT(h.client->TurnSecondsLeft(), 44.0f);
}

TEST(Protocol2Test, TheRoundSummaryShowsOnlyWhatTheServerRevealed) {
    SeededDeal d(42, false);
    P2 h;
    h.Start(d);
    h.PlayOneTurnEach(d);
    ASSERT_TRUE(h.WaitIdle());
    // Before the end the opponent's row and the stock are stand-ins, face down, unmarked.
    for (const Card* card : h.client->RivalHand().handPlayer) {
        EXPECT_TRUE(h.client->IsStandIn(card));
    }
    // Marks on the opponent's cards before the reveal would tell the player something about a
    // hidden hand.
    EXPECT_EQ(h.client->RivalMarks().Points().size(), 0u);
    h.SendRoundEnd2(d.RivalHand(), d.Seed());
    h.Step();
    ASSERT_EQ(h.client->State(), GS::RoundEnd);
    ASSERT_TRUE(h.WaitIdle());
    h.Step();
    // The points are read from the hand the server revealed, and the word is singular for exactly
    // one point.
    EXPECT_EQ(h.driver.TextOf("summaryHeadline"),
              "Rival knocks with " + std::to_string(h.client->RivalHand().GetDeadwood()) +
                  (h.client->RivalHand().GetDeadwood() == 1 ? " point" : " points"));
    EXPECT_EQ(h.driver.TextOf("summaryTotals"), "Totals: YOU 10 · Rival 20");
    // Face up are only the cards this seat was shown: its own, the pile's and the opponent's
    // revealed hand; every mark stands at one of those.
    for (const Card* card : h.client->AuditView().deck._deck) {
        if (h.ShowsFace(card)) {
            EXPECT_FALSE(h.client->IsStandIn(card)) << card->CardID;
        }
    }
    for (const Card* card : h.client->Stock()) {
        EXPECT_TRUE(h.client->IsStandIn(card));
        EXPECT_FALSE(h.ShowsFace(card));
    }
    std::vector<float> faceUpX;
    for (const Card* card : h.client->RivalHand().handPlayer) {
        EXPECT_FALSE(h.client->IsStandIn(card));
        // The places of the revealed cards along the row, against which the marks are compared
        // below.
        faceUpX.push_back(card->Object()->position.x);
    }
    int points = 0;
    for (const GameObject* label : h.client->RivalMarks().Points()) {
        // Labels that are not in use stay in the list but are hidden, so they do not count.
        if (!label->visible) {
            continue;
        }
        ++points;
        // The mark has to stand over one of the revealed cards; the margin of 0.05 absorbs
        // rounding in the positions.
        EXPECT_TRUE(std::any_of(faceUpX.begin(), faceUpX.end(),
                                [&](float x) { return std::abs(x - label->position.x) < 0.05f; }));
    }
    // One mark for each card left outside the combinations, so none is missing and none is extra.
    EXPECT_EQ(points, static_cast<int>(h.client->RivalHand().GetListOfDeadwoodCards().size()));
}
