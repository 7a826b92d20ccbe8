/*
 * Sends finished PDF documents to a CUPS destination and translates print settings between CUPS
 * options and the program's own values. Calls that need a printer's capabilities open a
 * short-lived Destination, check that it is usable, and let it release everything on return.
 * JobOptions builds the option list for both the settings check and the actual job, so what is
 * tested is what is sent.
 */
#include "platform/gdi/CupsSpooler.h"

#include <cups/cups.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct DestFree {
    void operator()(cups_dest_t* dest) const { cupsFreeDests(1, dest); }
};
struct InfoFree {
    void operator()(cups_dinfo_t* info) const { cupsFreeDestInfo(info); }
};
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using Dest = std::unique_ptr<cups_dest_t, DestFree>;
using Info = std::unique_ptr<cups_dinfo_t, InfoFree>;
using Http = std::unique_ptr<http_t, HttpClose>;

// A destination with its connection and capabilities; empty parts when it cannot be reached.
struct Destination {
    // Members are destroyed in reverse order: capabilities first, then the connection, then the
    // destination they were obtained from. Keep this order.
    Dest dest;
    Http http;
    Info info;

    // Each step needs the one before it, so a failure leaves the later parts null. An empty name
    // selects the default destination.
    explicit Destination(const std::string& name)
        : dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(), nullptr))
    {
        if (!dest)
            return;
        // The connection attempt gives up after 30000 milliseconds.
        http.reset(cupsConnectDest(dest.get(), CUPS_DEST_FLAGS_NONE, 30000, nullptr, nullptr, 0, nullptr, nullptr));
        if (http)
            info.reset(cupsCopyDestInfo(http.get(), dest.get()));
    }
    // Must be true before any of the queries below, which use all three parts without checking
    // them.
    bool Usable() const { return dest && http && info; }
    bool Supports(const char* option) const
    {
        return cupsFindDestSupported(http.get(), dest.get(), info.get(), option) != nullptr;
    }
    // The destination's own choice of an option, else its default; null when it has neither.
    const char* Current(const char* option) const
    {
        if (const char* chosen = cupsGetOption(option, dest->num_options, dest->options))
            return chosen;
        ipp_attribute_t* attribute = cupsFindDestDefault(http.get(), dest.get(), info.get(), option);
        return attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
    }
    int CurrentInteger(const char* option, int otherwise) const
    {
        if (const char* chosen = cupsGetOption(option, dest->num_options, dest->options))
            return std::atoi(chosen);
        // The saved choice is text, but the default arrives as an IPP attribute, so the two are
        // read differently. The fallback value is used only when neither exists.
        ipp_attribute_t* attribute = cupsFindDestDefault(http.get(), dest.get(), info.get(), option);
        return attribute ? ippGetInteger(attribute, 0) : otherwise;
    }
};

// The results are the negative quality values of a Windows device mode: -1 draft, -3 medium, -4
// high. Anything that is neither draft nor high reads as medium.
int QualityOfIpp(int quality)
{
    if (quality == IPP_QUALITY_DRAFT)
        return -1;
    return quality == IPP_QUALITY_HIGH ? -4 : -3;
}

// The reverse mapping is coarser: -2 (low) is sent as "3", the IPP draft value, and would read
// back as -1.
const char* IppOfQuality(int quality)
{
    if (quality <= -4)
        return "5"; // high
    return quality == -3 ? "4" : "3";
}

// The job's options: only values this file chooses, never text from the document.
int JobOptions(const GdiPrintSettings& settings, cups_option_t** options)
{
    // Settings not marked as present add no option, which leaves them to the destination. The list
    // is allocated by cupsAddOption, so the caller must free it with the returned count.
    // Orientation "3" is portrait and "4" landscape.
    int count = 0;
    if (settings.hasColor)
        count = cupsAddOption("print-color-mode", settings.color ? "color" : "monochrome", count, options);
    if (settings.hasOrientation)
        count = cupsAddOption("orientation-requested", settings.landscape ? "4" : "3", count, options);
    if (settings.hasQuality)
        count = cupsAddOption("print-quality", IppOfQuality(settings.quality), count, options);
    return count;
}

} // namespace

std::string GdiCupsSpooler::DefaultDestination()
{
    Dest dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr));
    return dest && dest->name ? dest->name : "";
}

bool GdiCupsSpooler::HasDestination(const std::string& name)
{
    // The empty name is refused first, because a null or missing name would otherwise mean the
    // default destination. The temporary frees the result at once.
    return !name.empty() && Dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr)) != nullptr;
}

bool GdiCupsSpooler::ReadSettings(const std::string& name, GdiPrintSettings& settings)
{
    Destination destination(name);
    if (!destination.Usable())
        return false;
    settings.hasColor = destination.Supports("print-color-mode");
    settings.hasOrientation = destination.Supports("orientation-requested");
    settings.hasQuality = destination.Supports("print-quality");
    const char* color = destination.Current("print-color-mode");
    // Only an explicit "monochrome" turns colour off; a destination that reports nothing counts as
    // colour.
    settings.color = !color || std::strcmp(color, "monochrome") != 0;
    settings.landscape = destination.CurrentInteger("orientation-requested", 3) == 4;
    settings.quality = QualityOfIpp(destination.CurrentInteger("print-quality", IPP_QUALITY_NORMAL));
    return true;
}

bool GdiCupsSpooler::AcceptSettings(const std::string& name, const GdiPrintSettings& settings)
{
    Destination destination(name);
    if (!destination.Usable())
        return false;
    cups_option_t* options = nullptr;
    const int count = JobOptions(settings, &options);
    bool accepted = true;
    // After the first refusal the remaining options are not asked about. With no options at all
    // the settings are accepted.
    for (int i = 0; i < count; ++i)
        accepted = accepted && cupsCheckDestSupported(destination.http.get(), destination.dest.get(),
                                                      destination.info.get(), options[i].name, options[i].value);
    cupsFreeOptions(count, options);
    return accepted;
}

bool GdiCupsSpooler::DeviceInfo(const std::string& name, GdiDeviceInfo& info)
{
    Destination destination(name);
    if (!destination.Usable())
        return false;
    cups_size_t size{};
    if (!cupsGetDestMediaDefault(destination.http.get(), destination.dest.get(), destination.info.get(), 0, &size))
        return true; // no media reported: the layer's default
    // CUPS gives sizes and margins in hundredths of a millimetre, so an A4 sheet is 21000 by
    // 29700.
    info.mediaWidth = size.width;
    info.mediaLength = size.length;
    info.left = size.left;
    info.right = size.right;
    info.top = size.top;
    info.bottom = size.bottom;
    return true;
}

bool GdiCupsSpooler::Submit(const GdiPrintDocument& document, std::string& error)
{
    Destination destination(document.destination);
    if (!destination.Usable()) {
        error = cupsLastErrorString();
        return false;
    }
    cups_option_t* options = nullptr;
    const int count = JobOptions(document.settings, &options);
    int job = 0;
    http_t* http = destination.http.get();
    cups_dest_t* dest = destination.dest.get();
    cups_dinfo_t* info = destination.info.get();
    // The steps are chained through sent: once one fails, the later ones are skipped. The job
    // number stays 0 unless a job was created, which the cleanup at the end relies on.
    bool sent = cupsCreateDestJob(http, dest, info, &job, document.name.c_str(), count, options) == IPP_STATUS_OK;
    // HTTP_STATUS_CONTINUE means the server is ready for the data. The final 1 marks this as the
    // job's last document.
    sent = sent && cupsStartDestDocument(http, dest, info, job, document.name.c_str(), CUPS_FORMAT_PDF, count, options,
                                         1) == HTTP_STATUS_CONTINUE;
    // The options have had their last use, so freeing them here covers both success and failure.
    cupsFreeOptions(count, options);
    sent = sent && cupsWriteRequestData(http, reinterpret_cast<const char*>(document.pdf.data()),
                                        document.pdf.size()) == HTTP_STATUS_CONTINUE;
    sent = sent && cupsFinishDestDocument(http, dest, info) == IPP_STATUS_OK;
    if (sent)
        return true;
    // The message is saved before the cancel request, which could replace the library's last
    // error.
    error = cupsLastErrorString();
    // A job created but not fully sent is cancelled, so nothing half-sent prints.
    if (job > 0)
        cupsCancelDestJob(http, dest, job);
    return false;
}
