// Reads the input as a subtitle file of both formats, with the string table of the numbered
// one empty; then walks the clock over the entries, whose cursor must never pass their end.
#include "foundation/StringManager.h"
#include "ui/video/SubTitleTrack.h"

#include <cstdint>
#include <string_view>

namespace {

void Read(CSubTitleTrack& track, std::string_view bytes)
{
    track.Parse(bytes);
    if (track.GetEntries().size() > bytes.size())
        __builtin_trap();
    for (const CSubTitleEntry& entry : track.GetEntries()) {
        track.GetText(entry.start);
        track.GetText((entry.start + entry.end) * 0.5f);
    }
    track.Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const CStringManager strings;
    CSubTitleTrack plain;
    Read(plain, bytes);
    CLocalizedSubTitleTrack numbered(&strings);
    numbered.SetTimeBase(60.0f);
    Read(numbered, bytes);
    return 0;
}
