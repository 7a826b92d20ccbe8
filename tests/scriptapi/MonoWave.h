#pragma once

// A RIFF WAVE file of 16-bit mono samples, all at one level, for tests and benchmarks that
// need a sound to play and measure.

#include "base/ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

inline std::string MonoWave(std::uint32_t rate, std::uint32_t frames, std::int16_t level)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    const std::uint32_t dataSize = frames * 2;
    out.Text("RIFF");
    out.U32(36 + dataSize);
    out.Text("WAVEfmt ");
    out.U32(16);
    out.U16(1); // PCM
    out.U16(1); // one channel
    out.U32(rate);
    out.U32(rate * 2);
    out.U16(2);
    out.U16(16);
    out.Text("data");
    out.U32(dataSize);
    for (std::uint32_t i = 0; i < frames; ++i)
        out.I16(level);
    return std::string(bytes.begin(), bytes.end());
}
