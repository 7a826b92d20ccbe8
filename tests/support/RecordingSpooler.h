#pragma once

// A spooler for tests: one or no default destination, refusals to inject, and every document
// handed over kept with its pages and PDF. Installed for its lifetime, which waits for the
// documents ended on it.

#include "platform/gdi/PrintSpooler.h"

#include <string>
#include <vector>

class RecordingSpooler : public GdiPrintSpooler {
public:
    explicit RecordingSpooler(std::string destination = "Recorder")
        : destination(std::move(destination)), m_previous(GdiSetPrintSpooler(this))
    {
    }
    ~RecordingSpooler() override
    {
        GdiWaitForPrintJobs();
        GdiSetPrintSpooler(m_previous);
    }
    RecordingSpooler(const RecordingSpooler&) = delete;
    RecordingSpooler& operator=(const RecordingSpooler&) = delete;

    std::string DefaultDestination() override { return destination; }
    bool HasDestination(const std::string& name) override { return !refuseOpen && name == destination; }
    bool ReadSettings(const std::string& name, GdiPrintSettings& out) override
    {
        if (refuseRead || name != destination)
            return false;
        out = settings;
        return true;
    }
    bool AcceptSettings(const std::string& name, const GdiPrintSettings& changed) override
    {
        if (refuseChange || name != destination)
            return false;
        accepted.push_back(changed);
        return true;
    }
    bool DeviceInfo(const std::string& name, GdiDeviceInfo& out) override
    {
        if (refuseContext || name != destination)
            return false;
        out = device;
        return true;
    }
    bool Submit(const GdiPrintDocument& document, std::string& error) override
    {
        if (refuseJob) {
            error = "the recording spooler refused the job";
            return false;
        }
        documents.push_back(document);
        return true;
    }
    bool WantsPageImages() const override { return true; }
    // The documents handed over, once every document ended so far has been.
    std::vector<GdiPrintDocument>& Documents()
    {
        GdiWaitForPrintJobs();
        return documents;
    }

    std::string destination;
    GdiPrintSettings settings;
    // A small page by default (5 x 7 cm at 300 dpi: 590 x 826 pixels), so tests stay quick.
    GdiDeviceInfo device{5000, 7000, 0, 0, 0, 0, true};
    bool refuseOpen = false;
    bool refuseRead = false;
    bool refuseChange = false;
    bool refuseContext = false;
    bool refuseJob = false;
    std::vector<GdiPrintSettings> accepted;

private:
    GdiPrintSpooler* m_previous;
    std::vector<GdiPrintDocument> documents; // written on the print layer's thread
};
