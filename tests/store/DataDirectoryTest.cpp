/*
 * Checks how the data folder is chosen and created. Locate picks a path from an override and an
 * environment lookup, and Prepare also makes the folder. The lookup is passed in as a function, so
 * most tests feed it a map and do not depend on the real variables.
 */
#include "platform/DataDirectory.h"

#include <gtest/gtest.h>

#include <map>

#include "store/LogCapture.h"
#include "store/TempFolder.h"

namespace fs = std::filesystem;

namespace {

DataDirectory::Environment FakeEnvironment(std::map<std::string, std::string> variables) {
    // The map is captured by value because the returned function outlives the parameter. A name
    // that is absent gives nullopt, which differs from a variable set to empty text.
    return [variables](std::string_view name) -> std::optional<std::string> {
        auto it = variables.find(std::string(name));
        if (it == variables.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

struct LocateCase {
    const char* name;
    // Empty text means no override.
    const char* overridePath;
    std::map<std::string, std::string> environment;
    const char* expected;
};

TEST(DataDirectoryTest, ChoosesOverrideThenXdgThenHome) {
    const std::vector<LocateCase> cases = {
        {"override wins", "/srv/t", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/srv/t"},
        {"relative override kept", "data", {{"HOME", "/h"}}, "data"},
        {"xdg", "", {{"XDG_DATA_HOME", "/x"}, {"HOME", "/h"}}, "/x/tolvena"},
        {"empty xdg", "", {{"XDG_DATA_HOME", ""}, {"HOME", "/h"}}, "/h/.local/share/tolvena"},
        {"relative xdg ignored",
         "",
         {{"XDG_DATA_HOME", "x"}, {"HOME", "/h"}},
         "/h/.local/share/tolvena"},
        {"home", "", {{"HOME", "/home/ana"}}, "/home/ana/.local/share/tolvena"},
    };
    for (const LocateCase& c : cases) {
        // An override is used as it stands, while the folder name is appended to an environment
        // path: /x becomes /x/tolvena.
        const auto folder = DataDirectory::Locate(c.overridePath, FakeEnvironment(c.environment));
        ASSERT_TRUE(folder.has_value()) << c.name;
        EXPECT_EQ(*folder, fs::path(c.expected)) << c.name;
    }
}

TEST(DataDirectoryTest, WithoutHomeFallsBackToTheUserDatabase) {
    const auto folder = DataDirectory::Locate("", FakeEnvironment({}));
    // Every account the tests run under has a home folder in the user database.
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_EQ(folder->filename(), "tolvena");
}

TEST(DataDirectoryTest, PrepareCreatesMissingFolders) {
    TempFolder temp;
    const auto folder =
        DataDirectory::Prepare("", FakeEnvironment({{"XDG_DATA_HOME", (temp / "a/b").string()}}));
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, temp / "a/b/tolvena");
    EXPECT_TRUE(fs::is_directory(*folder));
    // An existing folder is fine too.
    EXPECT_TRUE(DataDirectory::Prepare(folder->string()).has_value());
}

TEST(DataDirectoryTest, PrepareReportsAFolderThatCannotExist) {
    TempFolder temp;
    LogCapture log;
    // A regular file blocks both calls: no folder can be made below it, and it is not a folder
    // itself. Each failure logs one error, hence the count of 2.
    temp.Write("file", "x");
    EXPECT_FALSE(DataDirectory::Prepare((temp / "file" / "sub").string()).has_value());
    EXPECT_FALSE(DataDirectory::Prepare((temp / "file").string()).has_value());
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot use"), 2);
}

}  // namespace
