/*
 * Checks the preference store that keeps typed values in settings.json. A test usually fills a
 * store, calls Save, then opens a second store on the same folder or parses the file, so that what
 * is seen came from disk. Opening reports one of four results: Loaded, Missing, MovedAside for
 * content that cannot be used, and Unreadable for something that must be left in place. Later
 * tests interrupt or block the save and put symbolic links where the file should be. The rule
 * behind them is that a player's existing data is never lost silently.
 */
#include "backends/store/JsonPreferenceStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "store/LogCapture.h"
#include "store/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Looks only at the folder's own entries, not below it, and returns them in no particular order.
// The folder must exist, or the iterator throws.
std::vector<fs::path> FilesStartingWith(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Stops every save just before the rename, as a crash at that point would.
class CrashingBeforeRenameStore : public JsonPreferenceStore {
  public:
    using JsonPreferenceStore::JsonPreferenceStore;
    // Set during Save, so that the test can find the temporary file, whose name it cannot predict.
    fs::path tempFile;

  protected:
    bool BeforeReplace(const fs::path& temp) override {
        tempFile = temp;
        // False makes Save give up before the rename and report failure, with the temporary file
        // left on disk.
        return false;
    }
};

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and an
// empty log.
class JsonPreferenceStoreTest : public ::testing::Test {
  protected:
    TempFolder folder_;
    LogCapture log_;
};

TEST_F(JsonPreferenceStoreTest, EveryTypeSurvivesSaveAndReopenExactly) {
    const std::vector<std::pair<std::string, std::int32_t>> ints = {
        {"zero", 0},
        {"negative", -100},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"max", std::numeric_limits<std::int32_t>::max()},
    };
    // These are values a text format easily damages: a negative zero that loses its sign, an
    // infinity that JSON has no number for, and fractions that need enough digits to come back as
    // the same float.
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"integral", 5.0f},
        {"negativeZero", -0.0f},
        {"tiny", 1e-30f},
        {"largest", std::numeric_limits<float>::max()},
        {"infinite", -std::numeric_limits<float>::infinity()},
        {"awkward", 0.35f * 10.0f},
    };
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"empty", ""},
        {"name", "Jugador ñandú \xF0\x9F\x82\xA1"},
        {"escapes", "quote \" backslash \\ newline \n tab \t"},
    };
    {
        // The inner scope destroys this store before the next one opens, so the values read below
        // can come only from the file.
        JsonPreferenceStore store(folder_.Path());
        for (const auto& [key, value] : ints)
            store.SetInt(key, value);
        for (const auto& [key, value] : floats)
            store.SetFloat(key, value);
        for (const auto& [key, value] : texts)
            store.SetString(key, value);
        // NaN is unequal to itself, so it cannot go through the table's equality check and is
        // tested with isnan instead.
        store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store.Save();
        ASSERT_TRUE(store.LastSaveSucceeded());
    }
    JsonPreferenceStore reopened(folder_.Path());
    EXPECT_EQ(reopened.OpenedAs(), JsonPreferenceStore::OpenResult::Loaded);
    for (const auto& [key, value] : ints) {
        EXPECT_EQ(reopened.GetInt(key, 77), value) << key;
        // The defaults 7.5 and 77 occur in neither table. Getting one back shows that the entry
        // kept its type and was not converted.
        EXPECT_EQ(reopened.GetFloat(key, 7.5f), 7.5f) << key << " must stay an integer";
    }
    for (const auto& [key, value] : floats) {
        const float read = reopened.GetFloat(key, 7.5f);
        EXPECT_EQ(read, value) << key;
        // -0.0 equals 0.0 in a comparison, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(read), std::signbit(value)) << key;
        EXPECT_EQ(reopened.GetInt(key, 77), 77) << key << " must stay a float";
    }
    for (const auto& [key, value] : texts) {
        EXPECT_EQ(reopened.GetString(key, "default"), value) << key;
    }
    EXPECT_TRUE(std::isnan(reopened.GetFloat("nan", 0.0f)));
    EXPECT_EQ(log_.Count(LogLevel::Warning) + log_.Count(LogLevel::Error), 0);
}

TEST_F(JsonPreferenceStoreTest, FileNamesEachValuesTypeAndShowsShortFloats) {
    JsonPreferenceStore store(folder_.Path());
    store.SetFloat("closeValue", 5.0f);
    store.SetFloat("velocity", 0.1f);
    store.SetInt("deckSize", 40);
    store.SetString("lang", "es");
    store.Save();

    const json file = json::parse(folder_.Read("settings.json"));
    EXPECT_EQ(file["closeValue"], (json{{"type", "float"}, {"value", 5.0}}));
    // nlohmann treats 5 and 5.0 as equal, so the comparison above would also accept an integer.
    // The number's kind has to be checked separately.
    EXPECT_TRUE(file["closeValue"]["value"].is_number_float());
    // 0.1f widened to double would print as 0.10000000149011612. The stored text must be the short
    // decimal that still reads back as the same float.
    EXPECT_EQ(file["velocity"]["value"].dump(), "0.1");
    EXPECT_EQ(file["deckSize"], (json{{"type", "int"}, {"value", 40}}));
    EXPECT_TRUE(file["deckSize"]["value"].is_number_integer());
    EXPECT_EQ(file["lang"], (json{{"type", "text"}, {"value", "es"}}));
}

TEST_F(JsonPreferenceStoreTest, MissingKeyAndOtherTypeGiveTheDefault) {
    JsonPreferenceStore store(folder_.Path());
    store.SetInt("i", 3);
    store.SetFloat("f", 0.5f);
    store.SetString("t", "x");

    EXPECT_EQ(store.GetInt("absent", -4), -4);
    EXPECT_EQ(store.GetFloat("absent", 0.25f), 0.25f);
    EXPECT_EQ(store.GetString("absent", "en"), "en");
    EXPECT_FALSE(store.HasKey("absent"));

    // Values stored through a setter are not converted, not even from int to float: a getter of
    // another type returns its default, while HasKey still reports the entry.
    EXPECT_EQ(store.GetFloat("i", 0.25f), 0.25f);
    EXPECT_EQ(store.GetString("i", "en"), "en");
    EXPECT_EQ(store.GetInt("f", -4), -4);
    EXPECT_EQ(store.GetString("f", "en"), "en");
    EXPECT_EQ(store.GetInt("t", -4), -4);
    EXPECT_EQ(store.GetFloat("t", 0.25f), 0.25f);
    EXPECT_TRUE(store.HasKey("i") && store.HasKey("f") && store.HasKey("t"));

    // A new type replaces the old one.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i", -4), -4);
    EXPECT_EQ(store.GetString("i", ""), "now text");
}

TEST_F(JsonPreferenceStoreTest, HandEditedPlainValuesReadSensibly) {
    // A plain value has no stated type, so it may serve as more than one. An entry that names its
    // type is held to that type, even when the number is written in the other style.
    folder_.Write("settings.json", R"({
        "deckSize": 40, "velocity": 0.75, "difficulty": 1, "lang": "es", "sound": false,
        "closeValue": 4.0, "big": 3000000000,
        "typedIntegralFloat": {"type": "int", "value": 48.0},
        "typedIntFloat": {"type": "float", "value": 3},
        "typedFraction": {"type": "int", "value": 2.5}
    })");
    JsonPreferenceStore store(folder_.Path());
    struct IntCase {
        const char* key;
        std::int32_t expected;
    };
    // A plain number reads as int if it is whole and fits in 32 bits. So 4.0 gives 4, while 0.75
    // and 3000000000, which is above 2147483647, give the default -9. False reads as 0.
    for (const IntCase& c : std::vector<IntCase>{{"deckSize", 40},
                                                 {"difficulty", 1},
                                                 {"sound", 0},
                                                 {"closeValue", 4},
                                                 {"typedIntegralFloat", 48},
                                                 {"velocity", -9},
                                                 {"big", -9},
                                                 {"typedIntFloat", -9},
                                                 {"lang", -9}}) {
        EXPECT_EQ(store.GetInt(c.key, -9), c.expected) << c.key;
    }
    struct FloatCase {
        const char* key;
        float expected;
    };
    // A plain whole number also reads as float, so 1 gives 1.0. The entry typed as int does not,
    // although its value is written 48.0, and returns the default.
    for (const FloatCase& c : std::vector<FloatCase>{{"velocity", 0.75f},
                                                     {"difficulty", 1.0f},
                                                     {"closeValue", 4.0f},
                                                     {"big", 3e9f},
                                                     {"typedIntFloat", 3.0f},
                                                     {"typedIntegralFloat", -9.0f}}) {
        EXPECT_EQ(store.GetFloat(c.key, -9.0f), c.expected) << c.key;
    }
    EXPECT_EQ(store.GetString("lang", "en"), "es");
    // 2.5 cannot be an int, so the entry counts as absent rather than being rounded, and one
    // warning names it.
    EXPECT_FALSE(store.HasKey("typedFraction"));
    EXPECT_EQ(log_.Count(LogLevel::Warning, "typedFraction"), 1);

    // Untouched hand-edited entries are written back as they were.
    store.SetInt("sound", 1);
    store.Save();
    const json file = json::parse(folder_.Read("settings.json"));
    EXPECT_EQ(file["deckSize"], json(40));
    EXPECT_EQ(file["velocity"], json(0.75));
    // Setting a plain entry rewrites it in the typed form, while its neighbours above keep the
    // form the player gave them.
    EXPECT_EQ(file["sound"], (json{{"type", "int"}, {"value", 1}}));
}

TEST_F(JsonPreferenceStoreTest, EntriesOfUnknownFormAreKeptUntilReplaced) {
    // An array, a null, a value that contradicts its type, and a typed entry with an additional
    // member. The last would be readable, but accepting it would mean dropping the note at the
    // next save.
    folder_.Write("settings.json", R"({
        "list": [1, 2], "nothing": null, "badType": {"type": "int", "value": "x"},
        "extra": {"type": "int", "value": 1, "note": "mine"},
        "lang": {"type": "text", "value": "es"}
    })");
    JsonPreferenceStore store(folder_.Path());
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Loaded);
    EXPECT_EQ(store.GetString("lang", "en"), "es");
    for (const char* key : {"list", "nothing", "badType", "extra"}) {
        // To callers such an entry does not exist, yet it stays in the store's data and is written
        // out again.
        EXPECT_FALSE(store.HasKey(key)) << key;
        EXPECT_EQ(store.GetInt(key, 5), 5) << key;
    }

    // Setting a key replaces the unknown entry completely, which is the one way it leaves the file
    // here.
    store.SetInt("badType", 7);
    store.SetInt("sound", 0);
    store.Save();
    const json file = json::parse(folder_.Read("settings.json"));
    EXPECT_EQ(file["list"], json::parse("[1, 2]"));
    EXPECT_TRUE(file["nothing"].is_null());
    EXPECT_EQ(file["extra"]["note"], "mine");
    EXPECT_EQ(file["badType"], (json{{"type", "int"}, {"value", 7}}));
    EXPECT_EQ(JsonPreferenceStore(folder_.Path()).GetInt("badType", 0), 7);
}

// Runs the same test once for each listed content, each time with the fixture's new folder and
// log.
class CorruptFileTest : public JsonPreferenceStoreTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptFileTest, IsMovedAsideAndTheNextSaveWritesAGoodFile) {
    // The parameter is a C string, so a test content cannot contain a zero byte.
    const std::string content = GetParam();
    folder_.Write("settings.json", content);
    {
        JsonPreferenceStore store(folder_.Path());
        EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::MovedAside);
        EXPECT_FALSE(store.HasKey("lang"));
        EXPECT_EQ(store.GetInt("deckSize", 48), 48);
        // The bad file is renamed rather than copied, so its old name is free for the next save.
        EXPECT_FALSE(fs::exists(folder_ / "settings.json"));

        const auto aside = FilesStartingWith(folder_.Path(), "settings.json.corrupt-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0], store.MovedAsideTo());
        // The copy must match byte for byte, because it is all the player has left to repair
        // settings from.
        EXPECT_EQ(TempFolder::ReadFile(aside[0]), content);
        EXPECT_EQ(log_.Count(LogLevel::Warning, aside[0].string()), 1);

        // Even a save with no change writes a file that opens cleanly.
        store.Save();
        EXPECT_TRUE(store.LastSaveSucceeded());
    }
    {
        JsonPreferenceStore store(folder_.Path());
        EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Loaded);
        store.SetInt("totalPointsPlayer", 12);
        store.Save();
    }
    EXPECT_EQ(JsonPreferenceStore(folder_.Path()).GetInt("totalPointsPlayer", 0), 12);
    // Still one copy: opening the newly written file twice has moved nothing more aside.
    EXPECT_EQ(FilesStartingWith(folder_.Path(), "settings.json.corrupt-").size(), 1u);
}

// The contents fail for different reasons: empty, cut off, not JSON, valid JSON that is not an
// object, text after a complete object, and bytes that are not UTF-8.
INSTANTIATE_TEST_SUITE_P(Contents, CorruptFileTest,
                         ::testing::Values("", "{\"lang\": {\"type\": \"text\", \"value\": \"es\"",
                                           "not json at all", "[1, 2, 3]", "42", "\"text\"",
                                           "{\"a\": 1} trailing", "\xFF\xFE{}"));

// `levels` arrays around one number: the whole file is nested levels + 1 deep.
std::string FileWithNestedEntry(int levels) {
    return R"({"lang": {"type": "text", "value": "es"}, "deep": )" + std::string(levels, '[') +
           "1" + std::string(levels, ']') + "}";
}

TEST_F(JsonPreferenceStoreTest, NestingTooDeepToWriteBackIsMovedAside) {
    // 100,000 levels overflowed the stack when the entry was kept.
    const std::string content = FileWithNestedEntry(100000);
    folder_.Write("settings.json", content);
    JsonPreferenceStore store(folder_.Path());
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::MovedAside);
    // The file is refused as a whole: even the well-formed lang entry beside the deep one is not
    // taken over.
    EXPECT_FALSE(store.HasKey("lang"));
    // Compared inside EXPECT_TRUE so that a failure does not print two texts of about 200,000
    // characters.
    EXPECT_TRUE(TempFolder::ReadFile(store.MovedAsideTo()) == content);
    store.Save();
    EXPECT_TRUE(store.LastSaveSucceeded());
    EXPECT_EQ(JsonPreferenceStore(folder_.Path()).OpenedAs(),
              JsonPreferenceStore::OpenResult::Loaded);
}

TEST_F(JsonPreferenceStoreTest, NestedFileDoesNotGrowAfterAStartAndASave) {
    const std::string content = FileWithNestedEntry(10000);
    ASSERT_GE(content.size(), 20000u);
    folder_.Write("settings.json", content);
    {
        JsonPreferenceStore store(folder_.Path());
        store.SetInt("sound", 0);
        store.Save();
        ASSERT_TRUE(store.LastSaveSucceeded());
    }
    // The 20,000 brackets must be gone from the new file, which holds little more than the one
    // setting.
    EXPECT_LT(fs::file_size(folder_ / "settings.json"), 1000u);
    JsonPreferenceStore reopened(folder_.Path());
    EXPECT_EQ(reopened.OpenedAs(), JsonPreferenceStore::OpenResult::Loaded);
    EXPECT_EQ(reopened.GetInt("sound", 1), 0);
}

// ManyOnes(3) gives "1,1,1", so a count of n takes 2n - 1 bytes. A count of 0 still gives "1".
std::string ManyOnes(std::size_t count) {
    std::string list = "1";
    for (std::size_t i = 1; i < count; ++i) {
        list += ",1";
    }
    return list;
}

TEST_F(JsonPreferenceStoreTest, EntriesOfUnknownFormAreKeptOnlyWithinTheBounds) {
    // The root object counts as one level, which leaves kMaxNesting - 1 for the arrays inside it.
    constexpr int kLevels = JsonPreferenceStore::kMaxNesting - 1;
    constexpr std::size_t kBytes = JsonPreferenceStore::kMaxUnknownEntryBytes;
    const std::string fits(kBytes - 4, 'x');  // ["..."] is exactly the bound
    // The cases sit in pairs on either side of a bound: the last accepted size or depth, then one
    // more. In the long list, kBytes / 2 ones with their commas take kBytes - 1 bytes for an even
    // kBytes, and the two brackets bring it to kBytes + 1, one too many.
    const struct {
        const char* name;
        std::string content;
        bool kept;
    } cases[] = {
        {"deepest kept", FileWithNestedEntry(kLevels), true},
        {"one level deeper", FileWithNestedEntry(kLevels + 1), false},
        {"object nesting",
         R"({"o": )" + std::string(kLevels + 1, '{') + std::string(kLevels, '}') + "}", false},
        {"largest kept", R"({"lang": "es", "note": [")" + fits + R"("]})", true},
        {"one byte larger", R"({"lang": "es", "note": [")" + fits + R"(x"]})", false},
        {"long list", R"({"lang": "es", "note": [)" + ManyOnes(kBytes / 2) + "]}", false},
    };
    for (const auto& c : cases) {
        // A folder per case keeps the saved and moved files of one case away from the next, which
        // the fixture's shared folder would not.
        TempFolder folder;
        folder.Write("settings.json", c.content);
        JsonPreferenceStore store(folder.Path());
        EXPECT_EQ(store.OpenedAs(), c.kept ? JsonPreferenceStore::OpenResult::Loaded
                                           : JsonPreferenceStore::OpenResult::MovedAside)
            << c.name;
        // lang is present in all the accepted files, so "en" shows that a refused file contributes
        // nothing.
        EXPECT_EQ(store.GetString("lang", "en"), c.kept ? "es" : "en") << c.name;
        store.SetInt("sound", 0);
        store.Save();
        const json file = json::parse(folder.Read("settings.json"));
        EXPECT_EQ(file.contains("deep") || file.contains("note"), c.kept) << c.name;
        if (!c.kept) {
            EXPECT_TRUE(TempFolder::ReadFile(store.MovedAsideTo()) == c.content) << c.name;
        }
    }
}

TEST_F(JsonPreferenceStoreTest, TwoCorruptFilesInOneSecondKeepBothCopies) {
    folder_.Write("settings.json", "first {");
    JsonPreferenceStore first(folder_.Path());
    // The first store has already moved its file away, so this writes a new settings.json. The
    // second open follows at once, so a name built from the time in seconds alone could repeat and
    // overwrite the first copy.
    folder_.Write("settings.json", "second {");
    JsonPreferenceStore second(folder_.Path());

    ASSERT_EQ(first.OpenedAs(), JsonPreferenceStore::OpenResult::MovedAside);
    ASSERT_EQ(second.OpenedAs(), JsonPreferenceStore::OpenResult::MovedAside);
    EXPECT_NE(first.MovedAsideTo(), second.MovedAsideTo());
    EXPECT_EQ(TempFolder::ReadFile(first.MovedAsideTo()), "first {");
    EXPECT_EQ(TempFolder::ReadFile(second.MovedAsideTo()), "second {");
}

TEST_F(JsonPreferenceStoreTest, SaveInterruptedBeforeRenameLeavesTheOldFileIntact) {
    {
        JsonPreferenceStore store(folder_.Path());
        store.SetInt("totalPointsPlayer", 40);
        store.SetString("lang", "es");
        store.Save();
    }
    // Kept as raw text, so the later comparison also catches a change of layout and not only of
    // values.
    const std::string before = folder_.Read("settings.json");
    {
        CrashingBeforeRenameStore store(folder_.Path());
        store.SetInt("totalPointsPlayer", 95);
        store.SetString("lang", "en");
        store.Save();
        EXPECT_FALSE(store.LastSaveSucceeded());
        EXPECT_TRUE(fs::exists(store.tempFile));
        // The interrupted temporary file is complete: it holds the new values.
        EXPECT_EQ(json::parse(TempFolder::ReadFile(store.tempFile))["totalPointsPlayer"]["value"],
                  95);
    }
    // New content goes to a separate file first and replaces the old one in a single rename.
    // Stopping before that step therefore leaves the old file complete, with 40 and not 95.
    EXPECT_EQ(folder_.Read("settings.json"), before);

    // The next run reads the old values and is not confused by the stray temporary file.
    JsonPreferenceStore reopened(folder_.Path());
    EXPECT_EQ(reopened.OpenedAs(), JsonPreferenceStore::OpenResult::Loaded);
    EXPECT_EQ(reopened.GetInt("totalPointsPlayer", 0), 40);
    EXPECT_EQ(reopened.GetString("lang", ""), "es");
}

TEST_F(JsonPreferenceStoreTest, OldLeftoverTempFilesAreRemovedRecentOnesKept) {
    folder_.Write("settings.json.tmp-old111", "{\"partial");
    folder_.Write("settings.json.tmp-new222", "{\"partial");
    folder_.Write("other.tmp-old333", "not ours");
    // Two hours is old enough to count as abandoned, whereas a file written a moment ago could
    // belong to a save still running in another process.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(2);
    fs::last_write_time(folder_ / "settings.json.tmp-old111", longAgo);
    // The foreign file is made just as old, so that only its name can be the reason it is spared.
    fs::last_write_time(folder_ / "other.tmp-old333", longAgo);

    JsonPreferenceStore store(folder_.Path());
    // Temporary files alone do not count as settings, so the store starts as if nothing had been
    // saved.
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Missing);
    EXPECT_FALSE(fs::exists(folder_ / "settings.json.tmp-old111"));
    EXPECT_TRUE(fs::exists(folder_ / "settings.json.tmp-new222"));
    EXPECT_TRUE(fs::exists(folder_ / "other.tmp-old333"));
}

TEST_F(JsonPreferenceStoreTest, SuccessfulSaveLeavesNoTemporaryFile) {
    JsonPreferenceStore store(folder_.Path());
    for (int i = 0; i < 3; ++i) {
        store.SetInt("totalPointsCpu", i);
        store.Save();
    }
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "settings.json.tmp-").empty());
    EXPECT_EQ(JsonPreferenceStore(folder_.Path()).GetInt("totalPointsCpu", -1), 2);
}

TEST_F(JsonPreferenceStoreTest, UnwritableFolderLogsOnceAndKeepsValuesInMemory) {
    // A folder below a regular file can never be created, even by root.
    folder_.Write("plain-file", "x");
    const fs::path impossible = folder_ / "plain-file" / "data";
    JsonPreferenceStore store(impossible);
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Missing);

    // The game may save often, so a lasting failure is logged the first time and not at each of
    // the five attempts. Values keep changing in memory meanwhile, up to 4.
    for (int i = 0; i < 5; ++i) {
        store.SetInt("totalPointsPlayer", i);
        store.Save();
        EXPECT_FALSE(store.LastSaveSucceeded());
    }
    EXPECT_EQ(log_.Count(LogLevel::Error, "save failed"), 1);
    EXPECT_EQ(store.GetInt("totalPointsPlayer", -1), 4);
    // The changes reached no file, so they must still be marked as waiting to be saved.
    EXPECT_TRUE(store.HasUnsavedChanges());
}

TEST_F(JsonPreferenceStoreTest, FolderRemovedWhileRunningIsMadeAgainOnSave) {
    const fs::path data = folder_ / "data";
    fs::create_directories(data);
    JsonPreferenceStore store(data);
    // Removed after the store has opened, so a folder created by the constructor would not help:
    // Save has to make it.
    fs::remove_all(data);
    store.SetString("lang", "es");
    store.Save();
    EXPECT_TRUE(store.LastSaveSucceeded());
    EXPECT_EQ(JsonPreferenceStore(data).GetString("lang", "en"), "es");
}

TEST_F(JsonPreferenceStoreTest, UnreadableFileIsNeverOverwritten) {
    // A folder in the file's place cannot be read as a file, even by root.
    fs::create_directories(folder_ / "settings.json" / "inside");
    JsonPreferenceStore store(folder_.Path());
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Unreadable);
    EXPECT_EQ(store.GetInt("deckSize", 48), 48);
    EXPECT_EQ(log_.Count(LogLevel::Error, "cannot read"), 1);

    store.SetInt("deckSize", 40);
    store.Save();
    // A second save repeats the refusal but not the message, so the count below stays at 1.
    store.Save();
    EXPECT_FALSE(store.LastSaveSucceeded());
    EXPECT_EQ(log_.Count(LogLevel::Error, "not saving"), 1);
    EXPECT_TRUE(fs::is_directory(folder_ / "settings.json" / "inside"));
    // Unreadable is not the same as corrupt: nothing is known about the content, so it is neither
    // replaced nor moved aside.
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "settings.json.corrupt-").empty());
}

TEST_F(JsonPreferenceStoreTest, AFifoInTheFilesPlaceDoesNotHangTheStart) {
    // Opening a FIFO for reading normally waits until some process opens it for writing. None does
    // here, so a plain open in the constructor would block for ever.
    ASSERT_EQ(::mkfifo((folder_ / "settings.json").c_str(), 0600), 0);
    JsonPreferenceStore store(folder_.Path());
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Unreadable);
    EXPECT_EQ(store.GetString("lang", "en"), "en");
}

TEST_F(JsonPreferenceStoreTest, TextThatIsNotUtf8StillSaves) {
    JsonPreferenceStore store(folder_.Path());
    // By default nlohmann throws when it writes text that is not UTF-8. One bad name would then
    // stop the other settings from being saved too.
    store.SetString("playerName", "Pe\xFFpe");
    store.SetInt("sound", 1);
    store.Save();
    EXPECT_TRUE(store.LastSaveSucceeded());
    JsonPreferenceStore reopened(folder_.Path());
    EXPECT_EQ(reopened.GetInt("sound", 0), 1);
    // The single byte FF comes back as EF BF BD, the UTF-8 form of the replacement character
    // U+FFFD. The letters around it are unchanged.
    EXPECT_EQ(reopened.GetString("playerName", ""), "Pe\xEF\xBF\xBDpe");
}

// settings.json as a link into another folder, the way a player keeps it with other dotfiles.
class LinkedSettingsTest : public JsonPreferenceStoreTest {
  protected:
    void SetUp() override { fs::create_directories(data_); }
    // Initialised from folder_, which exists by then because base class members are built first.
    // SetUp runs after that and creates the folder.
    fs::path data_ = folder_ / "data";
};

TEST_F(LinkedSettingsTest, SaveWritesThroughTheLinkAndKeepsIt) {
    folder_.Write("real.json", R"({"lang": "es"})");
    // A relative link is resolved from the folder that holds the link, so this one, seen from
    // data, points to real.json in folder_.
    fs::create_symlink("../real.json", data_ / "settings.json");
    {
        JsonPreferenceStore store(data_);
        EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Loaded);
        EXPECT_EQ(store.GetString("lang", "en"), "es");
        store.SetInt("totalPointsPlayer", 33);
        store.Save();
        EXPECT_TRUE(store.LastSaveSucceeded());
    }
    // Renaming a temporary file onto the link would replace the link with a regular file and leave
    // real.json out of date. The rename must therefore aim at the link's target.
    EXPECT_TRUE(fs::is_symlink(data_ / "settings.json"));
    EXPECT_EQ(fs::read_symlink(data_ / "settings.json"), "../real.json");
    EXPECT_EQ(json::parse(folder_.Read("real.json"))["totalPointsPlayer"]["value"], 33);
    // Both places are checked for leftovers, beside the link and beside its target, under the name
    // each would give.
    EXPECT_TRUE(FilesStartingWith(data_, "settings.json.tmp-").empty());
    EXPECT_TRUE(FilesStartingWith(folder_.Path(), "real.json.tmp-").empty());
    EXPECT_EQ(JsonPreferenceStore(data_).GetInt("totalPointsPlayer", 0), 33);
}

TEST_F(LinkedSettingsTest, AChainOfLinksIsFollowedToItsEnd) {
    fs::create_directories(folder_ / "a" / "b");
    folder_.Write("a/b/real.json", "{}");
    fs::create_symlink("b/real.json", folder_ / "a" / "middle.json");
    fs::create_symlink(folder_ / "a" / "middle.json", data_ / "settings.json");
    JsonPreferenceStore store(data_);
    store.SetString("lang", "es");
    store.Save();
    EXPECT_TRUE(store.LastSaveSucceeded());
    EXPECT_TRUE(fs::is_symlink(data_ / "settings.json"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "a" / "middle.json"));
    EXPECT_EQ(json::parse(folder_.Read("a/b/real.json"))["lang"]["value"], "es");
}

TEST_F(LinkedSettingsTest, ADanglingLinkStartsEmptyAndTheSaveCreatesItsTarget) {
    fs::create_symlink("../not-yet.json", data_ / "settings.json");
    JsonPreferenceStore store(data_);
    // The link exists but its target does not, which counts as a first start and not as an
    // unreadable file, so saving stays allowed.
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Missing);
    store.SetInt("sound", 0);
    store.Save();
    EXPECT_TRUE(store.LastSaveSucceeded());
    EXPECT_TRUE(fs::is_symlink(data_ / "settings.json"));
    EXPECT_EQ(json::parse(folder_.Read("not-yet.json"))["sound"]["value"], 0);
}

TEST_F(LinkedSettingsTest, ACorruptTargetIsMovedAsideBesideItselfAndTheLinkKept) {
    folder_.Write("real.json", "not json");
    fs::create_symlink("../real.json", data_ / "settings.json");
    JsonPreferenceStore store(data_);
    ASSERT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::MovedAside);
    // Compares the folders themselves rather than their spelling, since a path reached through the
    // link may contain a ".." part.
    EXPECT_TRUE(fs::equivalent(store.MovedAsideTo().parent_path(), folder_.Path()));
    EXPECT_EQ(TempFolder::ReadFile(store.MovedAsideTo()), "not json");
    store.Save();
    EXPECT_TRUE(fs::is_symlink(data_ / "settings.json"));
    // Nothing was set, so the save writes an empty object, and it lands in the target and not in
    // place of the link.
    EXPECT_EQ(json::parse(folder_.Read("real.json")), json::object());
}

TEST_F(LinkedSettingsTest, ALinkLoopIsLeftAlone) {
    // The two links name each other, so following them never reaches a file. Treating this as
    // Missing would let a save overwrite a link.
    fs::create_symlink("other.json", data_ / "settings.json");
    fs::create_symlink("settings.json", data_ / "other.json");
    JsonPreferenceStore store(data_);
    EXPECT_EQ(store.OpenedAs(), JsonPreferenceStore::OpenResult::Unreadable);
    store.SetInt("sound", 0);
    store.Save();
    EXPECT_FALSE(store.LastSaveSucceeded());
    // Reads the links without following them, to show that both still hold their original text
    // after the failed save.
    EXPECT_EQ(fs::read_symlink(data_ / "settings.json"), "other.json");
    EXPECT_EQ(fs::read_symlink(data_ / "other.json"), "settings.json");
}

}  // namespace
