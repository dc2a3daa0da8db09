#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "backends/sdl/SdlBackend.h"

// An off-screen SDL backend (dummy video driver, software renderer, no sound) over the
// project's own assets.
inline std::unique_ptr<SdlBackend> MakeOffscreenBackend(
    int width = 1136, int height = 640,
    std::optional<std::filesystem::path> dataDir = std::nullopt) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlBackendSettings settings;
    settings.window.width = width;
    settings.window.height = height;
    settings.window.offscreen = true;
    settings.assetDir = TOLVENA_SOURCE_DIR "/assets";
    settings.dataDir = std::move(dataDir);
    settings.audio = false;
    std::string error;
    auto backend = SdlBackend::Create(settings, error);
    if (!backend) {
        std::fprintf(stderr, "off-screen backend failed: %s\n", error.c_str());
    }
    return backend;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
  public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("tolvena-sdl-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};
