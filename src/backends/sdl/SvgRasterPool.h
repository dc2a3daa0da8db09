#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

// Worker threads that turn SVG text into surfaces (rasterising a card takes milliseconds), so
// many cards are made at once and a window resize never stalls the frame. Surfaces come back
// to the game thread, which makes the textures (SDL renderers are single-threaded).
class SvgRasterPool {
  public:
    struct Job {
        std::string key;
        const std::string* svg = nullptr;  // must outlive the job
        int w = 0;
        int h = 0;
    };
    struct Done {
        std::string key;
        SDL_Surface* surface = nullptr;  // nullptr: the SVG could not be drawn
    };

    explicit SvgRasterPool(int threads);
    ~SvgRasterPool();
    SvgRasterPool(const SvgRasterPool&) = delete;
    SvgRasterPool& operator=(const SvgRasterPool&) = delete;

    void Submit(Job job);
    // Finished jobs since the last call; the caller owns the surfaces.
    std::vector<Done> TakeFinished();
    // Waits until the job with this key has finished and returns it; the job must have been
    // submitted and not yet taken.
    Done Wait(const std::string& key);
    // Waits until every submitted job has finished (they stay to be taken).
    void WaitAll();

    // Rasterises on the calling thread.
    static SDL_Surface* Rasterise(const std::string& svg, int w, int h);

  private:
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::deque<Job> queue_;
    std::unordered_map<std::string, SDL_Surface*> done_;
    int running_ = 0;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};
