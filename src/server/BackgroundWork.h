#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// Jobs run in order on a worker thread of their own; each returns what is to be done with its
// result, which runs in Poll on the owner's thread. Everything but the worker is for the owner
// thread only.
class BackgroundWork {
  public:
    using Job = std::function<std::function<void()>()>;

    BackgroundWork() : worker_([this] { Loop(); }) {}
    ~BackgroundWork() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    void Submit(Job job) {
        ++running_;
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_one();
    }
    // Runs the results that are ready.
    void Poll() {
        std::deque<std::function<void()>> ready;
        {
            std::lock_guard lock(mutex_);
            ready.swap(done_);
        }
        for (auto& done : ready) {
            --running_;
            done();
        }
    }
    // Jobs submitted whose results have not run.
    int Running() const { return running_; }

  private:
    void Loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            std::function<void()> done = job();
            lock.lock();
            done_.push_back(std::move(done));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::deque<std::function<void()>> done_;
    int running_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};
