#pragma once

// JPEG pictures through libjpeg-turbo's encoder: quality 100, no chroma subsampling, so flat
// colours decode back within a step or two.

#include <cstdint>
#include <vector>

// pixels: width x height x channels bytes (3: red, green, blue; 1: grey), top row first.
std::vector<std::uint8_t> EncodeJpeg(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);
