#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

// Maps the game's asset paths ("Images/Cards/10O", "Sounds/flip") to files.
//
// An image path resolves to <assets>/<path>.svg, else <assets>/<path>.png. A card face
// ("Images/Cards/<name>") is first looked up in the user's deck folder,
// <deck>/Images/Cards/<name>.png, so a player can replace any face or the back.
// Paths are relative, '/'-separated names without "." or ".." parts; anything else resolves
// to nothing, so an asset name can never point outside these folders.
class AssetResolver {
  public:
    explicit AssetResolver(std::filesystem::path assetDir,
                           std::optional<std::filesystem::path> userDeckDir = std::nullopt);

    std::optional<std::filesystem::path> ResolveImage(std::string_view assetPath) const;
    // The game's own file for the image, ignoring the user's deck (used when the user's
    // picture cannot be read).
    std::optional<std::filesystem::path> ResolveBuiltInImage(std::string_view assetPath) const;
    // <assets>/<path>.wav, else .ogg.
    std::optional<std::filesystem::path> ResolveSound(std::string_view assetPath) const;

    // True when the image comes from the user's deck folder.
    bool IsUserOverride(std::string_view assetPath) const;

    static bool IsSafeAssetPath(std::string_view assetPath);
    // The user's deck folder inside a data folder: <dataDir>/deck.
    static std::filesystem::path UserDeckDir(const std::filesystem::path& dataDir);

    // The assets folder to use: `fromEnvironment` (TOLVENA_ASSETS) when given, else
    // <program folder>/../share/tolvena (an installed game, wherever its prefix was moved),
    // else <program folder>/assets (the build tree links the source tree's folder there), else
    // `prefixDataDir`, the folder of the prefix the game was configured to install into. A
    // candidate counts when it holds the game's pictures (see HasGamePictures).
    static std::filesystem::path LocateAssetDir(const std::filesystem::path& programDir,
                                                const std::filesystem::path& fromEnvironment,
                                                const std::filesystem::path& prefixDataDir);
    static bool HasGamePictures(const std::filesystem::path& assetDir);

  private:
    std::optional<std::filesystem::path> UserFace(std::string_view assetPath) const;
    std::optional<std::filesystem::path> FirstExisting(
        std::string_view assetPath, std::initializer_list<const char*> exts) const;

    std::filesystem::path assetDir_;
    std::optional<std::filesystem::path> userDeckDir_;
};
