#pragma once

#include <cstdint>
#include <span>
#include <vector>

// An Ogg Vorbis file of 16-bit samples (interleaved, left first) made with libvorbisenc at a
// middle quality; empty when the encoder refuses the format.
std::vector<std::uint8_t> EncodeVorbis(std::span<const std::int16_t> samples, int channels, long rate);
