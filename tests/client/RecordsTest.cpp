// The lasting online player on the device: the identity token, the rating and last matches in
// the lobby, the leaderboard panel and a name another player holds.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>

#include "ClientHarness.h"
#include "RecordsMessages.h"
#include "frontend/HomePanel.h"
#include "online/MessageJson.h"
#include "online/OnlineIdentity.h"
#include "protocol/ServerError.h"
#include "tools/BotRunner.h"

using GS = GameClient::GameState;

namespace {

namespace fs = std::filesystem;

// Both tokens have the form the client accepts: 64 lower-case hexadecimal digits.
// AnUnusableTokenIsNeitherSavedNorPresented covers texts that break it.
const std::string kTokenA(64, 'a');
const std::string kTokenB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// A temporary folder of the test's own, removed at the end.
struct TempFolder {
    // The process id keeps test processes that run side by side out of each other's folders.
    // Whatever an earlier run left under the same name is removed first, so a test never starts
    // with an old token.
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() / ("tolvena-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // Runs also when a failed ASSERT leaves the test early.
    ~TempFolder() { fs::remove_all(path); }
    fs::path path;
};

// A file that cannot be opened reads as empty text, so a comparison with the expected content
// fails instead of the read.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A protocol-2 client whose identity is kept in `identityFolder` (none: in memory).
class Lobby : public ClientHarness {
  public:
    explicit Lobby(const std::string& lang = "en", fs::path identityFolder = {})
        : ClientHarness(lang, true, 2, {}, std::move(identityFolder)) {}

    // The client answers this Hello with its Identity message, so tests that count or read tokens
    // call it first. It needs a connected peer to send to.
    void AnswerHello() {
        NetDataWriter w;
        w.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
        w.PutInt(2);
        (void)w.PutString("Tolvena");
        Send(w);
        Step();
    }
    // Connected, identified and in the lobby.
    void Identified(int rating = 1523, int deviation = 87) {
        AnswerHello();
        // No token is issued here, so tests that use this leave the client's identity as it was.
        Send(IdentityAnswer("", rating, deviation, 12, 7));
        Step();
    }
    // The token field of every Identity the client sent.
    std::vector<std::string> SentTokens() const {
        // In order of sending, so a reconnect shows up as a second entry. The tag has to be read
        // off first because the token follows it.
        std::vector<std::string> tokens;
        for (const auto& m : server.WithTag(NetworkTags::Identity)) {
            NetDataReader reader(m);
            reader.GetInt();
            tokens.push_back(reader.GetString());
        }
        return tokens;
    }
};

}  // namespace

// Two clients live one after the other on the same folder, which stands for a restart of the game.
// The first is destroyed at the end of its block, so the second can know the token from the file
// alone.
TEST(RecordsTest, TheTokenIsAskedForSavedPrivatelyAndPresentedAfterARestart) {
    TempFolder folder("identity");
    const fs::path file = folder.path / OnlineIdentity::kFileName;
    // Catches the log of both clients, for the check at the end that no line contains the token.
    LogCapture log;
    {
        Lobby first("en", folder.path);
        EXPECT_EQ(first.server.Count(NetworkTags::Identity), 0) << "not before the Hello answer";
        first.AnswerHello();
        ASSERT_EQ(first.server.Count(NetworkTags::Identity), 1);
        // No token yet: the empty text.
        const std::vector<std::uint8_t> none{0x1D, 0, 0, 0, 0, 0};
        // Compares the whole message, so a further field after the empty token would fail too.
        EXPECT_EQ(first.server.WithTag(NetworkTags::Identity).front(), none);
        first.Send(IdentityAnswer(kTokenA, 1500, 350));
        first.Step();
        EXPECT_EQ(ReadFile(file), kTokenA + "\n");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask leaves the permission bits alone and drops the file type that st_mode also
        // holds. 0600 lets the owner read and write and gives group and others nothing.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // No temporary copy may stay behind, as it would hold the token as well.
        EXPECT_FALSE(fs::exists(file.string() + ".tmp"));
    }
    {
        Lobby again("en", folder.path);
        again.AnswerHello();
        // Exactly one Identity, already with the kept token: the client does not ask for a new one
        // first.
        EXPECT_EQ(again.SentTokens(), std::vector<std::string>{kTokenA});
        // An answer without a new token leaves the kept one as it is.
        again.Send(IdentityAnswer("", 1510, 300));
        again.Step();
        EXPECT_EQ(ReadFile(file), kTokenA + "\n");
    }
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find(kTokenA), std::string::npos) << line;
    }
}

// The same check has to hold in both directions, for a token the server issues and for one read
// from the file. Each case breaks one rule: 63 digits instead of 64, capital letters, or a letter
// beyond f.
TEST(RecordsTest, AnUnusableTokenIsNeitherSavedNorPresented) {
    struct Case {
        const char* why;
        std::string token;
    };
    for (const Case& c :
         {Case{"short", std::string(63, 'a')}, Case{"upper case", std::string(64, 'A')},
          Case{"not hex", std::string(64, 'g')}}) {
        SCOPED_TRACE(c.why);
        // A new folder for each case, so that no file from the case before can be found.
        TempFolder folder("bad-identity");
        {
            Lobby h("en", folder.path);
            h.AnswerHello();
            h.Send(IdentityAnswer(c.token, 1500, 350));
            h.Step();
            EXPECT_FALSE(fs::exists(folder.path / OnlineIdentity::kFileName));
        }
        // A kept file that is not a token is not presented either.
        {
            // The stream is a temporary and closes at the end of this statement, so the text is on
            // disk before the client below looks for it.
            std::ofstream(folder.path / OnlineIdentity::kFileName) << c.token << '\n';
            Lobby h("en", folder.path);
            h.AnswerHello();
            // The client falls back to the empty text, as if it had no token, and so asks for a
            // new one.
            EXPECT_EQ(h.SentTokens(), std::vector<std::string>{""});
        }
    }
}

// Without a folder the token can live in memory alone, so this follows one client through a
// dropped connection instead of creating a second one.
TEST(RecordsTest, WithoutAFolderTheIssuedTokenServesTheSessionAndReconnects) {
    Lobby h;
    h.AnswerHello();
    h.Send(IdentityAnswer(kTokenB, 1500, 350));
    h.Step();
    h.client->DropConnection();
    // The drop has to be noticed before a new connection is asked for.
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Disconnected; }, 100));
    h.client->ConnectToServer();
    // The second Hello shows that the new connection stands; answering earlier could address the
    // old peer.
    ASSERT_TRUE(h.StepUntil([&] { return h.server.Count(NetworkTags::Hello) == 2; }, 200));
    h.AnswerHello();
    // Empty on the first connection, the issued token on the second.
    EXPECT_EQ(h.SentTokens(), (std::vector<std::string>{"", kTokenB}));
}

// The plain harness reaches the lobby without the Hello exchange that Lobby goes through, and no
// Identity may be sent on the way.
TEST(RecordsTest, AProtocol1SessionPresentsNoIdentity) {
    ClientHarness h;
    EXPECT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_EQ(h.server.Count(NetworkTags::Identity), 0);
}

// Follows the lobby through its stages: nothing before the identity, the rating and an empty list
// after it, then the rows, and at last all of it hidden again when a match is sought.
TEST(RecordsTest, TheLobbyShowsTheRatingAndTheLastMatchesInBothLanguages) {
    struct Case {
        const char* lang;
        const char* rating;
        const char* title;
        const char* none;
        const char* first;
        const char* second;
        const char* button;
    };
    for (const Case& c : {Case{"en", "Rating 1523 ± 87", "Last matches", "No matches yet",
                               "Won · Ana María · on points · 45 : 102",
                               "Lost · Luis · on time · 30 : 12", "Leaderboard"},
                          Case{"es", "Puntuación 1523 ± 87", "Últimas partidas",
                               "Aún no hay partidas", "Ganada · Ana María · a puntos · 45 : 102",
                               "Perdida · Luis · por tiempo · 30 : 12", "Clasificación"}}) {
        SCOPED_TRACE(c.lang);
        Lobby h(c.lang);
        h.AnswerHello();
        EXPECT_FALSE(h.driver.IsVisible("ratingLabel")) << "nothing before the server tells";
        EXPECT_FALSE(h.driver.IsVisible("leaderboardButton"));
        EXPECT_EQ(h.server.Count(NetworkTags::LastMatches), 0);
        h.Send(IdentityAnswer("", 1523, 87, 12, 7));
        h.Step();
        EXPECT_EQ(h.server.Count(NetworkTags::LastMatches), 1) << "asked after the identity";
        EXPECT_EQ(h.driver.TextOf("ratingLabel"), c.rating);
        EXPECT_TRUE(h.driver.IsVisible("ratingLabel"));
        EXPECT_EQ(h.driver.TextOf("leaderboardButton"), c.button);
        EXPECT_EQ(h.driver.TextOf("lastMatchesTitle"), c.title);
        EXPECT_EQ(h.driver.TextOf("noMatchesLabel"), c.none);
        EXPECT_TRUE(h.driver.IsVisible("noMatchesLabel"));
        // An unused row is blank, not left with placeholder text.
        EXPECT_EQ(h.driver.TextOf("lastMatch0"), "");
        // The rating is also written to the preferences, not just shown.
        EXPECT_EQ(h.store.GetInt(SettingsKeys::OnlineRating, 0), 1523);

        // The rating with its deviation stays as the identity told it when this list arrives.
        // After a match played in the session the label changes instead, see
        // AfterAMatchTheLastMatchesAreAskedAgainAndCarryTheNewRating.
        h.Send(LastMatchesAnswer({{"Ana María", true, MatchEnd::Points, 45, 102, 1523},
                                  {"Luis", false, MatchEnd::Time, 30, 12, 1510}}));
        h.Step();
        EXPECT_EQ(h.driver.TextOf("lastMatch0"), c.first);
        EXPECT_EQ(h.driver.TextOf("lastMatch1"), c.second);
        EXPECT_EQ(h.driver.TextOf("lastMatch2"), "");
        EXPECT_FALSE(h.driver.IsVisible("noMatchesLabel"));
        EXPECT_EQ(h.driver.TextOf("ratingLabel"), c.rating) << "no match was played here";

        // The lobby's record goes with the lobby.
        ASSERT_TRUE(h.driver.SetText("inputField", "Ana"));
        ASSERT_TRUE(h.driver.Click("findMatchButton"));
        h.Step();
        EXPECT_FALSE(h.driver.IsVisible("ratingLabel"));
        EXPECT_FALSE(h.driver.IsVisible("lastMatch0"));
    }
}

// Calls the texts directly, without a client. English is checked with a won match and Spanish with
// a lost one, so both words for the result are covered as well. The own total comes first, then
// the opponent's.
TEST(RecordsTest, EveryWayAMatchEndsIsNamed) {
    const OnlineTexts en("en");
    const OnlineTexts es("es");
    const std::map<MatchEnd, std::pair<const char*, const char*>> names = {
        {MatchEnd::Points, {"on points", "a puntos"}},
        {MatchEnd::Time, {"on time", "por tiempo"}},
        {MatchEnd::Violation, {"illegal move", "jugada ilegal"}},
        {MatchEnd::Departure, {"left", "abandono"}},
        {MatchEnd::Concession, {"conceded", "cedida"}},
    };
    for (const auto& [ending, words] : names) {
        // LastMatch takes the ending as the plain number that travels in the message.
        const int e = static_cast<int>(ending);
        EXPECT_EQ(en.LastMatch(true, "X", e, 1, 2),
                  std::string("Won · X · ") + words.first + " · 1 : 2");
        EXPECT_EQ(es.LastMatch(false, "X", e, 1, 2),
                  std::string("Perdida · X · ") + words.second + " · 1 : 2");
    }
}

// Plays the shortest match there is to play here, from the setup to the opponent's departure, and
// goes back to the lobby, where the client has to ask for its record again.
TEST(RecordsTest, AfterAMatchTheLastMatchesAreAskedAgainAndCarryTheNewRating) {
    Lobby h;
    h.Identified(1523, 87);
    // The request that followed the identity; the one after the match has to make it two.
    ASSERT_EQ(h.server.Count(NetworkTags::LastMatches), 1);
    // A match begins and the opponent leaves at once: decided.
    const std::vector<std::string> order = ClientHarness::Order();
    // Written by hand in the order the client reads the setup. A field left out or moved would
    // shift all that follow it.
    NetDataWriter w;
    w.PutInt(static_cast<std::int32_t>(NetworkTags::GameSetup));
    w.PutBool(false);
    (void)w.PutStringArray(std::vector<std::string>(order.begin(), order.begin() + 7));
    (void)w.PutString(order[14]);
    w.PutInt(35);
    w.PutInt(300);
    (void)w.PutString("Rival");
    w.PutInt(1);
    w.PutInt(0);
    w.PutInt(0);
    (void)w.PutString(std::string(64, 'c'));
    w.PutInt(60);
    h.Send(w);
    h.Step();
    h.SendTag(NetworkTags::On_Player_Disconnected);
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::GameOver; }, 50));
    // Two screens have to be passed, each with a continue button. Waiting for the button before
    // each click keeps the second click from falling into the change between them.
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    ASSERT_TRUE(h.driver.Click("continueButton"));
    ASSERT_TRUE(h.StepUntil([&] { return h.driver.IsVisible("continueButton"); }));
    ASSERT_TRUE(h.driver.Click("continueButton"));
    h.Step();
    ASSERT_EQ(h.client->State(), GS::FindMatch);
    EXPECT_EQ(h.server.Count(NetworkTags::LastMatches), 2);
    // The client learns its new rating from `ratingAfter` of this row, as no second identity is
    // sent: 1523 becomes 1541. The row carries no deviation, so the label drops the ± part.
    h.Send(LastMatchesAnswer({{"Rival", true, MatchEnd::Departure, 0, 0, 1541}}));
    h.Step();
    EXPECT_EQ(h.driver.TextOf("ratingLabel"), "Rating 1541") << "the deviation is not told";
    EXPECT_EQ(h.store.GetInt(SettingsKeys::OnlineRating, 0), 1541);
    EXPECT_EQ(h.driver.TextOf("lastMatch0"), "Won · Rival · left · 0 : 0");
}

// The Hello is answered but no identity follows, and that is how the client tells that there is no
// record to ask for.
TEST(RecordsTest, AServerWithoutRecordsShowsNoneAndIsNeverAsked) {
    Lobby h;
    h.AnswerHello();
    h.Step(ClientHarness::kDt, 10);
    EXPECT_FALSE(h.driver.IsVisible("leaderboardButton"));
    EXPECT_FALSE(h.driver.IsVisible("ratingLabel"));
    // Calls the handler directly, since the hidden button cannot be clicked. Neither a request nor
    // an open panel may come of it.
    h.client->LeaderboardClick();
    EXPECT_EQ(h.server.Count(NetworkTags::Leaderboard), 0);
    EXPECT_EQ(h.server.Count(NetworkTags::LastMatches), 0);
    EXPECT_FALSE(h.client->Records().BoardOpen());
}

// Goes through the panel twice in each language: first full, with an own place, then with a single
// row and no place. The second round shows that nothing of the first stays behind.
TEST(RecordsTest, TheLeaderboardPanelShowsTheBestAndTheOwnPlace) {
    for (const char* lang : {"en", "es"}) {
        SCOPED_TRACE(lang);
        const bool es = std::string(lang) == "es";
        Lobby h(lang);
        h.Identified();
        ASSERT_TRUE(h.driver.Click("leaderboardButton"));
        h.Step();
        EXPECT_EQ(h.server.Count(NetworkTags::Leaderboard), 1);
        EXPECT_TRUE(h.driver.IsVisible("leaderboardPanel"));
        EXPECT_EQ(h.driver.TextOf("leaderboardTitle"), es ? "Clasificación" : "Leaderboard");
        // Between the request and the answer this line tells that the list is on its way.
        EXPECT_EQ(h.driver.TextOf("boardOwnPlace"), es ? "Cargando…" : "Loading…");
        EXPECT_FALSE(h.driver.IsVisible("findMatchButton")) << "the panel covers the lobby";
        EXPECT_FALSE(h.driver.IsVisible("inputField"));

        std::vector<Ranked> rows;
        for (int i = 0; i < 20; ++i) {
            // Ratings 2000, 1990, 1980 and so on, deviations from 50 up and matches from 30 down,
            // so a mixed-up column would show.
            rows.push_back({"P" + std::to_string(i), 2000 - 10 * i, 50 + i, 30 - i});
        }
        // Rows 1 and 2 now both have 1990. The places read 1, 2, 2, 4: the shared place uses up
        // the third.
        rows[2].rating = rows[1].rating;  // equal ratings share a place
        // Has 26 characters. The panel shows the first 16 and an ellipsis.
        rows[19].name = "Maximiliano Fernández Ruiz";
        h.Send(LeaderboardAnswer(rows, 37, 1523));
        h.Step();
        EXPECT_EQ(h.driver.TextOf("boardPlace0"), "1.");
        EXPECT_EQ(h.driver.TextOf("boardName0"), "P0");
        EXPECT_EQ(h.driver.TextOf("boardRating0"), "2000 ± 50");
        EXPECT_EQ(h.driver.TextOf("boardMatches0"), "30");
        EXPECT_EQ(h.driver.TextOf("boardPlace1"), "2.");
        EXPECT_EQ(h.driver.TextOf("boardPlace2"), "2.");
        EXPECT_EQ(h.driver.TextOf("boardPlace3"), "4.");
        EXPECT_EQ(h.driver.TextOf("boardName19"), "Maximiliano Fern…");
        EXPECT_TRUE(h.driver.IsVisible("boardName19"));
        EXPECT_EQ(h.driver.TextOf("boardHeading0"), es ? "Puntuación" : "Rating");
        // The own line comes from the end of the answer and not from the rows, so it also serves a
        // player in place 37, below the twenty shown.
        EXPECT_EQ(h.driver.TextOf("boardOwnPlace"),
                  es ? "Tu puesto: 37 · Puntuación 1523" : "Your place: 37 · Rating 1523");

        // The close button closes it and the lobby is back.
        ASSERT_TRUE(h.driver.Click("leaderboardCloseButton"));
        h.Step();
        EXPECT_FALSE(h.driver.IsVisible("leaderboardPanel"));
        EXPECT_FALSE(h.driver.IsVisible("boardName0"));
        EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));

        // A player without a place, and fewer rows than the panel holds.
        ASSERT_TRUE(h.driver.Click("leaderboardButton"));
        h.Step();
        // Place 0 means not ranked; the rating of 1500 sent with it does not appear in the line.
        h.Send(LeaderboardAnswer({{"Ana", 1600, 90, 3}}, 0, 1500));
        h.Step();
        EXPECT_EQ(h.driver.TextOf("boardOwnPlace"),
                  es ? "Aún no estás clasificado" : "You are not ranked yet");
        // This row held P1 from the first list and has to be blank now.
        EXPECT_EQ(h.driver.TextOf("boardName1"), "");
    }
}

// Panel and quit dialog both listen to Escape. One press may do one thing: close the panel when it
// is open, and open the dialog otherwise.
TEST(RecordsTest, EscapeClosesThePanelWithoutOpeningTheQuitDialog) {
    Lobby h;
    h.Identified();
    ASSERT_TRUE(h.driver.Click("leaderboardButton"));
    h.Step();
    ASSERT_TRUE(h.client->Records().BoardOpen());
    h.driver.PressKey(Key::Escape);
    // A second step leaves room for a dialog that would open one frame late.
    h.Step(ClientHarness::kDt, 2);
    EXPECT_FALSE(h.client->Records().BoardOpen());
    EXPECT_FALSE(h.driver.IsVisible("leaderboardPanel"));
    // Looks the object up before using it, so that a missing panel fails the ASSERT below instead
    // of crashing the test.
    const HomePanel* home = h.driver.Find("HomePanel") != nullptr
                                ? h.driver.Find("HomePanel")->GetBehaviour<HomePanel>()
                                : nullptr;
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(home->IsShown());
    // With the panel closed Escape is the quit dialog's again.
    h.driver.PressKey(Key::Escape);
    h.Step(ClientHarness::kDt, 2);
    EXPECT_TRUE(home->IsShown());
}

// The connection is ended by the server while the panel is open. The panel belongs to the lobby
// and may not stay over the screen that follows.
TEST(RecordsTest, TheLeaderboardClosesWhenTheLobbyGoes) {
    Lobby h;
    h.Identified();
    ASSERT_TRUE(h.driver.Click("leaderboardButton"));
    h.Step();
    h.host->Disconnect(h.server.peers.back(), DisconnectReason::ServerShutdown);
    ASSERT_TRUE(h.StepUntil([&] { return h.client->State() == GS::Disconnected; }, 100));
    EXPECT_FALSE(h.driver.IsVisible("leaderboardPanel"));
    EXPECT_FALSE(h.client->Records().BoardOpen());
}

// A taken name arrives as a match error, yet it ends neither the connection nor the lobby: the
// player sees the reason and can try again.
TEST(RecordsTest, ATakenNameKeepsThePlayerInTheLobbyInBothLanguages) {
    for (const auto& [lang, text] :
         {std::pair{"en", "That name is taken"}, std::pair{"es", "Ese nombre ya está en uso"}}) {
        SCOPED_TRACE(lang);
        Lobby h(lang);
        h.Identified();
        ASSERT_TRUE(h.driver.SetText("inputField", "Ana"));
        ASSERT_TRUE(h.driver.Click("findMatchButton"));
        h.Step();
        // Makes sure the name really went out, so that the error below answers a request.
        ASSERT_EQ(h.server.LastText(NetworkTags::Player_Ready), "Ana");
        h.SendInt(NetworkTags::ErrorMatch, static_cast<std::int32_t>(ServerError::NameTaken));
        h.Step();
        EXPECT_EQ(h.client->State(), GS::FindMatch);
        EXPECT_EQ(h.driver.TextOf("netStatusText"), text);
        EXPECT_TRUE(h.client->Connected());
        // Field and button have to be back for another try, and nothing of the screens after a
        // match may appear.
        EXPECT_TRUE(h.driver.IsVisible("findMatchButton"));
        EXPECT_TRUE(h.driver.IsVisible("inputField"));
        EXPECT_FALSE(h.driver.IsVisible("continueButton"));
        EXPECT_FALSE(h.driver.IsVisible("softSpikes"));
        // Another name goes out at once.
        ASSERT_TRUE(h.driver.SetText("inputField", "Ana Belén"));
        ASSERT_TRUE(h.driver.Click("findMatchButton"));
        h.Step();
        // The second request uses the same connection; no new Hello or identity was needed.
        EXPECT_EQ(h.server.Count(NetworkTags::Player_Ready), 2);
        EXPECT_EQ(h.server.LastText(NetworkTags::Player_Ready), "Ana Belén");
    }
}

// Recorded messages are kept as readable text, so the token has to be replaced while all other
// fields stay. The exact strings also fix the names and the order of the fields.
TEST(RecordsTest, TheRecordedMessagesHideTheTokenAndListTheRows) {
    const NetDataWriter identity = IdentityAnswer(kTokenB, 1523, 87, 12, 7);
    const std::string json = MessageJson::Decode(identity.Data(), 2);
    EXPECT_EQ(json.find(kTokenB), std::string::npos) << json;
    EXPECT_EQ(json,
              "{\"tag\": \"Identity\", \"token\": \"<hidden>\", \"rating\": 1523, \"deviation\": "
              "87, \"matches\": 12, \"wins\": 7}");
    EXPECT_EQ(
        MessageJson::Decode(
            LeaderboardAnswer({{"Ana", 1600, 90, 3}, {"Bo", 1550, 80, 2}}, 2, 1550).Data(), 2),
        "{\"tag\": \"Leaderboard\", \"players\": [{\"name\": \"Ana\", \"rating\": 1600, "
        "\"deviation\": 90, \"matches\": 3}, {\"name\": \"Bo\", \"rating\": 1550, "
        "\"deviation\": 80, \"matches\": 2}], \"yourPlace\": 2, \"yourRating\": 1550}");
    // The ending is written as its number, 2 for Violation, and not as a word.
    EXPECT_EQ(
        MessageJson::Decode(
            LastMatchesAnswer({{"Ana", false, MatchEnd::Violation, 101, 20, 1490}}).Data(), 2),
        "{\"tag\": \"LastMatches\", \"matches\": [{\"opponent\": \"Ana\", \"youWon\": false, "
        "\"ending\": 2, \"ownTotal\": 101, \"opponentTotal\": 20, \"ratingAfter\": 1490}]}");
    // A list cut short is malformed, not read past its end.
    NetDataWriter cut;
    // Announces three rows but ends after the name of the first.
    cut.PutInt(static_cast<std::int32_t>(NetworkTags::LastMatches));
    cut.PutInt(3);
    (void)cut.PutString("Ana");
    EXPECT_NE(MessageJson::Decode(cut.Data(), 2).find("\"malformed\": true"), std::string::npos);
}

// Both messages carry a valid tag and fail in what follows it. A reader that filled the rows as it
// went would leave half a list in the lobby.
TEST(RecordsTest, AnswersThatDoNotReadWholeChangeNothing) {
    Lobby h;
    h.Identified();
    // No list has arrived yet, so this is the text of an unused row.
    const std::string before = h.driver.TextOf("lastMatch0");
    // A count beyond what the server may send, and a row cut short.
    NetDataWriter huge;
    huge.PutInt(static_cast<std::int32_t>(NetworkTags::LastMatches));
    // 1,073,741,824 rows, with none behind the number. Making room for them before checking the
    // count would exhaust the memory.
    huge.PutInt(1 << 30);
    h.Send(huge);
    NetDataWriter cut;
    cut.PutInt(static_cast<std::int32_t>(NetworkTags::LastMatches));
    cut.PutInt(1);
    (void)cut.PutString("Ana");
    // Promises one row and gives just the opponent's name. Both messages are waiting when the
    // client takes its next step.
    h.Send(cut);
    h.Step();
    EXPECT_EQ(h.driver.TextOf("lastMatch0"), before);
    EXPECT_EQ(h.client->State(), GS::FindMatch);
}

// Bots against a scripted server that answers Hello and issues one token per connection.
namespace {

// Plays the server's part for RunBots. It answers Hello, then replies to each Identity: an empty
// token gets a new one, any other is kept by sending back an empty text. What was presented is
// recorded for the tests.
class IssuingServer final : public NetworkEventHandler {
  public:
    // Holds the host by reference, so the host has to outlive this object.
    explicit IssuingServer(NetworkHost& host) : host_(host) {}
    void OnPeerConnected(NetPeerId) override {}
    void OnPeerDisconnected(NetPeerId, DisconnectReason) override {}
    void OnNetworkReceive(NetPeerId peer, std::span<const std::uint8_t> message) override {
        NetDataReader reader(message);
        const auto tag = static_cast<NetworkTags>(reader.GetInt());
        if (tag == NetworkTags::Hello) {
            NetDataWriter w;
            w.PutInt(static_cast<std::int32_t>(NetworkTags::Hello));
            w.PutInt(2);
            (void)w.PutString("Tolvena");
            host_.Send(peer, w.Data());
        } else if (tag == NetworkTags::Identity) {
            const std::string token = reader.GetString();
            presented.push_back(token);
            std::string issued;
            if (token.empty()) {
                // 63 times b and one digit make the 64 characters a token needs. The count goes up
                // with each token, so two bots get tokens ending in 0 and 1. This form holds for
                // ten tokens at most, as the character after 9 is no hexadecimal digit.
                issued = std::string(63, 'b') + static_cast<char>('0' + issued_++);
            }
            host_.Send(peer, IdentityAnswer(issued, 1500, 350).Data());
        }
    }
    std::vector<std::string> presented;

  private:
    NetworkHost& host_;
    int issued_ = 0;
};

// One complete run with a network, server and two bots of its own. Only the files in `identityDir`
// outlast it, so a token seen in a second run must come from there. Returns the presented tokens
// in the order they arrived.
std::vector<std::string> RunBots(const std::string& identityDir) {
    LoopbackNetwork net;
    std::unique_ptr<NetworkHost> host = net.CreateHost();
    host->Start(ClientHarness::ServerSettings());
    IssuingServer server(*host);
    BotRunner::Options options;
    options.key = ClientHarness::kKey;
    options.count = 2;
    options.timeScale = 0.0;
    options.identityDir = identityDir;
    BotRunner runner(options, [&net] { return net.CreateClient(); });
    // A fixed number of rounds instead of a condition, so that a run in which nothing is presented
    // also ends. The bots step first and the host then takes in what they sent.
    for (int f = 0; f < 120; ++f) {
        runner.Step();
        host->Poll(server, 0);
    }
    return server.presented;
}

}  // namespace

// Runs the bots twice on one folder. The first run finds no tokens and has two issued; the second
// has to present those same two.
TEST(RecordsTest, BotsKeepTheirIdentitiesInFoldersOfTheirOwn) {
    TempFolder folder("bot-identity");
    const std::vector<std::string> first = RunBots(folder.path.string());
    EXPECT_EQ(first, (std::vector<std::string>{"", ""}));
    const std::string a = ReadFile(folder.path / "Bot-A" / OnlineIdentity::kFileName);
    const std::string b = ReadFile(folder.path / "Bot-B" / OnlineIdentity::kFileName);
    // 64 characters of token and the line end.
    ASSERT_EQ(a.size(), 65u);
    ASSERT_EQ(b.size(), 65u);
    EXPECT_NE(a, b);
    // Run again: the same players.
    std::vector<std::string> again = RunBots(folder.path.string());
    // The bots need not present their tokens in the same order in both runs, so both lists are
    // sorted before they are compared.
    std::sort(again.begin(), again.end());
    // Cuts off the line end, which is in the file but not in the message.
    std::vector<std::string> kept{a.substr(0, 64), b.substr(0, 64)};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(again, kept);
    // Without a folder the bots present none and play unrated.
    EXPECT_TRUE(RunBots("").empty());
}
