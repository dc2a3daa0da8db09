// The game follows a Redirect to the server that hosts its match, presents the ticket there,
// and comes back to search again when the ticket is refused.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "client/ClientHarness.h"
#include "protocol/PairingAddress.h"

namespace {

using GS = GameClient::GameState;

// One above 15500, the port the tests expect from the first server, so ServerPort() alone tells
// which of the two servers the client is pointed at.
constexpr int kHostPort = 15501;

// A data folder of the game's own, gone after the test.
struct DataFolder {
    // The process id keeps test programs that run at the same time out of each other's folder. The
    // member is initialised before the constructor body, which already needs it.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("tolvena-redirect-" + std::to_string(::getpid()));
    DataFolder() {
        // Process ids come round again, so files under the same name from an earlier run are
        // cleared before the folder is made.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~DataFolder() { std::filesystem::remove_all(path); }
};

// Puts two servers on one network: the harness's own, where the player searches, and a second one
// at kHostPort, where a Redirect points. The helpers build on each other: Search needs the first
// Hello, ArriveWithTicket needs Search, and AnswerTicket needs the peer that ArriveWithTicket
// brought to the host.
class RedirectTest : public ::testing::Test {
  protected:
    RedirectTest() : h("en", true, 2, folder.path) {
        HostSettings settings = ClientHarness::ServerSettings();
        settings.port = kHostPort;
        // Created from the harness's network, so the client under test can reach this host by
        // address and port.
        host = h.net.CreateHost();
        host->Start(settings);
    }

    // One frame of the harness, then one poll of the second host. The poll is what fills
    // hostServer; without it no peer or message would ever show up there.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            h.Step();
            host->Poll(hostServer, 0);
        }
    }
    template <class Pred>
    bool StepUntil(Pred pred, int frames = 600) {
        // The condition is tested before each frame, so one that already holds costs no time. It
        // is asked once more after the loop, so a condition met in the very last frame still
        // counts. It may run many times and should change nothing.
        for (int i = 0; i < frames && !pred(); ++i) {
            Step();
        }
        return pred();
    }
    // Writes the reply in the order tag, protocol number, name. The host is a parameter because
    // both servers have to greet the client this way.
    static void AnswerHello(NetworkHost& on, NetPeerId peer) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
        w.PutInt(2);
        (void)w.PutString("Tolvena");
        on.Send(peer, w.Data());
    }
    // Connected to the first server, protocol 2, waiting for a match as "Ana".
    void Search() {
        // Waiting for the client's Hello also guarantees that a peer exists before peers.back() is
        // read. The ASSERT macros return from the enclosing function, which is why these helpers
        // return void.
        ASSERT_TRUE(StepUntil([&] { return h.server.Count(NetworkTags::Hello) >= 1; }));
        AnswerHello(*h.host, h.server.peers.back());
        ASSERT_TRUE(StepUntil([&] { return h.client->State() == GS::FindMatch; }));
        h.driver.SetText("inputField", "Ana");
        h.driver.Click("findMatchButton");
        Step();
        ASSERT_EQ(h.client->State(), GS::waitingMatch);
        // Fixes the starting count at one, so a later count of two proves that the client searched
        // a second time.
        ASSERT_EQ(h.server.Count(NetworkTags::Player_Ready), 1);
    }
    // The first server sends tag, address, port and ticket, and the one frame afterwards lets the
    // client act on them. The port travels as a 32-bit number, so a value such as 70000 arrives
    // unchanged and can be tested.
    void SendRedirect(const std::string& address, std::int32_t port, const std::string& ticket) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Redirect));
        (void)w.PutString(address);
        w.PutInt(port);
        (void)w.PutString(ticket);
        h.Send(w);
        Step();
    }
    // Follows a good Redirect up to the ticket on the host.
    void ArriveWithTicket() {
        Search();
        SendRedirect("127.0.0.1", kHostPort, ticket);
        ASSERT_TRUE(StepUntil([&] { return !hostServer.peers.empty(); }));
        // The host must have seen the client's Hello before it answers, and the ticket is awaited
        // only after that answer.
        ASSERT_TRUE(StepUntil([&] { return hostServer.Count(NetworkTags::Hello) == 1; }));
        AnswerHello(*host, hostServer.peers.back());
        ASSERT_TRUE(StepUntil([&] { return hostServer.Count(NetworkTags::Ticket) == 1; }));
    }
    // Carries the verdict, the reason as a number and its detail text, in that order. Call it only
    // after ArriveWithTicket, since it writes to the host's latest peer.
    void AnswerTicket(bool accepted, TicketRefusal reason) {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Ticket));
        w.PutBool(accepted);
        w.PutInt(static_cast<std::int32_t>(reason));
        (void)w.PutString(TicketRefusalDetail(reason));
        host->Send(hostServer.peers.back(), w.Data());
        Step();
    }

    // Declared before the harness because the harness is built with its path. Members are
    // destroyed in reverse, so the folder goes last, after the client that uses it.
    DataFolder folder;
    ClientHarness h;
    std::unique_ptr<NetworkHost> host;
    FakeServer hostServer;
    // 64 characters, all of them lower-case hex digits. The bad tickets below depart from this in
    // length (0 or 65) or in alphabet (64 times G).
    const std::string ticket = std::string(32, 'a') + std::string(32, '7');
};

// Each case spoils one field and keeps the other two good, so a failure points at the check for
// that field. One client goes through all the cases, so every refusal must also leave the search
// intact for the next.
TEST_F(RedirectTest, BadRedirectsAreIgnored) {
    Search();
    const struct {
        const char* address;
        std::int32_t port;
        std::string ticket;
    } cases[] = {
        {"0.0.0.0", kHostPort, ticket},         {"255.255.255.255", kHostPort, ticket},
        {"host.example", kHostPort, ticket},    {"127.0.0.1", 0, ticket},
        {"127.0.0.1", 70000, ticket},           {"127.0.0.1", kHostPort, ""},
        {"127.0.0.1", kHostPort, ticket + "0"}, {"127.0.0.1", kHostPort, std::string(64, 'G')},
    };
    for (const auto& c : cases) {
        SendRedirect(c.address, c.port, c.ticket);
        // Extra frames, so that a connection wrongly begun would have time to appear at the host.
        Step(5);
        EXPECT_EQ(h.client->State(), GS::waitingMatch) << c.address << " " << c.port;
        EXPECT_TRUE(hostServer.peers.empty()) << c.address << " " << c.port;
        EXPECT_EQ(h.client->ServerPort(), 15500);
    }
}

TEST_F(RedirectTest, TicketIsPresentedInsteadOfIdentityAndSearch) {
    ArriveWithTicket();
    EXPECT_EQ(hostServer.LastText(NetworkTags::Ticket), ticket);
    // The ticket stands in for both messages: the host must receive neither an identity nor a new
    // search.
    EXPECT_EQ(hostServer.Count(NetworkTags::Identity), 0);
    EXPECT_EQ(hostServer.Count(NetworkTags::Player_Ready), 0);
    EXPECT_EQ(h.client->ServerAddress(), "127.0.0.1");
    EXPECT_EQ(h.client->ServerPort(), kHostPort);
    AnswerTicket(true, TicketRefusal::None);
    EXPECT_EQ(h.client->State(), GS::waitingMatch);
    // The first server is left for good.
    Step(5);
    // The single Hello is the one from Search; a second would mean that the client had gone back.
    EXPECT_EQ(h.server.Count(NetworkTags::Hello), 1);
}

TEST_F(RedirectTest, RefusedTicketIsShownAndTheSearchGoesOnAtHome) {
    ArriveWithTicket();
    AnswerTicket(false, TicketRefusal::Expired);
    EXPECT_TRUE(h.driver.IsVisible("alertMsg"));
    // The refusal travels as a number, and the expected sentence is looked up from the client's
    // own texts with 2, so the wording can change without touching this test.
    EXPECT_EQ(h.driver.TextOf("alertMsg"), h.client->Texts().TicketRefused(2));
    ASSERT_TRUE(StepUntil([&] { return h.server.Count(NetworkTags::Hello) == 2; }));
    AnswerHello(*h.host, h.server.peers.back());
    // Nobody clicks or types here: the client must search again by itself and still know the name
    // entered before the Redirect.
    ASSERT_TRUE(StepUntil([&] { return h.server.Count(NetworkTags::Player_Ready) == 2; }));
    EXPECT_EQ(h.server.LastText(NetworkTags::Player_Ready), "Ana");
    EXPECT_EQ(h.client->State(), GS::waitingMatch);
    EXPECT_EQ(h.client->ServerPort(), 15500);
}

TEST_F(RedirectTest, UnreachableHostSendsThePlayerBackHome) {
    Search();
    // Stopped before the Redirect goes out, so the address and ticket are good but nothing
    // answers. The return home therefore has to come from the failed connection, not from a
    // refusal.
    host->Stop();
    SendRedirect("127.0.0.1", kHostPort, ticket);
    ASSERT_TRUE(StepUntil([&] { return h.server.Count(NetworkTags::Hello) == 2; }));
    AnswerHello(*h.host, h.server.peers.back());
    ASSERT_TRUE(StepUntil([&] { return h.server.Count(NetworkTags::Player_Ready) == 2; }));
    EXPECT_EQ(h.client->ServerPort(), 15500);
}

TEST_F(RedirectTest, ARestartTakesTheSeatBackOnTheServerThatHostsTheMatch) {
    ArriveWithTicket();
    AnswerTicket(true, TicketRefusal::None);
    const std::string token(32, 'c');
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::ResumeToken));
    (void)w.PutString(token);
    host->Send(hostServer.peers.back(), w.Data());
    Step(3);
    std::ifstream in(folder.path / "resume-token");
    const std::string kept{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(kept.rfind("127.0.0.1 " + std::to_string(kHostPort) + " ", 0), 0u) << kept;

    // The game is stopped and started again (on a network of its own, where the host listens
    // too): it goes straight to the host with its token.
    ClientHarness again("en", false, 2, folder.path);
    HostSettings settings = ClientHarness::ServerSettings();
    settings.port = kHostPort;
    std::unique_ptr<NetworkHost> sameHost = again.net.CreateHost();
    ASSERT_TRUE(sameHost->Start(settings));
    FakeServer sameServer;
    // The fixture's StepUntil drives the first harness and its host. This one drives the restarted
    // pair, with twice the frames.
    auto stepUntil = [&](auto pred) {
        for (int i = 0; i < 1200 && !pred(); ++i) {
            again.Step();
            sameHost->Poll(sameServer, 0);
        }
        return pred();
    };
    ASSERT_TRUE(stepUntil([&] { return sameServer.Count(NetworkTags::Hello) == 1; }));
    EXPECT_EQ(again.client->ServerPort(), kHostPort);
    AnswerHello(*sameHost, sameServer.peers.back());
    ASSERT_TRUE(stepUntil([&] { return sameServer.Count(NetworkTags::Resume) == 1; }));
    EXPECT_EQ(sameServer.LastText(NetworkTags::Resume), token);
    // Resuming takes the place of searching, so no Player_Ready may reach the host.
    EXPECT_EQ(sameServer.Count(NetworkTags::Player_Ready), 0);
}

}  // namespace
