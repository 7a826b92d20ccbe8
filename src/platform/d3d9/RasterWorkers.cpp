/*
 * Keeps a set of threads asleep until Run publishes a pointer to a work function and raises the
 * generation counter, then runs that function on the caller and on the threads that wake in time.
 * The work pointer, generation, running count and stop flag are shared under one mutex, and the
 * work itself runs outside it.
 */
#include "platform/d3d9/RasterWorkers.h"

namespace Raster {

Workers::Workers(int threads)
{
    for (int i = 1; i < threads; ++i)
        threads_.emplace_back([this] { Loop(); });
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void Workers::Run(const std::function<void()>& work)
{
    if (threads_.empty()) {
        work();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = &work;
        ++generation_;
    }
    wake_.notify_all();
    work();
    // No thread joins in from now on; those inside finish the parts they have claimed.
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = nullptr;
    done_.wait(lock, [this] { return running_ == 0; });
}

void Workers::Loop()
{
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void()>* work = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
            if (stop_)
                return;
            seen = generation_;
            work = work_;
            // A thread that wakes after Run has cleared the pointer goes back to sleep, so it does
            // not call a function whose caller has moved on.
            if (!work)
                continue;
            ++running_;
        }
        (*work)();
        std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0)
            done_.notify_one();
    }
}

} // namespace Raster
