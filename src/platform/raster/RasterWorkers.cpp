#include "platform/raster/RasterWorkers.h"

#include "platform/raster/RasterConfig.h"

#include <chrono>

namespace Raster {

template <typename Ready>
void Workers::Await(std::condition_variable& signal, Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(WORKER_YIELD_MICROSECONDS);
    while (!ready() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(mutex_);
    signal.wait(lock, ready);
}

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
        ++generation_;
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work_ = nullptr;
    }
    Await(done_, [this] { return running_ == 0; });
}

void Workers::Loop()
{
    std::uint64_t seen = 0;
    for (;;) {
        Await(wake_, [&] { return generation_ != seen; });
        const std::function<void()>* work = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_)
                return;
            seen = generation_;
            work = work_;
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
