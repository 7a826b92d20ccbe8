#pragma once

// Builds sprite (".SPR") and sprite-world (".SPW") files in the format of
// src/platform/spr/FORMAT.md from 32-bit pictures.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SprConv {

// A picture, pixels row by row as 0xAARRGGBB; alpha 0 is transparent.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct SpriteFrame {
    Picture picture;
    int offsetX = 0; // the export coordinates: where the image's top-left is drawn
    int offsetY = 0;
};

// One frame's part on one face: the picture's top-left at (x, y) of the face.
struct FacePart {
    Picture picture;
    int x = 0;
    int y = 0;
};

// The parts by face, in the panorama's order: 0 "ft" (+z), 1 "bk" (-z), 2 "up" (-y),
// 3 "dn" (+y), 4 "lf" (-x), 5 "rt" (+x).
struct WorldFrame {
    std::array<std::optional<FacePart>, 6> faces;
};

// Palette-indexed images when the whole file has at most 256 distinct pixels (colour
// and opacity), direct colour otherwise.
std::vector<std::uint8_t> BuildSprite(const std::vector<SpriteFrame>& frames);
std::vector<std::uint8_t> BuildWorld(int faceSize, const std::vector<WorldFrame>& frames);

// Reads an uncompressed or run-length TGA (24 or 32 bits) or a PNG; empty on failure.
std::optional<Picture> ReadPicture(const std::string& path);

// Builds a file from a description (see Main.cpp); error holds why it failed.
std::optional<std::vector<std::uint8_t>> BuildFromDescription(const std::string& path, std::string& error);

} // namespace SprConv
