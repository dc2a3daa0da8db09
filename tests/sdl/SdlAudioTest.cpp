// The sound device runs only while a sound plays: at rest its thread mixes nothing.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "backends/sdl/AssetResolver.h"
#include "backends/sdl/SdlAudio.h"
#include "backends/sdl/SdlSystem.h"

namespace {

// The state SDL reports for the one open sound device.
SDL_AudioStatus DeviceStatus() {
    for (SDL_AudioDeviceID id = 1; id <= 16; ++id) {
        if (SDL_AudioStatus s = SDL_GetAudioDeviceStatus(id); s != SDL_AUDIO_STOPPED) {
            return s;
        }
    }
    return SDL_AUDIO_STOPPED;
}

TEST(SdlAudioTest, TheDevicePausesWhileNoSoundPlays) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SdlSystem sdl;
    ASSERT_TRUE(sdl.Ok()) << sdl.Error();
    AssetResolver assets(TOLVENA_SOURCE_DIR "/assets");
    SdlAudio audio(assets);
    ASSERT_TRUE(audio.Start());
    EXPECT_TRUE(audio.Paused()) << "nothing plays yet";
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);

    audio.Play("Sounds/flip");
    EXPECT_FALSE(audio.Paused());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PLAYING);
    audio.Update();
    EXPECT_FALSE(audio.Paused()) << "the sound is still playing";

    // The flip is a fraction of a second; the dummy driver plays it in real time.
    Uint64 deadline = SDL_GetTicks64() + 3000;
    while (Mix_Playing(-1) != 0 && SDL_GetTicks64() < deadline) {
        SDL_Delay(10);
    }
    ASSERT_EQ(Mix_Playing(-1), 0) << "the sound did not end within 3 s";
    audio.Update();
    EXPECT_TRUE(audio.Paused());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);

    audio.Play("Sounds/missing");
    EXPECT_TRUE(audio.Paused()) << "a sound that cannot be found plays nothing";
    audio.Play("Sounds/click");
    EXPECT_FALSE(audio.Paused()) << "and the next sound plays again";
}

}  // namespace
