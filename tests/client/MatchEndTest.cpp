// The end of an online match: the server's last messages however they are split over polls,
// the online record, and what the table shows afterwards.
#include <functional>

#include "ClientHarness.h"

using GS = GameClient::GameState;
using TG = GameClient::TurnGame;

namespace {

using Ids = std::vector<std::string>;

// The same seven cards are dealt to the opponent and later reported as its hand by the close and
// the round's end, so the deck and those messages must stay in step.
const Ids kRun = {"1E", "2E", "3E", "4E", "5E", "6E", "7E"};

// A round in which the opponent (the dealer) closes with Tolvena on its second turn; the table
// then waits, with nothing moving, for the server to score the round.
void OpponentClosesWithTolvena(ClientHarness& h) {
    // Seven cards for the player, then kRun for the opponent. Of the four that follow, 12E is
    // drawn by nobody here; 12B, 12O and 9B come off the stock in turn for the player, the
    // opponent and the player again. Reordering them breaks the InHand lookups below.
    Ids front = {"1O", "9C", "11B", "3B", "6C", "10B", "4C"};
    front.insert(front.end(), kRun.begin(), kRun.end());
    front.insert(front.end(), {"12E", "12B", "12O", "9B"});
    h.StartMatch(false, ClientHarness::Order(front));
    h.TapStock();
    h.WaitIdle();
    h.TapCard(h.InHand("12B"));
    h.WaitIdle();
    // The opponent draws 12O and throws the same card, so its hand is still exactly kRun when it
    // closes on its next turn.
    h.SendText(NetworkTags::PickDeckCard, "12O");
    h.SendText(NetworkTags::PlayCard, "12O");
    h.Step();
    h.WaitIdle();
    h.TapStock();
    h.WaitIdle();
    h.TapCard(h.InHand("9B"));
    h.WaitIdle();
    h.SendClose(2, false, "", kRun);
    h.Step();
    h.WaitIdle();
    // A fatal assertion returns from this helper alone; the calling test goes on with its next
    // line.
    ASSERT_EQ(h.client->gameState, GS::WaitingServer);
}

// The opponent's Tolvena ends the match on points, 101 : 0; its messages arrive together.
void LoseTheFinalRound(ClientHarness& h) {
    OpponentClosesWithTolvena(h);
    h.SendTag(NetworkTags::FinishLayoffCard);
    h.SendRoundEnd(2, false, 101, 0, 101, 0, kRun);
    h.SendEndMatch(false, 0, 101, 0);
    // This one step takes in the three queued messages. The client is then on the round's points,
    // with the match already counted as lost, which is where the tests that call this helper
    // start.
    h.Step();
}

// The player presses Continue on the round's points as soon as it shows.
void StepAsThePlayer(ClientHarness& h) {
    // The state is checked as well as the button because the game-over banner and the record show
    // the same button. Pressing it there would run past the GameOver state that PlayUntil may be
    // waiting for.
    if (h.client->gameState == GS::RoundEnd && h.driver.IsVisible("continueButton")) {
        h.driver.Click("continueButton");
    }
    h.Step();
}

// Steps as the player until the predicate holds, for at most ten seconds.
template <class Pred>
bool PlayUntil(ClientHarness& h, Pred pred) {
    for (int i = 0; i < 600; ++i) {
        // Tested before each step, so a predicate that already holds costs no frame; the return
        // after the loop tests once more for the effect of the last step.
        if (pred()) {
            return true;
        }
        StepAsThePlayer(h);
    }
    return pred();
}

// Sends message i gaps[i] frames after the one before it (0: in the same poll).
void Deliver(ClientHarness& h, const std::vector<std::function<void()>>& messages,
             const std::vector<int>& gaps) {
    // Both lists need the same length, since gaps is read with the message's index. Gaps of 1, 1,
    // 90 give a step, the first message, a step, the second, ninety steps, then the third.
    // Continue may be pressed during those steps, so a late message can find the player already
    // past the round's points.
    for (std::size_t i = 0; i < messages.size(); ++i) {
        for (int f = 0; f < gaps[i]; ++f) {
            StepAsThePlayer(h);
        }
        messages[i]();
    }
    // Messages are picked up by a step, so the last one needs this step after it.
    StepAsThePlayer(h);
}

// Read from the store and not from the client, so the result still holds after the scene has been
// reloaded and the old client is gone. A record never written counts as 0.
int Wins(const ClientHarness& h) {
    return h.store.GetInt(SettingsKeys::PlayerWinsOnline, 0);
}

int Losses(const ClientHarness& h) {
    return h.store.GetInt(SettingsKeys::PlayerLosesOnline, 0);
}

// Continue on the game-over banner, then on the record, back to the lobby.
void LeaveTheGameOver(ClientHarness& h) {
    // The button appears some time after the state changes, so it is waited for before each click.
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    h.driver.Click("continueButton");
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    EXPECT_EQ(h.client->gameState, GS::TotalMatches);
    h.driver.Click("continueButton");
    h.Step();
    EXPECT_EQ(h.client->gameState, GS::FindMatch);
}

// The gap schedules: all in one poll, each in a poll of its own, EndMatch long after the
// rest, and a seeded jitter of up to two seconds between messages.
std::vector<std::vector<int>> Schedules(std::size_t messages) {
    // For three messages the result is eleven schedules: 0 0 0, then 1 1 1, then 1 1 90, then
    // eight random ones. At least one message is needed, because the last gap is overwritten
    // below.
    std::vector<std::vector<int>> out = {std::vector<int>(messages, 0),
                                         std::vector<int>(messages, 1)};
    std::vector<int> lateLast(messages, 1);
    // Ninety frames are one and a half seconds at sixty a second. With a schedule of two messages
    // the late one is the round's end, as no end of match follows it.
    lateLast.back() = 90;
    out.push_back(lateLast);
    // The fixed seed gives the same gaps on every run, so a schedule that fails can be repeated.
    SeededRandom jitter(41);
    for (int run = 0; run < 8; ++run) {
        std::vector<int> gaps;
        for (std::size_t i = 0; i < messages; ++i) {
            // The lower bound of 1 keeps these messages in separate polls; sharing a poll is left
            // to the schedule of zeros.
            gaps.push_back(jitter.Range(1, 121));
        }
        out.push_back(gaps);
    }
    return out;
}

// Gives for example "gaps 1 1 90", which the trace prints with a failure to tell which schedule it
// came from.
std::string Describe(const std::vector<int>& gaps) {
    std::string text = "gaps";
    for (int g : gaps) {
        text += " " + std::to_string(g);
    }
    return text;
}

}  // namespace

TEST(MatchEndTest, FinalRoundEndsTheMatchHoweverItsMessagesAreSplit) {
    for (const std::vector<int>& gaps : Schedules(3)) {
        SCOPED_TRACE(Describe(gaps));
        // A new harness for each schedule starts the record from nothing, so the counts below
        // belong to one match.
        ClientHarness h;
        OpponentClosesWithTolvena(h);
        Deliver(h,
                {[&] { h.SendTag(NetworkTags::FinishLayoffCard); },
                 [&] { h.SendRoundEnd(2, false, 101, 0, 101, 0, kRun); },
                 [&] { h.SendEndMatch(false, 0, 101, 0); }},
                gaps);
        // PlayUntil is needed here rather than StepUntil: the client stays on the round's points
        // until somebody presses Continue.
        const bool over = PlayUntil(h, [&] { return h.client->gameState == GS::GameOver; });
        EXPECT_TRUE(over) << "state " << static_cast<int>(h.client->gameState);
        // Skips the remaining checks of this schedule but lets the others run, where a fatal
        // assertion would end the whole test.
        if (!over) {
            continue;
        }
        EXPECT_EQ(h.client->playerWhoWinMatch, TG::MachinePlayer);
        EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU LOST");
        // Points count against the side that holds them, so the 101 stand beside the player, who
        // has lost.
        EXPECT_EQ(h.driver.TextOf("netStatusText"), "Player : 101       Rival : 0");
        EXPECT_EQ(h.driver.TextOf("playerPointsLabel"), "101");
        EXPECT_EQ(Losses(h), 1);
        EXPECT_EQ(Wins(h), 0);
    }
}

TEST(MatchEndTest, NonFinalRoundLeadsToTheNextDealHoweverItsMessagesAreSplit) {
    for (const std::vector<int>& gaps : Schedules(2)) {
        SCOPED_TRACE(Describe(gaps));
        ClientHarness h;
        OpponentClosesWithTolvena(h);
        Deliver(h,
                {[&] { h.SendTag(NetworkTags::FinishLayoffCard); },
                 [&] { h.SendRoundEnd(2, false, 25, -50, 25, -50, kRun); }},
                gaps);
        // After Continue the client sends a RoundEnd of its own to the server and waits. Exactly
        // one must have gone out, however the incoming messages were spread.
        ASSERT_TRUE(PlayUntil(h, [&] { return h.server.Count(NetworkTags::RoundEnd) == 1; }));
        EXPECT_EQ(h.client->gameState, GS::WaitingServer);
        // The next setup carries the running totals, 25 and -50, and the client must show these
        // once the new round is being played.
        h.SendGameSetup(true, ClientHarness::Order(), 258, "Rival", 2, 25, -50);
        ASSERT_TRUE(h.StepUntil([&] { return h.client->gameState == GS::Playing; }));
        EXPECT_EQ(h.client->player.totalPoints, 25);
        EXPECT_EQ(h.client->cpu.totalPoints, -50);
        EXPECT_EQ(Losses(h) + Wins(h), 0);
    }
}

TEST(MatchEndTest, MatchDecidedOnPointsIsRecordedAtOnceAndShownAfterTheBanner) {
    ClientHarness h("es");
    LoseTheFinalRound(h);
    ASSERT_EQ(h.client->gameState, GS::RoundEnd);
    // Recorded before the player leaves the round's points.
    EXPECT_EQ(Losses(h), 1);
    EXPECT_EQ(Wins(h), 0);
    // Nothing may be left unsaved: the loss has to be written out by now, so that closing the game
    // on this screen can't lose it.
    EXPECT_EQ(h.store.UnsavedWriteCount(), 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    h.driver.Click("continueButton");
    // Checked without a step in between: the click itself changes the state.
    EXPECT_EQ(h.client->gameState, GS::GameOver);
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "HAS PERDIDO");
    // Still 1, because moving on to the banner must not count the same match a second time.
    EXPECT_EQ(Losses(h), 1);
    EXPECT_FALSE(h.driver.IsVisible("TotalWins"));

    // The record stands on its panel after the banner: won on the left, lost on the right.
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    h.driver.Click("continueButton");
    // The banner's trophy goes with the click, before the record's panel has its button ready.
    EXPECT_FALSE(h.driver.IsVisible("trophy"));
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    EXPECT_EQ(h.client->gameState, GS::TotalMatches);
    EXPECT_TRUE(h.driver.IsVisible("TotalWins"));
    EXPECT_TRUE(h.driver.IsVisible("totalwinsplayer"));
    EXPECT_EQ(h.driver.TextOf("totalwinsplayer"), "0");
    EXPECT_EQ(h.driver.TextOf("totalwinscpu"), "1");
    EXPECT_FALSE(h.driver.IsVisible("findMatchButton"));
    h.driver.Click("continueButton");
    h.Step();
    EXPECT_EQ(h.client->gameState, GS::FindMatch);
    EXPECT_FALSE(h.driver.IsVisible("TotalWins"));
    EXPECT_FALSE(h.driver.IsVisible("totalwinscpu"));
    EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));
    EXPECT_EQ(Losses(h), 1);
}

TEST(MatchEndTest, LeavingOnTheFinalRoundsPointsKeepsTheMatchCountedOnce) {
    ClientHarness h;
    LoseTheFinalRound(h);
    ASSERT_EQ(h.client->gameState, GS::RoundEnd);
    // The game is left on the round's points and the online match opened again.
    h.driver.LoadScene("MultiplayerScene");
    h.Step();
    // Loading the scene replaces its objects, so the harness's pointer to the old client must be
    // looked up again before it is used.
    h.client = h.driver.Find("GameClient")->GetBehaviour<GameClient>();
    h.Step(ClientHarness::kDt, 2);
    EXPECT_EQ(Losses(h), 1);
    EXPECT_EQ(Wins(h), 0);
    // The new client has read the loss back from the store.
    EXPECT_EQ(h.client->totalWinsOpponents, 1);
    EXPECT_EQ(h.client->gameState, GS::FindMatch);
}

TEST(MatchEndTest, NewsOfADepartureAfterTheMatchWasDecidedChangesNothing) {
    ClientHarness h;
    LoseTheFinalRound(h);
    h.SendTag(NetworkTags::On_Player_Disconnected);
    // In these tests 258 stands for the opponent, so both messages would count as a win if the
    // match were still running. The loss on points must stay.
    h.SendInt(NetworkTags::TimeExceeded, 258);
    h.Step();
    EXPECT_EQ(Losses(h), 1);
    EXPECT_EQ(Wins(h), 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    h.driver.Click("continueButton");
    EXPECT_EQ(h.client->gameState, GS::GameOver);
    EXPECT_EQ(h.driver.TextOf("localizedStringWin"), "YOU LOST");
    LeaveTheGameOver(h);
    EXPECT_EQ(Losses(h), 1);
    EXPECT_EQ(Wins(h), 0);
}

TEST(MatchEndTest, DeparturesAndTimeOutsCountForTheOneWhoStayed) {
    // Each case brings its own way to end a running match, with the wins and losses expected on an
    // empty record.
    struct Case {
        const char* what;
        std::function<void(ClientHarness&)> end;
        int wins;
        int losses;
    };
    // The single step of 61 seconds outlasts the player's turn. In the last case the points are 0
    // : 0, so the loss comes from the server's verdict and not from the score.
    const Case cases[] = {
        {"opponent left", [](ClientHarness& h) { h.SendTag(NetworkTags::On_Player_Disconnected); },
         1, 0},
        {"opponent's time ran out",
         [](ClientHarness& h) { h.SendInt(NetworkTags::TimeExceeded, 258); }, 1, 0},
        {"own time ran out", [](ClientHarness& h) { h.Step(61.0f); }, 0, 1},
        {"own time ran out on the server", [](ClientHarness& h) { h.SendEndMatch(false, 1, 0, 0); },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientHarness h;
        h.StartMatch(false, ClientHarness::Order());
        // The own-time case relies on this: the clock that runs out must be the player's.
        ASSERT_EQ(h.client->turnGame, TG::SinglePlayer);
        c.end(h);
        h.Step();
        ASSERT_EQ(h.client->gameState, GS::GameOver);
        EXPECT_EQ(Wins(h), c.wins);
        EXPECT_EQ(Losses(h), c.losses);
        EXPECT_EQ(h.store.UnsavedWriteCount(), 0);
        // What may cross the end on the wire counts nothing more.
        h.SendTag(NetworkTags::On_Player_Disconnected);
        h.SendInt(NetworkTags::TimeExceeded, 258);
        h.SendEndMatch(false, 1, 0, 0);
        h.Step();
        LeaveTheGameOver(h);
        EXPECT_EQ(Wins(h), c.wins);
        EXPECT_EQ(Losses(h), c.losses);
        // The client's own totals must agree with the store, since the record's panel has just
        // been shown from them.
        EXPECT_EQ(h.client->totalWinsPlayer, c.wins);
        EXPECT_EQ(h.client->totalWinsOpponents, c.losses);
    }
}

TEST(MatchEndTest, LeavingARunningMatchCountsAsALoss) {
    for (bool dealt : {false, true}) {
        SCOPED_TRACE(dealt ? "at the table" : "during the coin toss");
        ClientHarness h;
        if (dealt) {
            h.StartMatch(false, ClientHarness::Order());
        } else {
            // A setup and a single step leave the match in the coin toss, before any card can be
            // played; this already counts as a running match.
            h.SendGameSetup(false, ClientHarness::Order());
            h.Step();
            ASSERT_TRUE(h.driver.IsVisible("coin"));
        }
        h.driver.LoadScene("MultiplayerScene");
        h.Step();
        EXPECT_EQ(Losses(h), 1);
        EXPECT_EQ(Wins(h), 0);
    }
}

TEST(MatchEndTest, LeavingTheLobbyOrAnAbandonedMatchCountsNothing) {
    ClientHarness h;
    h.driver.LoadScene("MultiplayerScene");
    h.Step();
    // The client is looked up again because the match below is started on the reloaded scene.
    h.client = h.driver.Find("GameClient")->GetBehaviour<GameClient>();
    h.Step(ClientHarness::kDt, 2);
    h.StartMatch(false, ClientHarness::Order());
    h.SendInt(NetworkTags::ErrorMatch, 3);
    h.Step();
    ASSERT_EQ(h.client->gameState, GS::ErrorMatch);
    h.driver.LoadScene("MultiplayerScene");
    h.Step();
    // The store outlives both reloads, so one check at the end covers leaving the lobby and
    // leaving the abandoned match.
    EXPECT_EQ(Losses(h) + Wins(h), 0);
}

TEST(MatchEndTest, LeavingBeforeTheVerdictOnTheLastRoundsPointsCountsNothing) {
    // The points end the match, but which way the server decides has not arrived.
    for (bool continued : {false, true}) {
        SCOPED_TRACE(continued ? "after Continue" : "on the round's points");
        ClientHarness h;
        OpponentClosesWithTolvena(h);
        // The same messages as in LoseTheFinalRound but without the end of match. With it, leaving
        // here keeps one loss; without it, nothing may be recorded.
        h.SendTag(NetworkTags::FinishLayoffCard);
        h.SendRoundEnd(2, false, 101, 0, 101, 0, kRun);
        h.Step();
        if (continued) {
            // The client's answer to the server shows that Continue was pressed and that it is now
            // waiting for the verdict.
            ASSERT_TRUE(PlayUntil(h, [&] { return h.server.Count(NetworkTags::RoundEnd) == 1; }));
        }
        h.driver.LoadScene("MultiplayerScene");
        h.Step();
        EXPECT_EQ(Losses(h) + Wins(h), 0);
    }
}

TEST(MatchEndTest, CoinIsPutAwayWhenTheOpponentLeavesDuringTheToss) {
    ClientHarness h;
    h.SendGameSetup(false, ClientHarness::Order());
    h.Step();
    // The pointer stays good for the whole test because the scene is never reloaded.
    GameObject* coin = h.driver.Find("coin");
    ASSERT_TRUE(coin->visible);
    h.SendTag(NetworkTags::On_Player_Disconnected);
    h.Step();
    ASSERT_EQ(h.client->gameState, GS::GameOver);
    EXPECT_FALSE(coin->visible);
    EXPECT_TRUE(h.driver.IsVisible("trophy"));
    LeaveTheGameOver(h);
    EXPECT_FALSE(coin->visible);

    // The next match tosses the coin again, and the toss holds the deal back.
    h.SendGameSetup(true, ClientHarness::Order(), 300);
    h.Step();
    EXPECT_TRUE(coin->visible);
    EXPECT_TRUE(coin->Animation().IsInState("CoinAnimFront"));
    // Half a second in, the game must still be shuffling; a toss left finished by the first match
    // would let the deal start early.
    h.Step(ClientHarness::kDt, 30);
    EXPECT_EQ(h.client->gameState, GS::Shuffling);
    ASSERT_TRUE(h.StepUntil([&] { return h.client->gameState == GS::Playing; }));
    EXPECT_FALSE(coin->visible);
}

TEST(MatchEndTest, CoinIsPutAwayWhenTheMatchIsAbandonedOrTheConnectionLost) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "connection lost" : "abandoned");
        ClientHarness h;
        h.SendGameSetup(false, ClientHarness::Order());
        h.Step();
        GameObject* coin = h.driver.Find("coin");
        ASSERT_TRUE(coin->visible);
        if (lost) {
            // Stopping the host sends no game message, so the client has to put the coin away on
            // the lost connection itself.
            h.host->Stop();
        } else {
            h.SendInt(NetworkTags::ErrorMatch, 0);
        }
        h.Step();
        EXPECT_FALSE(coin->visible);
    }
}
