/*
 * Runs the built game as a separate process with dummy video and audio, has it save a screenshot
 * and judges the result by counting pixels. Each test works in a temporary directory of its own,
 * which holds both the game's data and the pictures. One pair of tests clicks in the menu and
 * looks for cards in the hand area; the last compares menu pictures from successive starts around
 * a damaged settings file.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// Returns the program's exit status, or -1 when the pipe cannot be opened or the process did not
// exit normally. The arguments become part of a shell command, so callers must quote paths
// themselves. Error output is merged into the captured text, which the tests print on failure.
int RunGame(const std::string& arguments, std::string& output) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                                std::string(TOLVENA_BINARY_DIR) + "/tolvena " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return -1;
    }
    char buffer[512];
    output.clear();
    // Reads to the end before pclose waits for the process, which could otherwise block on a full
    // pipe. Lines longer than the buffer arrive in pieces and are joined by the append.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        output += buffer;
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Share of near-white pixels (card faces) in a rectangle of the picture, top-left origin.
double WhiteShare(const fs::path& png, SDL_Rect area) {
    // A result of -1 means that no share could be measured. The failure recorded here does not
    // stop the test, so callers still receive that value.
    SDL_Surface* loaded = IMG_Load(png.string().c_str());
    if (loaded == nullptr) {
        ADD_FAILURE() << "cannot read " << png << ": " << IMG_GetError();
        return -1.0;
    }
    // Whatever format the file has, the pixels become four bytes in the order red, green, blue,
    // alpha, which the indexing below depends on.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        return -1.0;
    }
    long white = 0;
    long total = 0;
    // The area is cut off at the right and bottom edges of the picture, but its origin must not be
    // negative.
    for (int y = area.y; y < area.y + area.h && y < rgba->h; ++y) {
        // Rows are found by pitch, in bytes, because a surface may pad its rows beyond 4 * w.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = area.x; x < area.x + area.w && x < rgba->w; ++x) {
            const Uint8* p = row + 4 * x;
            white += (p[0] > 225 && p[1] > 225 && p[2] > 215) ? 1 : 0;
            ++total;
        }
    }
    SDL_FreeSurface(rgba);
    // An area entirely outside the picture counts no pixels and gives -1 instead of dividing by
    // zero.
    return total > 0 ? static_cast<double>(white) / static_cast<double>(total) : -1.0;
}

class GameEndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests running at the same time out of each
        // other's data; anything left under the same name is removed first.
        dir_ = fs::temp_directory_path() /
               ("tolvena-e2e-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Starts the game at the main menu, clicks once at a window point, and photographs the
    // table after the shuffle and the deal.
    fs::path ClickAndShoot(int x, int y) {
        const fs::path shot = dir_ / "shot.png";
        std::string out;
        // The tap is written as frame:x,y, so the Play test sends "5:568,275". The 400 frames
        // leave time for the shuffle and the deal before the picture is taken.
        const int status =
            RunGame("--data-dir '" + dir_.string() +
                        "' --lang en --windowed 1136x640 --tap 5:" + std::to_string(x) + "," +
                        std::to_string(y) + " --frames 400 --screenshot '" + shot.string() + "'",
                    out);
        // An expectation, because gtest's fatal assertions can only be used in functions that
        // return void.
        EXPECT_EQ(status, 0) << out;
        return shot;
    }

    fs::path dir_;
};

// The player's hand row: seven cards face up along the bottom of the table.
constexpr SDL_Rect kHandRow{215, 460, 700, 170};

TEST_F(GameEndToEndTest, PlayFromTheMenuDealsAHandFaceUp) {
    // The Play button sits at the design point (568, 275) from the top-left.
    const fs::path shot = ClickAndShoot(568, 275);
    const double share = WhiteShare(shot, kHandRow);
    EXPECT_GT(share, 0.35) << "no face-up hand where the player's cards lie";
}

TEST_F(GameEndToEndTest, AClickBesideTheButtonsStaysInTheMenu) {
    const fs::path shot = ClickAndShoot(150, 300);
    const double share = WhiteShare(shot, kHandRow);
    // Without this lower bound an unreadable picture, reported as -1, would satisfy the check
    // below.
    EXPECT_GE(share, 0.0);
    EXPECT_LT(share, 0.1) << "the menu should show no cards there";
}

// Pixels that differ between two pictures of the same size in a rectangle, top-left origin.
long DifferentPixels(const fs::path& a, const fs::path& b, SDL_Rect area) {
    SDL_Surface* la = IMG_Load(a.string().c_str());
    SDL_Surface* lb = IMG_Load(b.string().c_str());
    // Stays -1 unless both pictures load, convert and have the same size, so neither a check for
    // zero nor one for a minimum can pass by mistake.
    long differ = -1;
    if (la != nullptr && lb != nullptr) {
        SDL_Surface* ra = SDL_ConvertSurfaceFormat(la, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_Surface* rb = SDL_ConvertSurfaceFormat(lb, SDL_PIXELFORMAT_RGBA32, 0);
        if (ra != nullptr && rb != nullptr && ra->w == rb->w && ra->h == rb->h) {
            differ = 0;
            for (int y = area.y; y < area.y + area.h && y < ra->h; ++y) {
                const auto* pa = static_cast<const Uint8*>(ra->pixels) + y * ra->pitch;
                const auto* pb = static_cast<const Uint8*>(rb->pixels) + y * rb->pitch;
                for (int x = area.x; x < area.x + area.w && x < ra->w; ++x) {
                    // Compares red, green and blue and leaves out alpha, the fourth byte.
                    differ += std::memcmp(pa + 4 * x, pb + 4 * x, 3) != 0 ? 1 : 0;
                }
            }
        }
        // SDL_FreeSurface ignores a null pointer, so this also covers the case where just one
        // conversion succeeded.
        SDL_FreeSurface(ra);
        SDL_FreeSurface(rb);
    }
    SDL_FreeSurface(la);
    SDL_FreeSurface(lb);
    return differ;
}

TEST_F(GameEndToEndTest, TheMenuSaysWhenDamagedSettingsWereSetAside) {
    auto shoot = [this](const std::string& name) {
        const fs::path shot = dir_ / (name + ".png");
        std::string out;
        EXPECT_EQ(RunGame("--data-dir '" + dir_.string() +
                              "' --lang en --windowed 1136x640 --frames 3 --screenshot '" +
                              shot.string() + "'",
                          out),
                  0)
            << out;
        return shot;
    };
    // The reference picture, taken before the settings are damaged. All three starts use the same
    // data directory and frame count, so the menu must look identical at that frame apart from the
    // notice.
    const fs::path sound = shoot("sound");
    {
        std::FILE* f = std::fopen((dir_ / "settings.json").string().c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("{\"lang\": {\"type\": \"text\", \"value\": \"en\"", f);  // cut short
        // Closing flushes the text to disk, which has to happen before the next start reads it.
        std::fclose(f);
    }
    const fs::path damaged = shoot("damaged");
    bool movedAside = false;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        // rfind with position 0 can match only at the start of the name, making it a prefix test;
        // the rest of the name is left open.
        movedAside =
            movedAside || entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0;
    }
    EXPECT_TRUE(movedAside);
    // The notice's line above the logo; the rest of the menu is the same.
    EXPECT_GT(DifferentPixels(sound, damaged, SDL_Rect{200, 8, 736, 30}), 300);
    // Covers rows 60 to 559, leaving out the strip at the top that holds the notice and the lowest
    // 80 rows.
    EXPECT_EQ(DifferentPixels(sound, damaged, SDL_Rect{0, 60, 1136, 500}), 0);
    // Only once: the next start, with the fresh settings, says nothing.
    const fs::path next = shoot("next");
    EXPECT_EQ(DifferentPixels(sound, next, SDL_Rect{0, 0, 1136, 640}), 0);
}

}  // namespace
