/*
 * Checks the deployment settings: built-in defaults, a JSON file laid over them, and single
 * entries set from text. An entry that fails its check is logged and leaves the previous value, so
 * one mistake does not spoil the rest of a file. Tests that look at logging put a LogCapture in
 * scope before the call, then count lines by level and content. The last test guards the
 * connection key, which must not appear in any log line.
 */
#include "platform/DeploymentConfig.h"

#include <gtest/gtest.h>

#include "store/LogCapture.h"
#include "store/TempFolder.h"

namespace {

const DeploymentConfig kDefaults;

// Compares field by field, so a setting added to DeploymentConfig must be added here too.
// Otherwise the tests for bad input would not notice that it had changed.
bool SameAsDefaults(const DeploymentConfig& c) {
    return c.serverName == kDefaults.serverName && c.serverAddress == kDefaults.serverAddress &&
           c.serverPort == kDefaults.serverPort && c.connectionKey == kDefaults.connectionKey &&
           c.adAppKey == kDefaults.adAppKey && c.onlineAdAppKey == kDefaults.onlineAdAppKey &&
           c.interstitialAdUnitId == kDefaults.interstitialAdUnitId &&
           c.bannerAdUnitId == kDefaults.bannerAdUnitId &&
           c.rewardedVideoAdUnitId == kDefaults.rewardedVideoAdUnitId &&
           c.privacyPolicyUrl == kDefaults.privacyPolicyUrl;
}

TEST(DeploymentConfigTest, DefaultsHaveTheFormsTheirUsersExpect) {
    EXPECT_EQ(kDefaults.serverPort, 15500);
    // size() counts bytes, and the accented character takes two of them in UTF-8, so 11 + 2 gives
    // 13.
    EXPECT_EQ(kDefaults.connectionKey.size(), 13u);  // 12 characters, one accented
    EXPECT_EQ(kDefaults.adAppKey.size(), 9u);
    EXPECT_EQ(kDefaults.onlineAdAppKey.size(), 9u);
    EXPECT_NE(kDefaults.onlineAdAppKey, kDefaults.adAppKey);
    for (const std::string* id : {&kDefaults.interstitialAdUnitId, &kDefaults.bannerAdUnitId,
                                  &kDefaults.rewardedVideoAdUnitId}) {
        EXPECT_EQ(id->size(), 16u) << *id;
    }
    // Every default passes the checks a config entry must pass.
    DeploymentConfig copy;
    // Passes the defaults through the same setter that command line text uses. A default that
    // broke its own rule could be built in but not typed back by a user. The port is turned into
    // text first because the setter takes only text.
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"serverName", kDefaults.serverName},
             {"serverAddress", kDefaults.serverAddress},
             {"serverPort", std::to_string(kDefaults.serverPort)},
             {"connectionKey", kDefaults.connectionKey},
             {"adAppKey", kDefaults.adAppKey},
             {"onlineAdAppKey", kDefaults.onlineAdAppKey},
             {"interstitialAdUnitId", kDefaults.interstitialAdUnitId},
             {"bannerAdUnitId", kDefaults.bannerAdUnitId},
             {"rewardedVideoAdUnitId", kDefaults.rewardedVideoAdUnitId},
             {"privacyPolicyUrl", kDefaults.privacyPolicyUrl}}) {
        EXPECT_TRUE(copy.SetFromText(name, value)) << name;
    }
}

TEST(DeploymentConfigTest, MissingFileGivesDefaultsQuietlyUnlessRequired) {
    TempFolder folder;
    LogCapture log;
    EXPECT_TRUE(SameAsDefaults(DeploymentConfig::LoadFromDataDirectory(folder.Path())));
    // Having no file is a normal start, so neither a warning nor an error may appear. The call
    // below passes true to say the file was asked for, which turns its absence into an error but
    // still yields the defaults.
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);

    EXPECT_TRUE(SameAsDefaults(DeploymentConfig::LoadFile(folder / "elsewhere.json", true)));
    EXPECT_EQ(log.Count(LogLevel::Error, "elsewhere.json"), 1);
}

TEST(DeploymentConfigTest, FileOverridesEveryEntry) {
    TempFolder folder;
    // Each value differs from the default asserted or expected elsewhere, so an entry that was
    // skipped would show. The connection key here is shorter than the default one and also holds a
    // non-ASCII letter.
    folder.Write("config.json", R"({
        "serverName": "Mesa norte", "serverAddress": "play.tolvena.example", "serverPort": 15501,
        "connectionKey": "otraclaveñ", "adAppKey": "abc123xyz", "onlineAdAppKey": "987654321",
        "interstitialAdUnitId": "0123456789abcdef", "bannerAdUnitId": "banner0000000001",
        "rewardedVideoAdUnitId": "reward0000000001",
        "privacyPolicyUrl": "https://tolvena.example/es/privacidad?v=2"
    })");
    LogCapture log;
    const DeploymentConfig c = DeploymentConfig::LoadFromDataDirectory(folder.Path());
    EXPECT_EQ(c.serverName, "Mesa norte");
    EXPECT_EQ(c.serverAddress, "play.tolvena.example");
    EXPECT_EQ(c.serverPort, 15501);
    EXPECT_EQ(c.connectionKey, "otraclaveñ");
    EXPECT_EQ(c.adAppKey, "abc123xyz");
    EXPECT_EQ(c.onlineAdAppKey, "987654321");
    EXPECT_EQ(c.interstitialAdUnitId, "0123456789abcdef");
    EXPECT_EQ(c.bannerAdUnitId, "banner0000000001");
    EXPECT_EQ(c.rewardedVideoAdUnitId, "reward0000000001");
    EXPECT_EQ(c.privacyPolicyUrl, "https://tolvena.example/es/privacidad?v=2");
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0);
}

struct BadEntry {
    // One member without the enclosing braces, which the loop adds before parsing.
    const char* json;
    const char* logged;  // entry name the warning must mention
};

TEST(DeploymentConfigTest, BadEntriesAreLoggedAndKeepTheDefault) {
    // Numbers sit just outside the limits: ports 0 and 65536 surround the valid 1 to 65535, and
    // one ad key has 8 characters instead of 9. A quoted port is refused here although SetFromText
    // accepts digits as text, because JSON has its own number type. One raw string uses the
    // delimiter x since its content contains a parenthesis followed by a quote, which would end a
    // plain raw string early.
    const std::vector<BadEntry> cases = {
        {R"("serverPort": "15501")", "serverPort"},
        {R"("serverPort": 0)", "serverPort"},
        {R"("serverPort": 65536)", "serverPort"},
        {R"("serverPort": 15501.5)", "serverPort"},
        {R"("serverAddress": "")", "serverAddress"},
        {R"("serverAddress": "host; rm -rf /")", "serverAddress"},
        {R"("serverName": "two\nlines")", "serverName"},
        {R"("serverName": 7)", "serverName"},
        {R"("connectionKey": 12345)", "connectionKey"},
        {R"("connectionKey": "")", "connectionKey"},
        {R"("adAppKey": "ABC123XYZ")", "adAppKey"},
        {R"("adAppKey": "abc123xy")", "adAppKey"},
        {R"("onlineAdAppKey": "98765432a")", "onlineAdAppKey"},
        {R"("interstitialAdUnitId": "0123456789abcde")", "interstitialAdUnitId"},
        {R"("bannerAdUnitId": null)", "bannerAdUnitId"},
        {R"("rewardedVideoAdUnitId": ["reward0000000001"])", "rewardedVideoAdUnitId"},
        {R"x("privacyPolicyUrl": "javascript:alert(1)")x", "privacyPolicyUrl"},
        {R"("privacyPolicyUrl": "file:///etc/passwd")", "privacyPolicyUrl"},
        {R"("privacyPolicyUrl": "https://a.example/x y")", "privacyPolicyUrl"},
        {R"("privacyPolicyUrl": "https://")", "privacyPolicyUrl"},
        {R"("serverPortt": 15501)", "serverPortt"},
    };
    for (const BadEntry& c : cases) {
        // A new capture for each case starts the count at zero, so a warning from an earlier case
        // cannot satisfy this one.
        LogCapture log;
        EXPECT_TRUE(
            SameAsDefaults(DeploymentConfig::Parse(std::string("{") + c.json + "}", "test")))
            << c.json;
        // The name is searched with its quotes, so the misspelt serverPortt cannot be mistaken for
        // serverPort.
        EXPECT_EQ(log.Count(LogLevel::Warning, std::string("\"") + c.logged + "\""), 1) << c.json;
    }
}

TEST(DeploymentConfigTest, GoodEntriesApplyBesideBadOnes) {
    LogCapture log;
    const DeploymentConfig c = DeploymentConfig::Parse(
        R"({"serverPort": -5, "serverAddress": "192.0.2.1", "adAppKey": "x", "extra": true})",
        "test");
    EXPECT_EQ(c.serverAddress, "192.0.2.1");
    EXPECT_EQ(c.serverPort, kDefaults.serverPort);
    EXPECT_EQ(c.adAppKey, kDefaults.adAppKey);
    // One warning each for the negative port, the short ad key and the unknown name; the address
    // is accepted silently.
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
}

TEST(DeploymentConfigTest, FileThatIsNotAnObjectGivesDefaults) {
    // The first two texts are not complete JSON. The last two are valid JSON but not objects, and
    // must end the same way, with a single warning that carries the source name given to Parse.
    for (const char* text : {"", "{\"serverPort\": 15501", "[1]", "\"x\""}) {
        LogCapture log;
        EXPECT_TRUE(SameAsDefaults(DeploymentConfig::Parse(text, "config.json"))) << text;
        EXPECT_EQ(log.Count(LogLevel::Warning, "config.json"), 1) << text;
    }
}

TEST(DeploymentConfigTest, CommandLineTextOverridesWithChecks) {
    LogCapture log;
    DeploymentConfig c;
    EXPECT_TRUE(c.SetFromText("serverPort", "15600"));
    EXPECT_EQ(c.serverPort, 15600);
    // The whole text must be a number in range: trailing letters, a leading space and a sign are
    // refused as well as 99999, which is above 65535. None of these attempts may disturb the 15600
    // set before.
    for (const char* bad : {"", "15600x", "-1", "99999", " 15601"}) {
        EXPECT_FALSE(c.SetFromText("serverPort", bad)) << bad;
    }
    EXPECT_EQ(c.serverPort, 15600);
    EXPECT_TRUE(c.SetFromText("serverAddress", "10.0.0.5"));
    EXPECT_EQ(c.serverAddress, "10.0.0.5");
    EXPECT_FALSE(c.SetFromText("noSuchEntry", "1"));
    EXPECT_EQ(log.Count(LogLevel::Warning, "noSuchEntry"), 1);
}

TEST(DeploymentConfigTest, TheConnectionKeyNeverReachesTheLog) {
    const std::string secret = "secretoclavé";
    TempFolder folder;
    // The other entries are bad on purpose, so that loading writes warnings while the key is
    // present in the same file.
    folder.Write("config.json", R"({"connectionKey": ")" + secret +
                                    R"(", "serverPort": "bad", "adAppKey": 3, "what": 1})");
    LogCapture log;
    DeploymentConfig c = DeploymentConfig::LoadFromDataDirectory(folder.Path());
    // Stops the test if the key was not loaded, since its absence from the log would then prove
    // nothing.
    ASSERT_EQ(c.connectionKey, secret);
    Log::Info(c.Describe());
    // Refused values are another path to the log: first an empty key, then, through Parse, the key
    // inside an array, where a warning that printed the offending value would expose it.
    EXPECT_FALSE(c.SetFromText("connectionKey", ""));
    c = DeploymentConfig::Parse(R"({"connectionKey": [")" + secret + R"("]})", "test");
    // Without any captured lines the three checks below would pass for no reason.
    EXPECT_FALSE(log.Lines().empty());
    EXPECT_FALSE(log.Contains(secret));
    // The unaccented beginning is searched separately, as it would still match if the accented
    // letter had been escaped or cut off.
    EXPECT_FALSE(log.Contains("secreto"));
    EXPECT_FALSE(log.Contains(kDefaults.connectionKey));
}

}  // namespace
