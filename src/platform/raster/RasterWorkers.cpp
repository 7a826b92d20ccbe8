/*
 * Run publishes a pointer to the work and raises the generation, which releases the threads
 * waiting in Loop. Those that still find the pointer count themselves in m_running, and Run
 * withdraws it, then waits for that count to fall to zero.
 */
#include "platform/raster/RasterWorkers.h"

#include "platform/raster/RasterConfig.h"

#include <chrono>

namespace Raster {

template <typename Ready>
void Workers::Await(std::condition_variable& signal, Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(WorkerYieldMicroseconds);
    while (!ready() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(m_mutex);
    // Tests ready again under the mutex, so a change made since the yielding loop is not missed.
    signal.wait(lock, ready);
}

Workers::Workers(int threads)
{
    for (int i = 1; i < threads; ++i)
        m_threads.emplace_back([this] { Loop(); });
}

Workers::~Workers()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        // The waiting threads test only the generation, so m_stop alone would not release them.
        ++m_generation;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void Workers::Run(const std::function<void()>& work)
{
    if (m_threads.empty()) {
        work();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work = &work;
        ++m_generation;
    }
    m_wake.notify_all();
    work();
    // No thread joins in from now on; those inside finish the parts they have claimed.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_work = nullptr;
    }
    Await(m_done, [this] { return m_running == 0; });
}

void Workers::Loop()
{
    std::uint64_t seen = 0;
    for (;;) {
        Await(m_wake, [&] { return m_generation != seen; });
        const std::function<void()>* work = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            seen = m_generation;
            work = m_work;
            // Woken too late for this work; seen is already updated, so the thread waits for the
            // next generation.
            if (!work)
                continue;
            ++m_running;
        }
        (*work)();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_running == 0)
            m_done.notify_one();
    }
}

} // namespace Raster
