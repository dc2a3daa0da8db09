/*
 * Starts the built game with various command lines and checks its exit status, its printed
 * messages and the settings file it leaves behind. Each test has its own data directory, passed on
 * every run, so settings carry over between runs within a test but not between tests.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// Runs the built game program off-screen; returns its exit status and what it printed.
int RunGame(const std::string& arguments, std::string& output) {
    // The dummy drivers let the program run without a display or sound device, and 2>&1 brings its
    // error messages into the captured output.
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                std::string(TOLVENA_BINARY_DIR) + "/tolvena " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[512];
    output.clear();
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    // A process ended by a signal gives -1, so a crash cannot be mistaken for the status 2 of a
    // rejected command line.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GameProgramFlagsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tolvena-flags-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Single quotes keep the path one argument when the shell splits the command.
    std::string DataDir() const { return "--data-dir '" + dir_.string() + "'"; }
    // Gives the whole file as text, or an empty string when it does not exist: the stream then
    // fails to open and the first read is already the end.
    std::string Settings() const {
        std::ifstream in(dir_ / "settings.json");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

TEST_F(GameProgramFlagsTest, WrongLanguageServerOrTapExitsWithStatusTwo) {
    struct Case {
        const char* args;
        const char* message;
    };
    // The shell removes the single quotes, so the program receives an empty value, one with a
    // space and one with a semicolon, each as one argument. Ports 0 and 65536 lie just outside the
    // accepted range on either side.
    const Case cases[] = {
        {"--lang fr", "--lang wants es or en, not 'fr'"},
        {"--lang ES", "--lang wants es or en"},
        {"--lang", "--lang needs a value"},
        {"--server ''", "--server wants HOST or HOST:PORT"},
        {"--server 'two words'", "--server wants HOST or HOST:PORT"},
        {"--server 'host;rm'", "--server wants HOST or HOST:PORT"},
        {"--server host:0", "port from 1 to 65535"},
        {"--server host:65536", "port from 1 to 65535"},
        {"--server host:", "port from 1 to 65535"},
        {"--server :15500", "--server wants HOST or HOST:PORT"},
        {"--tap 5", "--tap wants FRAME:X,Y"},
        {"--tap 0:10,10", "--tap wants FRAME:X,Y"},
        {"--tap 5:10", "--tap wants FRAME:X,Y"},
        {"--tap 5:-1,10", "--tap wants FRAME:X,Y"},
    };
    for (const Case& c : cases) {
        std::string out;
        // The data directory comes first so that the bare "--lang" ends the command line and
        // really has no value after it.
        EXPECT_EQ(RunGame(DataDir() + " " + c.args, out), 2) << c.args << "\n" << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    }
    // Checked once after all the cases, as they share one directory: any run that wrote settings
    // would show here.
    EXPECT_EQ(Settings(), "") << "a rejected command line must not touch the settings";
}

TEST_F(GameProgramFlagsTest, LanguageIsKeptAsTheChosenOne) {
    std::string out;
    ASSERT_EQ(RunGame(DataDir() + " --lang es --frames 2", out), 0) << out;
    // The search includes the quotes, so only a complete JSON string matches, not these two
    // letters inside a longer word.
    EXPECT_NE(Settings().find("\"es\""), std::string::npos) << Settings();
    // A later run without the flag keeps it; with the other one it switches.
    ASSERT_EQ(RunGame(DataDir() + " --frames 2", out), 0) << out;
    EXPECT_NE(Settings().find("\"es\""), std::string::npos) << Settings();
    // Also covers the form with an equals sign; the first run passed the value as a separate
    // argument.
    ASSERT_EQ(RunGame(DataDir() + " --lang=en --frames 2", out), 0) << out;
    EXPECT_NE(Settings().find("\"en\""), std::string::npos) << Settings();
}

TEST_F(GameProgramFlagsTest, ServerWithAndWithoutPortIsAccepted) {
    std::string out;
    // An address with a port, a name without one, and a name with a digit, a hyphen and a port. A
    // single frame is enough, since only the exit status is checked.
    for (const char* server : {"127.0.0.1:15501", "tolvena.example", "game-1.example.org:2000"}) {
        EXPECT_EQ(RunGame(DataDir() + " --server " + server + " --frames 1", out), 0)
            << server << "\n"
            << out;
    }
}

}  // namespace
