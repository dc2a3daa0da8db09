/*
 * Turns an asset name without extension into the path of an existing file, trying a fixed order of
 * folders and extensions. The public lookups by name check the name with IsSafeAssetPath before
 * any path is built, because the private helpers UserFace and FirstExisting do not check it
 * themselves. Nothing is cached: each call asks the file system again, so a file added or removed
 * later changes the next answer.
 */
#include "backends/sdl/AssetResolver.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

// The final slash keeps names in folders that merely begin with "Cards" from matching.
constexpr std::string_view kCardsPrefix = "Images/Cards/";

bool IsRegularFile(const fs::path& path) {
    // With an error code, a missing file or unreadable folder gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

AssetResolver::AssetResolver(fs::path assetDir, std::optional<fs::path> userDeckDir)
    : assetDir_(std::move(assetDir)), userDeckDir_(std::move(userDeckDir)) {}

bool AssetResolver::IsSafeAssetPath(std::string_view assetPath) {
    if (assetPath.empty() || assetPath.front() == '/' || assetPath.back() == '/') {
        return false;
    }
    std::size_t start = 0;
    // Walks the parts between slashes. For "a/b" they are [0, 1) and [2, 3), then start becomes 4
    // and the loop ends; "a//b" yields an empty part at 2 and is refused.
    while (start <= assetPath.size()) {
        std::size_t end = assetPath.find('/', start);
        if (end == std::string_view::npos) {
            end = assetPath.size();
        }
        std::string_view part = assetPath.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        for (char c : part) {
            // Plain char may be signed, which would make the bytes of non-ASCII UTF-8 names
            // negative and refuse them as control characters. Backslash and colon are refused
            // because Windows reads them as separator and drive mark.
            unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || c == '\\' || c == ':') {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

fs::path AssetResolver::UserDeckDir(const fs::path& dataDir) {
    return dataDir / "deck";
}

std::optional<fs::path> AssetResolver::UserFace(std::string_view assetPath) const {
    if (!userDeckDir_ || !assetPath.starts_with(kCardsPrefix)) {
        return std::nullopt;
    }
    // The extension is appended, not replaced, so a name with a dot keeps it: "a.b" becomes
    // "a.b.png".
    fs::path candidate = *userDeckDir_ / fs::path(std::string(assetPath) + ".png");
    if (IsRegularFile(candidate)) {
        return candidate;
    }
    return std::nullopt;
}

std::optional<fs::path> AssetResolver::FirstExisting(
    std::string_view assetPath, std::initializer_list<const char*> exts) const {
    // The order of the list is the priority; the first regular file wins.
    for (const char* ext : exts) {
        fs::path candidate = assetDir_ / fs::path(std::string(assetPath) + ext);
        if (IsRegularFile(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> AssetResolver::ResolveImage(std::string_view assetPath) const {
    if (!IsSafeAssetPath(assetPath)) {
        return std::nullopt;
    }
    if (auto user = UserFace(assetPath)) {
        return user;
    }
    return FirstExisting(assetPath, {".svg", ".png"});
}

std::optional<fs::path> AssetResolver::ResolveBuiltInImage(std::string_view assetPath) const {
    if (!IsSafeAssetPath(assetPath)) {
        return std::nullopt;
    }
    return FirstExisting(assetPath, {".svg", ".png"});
}

std::optional<fs::path> AssetResolver::ResolveSound(std::string_view assetPath) const {
    if (!IsSafeAssetPath(assetPath)) {
        return std::nullopt;
    }
    return FirstExisting(assetPath, {".wav", ".ogg"});
}

bool AssetResolver::IsUserOverride(std::string_view assetPath) const {
    return IsSafeAssetPath(assetPath) && UserFace(assetPath).has_value();
}

bool AssetResolver::HasGamePictures(const fs::path& assetDir) {
    return IsRegularFile(assetDir / "Images" / "Cards" / "Back.svg");
}

fs::path AssetResolver::LocateAssetDir(const fs::path& programDir, const fs::path& fromEnvironment,
                                       const fs::path& prefixDataDir) {
    // This folder is returned without looking for pictures in it, as is prefixDataDir at the end,
    // so the caller may get a folder that holds none.
    if (!fromEnvironment.empty()) {
        return fromEnvironment;
    }
    if (!programDir.empty()) {
        for (const fs::path& candidate :
             {programDir / ".." / "share" / "tolvena", programDir / "assets"}) {
            if (HasGamePictures(candidate)) {
                // Folds the ".." away: /opt/g/bin/../share/tolvena becomes /opt/g/share/tolvena.
                return candidate.lexically_normal();
            }
        }
    }
    return prefixDataDir;
}
