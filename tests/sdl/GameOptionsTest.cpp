/*
 * Checks the command line twice: first by calling the parser directly, then by running the built
 * program and looking at its exit status, its output and the picture it saves. Parser tests read
 * the options or expect an error whose text contains a given phrase. Program tests go through a
 * shell with SDL's dummy video driver, so they need no display. The statuses told apart are 0 for
 * success, 1 for a screenshot that could not be written and 2 for bad arguments.
 */
#include "GameOptions.h"

#include "SdlTestSupport.h"
#include "TolvenaVersion.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

GameOptions::Result ParseLine(std::vector<std::string_view> args) {
    return GameOptions::Parse(args);
}

TEST(GameOptionsTest, DefaultsWithoutArguments) {
    auto r = ParseLine({});
    ASSERT_FALSE(r.error);
    EXPECT_EQ(r.options.scene, "MainScene");
    EXPECT_EQ(r.options.windowWidth, 1136);
    EXPECT_EQ(r.options.windowHeight, 640);
    EXPECT_FALSE(r.options.fullscreen);
    EXPECT_FALSE(r.options.deckPreview);
    EXPECT_EQ(r.options.frames, 0);
}

TEST(GameOptionsTest, ReadsEveryOptionInBothSpellings) {
    // A value may follow as the next argument or after an equals sign. The space in /tmp/x y
    // belongs to the value, since arguments arrive already split.
    auto r = ParseLine({"--scene", "GameScene", "--data-dir=/tmp/x y", "--windowed", "1600x900",
                        "--screenshot", "out.png", "--frames=30"});
    ASSERT_FALSE(r.error) << *r.error;
    EXPECT_EQ(r.options.scene, "GameScene");
    EXPECT_EQ(r.options.dataDir, "/tmp/x y");
    EXPECT_EQ(r.options.windowWidth, 1600);
    EXPECT_EQ(r.options.windowHeight, 900);
    EXPECT_EQ(r.options.screenshotFile, "out.png");
    EXPECT_EQ(r.options.frames, 30);

    // A second line is needed: --fullscreen and --windowed exclude each other, and --deck is
    // accepted only together with --deck-preview.
    auto p = ParseLine({"--deck-preview", "--deck", "40", "--jokers=1", "--fullscreen"});
    ASSERT_FALSE(p.error) << *p.error;
    EXPECT_TRUE(p.options.deckPreview);
    EXPECT_EQ(p.options.deckSize, 40);
    EXPECT_EQ(p.options.jokers, 1);
    EXPECT_TRUE(p.options.fullscreen);
}

TEST(GameOptionsTest, HelpAndVersionWinOverOtherChecks) {
    EXPECT_TRUE(ParseLine({"--help"}).options.help);
    EXPECT_TRUE(ParseLine({"-h"}).options.help);
    // --deck without --deck-preview is an error by itself, as a case below shows; --version lifts
    // it.
    auto v = ParseLine({"--deck", "40", "--version"});
    EXPECT_FALSE(v.error);
    EXPECT_TRUE(v.options.version);
}

struct BadLine {
    std::vector<std::string_view> args;
    const char* message;  // a part of the error text
};

TEST(GameOptionsTest, WrongCommandLinesGiveAClearError) {
    // 10x10 is well formed but too small, so it gets the range message and not the format one.
    // 99999999999 does not fit a 32-bit int, and 01 is refused although its number would be 1.
    const std::vector<BadLine> cases = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unexpected argument 'stray'"},
        {{"--scene"}, "--scene needs a value"},
        {{"--scene="}, "--scene needs a scene name"},
        {{"--windowed", "800"}, "WIDTHxHEIGHT"},
        {{"--windowed", "800x"}, "WIDTHxHEIGHT"},
        {{"--windowed", "10x10"}, "between 200 and 16384"},
        {{"--windowed", "800x600x2"}, "WIDTHxHEIGHT"},
        {{"--windowed", "-800x600"}, "WIDTHxHEIGHT"},
        {{"--frames", "0"}, "--frames wants"},
        {{"--frames", "12abc"}, "--frames wants"},
        {{"--frames", "99999999999"}, "--frames wants"},
        {{"--deck-preview", "--deck", "52"}, "--deck wants 40 or 48"},
        {{"--deck-preview", "--jokers", "3"}, "--jokers wants 0, 1 or 2"},
        {{"--deck-preview", "--jokers", "01"}, "--jokers wants 0, 1 or 2"},
        {{"--deck", "40"}, "--deck-preview"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--fullscreen", "--windowed", "800x600"}, "exclude each other"},
    };
    for (const BadLine& c : cases) {
        auto r = ParseLine(c.args);
        // Stops here when a line was accepted, because the next check dereferences the error.
        // args.front() needs at least one argument, which every case has.
        ASSERT_TRUE(r.error.has_value()) << "accepted: " << c.args.front();
        EXPECT_NE(r.error->find(c.message), std::string::npos)
            << "got \"" << *r.error << "\", wanted \"" << c.message << "\"";
    }
}

// Runs the built program and returns its exit status and what it wrote.
int RunProgram(const std::string& arguments, std::string& output) {
    // The arguments are pasted into a shell command, so callers quote paths themselves. Error
    // output is joined to standard output, the only stream popen reads here.
    std::string command = "SDL_VIDEODRIVER=dummy " + std::string(TOLVENA_BINARY_DIR) + "/tolvena " +
                          arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[512];
    output.clear();
    // Lines longer than 511 characters arrive in pieces and are joined again by the append.
    // Reading to the end before pclose keeps the program from writing into a closed pipe.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    int status = pclose(pipe);
    // pclose returns a wait status, not the exit code, so a code such as 2 has to be taken out
    // with WEXITSTATUS. Anything but a normal exit gives -1, a value no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GameProgramTest, BadFlagsExitWithStatusTwoAndSayWhy) {
    std::string out;
    EXPECT_EQ(RunProgram("--no-such-flag", out), 2);
    EXPECT_NE(out.find("unknown option '--no-such-flag'"), std::string::npos) << out;
    EXPECT_NE(out.find("--help"), std::string::npos) << out;
    EXPECT_EQ(RunProgram("--windowed big", out), 2);
    EXPECT_EQ(RunProgram("--deck-preview --jokers 5", out), 2);
}

TEST(GameProgramTest, HelpAndVersionExitWithStatusZero) {
    std::string out;
    EXPECT_EQ(RunProgram("--help", out), 0);
    EXPECT_NE(out.find("--deck-preview"), std::string::npos);
    EXPECT_EQ(RunProgram("--version", out), 0);
    // Exact equality, so --version may print nothing else, not even a warning on the error stream.
    EXPECT_EQ(out, std::string("tolvena ") + TOLVENA_VERSION + "\n");
}

TEST(GameProgramTest, WritesAScreenshotOffScreen) {
    TempDir tmp;
    std::string file = (tmp.Path() / "deck.png").string();
    std::string out;
    int status = RunProgram("--data-dir '" + tmp.Path().string() +
                                "' --deck-preview --deck 40 --windowed 800x450 --frames 3 "
                                "--screenshot '" +
                                file + "'",
                            out);
    ASSERT_EQ(status, 0) << out;
    SdlSystem sdl;
    SDL_Surface* shot = IMG_Load(file.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    EXPECT_EQ(shot->w, 800);
    EXPECT_EQ(shot->h, 450);
    SDL_FreeSurface(shot);
}

TEST(GameProgramTest, EveryGameSceneStartsAndDraws) {
    for (const char* scene : {"MainScene", "GameScene", "OptionsScene", "RulesScene",
                              "MultiplayerScene", "NoSuchScene"}) {
        TempDir tmp;
        std::string file = (tmp.Path() / "shot.png").string();
        std::string out;
        int status = RunProgram("--data-dir '" + tmp.Path().string() + "' --scene " + scene +
                                    " --windowed 568x320 --frames 20 --screenshot '" + file + "'",
                                out);
        ASSERT_EQ(status, 0) << scene << ": " << out;
        // An unknown scene is not fatal: the program reports it, ends with status 0 and still has
        // to draw a picture that passes the checks below.
        if (std::string_view(scene) == "NoSuchScene") {
            EXPECT_NE(out.find("there is no scene \"NoSuchScene\""), std::string::npos) << out;
        }
        SdlSystem sdl;
        SDL_Surface* shot = IMG_Load(file.c_str());
        ASSERT_NE(shot, nullptr) << scene;
        // Not one flat colour: something was drawn over the clear colour.
        std::set<Uint32> colours;
        // Samples each fifth pixel both ways: 114 by 64, or 7296 points, in a 568x320 shot.
        for (int y = 0; y < shot->h; y += 5) {
            for (int x = 0; x < shot->w; x += 5) {
                // Starts at zero because a three-byte format fills only part of it; leftover bytes
                // would make equal colours look different.
                Uint32 px = 0;
                std::memcpy(&px,
                            static_cast<Uint8*>(shot->pixels) + y * shot->pitch +
                                x * shot->format->BytesPerPixel,
                            shot->format->BytesPerPixel);
                colours.insert(px);
            }
        }
        EXPECT_GT(colours.size(), 50u) << scene;
        SDL_FreeSurface(shot);
    }
}

TEST(GameProgramTest, AnUnwritableScreenshotIsAnError) {
    TempDir tmp;
    std::string out;
    int status =
        RunProgram("--data-dir '" + tmp.Path().string() + "' --deck-preview --screenshot '" +
                       tmp.Path().string() + "/no/such/folder/shot.png'",
                   out);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("no screenshot written"), std::string::npos) << out;
}

}  // namespace
