// Reads the input as ".apc" data, from memory: its header, the whole decoder and the
// incremental one over the codes the input holds.
#include "sound/Adpcm.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Adpcm_Init(AdpcmLibraryVersion);
    if (size < AdpcmHeaderSize)
        return Adpcm_Decode(data, size, nullptr, 0), 0;
    std::uint32_t pcmBytes = 0, rate = 0;
    bool stereo = false;
    const bool valid = Adpcm_ReadHeader(data, &pcmBytes, &rate, &stereo) == AdpcmOk;
    // The output is sized by the input, never by the header alone.
    const std::size_t capacity = std::min<std::size_t>(pcmBytes ? pcmBytes : 4 * size, 8 * size);
    std::vector<std::int16_t> pcm(capacity / 2 + 1);
    std::uint32_t frames = 0;
    Adpcm_Decode(data, size, pcm.data(), capacity, &frames);
    if (!valid)
        return 0;
    AdpcmDecodeState state;
    if (Adpcm_DecodeBegin(data, &state) != AdpcmOk)
        return 0;
    const std::size_t codeBytes = size - AdpcmHeaderSize;
    const std::uint32_t held =
        static_cast<std::uint32_t>(std::min<std::size_t>(stereo ? codeBytes : 2 * codeBytes, state.framesLeft));
    std::vector<std::int16_t> out(2 * std::size_t{held} + 2);
    std::int16_t* cursor = out.data();
    std::uint32_t shortfall = 0;
    for (std::uint32_t done = 0; done < held;) {
        const std::uint32_t step = std::min<std::uint32_t>(held - done, 1 + done % 7);
        Adpcm_DecodeContinue(&cursor, &state, step, &shortfall);
        done += step;
    }
    return 0;
}
