// A server that pairs in memory only (no shared PostgreSQL) never sends a Redirect and takes
// no ticket; Ticket messages out of place are violations.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "server/ServerHarness.h"

namespace {

using namespace std::chrono_literals;

// As long as 64 characters, in contrast to the short and the empty ticket of the first test; all
// three get the same refusal.
const std::string kTicket(64, 'c');

// The defaults are the opposite of a refusal, so an answer that was not filled in cannot pass for
// one.
struct TicketAnswer {
    bool accepted = true;
    std::int32_t reason = -1;
    std::string detail;
};

TicketAnswer ReadAnswer(const Received& received) {
    NetDataReader reader = received.Fields();
    TicketAnswer answer;
    answer.accepted = reader.GetBool();
    answer.reason = reader.GetInt();
    answer.detail = reader.GetString();
    EXPECT_FALSE(reader.Failed());
    return answer;
}

// Three clients take turns on one server. Each is refused with the same reason and text, stays
// connected and can still ask for a match.
TEST(TicketMessage, WithoutASharedDatabaseEveryTicketIsRefused) {
    ServerHarness h{GameServerSettings{}};
    for (const std::string& ticket : {kTicket, std::string("short"), std::string()}) {
        TestClient& client = h.ConnectVersion2();
        client.Send(Msg(NetworkTags::Ticket).Text(ticket));
        h.Pump();
        const Received* answer = client.Last(NetworkTags::Ticket);
        ASSERT_NE(answer, nullptr) << ticket;
        const TicketAnswer read = ReadAnswer(*answer);
        EXPECT_FALSE(read.accepted);
        EXPECT_EQ(read.reason, static_cast<std::int32_t>(TicketRefusal::Invalid));
        EXPECT_EQ(read.detail, "the ticket is not valid here");
        EXPECT_TRUE(client.connected);
        // The lobby stays open to the player.
        client.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
        h.Pump();
        EXPECT_NE(client.Last(NetworkTags::Player_Ready), nullptr);
        // Ana leaves before the next client comes, and the pump lets the server notice. Otherwise
        // she would still be waiting, and the next client would be paired with her.
        client.endpoint->Stop();
        h.Pump();
    }
}

TEST(TicketMessage, TicketsOutOfPlaceAreViolations) {
    ServerHarness h{GameServerSettings{}};
    // Before Hello, a second one, and while waiting for a match: each a violation.
    TestClient& early = h.Connect();
    TestClient& twice = h.ConnectVersion2();
    // The first ticket of this client is in place and gets its answer; the ones sent in the loop
    // are the repeats.
    twice.Send(Msg(NetworkTags::Ticket).Text(kTicket));
    TestClient& queued = h.ConnectVersion2();
    queued.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    // Violations are repeated because the test does not fix how many a session may commit, just
    // that eight rounds are enough to end it.
    for (int i = 0; i < 8; ++i) {
        early.Send(Msg(NetworkTags::Ticket).Text(kTicket));
        twice.Send(Msg(NetworkTags::Ticket).Text(kTicket));
        queued.Send(Msg(NetworkTags::Ticket).Text(kTicket));
        h.Pump();
    }
    for (TestClient* client : {&early, &twice, &queued}) {
        EXPECT_FALSE(client->connected);
        ASSERT_FALSE(client->disconnects.empty());
        EXPECT_EQ(client->disconnects.back(), DisconnectReason::ProtocolViolation);
    }
    EXPECT_EQ(early.Last(NetworkTags::Ticket), nullptr);
    EXPECT_EQ(queued.Last(NetworkTags::Ticket), nullptr);
    int answers = 0;
    for (NetworkTags tag : twice.Tags()) {
        answers += tag == NetworkTags::Ticket ? 1 : 0;
    }
    // The one answer belongs to the first ticket. None of the repeats was answered before the
    // disconnect.
    EXPECT_EQ(answers, 1);
}

TEST(TicketMessage, ALonePlayerWaitsHereAndIsNeverRedirected) {
    ServerHarness h{GameServerSettings{}};
    TestClient& ana = h.ConnectVersion2();
    ana.Send(Msg(NetworkTags::Player_Ready).Text("Ana"));
    h.Pump();
    // Ten seconds pass in steps of one, giving the server repeated chances to send her elsewhere.
    for (int i = 0; i < 10; ++i) {
        h.Advance(1000ms);
    }
    EXPECT_EQ(ana.Last(NetworkTags::Redirect), nullptr);
    EXPECT_EQ(h.Server().WaitingCount(), 1);
    // A second player is paired with her on this same server, so the long wait cost her nothing.
    TestClient& luis = h.ConnectVersion2();
    luis.Send(Msg(NetworkTags::Player_Ready).Text("Luis"));
    h.Pump();
    EXPECT_NE(ana.Last(NetworkTags::GameSetup), nullptr);
    EXPECT_NE(luis.Last(NetworkTags::GameSetup), nullptr);
}

}  // namespace
