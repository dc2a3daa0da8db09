/*
 * Runs the project's CMake version script over throwaway source folders and compares the two
 * version strings it prints, then checks that the built programs report TOLVENA_VERSION. A scratch
 * repository supplies the commits, tags, uncommitted edits and archives, and the script is run
 * afresh for each check because its result depends on the folder's state at that moment. Expected
 * hashes are read from the same repository, so they must be taken while HEAD still stands on the
 * commit in question.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "ProgramRun.h"
#include "TolvenaVersion.h"
#include "sdl/SdlTestSupport.h"

namespace fs = std::filesystem;

namespace {

// Two spellings of one version: a commit after v0.2.0 reads 0.2.0-1-gabc1234 in the first and
// 0.2.0+1.gabc1234 in the second.
struct Version {
    std::string shown;
    std::string debian;
};

// What cmake/Version.cmake makes of a source folder whose project version is 0.1.0.
Version VersionOf(const fs::path& source) {
    std::string out;
    int status = RunCommand("cmake -DSOURCE=" + Quoted(source) + " -DBASE=0.1.0 -P " +
                                Quoted(fs::path(TOLVENA_SOURCE_DIR) / "cmake" / "Version.cmake"),
                            out);
    EXPECT_EQ(status, 0) << out;
    std::size_t newline = out.find('\n');
    if (newline == std::string::npos || out.back() != '\n') {
        ADD_FAILURE() << "want two lines, got: " << out;
        return {};
    }
    // The second length leaves out the first line, its newline and the closing one: for two lines
    // of "0.2.0" the size is 12 and the newline is at 5, so 12 - 5 - 2 = 5 characters are taken
    // from position 6.
    return {out.substr(0, newline), out.substr(newline + 1, out.size() - newline - 2)};
}

// A scratch git repository with the project's version files, isolated from the user's config.
class GitRepo {
  public:
    explicit GitRepo(fs::path dir) : dir_(std::move(dir)) {
        fs::create_directories(dir_ / "cmake");
        fs::copy_file(fs::path(TOLVENA_SOURCE_DIR) / "cmake" / "version.txt",
                      dir_ / "cmake" / "version.txt");
        fs::copy_file(fs::path(TOLVENA_SOURCE_DIR) / ".gitattributes", dir_ / ".gitattributes");
        Git("init -q");
    }

    // The arguments reach the shell unquoted, so a caller can pipe the output on, as the archive
    // test does into tar; the status checked is then that of the last command in the pipe.
    // Trailing newlines are cut so that Hash() can be joined into a version.
    std::string Git(const std::string& args) const {
        std::string out;
        int status = RunCommand("cd " + Quoted(dir_) + " && HOME=" + Quoted(dir_) +
                                    " GIT_CONFIG_NOSYSTEM=1 git -c user.name=t -c "
                                    "user.email=t@example.org -c commit.gpgsign=false " +
                                    args,
                                out);
        EXPECT_EQ(status, 0) << args << ": " << out;
        while (!out.empty() && out.back() == '\n') {
            out.pop_back();
        }
        return out;
    }

    // The file's text is its own name, so each call needs a new name: writing an unchanged file
    // again would leave nothing to commit, and git would report failure.
    void Commit(const std::string& file) const {
        WriteFile(dir_ / file, file);
        Git("add -A");
        Git("commit -q -m " + file);
    }

    std::string Hash() const { return Git("rev-parse --short=7 HEAD"); }
    const fs::path& Dir() const { return dir_; }

  private:
    fs::path dir_;
};

TEST(VersionTest, AGitCheckoutIsDescribedByItsTags) {
    TempDir tmp;
    GitRepo repo(tmp.Path() / "src");
    repo.Commit("a");
    repo.Commit("b");
    Version v = VersionOf(repo.Dir());
    // No tag yet: the project's version, the commits so far and the hash.
    EXPECT_EQ(v.shown, "0.1.0-2-g" + repo.Hash());
    EXPECT_EQ(v.debian, "0.1.0+2.g" + repo.Hash());

    repo.Git("tag -a v0.2.0 -m release");
    v = VersionOf(repo.Dir());
    EXPECT_EQ(v.shown, "0.2.0");
    EXPECT_EQ(v.debian, "0.2.0");

    repo.Commit("c");
    v = VersionOf(repo.Dir());
    EXPECT_EQ(v.shown, "0.2.0-1-g" + repo.Hash());
    EXPECT_EQ(v.debian, "0.2.0+1.g" + repo.Hash());

    // Only the working copy changes here, so HEAD and its hash stay the same and just the dirty
    // mark is added.
    WriteFile(repo.Dir() / "c", "changed");
    v = VersionOf(repo.Dir());
    EXPECT_EQ(v.shown, "0.2.0-1-g" + repo.Hash() + "-dirty");
    EXPECT_EQ(v.debian, "0.2.0+1.g" + repo.Hash() + ".dirty");

    // Tags that are not versions are not used; a pre-release sorts before its release.
    repo.Git("commit -q -am d");
    repo.Git("tag -a nightly -m x");
    repo.Git("tag -a v1.0.0-rc1 -m x");
    v = VersionOf(repo.Dir());
    EXPECT_EQ(v.shown, "1.0.0-rc1");
    // Debian sorts a tilde before the end of a string, so 1.0.0~rc1 comes before 1.0.0.
    EXPECT_EQ(v.debian, "1.0.0~rc1");
}

TEST(VersionTest, ATarballFromGitArchiveKnowsItsVersion) {
    TempDir tmp;
    GitRepo repo(tmp.Path() / "src");
    repo.Commit("a");
    const std::string untaggedHash = repo.Hash();
    fs::path untagged = tmp.Path() / "untagged";
    fs::create_directories(untagged);
    repo.Git("archive HEAD | tar -x -C " + Quoted(untagged));
    repo.Git("tag -a v0.3.0 -m release");
    repo.Commit("b");
    fs::path tagged = tmp.Path() / "tagged";
    fs::create_directories(tagged);
    repo.Git("archive HEAD | tar -x -C " + Quoted(tagged));

    Version v = VersionOf(untagged);
    // Unlike a checkout without tags, an archive without one shows no commit count, only the hash.
    EXPECT_EQ(v.shown, "0.1.0-g" + untaggedHash);
    EXPECT_EQ(v.debian, "0.1.0+g" + untaggedHash);
    v = VersionOf(tagged);
    EXPECT_EQ(v.shown, "0.3.0-1-g" + repo.Hash());
    EXPECT_EQ(v.debian, "0.3.0+1.g" + repo.Hash());
}

TEST(VersionTest, WithoutGitFactsTheProjectVersionServes) {
    TempDir tmp;
    // A plain copy of the sources: version.txt not filled in.
    fs::path copy = tmp.Path() / "copy";
    fs::create_directories(copy / "cmake");
    fs::copy_file(fs::path(TOLVENA_SOURCE_DIR) / "cmake" / "version.txt",
                  copy / "cmake" / "version.txt");
    EXPECT_EQ(VersionOf(copy).shown, "0.1.0");
    EXPECT_EQ(VersionOf(copy).debian, "0.1.0");
    // No version file at all.
    fs::create_directories(tmp.Path() / "bare");
    EXPECT_EQ(VersionOf(tmp.Path() / "bare").shown, "0.1.0");
    // Sources unpacked inside some other repository do not take that repository's version.
    GitRepo outer(tmp.Path() / "outer");
    outer.Commit("a");
    outer.Git("tag -a v9.0.0 -m other");
    fs::path inside = outer.Dir() / "tolvena-0.1.0";
    WriteFile(inside / "cmake" / "version.txt", "v0.1.0|abc1234\n");
    EXPECT_EQ(VersionOf(inside).shown, "0.1.0");
}

TEST(VersionTest, EveryProgramShowsTheVersion) {
    EXPECT_TRUE(std::regex_search(TOLVENA_VERSION, std::regex("^[0-9]+\\.[0-9]+\\.[0-9]+")))
        << TOLVENA_VERSION;
    for (const char* program : {"tolvena", "tolvena-cli", "tolvena-server", "tolvena-loadtest"}) {
        std::string out;
        EXPECT_EQ(RunCommand("SDL_VIDEODRIVER=dummy " +
                                 Quoted(fs::path(TOLVENA_BINARY_DIR) / program) + " --version",
                             out),
                  0)
            << program;
        // This RunCommand joins stderr to stdout, so a program that prints anything beside its
        // version line fails too.
        EXPECT_EQ(out, std::string(program) + " " + TOLVENA_VERSION + "\n");
    }
}

}  // namespace
