#pragma once

#include <cstdint>
#include <span>
#include <vector>

// 16-bit PCM as a RIFF WAVE file carries it.
struct PcmWave {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    std::vector<std::int16_t> samples; // interleaved, left first
};

// Reads a RIFF WAVE file of 16-bit PCM, mono or stereo: its "fmt " and "data" chunks,
// wherever they lie among the others. False for anything else or a truncated file.
bool ReadPcmWave(std::span<const std::uint8_t> file, PcmWave& wave);

// A RIFF WAVE file of 16-bit PCM: "fmt " of 16 bytes, then "data".
std::vector<std::uint8_t> WritePcmWave(const PcmWave& wave);

// The ".apc" file of the samples through the codec's encoder (which must be initialised);
// empty when it refuses them (no samples, or an odd number of stereo samples).
std::vector<std::uint8_t> EncodeApc(std::span<const std::int16_t> samples, std::uint32_t rate, bool stereo);
