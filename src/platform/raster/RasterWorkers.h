#pragma once

// A small persistent pool of threads for the rasteriser. Run hands one piece of work to
// the calling thread and to every pooled thread that wakes up before the caller has done
// with it; the work claims its parts itself (see DrawTriangles), so that a thread the
// system is slow to schedule costs nothing but its help: no part waits for it.

#include <atomic>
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

    int Count() const { return static_cast<int>(m_threads.size()) + 1; }

    // Calls work() on this thread and on the pooled threads that join in time; returns
    // when every call has returned.
    void Run(const std::function<void()>& work);

private:
    void Loop();

    // Waits, briefly yielding first, for ready to hold: draws come in quick succession, and
    // a thread that sleeps between two of them wakes too late to help with the second.
    template <typename Ready>
    void Await(std::condition_variable& signal, Ready ready);

    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    // The work on offer, null once the calling thread has finished it. m_generation and
    // m_running change under m_mutex, and are read without it while yielding.
    const std::function<void()>* m_work = nullptr;
    std::atomic<std::uint64_t> m_generation{0};
    std::atomic<int> m_running{0};
    bool m_stop = false;
};

} // namespace Raster
