/*
 * Turns SVG text into ARGB surfaces on worker threads. Submit queues a job, a worker in Work takes
 * it and puts the result in done_ under its key, and TakeFinished or Wait hands it out together
 * with its ownership. One mutex guards the queue, the results, running_ and stop_; wake_ rouses
 * workers, finished_ those waiting for results.
 */
#include "backends/sdl/SvgRasterPool.h"

#include <SDL.h>
#include <SDL_image.h>

SvgRasterPool::SvgRasterPool(int threads) {
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

SvgRasterPool::~SvgRasterPool() {
    {
        // Queued jobs are dropped, but one being rasterised runs to its end before join returns.
        // Results nobody took are freed afterwards, when no worker can add more.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_) {
        t.join();
    }
    for (auto& [key, surface] : done_) {
        if (surface != nullptr) {
            SDL_FreeSurface(surface);
        }
    }
}

SDL_Surface* SvgRasterPool::Rasterise(const std::string& svg, int w, int h) {
    // The stream reads the string in place without copying it, so svg must stay unchanged until
    // the load is over.
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (surface == nullptr || surface->format->format == SDL_PIXELFORMAT_ARGB8888) {
        return surface;
    }
    // The renderers' own format: copying it needs no per-pixel reordering.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(surface);
    return converted;
}

void SvgRasterPool::Submit(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void SvgRasterPool::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) {
                return;
            }
            job = std::move(queue_.front());
            queue_.pop_front();
            // Leaving the queue and being counted happen under one lock, so WaitAll cannot see a
            // job in neither place.
            ++running_;
        }
        // Done without the lock, so other workers and Submit carry on meanwhile.
        SDL_Surface* surface = Rasterise(*job.svg, job.w, job.h);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --running_;
            // A null surface is stored too; otherwise Wait would never learn that the job failed.
            auto [it, added] = done_.emplace(job.key, surface);
            if (!added && surface != nullptr) {
                SDL_FreeSurface(surface);  // a second request for the same key
            }
        }
        finished_.notify_all();
    }
}

std::vector<SvgRasterPool::Done> SvgRasterPool::TakeFinished() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Done> out;
    out.reserve(done_.size());
    for (auto& [key, surface] : done_) {
        out.push_back({key, surface});
    }
    done_.clear();
    return out;
}

SvgRasterPool::Done SvgRasterPool::Wait(const std::string& key) {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return done_.count(key) != 0 || stop_; });
    Done d{key, nullptr};
    if (auto it = done_.find(key); it != done_.end()) {
        d.surface = it->second;
        done_.erase(it);
    }
    return d;
}

void SvgRasterPool::WaitAll() {
    std::unique_lock<std::mutex> lock(mutex_);
    finished_.wait(lock, [&] { return (queue_.empty() && running_ == 0) || stop_; });
}
