#pragma once

// The spooler of the program: the default destination of the CUPS client library, documents
// streamed to it as application/pdf with the device mode's settings as job options. No command
// is run and no file is written.

#include "platform/gdi/PrintSpooler.h"

class GdiCupsSpooler : public GdiPrintSpooler {
public:
    std::string DefaultDestination() override;
    bool HasDestination(const std::string& name) override;
    bool ReadSettings(const std::string& name, GdiPrintSettings& settings) override;
    bool AcceptSettings(const std::string& name, const GdiPrintSettings& settings) override;
    bool DeviceInfo(const std::string& name, GdiDeviceInfo& info) override;
    bool Submit(const GdiPrintDocument& document, std::string& error) override;
};
