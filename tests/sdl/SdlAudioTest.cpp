// The sound device runs only while a sound plays: at rest its thread mixes nothing, and after a
// silence it is closed, so that its thread is gone, until the next sound.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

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

// Waits until no sound plays: the sounds last a fraction of a second, and the dummy driver plays
// them in real time.
bool SoundsEnd() {
    Uint64 deadline = SDL_GetTicks64() + 3000;
    while (Mix_Playing(-1) != 0 && SDL_GetTicks64() < deadline) {
        SDL_Delay(10);
    }
    return Mix_Playing(-1) == 0;
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        sdl_ = std::make_unique<SdlSystem>();
        ASSERT_TRUE(sdl_->Ok()) << sdl_->Error();
        audio_ = std::make_unique<SdlAudio>(assets_);
        ASSERT_TRUE(audio_->Start());
    }
    void TearDown() override {
        audio_.reset();
        sdl_.reset();
    }

    AssetResolver assets_{TOLVENA_SOURCE_DIR "/assets"};
    std::unique_ptr<SdlSystem> sdl_;
    std::unique_ptr<SdlAudio> audio_;
};

TEST_F(SdlAudioTest, TheDevicePausesWhileNoSoundPlays) {
    SdlAudio& audio = *audio_;
    EXPECT_TRUE(audio.Paused()) << "nothing plays yet";
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);

    audio.Play("Sounds/flip");
    EXPECT_FALSE(audio.Paused());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PLAYING);
    audio.Update(0.0);
    EXPECT_FALSE(audio.Paused()) << "the sound is still playing";

    ASSERT_TRUE(SoundsEnd()) << "the sound did not end within 3 s";
    audio.Update(1.0);
    EXPECT_TRUE(audio.Paused());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);

    audio.Play("Sounds/missing");
    EXPECT_TRUE(audio.Paused()) << "a sound that cannot be found plays nothing";
    audio.Play("Sounds/click");
    EXPECT_FALSE(audio.Paused()) << "and the next sound plays again";
}

TEST_F(SdlAudioTest, TheDeviceClosesAfterASilenceAndOpensForTheNextSound) {
    SdlAudio& audio = *audio_;
    const double rest = SdlAudio::kCloseAfterSeconds;

    audio.Play("Sounds/flip");
    audio.Update(10.0);
    audio.Update(10.0 + 2 * rest);
    EXPECT_TRUE(audio.DeviceOpen()) << "a sound that plays keeps the device open";
    ASSERT_TRUE(SoundsEnd());

    audio.Update(20.0);  // the silence starts
    audio.Update(20.0 + rest * 0.9);
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PAUSED);
    audio.Update(20.0 + rest);
    EXPECT_FALSE(audio.DeviceOpen());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_STOPPED) << "no device is left open";
    audio.Update(40.0);
    EXPECT_FALSE(audio.DeviceOpen());

    audio.Play("Sounds/flip");
    EXPECT_TRUE(audio.DeviceOpen());
    EXPECT_EQ(DeviceStatus(), SDL_AUDIO_PLAYING);
    EXPECT_GT(Mix_Playing(-1), 0) << "the sound loaded for the new device plays";
    audio.Update(41.0);
    EXPECT_TRUE(audio.DeviceOpen());
    ASSERT_TRUE(SoundsEnd());

    // A silence counts from the end of the last sound, not from the one before.
    audio.Update(42.0);
    audio.Play("Sounds/click");
    ASSERT_TRUE(SoundsEnd());
    audio.Update(42.0 + rest * 0.6);
    audio.Update(42.0 + rest * 1.2);
    EXPECT_TRUE(audio.DeviceOpen());
    audio.Update(42.0 + rest * 1.7);
    EXPECT_FALSE(audio.DeviceOpen());
}

}  // namespace
