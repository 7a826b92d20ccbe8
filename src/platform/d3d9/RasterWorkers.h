#pragma once

// A small persistent pool of threads for the rasteriser. Run hands one piece of work to
// the calling thread and to every pooled thread that wakes up before the caller has done
// with it; the work claims its parts itself (see DrawTriangles), so that a thread the
// system is slow to schedule costs nothing but its help: no part waits for it.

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

    // Calls work() on this thread and on the pooled threads that join in time; returns
    // when every call has returned.
    void Run(const std::function<void()>& work);

private:
    void Loop();

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The work on offer, null once the calling thread has finished it.
    const std::function<void()>* work_ = nullptr;
    std::uint64_t generation_ = 0;
    int running_ = 0;
    bool stop_ = false;
};

} // namespace Raster
