/*
 * Installs the game component into a temporary folder and examines the result, first as a file
 * tree and then by running the installed program. The fixture repeats the installation for each
 * test, so a test may alter or move its copy.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <string>

#include "ProgramRun.h"
#include "sdl/SdlTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The colour of one pixel of a PNG, as 0xRRGGBB.
std::uint32_t PixelOf(const fs::path& png, int x, int y) {
    SdlSystem sdl;
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (loaded == nullptr) {
        ADD_FAILURE() << "cannot read " << png << ": " << IMG_GetError();
        return 0;
    }
    // The conversion gives four bytes per pixel with the colour in the low 24 bits, whatever
    // format the PNG had; the read below relies on that.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    std::uint32_t pixel = 0;
    // A failed conversion or a point beyond the picture yields 0, the same value as a black pixel.
    if (rgb != nullptr && x < rgb->w && y < rgb->h) {
        // pitch is the row length in bytes and may include padding, so the row is found in bytes
        // before the pointer is cast to whole pixels.
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        pixel = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF;
    }
    SDL_FreeSurface(rgb);
    return pixel;
}

class InstalledGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string out;
        // A fatal failure in SetUp keeps the test body from running on an incomplete installation;
        // the output of the command is shown with it.
        ASSERT_EQ(
            RunCommand(std::string(TOLVENA_CMAKE) + " --install " + Quoted(TOLVENA_BINARY_DIR) +
                           " --component game --prefix " + Quoted(prefix),
                       out),
            0)
            << out;
    }

    // Must stay declared before prefix, whose initialiser uses it.
    TempDir tmp;
    fs::path prefix = tmp.Path() / "usr";
};

TEST_F(InstalledGameTest, LaysOutProgramsAssetsAndDesktopFiles) {
    for (const char* file :
         {"bin/tolvena", "bin/tolvena-cli", "share/tolvena/Images/Cards/Back.svg",
          "share/tolvena/Images/Felt.svg", "share/tolvena/Sounds/flip.wav",
          "share/icons/hicolor/scalable/apps/tolvena.svg"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    }
    EXPECT_FALSE(fs::exists(prefix / "bin" / "assets"));
    EXPECT_FALSE(fs::exists(prefix / "bin" / "tolvena-server"));
    EXPECT_FALSE(fs::exists(prefix / "share" / "tolvena" / "tools"));
    int desktop = 0;
    int metainfo = 0;
    for (const auto& e : fs::recursive_directory_iterator(prefix / "share")) {
        desktop += e.path().extension() == ".desktop" ? 1 : 0;
        metainfo += e.path().string().ends_with(".metainfo.xml") ? 1 : 0;
        EXPECT_FALSE(e.is_symlink()) << e.path();
    }
    EXPECT_EQ(desktop, 1);
    EXPECT_EQ(metainfo, 1);
}

TEST_F(InstalledGameTest, RunsFromAnyFolderWithTheAssetsOfItsOwnPrefix) {
    // The installed felt is made magenta: the screenshot shows whose assets were used.
    WriteFile(prefix / "share/tolvena/Images/Felt.svg",
              "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1136\" height=\"640\">"
              "<rect width=\"1136\" height=\"640\" fill=\"#ff00ff\"/></svg>");
    // Moved after installing, as a relocated prefix or an unpacked archive would be.
    fs::path moved = tmp.Path() / "elsewhere" / "usr";
    fs::create_directories(moved.parent_path());
    // After the move nothing is left at the original prefix, so a path fixed at install time would
    // lead nowhere. The target's parent folder has to exist first.
    fs::rename(prefix, moved);
    fs::path cwd = tmp.Path() / "cwd";
    fs::create_directories(cwd);
    fs::path shot = tmp.Path() / "shot.png";
    std::string out;
    int status =
        RunCommand("cd " + Quoted(cwd) + " && env -u TOLVENA_ASSETS SDL_VIDEODRIVER=dummy " +
                       Quoted(moved / "bin" / "tolvena") + " --data-dir " +
                       Quoted(tmp.Path() / "data") + " --frames 3 --screenshot " + Quoted(shot),
                   out);
    ASSERT_EQ(status, 0) << out;
    EXPECT_EQ(out.find("pictures are not in"), std::string::npos) << out;
    // Magenta is the colour written into the moved felt, so another copy of the picture would give
    // a different value.
    EXPECT_EQ(PixelOf(shot, 200, 400), 0xFF00FFu);
}

}  // namespace
