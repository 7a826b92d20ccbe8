/*
 * Assembles documents on one thread, fed by a queue of tasks that callers fill and Run empties in
 * order. m_lock guards the queue, the counters and the flags; m_wake rouses the thread, and
 * m_progress rouses callers held in AddPage or Wait. The half-made documents are local to Run, so
 * they need no lock. For one document the order is Open, its pages, then Finish or Drop.
 */
#include "platform/gdi/PrintWorker.h"

#include "platform/gdi/PdfWriter.h"

#include <algorithm>
#include <set>
#include <utility>

// A document as the thread assembles it. Only the thread touches it.
struct GdiPrintWorker::Job {
    std::uint64_t id = 0;
    GdiPrintDocument document;
    GdiPrinterDocument::Geometry geometry;
    GdiPdfWriter pdf;
    bool failed = false;
};

// m_thread is the last member declared, so the lock, queue and flags exist before Run uses them.
GdiPrintWorker::GdiPrintWorker() : m_thread([this] { Run(); }) {}

GdiPrintWorker::~GdiPrintWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Tasks of a document whose Finish is not queued are removed. With Open 1, Page 1, Finish
        // 1, Open 2, Page 2 waiting, only the first three remain to be performed.
        std::set<std::uint64_t> ended;
        for (const Task& task : m_tasks)
            if (task.kind == Task::Kind::Finish)
                ended.insert(task.document);
        std::erase_if(m_tasks, [&](const Task& task) { return !ended.count(task.document); });
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

std::uint64_t GdiPrintWorker::Open(const std::string& name, const std::string& destination,
                                   const GdiPrintSettings& settings, const GdiPrinterDocument::Geometry& geometry)
{
    Task task;
    task.kind = Task::Kind::Open;
    task.header.name = name;
    task.header.destination = destination;
    task.header.settings = settings;
    task.geometry = geometry;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Numbers start at 1, which leaves 0 free to mean no document in GdiPrinterDocument. The
        // lock is released before Push, which takes it again.
        task.document = ++m_lastDocument;
    }
    const std::uint64_t document = task.document;
    Push(std::move(task));
    return document;
}

void GdiPrintWorker::AddPage(std::uint64_t document, std::vector<std::uint32_t> pixels, bool keepImage)
{
    Task task;
    task.kind = Task::Kind::Page;
    task.document = document;
    task.pixels = std::move(pixels);
    task.keepImage = keepImage;
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // The test, the count and the push share one lock, so two callers cannot both take the
        // tenth place. The page being assembled still counts, as Run lowers the number only after
        // Perform.
        m_progress.wait(lock, [this] { return m_pendingPages < MaxPendingPages; });
        ++m_pendingPages;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void GdiPrintWorker::Finish(std::uint64_t document, GdiPrintSpooler& spooler)
{
    Task task;
    task.kind = Task::Kind::Finish;
    task.document = document;
    task.spooler = &spooler;
    Push(std::move(task));
}

void GdiPrintWorker::Drop(std::uint64_t document)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Only queued pages are subtracted here; one already taken is subtracted by Run. A queued
        // Open stays, and the Drop task behind it removes the job it makes.
        m_pendingPages -= std::erase_if(
            m_tasks, [&](const Task& task) { return task.document == document && task.kind == Task::Kind::Page; });
    }
    m_progress.notify_all();
    Task task;
    task.kind = Task::Kind::Drop;
    task.document = document;
    Push(std::move(task));
}

void GdiPrintWorker::Wait()
{
    std::unique_lock<std::mutex> lock(m_lock);
    // m_busy covers the task that has left the queue but is still being performed. A report or
    // Submit must not call this: m_busy stays set until they return.
    m_progress.wait(lock, [this] { return m_tasks.empty() && !m_busy; });
}

GdiPrintReport GdiPrintWorker::SetReport(GdiPrintReport report)
{
    // Report holds this lock during the callback, so a running report ends before the exchange. A
    // report must therefore not call SetReport itself.
    std::lock_guard<std::mutex> lock(m_reportLock);
    return std::exchange(m_report, report);
}

void GdiPrintWorker::Push(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void GdiPrintWorker::Run()
{
    std::vector<std::unique_ptr<Job>> jobs;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
        // Stopping alone does not end the loop; the tasks still queued are performed first.
        if (m_tasks.empty())
            return; // stopping, and everything ended has been handed over
        Task task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_busy = true;
        // Unlocked while working, so callers can queue more during a slow page or Submit.
        lock.unlock();
        Perform(task, jobs);
        // The page's pixels are let go before it stops counting as pending.
        task.pixels = {};
        lock.lock();
        if (task.kind == Task::Kind::Page)
            --m_pendingPages;
        m_busy = false;
        m_progress.notify_all();
    }
}

void GdiPrintWorker::Perform(Task& task, std::vector<std::unique_ptr<Job>>& jobs)
{
    if (task.kind == Task::Kind::Open) {
        auto job = std::make_unique<Job>();
        job->id = task.document;
        job->document = std::move(task.header);
        job->geometry = task.geometry;
        jobs.push_back(std::move(job));
        return;
    }
    const auto found =
        std::find_if(jobs.begin(), jobs.end(), [&](const auto& job) { return job->id == task.document; });
    // A number whose job has already ended is ignored.
    if (found == jobs.end())
        return;
    Job& job = **found;
    if (task.kind == Task::Kind::Page) {
        const GdiPrinterDocument::Geometry& g = job.geometry;
        // After one failure the remaining pages are skipped, and the failure is reported once, at
        // Finish.
        job.failed = job.failed || !job.pdf.AddPage(task.pixels.data(), g.width, g.height, GdiPrinterDocument::Dpi,
                                                    g.mediaWidthPoints, g.mediaHeightPoints, g.leftPoints, g.topPoints);
        // The pixels can be moved only now, after the PDF writer has copied them.
        if (task.keepImage)
            job.document.pages.push_back({g.width, g.height, std::move(task.pixels)});
        return;
    }
    // Taken out of the list first, so the job is freed on each way out below.
    std::unique_ptr<Job> ended = std::move(*found);
    jobs.erase(found);
    if (task.kind == Task::Kind::Drop)
        return;
    if (ended->failed || !ended->pdf.Finish()) {
        Report(ended->document.name, "the PDF document could not be made");
        return;
    }
    ended->document.pdf = ended->pdf.Bytes();
    std::string error;
    if (!task.spooler->Submit(ended->document, error))
        Report(ended->document.name, error.empty() ? "the spooler refused the document" : error);
}

void GdiPrintWorker::Report(const std::string& name, const std::string& error)
{
    std::lock_guard<std::mutex> lock(m_reportLock);
    if (m_report)
        m_report(name, error);
}
