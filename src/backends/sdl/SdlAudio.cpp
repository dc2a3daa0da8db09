/*
 * Plays sound effects and keeps the audio device busy only while there is something to hear. Start
 * opens the device paused, Play starts a sound and lets the device run, and Update, called each
 * frame, pauses it in silence and later closes it. running_ tells that the device is open and
 * resting_ that Update closed it, which lets Play open it again; with both false Play does
 * nothing. Loaded sounds live no longer than the open device.
 */
#include "backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <vector>

#include "platform/Log.h"

SdlAudio::SdlAudio(const AssetResolver& resolver) : resolver_(resolver) {}

SdlAudio::~SdlAudio() {
    // The chunks and the mixer go before the audio subsystem they depend on.
    CloseDevice();
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudio::Start() {
    if (running_) {
        return true;
    }
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::Warning(std::string("no sound: ") + SDL_GetError());
            return false;
        }
        // Stays set even if the device fails to open, so another Start retries just the device and
        // the destructor still balances the init.
        subsystem_ = true;
    }
    if (!OpenDevice()) {
        Log::Warning(std::string("no sound: ") + Mix_GetError());
        return false;
    }
    return true;
}

bool SdlAudio::OpenDevice() {
    // SDL_mixer does not name the device it opens: it is the one that opens with it.
    constexpr SDL_AudioDeviceID kMostDevices = 16;
    auto open = [](SDL_AudioDeviceID id) {
        // SDL also reports an id that is not open as stopped, so any other status means an open
        // device.
        return SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED;
    };
    std::vector<SDL_AudioDeviceID> before;
    for (SDL_AudioDeviceID id = 1; id <= kMostDevices; ++id) {
        if (open(id)) {
            before.push_back(id);
        }
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        return false;
    }
    int opened = 0;
    for (SDL_AudioDeviceID id = 1; id <= kMostDevices; ++id) {
        if (open(id) && std::find(before.begin(), before.end(), id) == before.end()) {
            device_ = id;
            ++opened;
        }
    }
    // If 2 was open before and 2 and 3 are open now, the device is 3. With no new id or several,
    // it stays 0: sounds still play, but SetPaused has no effect.
    if (opened != 1) {
        device_ = 0;
    }
    Mix_AllocateChannels(16);
    running_ = true;
    resting_ = false;
    // A freshly opened device is running. The flag must say so first, since SetPaused acts only on
    // a change.
    paused_ = false;
    silentSince_.reset();
    SetPaused(true);
    return true;
}

void SdlAudio::CloseDevice() {
    if (!running_) {
        return;
    }
    // Stops all channels before the chunks they may be playing are freed.
    Mix_HaltChannel(-1);
    // The sounds were converted to this device's format; a device opened later may have
    // another, so they are loaded again.
    for (auto& [path, chunk] : chunks_) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
    }
    chunks_.clear();
    Mix_CloseAudio();
    running_ = false;
    paused_ = false;
    device_ = 0;
}

void SdlAudio::SetPaused(bool paused) {
    if (device_ != 0 && paused != paused_) {
        SDL_PauseAudioDevice(device_, paused ? 1 : 0);
        paused_ = paused;
    }
}

void SdlAudio::Update(double seconds) {
    if (!running_) {
        return;
    }
    if (Mix_Playing(-1) != 0) {
        silentSince_.reset();
        return;
    }
    SetPaused(true);
    // Silence first seen at 10.0 closes the device at the first Update at or after 13.0, unless a
    // sound starts in between.
    if (!silentSince_) {
        silentSince_ = seconds;
    } else if (seconds - *silentSince_ >= kCloseAfterSeconds) {
        CloseDevice();
        resting_ = true;
    }
}

Mix_Chunk* SdlAudio::Chunk(std::string_view assetPath) {
    std::string key(assetPath);
    if (auto it = chunks_.find(key); it != chunks_.end()) {
        return it->second;
    }
    Mix_Chunk* chunk = nullptr;
    if (auto file = resolver_.ResolveSound(assetPath)) {
        chunk = Mix_LoadWAV(file->string().c_str());
        if (chunk == nullptr) {
            Log::Warning("cannot load sound " + file->string() + ": " + Mix_GetError());
        }
    } else {
        Log::Warning("sound not found: " + key);
    }
    // A failure is stored as well, so its warning is logged once and not at every Play, until
    // CloseDevice empties the map.
    chunks_[key] = chunk;
    return chunk;
}

void SdlAudio::Play(std::string_view assetPath) {
    if (!running_ && resting_ && !OpenDevice()) {
        Log::Warning(std::string("no sound: ") + Mix_GetError());
        resting_ = false;  // silent from now on, as without a device at start
    }
    if (!running_) {
        return;
    }
    if (Mix_Chunk* chunk = Chunk(assetPath)) {
        // With all 16 channels busy the result is -1: the sound is dropped and the device is left
        // as it is.
        if (Mix_PlayChannel(-1, chunk, 0) != -1) {
            SetPaused(false);
            silentSince_.reset();
        }
    }
}
