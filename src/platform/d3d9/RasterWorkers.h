#pragma once

// A small persistent pool of threads for the rasteriser: a job runs once on every thread,
// the calling thread taking part as the first, and Run returns when all are done.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Raster {

class Workers {
public:
    // threads counts the calling thread: a pool of one starts no thread.
    explicit Workers(int threads);
    ~Workers();

    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    int Count() const { return static_cast<int>(threads_.size()) + 1; }

    // Calls job(i) for i in 0..Count()-1, each on its own thread.
    void Run(const std::function<void(int)>& job);

private:
    void Loop(int index);

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* job_ = nullptr;
    std::uint64_t generation_ = 0;
    int pending_ = 0;
    bool stop_ = false;
};

} // namespace Raster
