/*
 * Checks how asset names without an extension become files, and how the asset folder itself is
 * chosen. The fixture builds a small tree of one-byte files, so its tests judge lookup order and
 * name checks by path alone, without decoding a picture. Other tests run on the project's real
 * assets, to catch a card or sound whose file is absent. One folder search test adds files step by
 * step, so the order of its lines matters.
 */
#include "backends/sdl/AssetResolver.h"

#include <gtest/gtest.h>

#include <fstream>

#include "SdlTestSupport.h"
#include "cards/DeckCatalog.h"

namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, since an ofstream does not create them and would fail silently.
// The stream is a temporary, so the file is closed before the next line runs.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

class AssetResolverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        assets = tmp.Path() / "assets";
        deck = tmp.Path() / "data" / "deck";
        Touch(assets / "Images/Cards/1O.svg");
        Touch(assets / "Images/Cards/2O.svg");
        Touch(assets / "Images/Felt.svg");
        Touch(assets / "Images/Felt.png");
        Touch(assets / "Images/Photo.png");
        Touch(assets / "Sounds/flip.wav");
        Touch(deck / "Images/Cards/1O.png");
        Touch(deck / "Images/Felt.png");   // only card faces may be replaced
        Touch(tmp.Path() / "secret.svg");  // outside the asset folder
    }

    TempDir tmp;
    fs::path assets;
    fs::path deck;
};

TEST_F(AssetResolverTest, UserDeckReplacesOnlyTheFacesItHas) {
    AssetResolver r(assets, deck);
    EXPECT_EQ(r.ResolveImage("Images/Cards/1O"), deck / "Images/Cards/1O.png");
    EXPECT_TRUE(r.IsUserOverride("Images/Cards/1O"));
    EXPECT_EQ(r.ResolveImage("Images/Cards/2O"), assets / "Images/Cards/2O.svg");
    EXPECT_FALSE(r.IsUserOverride("Images/Cards/2O"));
    EXPECT_EQ(r.ResolveImage("Images/Felt"), assets / "Images/Felt.svg");
    EXPECT_FALSE(r.IsUserOverride("Images/Felt"));
}

TEST_F(AssetResolverTest, WithoutAUserDeckTheBuiltInFacesServe) {
    AssetResolver r(assets);
    EXPECT_EQ(r.ResolveImage("Images/Cards/1O"), assets / "Images/Cards/1O.svg");
    EXPECT_FALSE(r.IsUserOverride("Images/Cards/1O"));
}

TEST_F(AssetResolverTest, SvgComesBeforePngAndPngServesAlone) {
    AssetResolver r(assets, deck);
    EXPECT_EQ(r.ResolveImage("Images/Felt"), assets / "Images/Felt.svg");
    EXPECT_EQ(r.ResolveImage("Images/Photo"), assets / "Images/Photo.png");
    EXPECT_EQ(r.ResolveSound("Sounds/flip"), assets / "Sounds/flip.wav");
    // A missing file gives an empty result, not an error; 13O has no file in either folder.
    EXPECT_FALSE(r.ResolveImage("Images/Cards/13O"));
    EXPECT_FALSE(r.ResolveSound("Sounds/none"));
}

TEST_F(AssetResolverTest, NamesThatLeaveTheFoldersResolveToNothing) {
    AssetResolver r(assets, deck);
    // From the asset folder, Images/../../secret climbs to the secret.svg made in SetUp, so a
    // plain existence test would find it. Images//Felt and Images/./Felt reach a real picture as
    // well; they must be refused for their form alone.
    for (const char* bad :
         {"", "../secret", "Images/../../secret", "/etc/passwd", "Images//Felt", "Images/./Felt",
          "Images/Felt/", "Images\\Felt", "C:Images/Felt", "Images/Cards/../../../secret"}) {
        EXPECT_FALSE(r.ResolveImage(bad)) << bad;
        EXPECT_FALSE(r.IsUserOverride(bad)) << bad;
        EXPECT_FALSE(AssetResolver::IsSafeAssetPath(bad)) << bad;
    }
}

TEST(ProjectAssetsTest, EveryCardOfEveryDeckHasItsPicture) {
    AssetResolver r(TOLVENA_SOURCE_DIR "/assets");
    // Six decks are built, two sizes by three joker counts. ASSERT stops at the first card without
    // a file, because the check after it dereferences the result.
    for (int deckSize : {40, 48}) {
        for (int jokers : {0, 1, 2}) {
            for (const CardIdentity& c : DeckCatalog::Build(deckSize, jokers)) {
                auto file = r.ResolveImage(c.imagePath);
                ASSERT_TRUE(file) << c.imagePath;
                EXPECT_EQ(file->extension(), ".svg") << c.imagePath;
            }
        }
    }
    for (const char* path :
         {"Images/Cards/Back", "Images/PlayerIcon", "Images/PlayerIconEn", "Images/CpuIcon",
          "Images/trophy", "Images/totalwinsplayers", "Images/Score", "Images/Felt", "Images/Glow",
          "Images/CircleYellow", "Images/CircleWhite", "Images/CircleGreen", "Images/Button",
          "Images/ButtonHover", "Images/ButtonPressed", "Images/ButtonDisabled"}) {
        EXPECT_TRUE(r.ResolveImage(path)) << path;
    }
    EXPECT_TRUE(r.ResolveSound("Sounds/flip"));
    EXPECT_TRUE(r.ResolveSound("Sounds/shuffle"));
}

}  // namespace

namespace {

TEST(AssetDirTest, EnvironmentThenInstalledThenBesideTheProgramThenThePrefix) {
    TempDir tmp;
    fs::path bin = tmp.Path() / "bin";
    fs::path installed = tmp.Path() / "share" / "tolvena";
    fs::path beside = bin / "assets";
    fs::path prefix = "/usr/share/tolvena";
    fs::create_directories(bin);
    // The environment's folder is returned though nothing here creates it: it is taken as given.
    EXPECT_EQ(AssetResolver::LocateAssetDir(bin, "/env/assets", prefix), "/env/assets");
    EXPECT_EQ(AssetResolver::LocateAssetDir(bin, "", prefix), prefix);
    Touch(beside / "Images/Cards/Back.svg");
    EXPECT_EQ(AssetResolver::LocateAssetDir(bin, "", prefix), beside);
    // An installed game wins over a folder beside its program, wherever the prefix went.
    Touch(installed / "Images/Cards/Back.svg");
    // Paths compare element by element, so the result must be free of a bin/.. part to equal this
    // one.
    EXPECT_EQ(AssetResolver::LocateAssetDir(bin, "", prefix), installed);
    EXPECT_EQ(AssetResolver::LocateAssetDir(bin, "/env/assets", prefix), "/env/assets");
    // Without the program's folder only the prefix is left.
    EXPECT_EQ(AssetResolver::LocateAssetDir("", "", prefix), prefix);
}

TEST(AssetDirTest, FoldersWithoutTheGamesPicturesDoNotCount) {
    TempDir tmp;
    fs::path bin = tmp.Path() / "bin";
    // Both candidates exist but lack Images/Cards/Back.svg, the file whose creation made a folder
    // count in the test above. An Images folder, or Felt.svg alone, is not enough, so the search
    // falls through to the prefix.
    fs::create_directories(bin / "assets" / "Images");
    Touch(tmp.Path() / "share" / "tolvena" / "Images" / "Felt.svg");
    EXPECT_EQ(AssetResolver::LocateAssetDir(bin, "", "/usr/share/tolvena"), "/usr/share/tolvena");
    EXPECT_FALSE(AssetResolver::HasGamePictures(bin / "assets"));
    EXPECT_TRUE(AssetResolver::HasGamePictures(TOLVENA_SOURCE_DIR "/assets"));
}

}  // namespace
