#include "backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/Log.h"

SdlAudio::SdlAudio(const AssetResolver& resolver) : resolver_(resolver) {}

SdlAudio::~SdlAudio() {
    if (running_) {
        Mix_HaltChannel(-1);
    }
    for (auto& [path, chunk] : chunks_) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
    }
    if (running_) {
        Mix_CloseAudio();
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudio::Start() {
    if (running_) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("no sound: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Warning(std::string("no sound: ") + Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(16);
    running_ = true;
    return true;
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
    chunks_[key] = chunk;
    return chunk;
}

void SdlAudio::Play(std::string_view assetPath) {
    if (!running_) {
        return;
    }
    if (Mix_Chunk* chunk = Chunk(assetPath)) {
        Mix_PlayChannel(-1, chunk, 0);
    }
}
