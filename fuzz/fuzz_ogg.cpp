// Reads the input as an Ogg Vorbis file through the sound library's data source, served from
// memory by the file manager: its description, every sample to the end, then seeks to the
// middle and back to the start.
#include "FuzzLink.h"

#include "sound/OggSource.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzLink link;
    link.files.AddMemoryFile("Snd\\fuzz.ogg", std::span(data, size));
    OggSourceState state;
    DWORD bytes = 0, rate = 0, bits = 0, channels = 0;
    if (OggSourceInfo("Snd\\fuzz.ogg", &bytes, &rate, &bits, &channels, &state)) {
        static char buffer[4096];
        for (DWORD left = bytes; left > 0;) {
            const DWORD take = left < sizeof buffer ? left : DWORD(sizeof buffer);
            if (!OggSourceRead(buffer, take, &state))
                break;
            left -= take;
        }
        OggSourceSeek(static_cast<long>(state.totalFrames / 2), 1, &state);
        OggSourceRead(buffer, sizeof buffer, &state);
        OggSourceSeek(0, 1, &state);
    }
    OggSourceClose(&state);
    return 0;
}
