#pragma once

// The print layer's own thread. It assembles the pages of documents into their PDFs and hands
// each finished document to its spooler, documents and pages in the order they came, so that the
// thread that draws the pages never waits for cairo's compression of a page image or for CUPS.
// Internal to the GDI layer: the printer device contexts hand their pages and documents to it.

#include "platform/gdi/PrintSpooler.h"
#include "platform/gdi/PrinterDocument.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class GdiPrintWorker {
public:
    // Pages drawn but not yet assembled, at most (a card's ten pages at 300 dpi are some 350 MB);
    // a page beyond them waits until the thread has taken one.
    static constexpr std::size_t MaxPendingPages = 10;

    GdiPrintWorker();
    // Documents already ended are finished and handed over; those still open are dropped, so
    // no document reaches a spooler cut short.
    ~GdiPrintWorker();
    GdiPrintWorker(const GdiPrintWorker&) = delete;
    GdiPrintWorker& operator=(const GdiPrintWorker&) = delete;

    // A new document's number; name, destination and settings go to the spooler with it.
    std::uint64_t Open(const std::string& name, const std::string& destination, const GdiPrintSettings& settings,
                       const GdiPrinterDocument::Geometry& geometry);
    // Takes the page's pixels; keepImage hands the page image to the spooler besides the PDF.
    void AddPage(std::uint64_t document, std::vector<std::uint32_t> pixels, bool keepImage);
    // The document goes to spooler (kept alive by the caller until Wait returns) after its pages.
    void Finish(std::uint64_t document, GdiPrintSpooler& spooler);
    // Forgets the document and its pages not yet assembled.
    void Drop(std::uint64_t document);
    // Returns once every document finished so far has been handed over or refused.
    void Wait();
    // Hears, on this thread, each document that failed on it; returns the one installed before.
    GdiPrintReport SetReport(GdiPrintReport report);

private:
    struct Task {
        enum class Kind { Open, Page, Finish, Drop };
        Kind kind = Kind::Open;
        std::uint64_t document = 0;
        GdiPrintDocument header;
        GdiPrinterDocument::Geometry geometry;
        std::vector<std::uint32_t> pixels;
        bool keepImage = false;
        GdiPrintSpooler* spooler = nullptr;
    };
    struct Job;

    void Run();
    void Perform(Task& task, std::vector<std::unique_ptr<Job>>& jobs);
    void Report(const std::string& name, const std::string& error);
    void Push(Task task);

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_progress;
    std::deque<Task> m_tasks;
    std::size_t m_pendingPages = 0;
    bool m_busy = false;
    bool m_stopping = false;
    std::uint64_t m_lastDocument = 0;
    std::mutex m_reportLock;
    GdiPrintReport m_report = nullptr;
    std::thread m_thread;
};
