#pragma once

#include "geometry/Material.h"

#include "display/image/ImageBuffer.h"

#include <cstdint>

// A texture of the world's texture map: begins with a model texture's two fields so a
// material's texture pointer serves both, then a system-memory image and a word. Pictures
// are never copied: a copy keeps the name and the word and gets an empty surface and image,
// so the world loads a picture into the record already in its map.
struct CWorldTexture : NamedSurface {
    CWorldTexture() = default;
    CWorldTexture(const CWorldTexture& other) : NamedSurface{other.name, {}}, word(other.word) {}
    CWorldTexture& operator=(const CWorldTexture&) = delete;

    CImageBuffer image;
    std::uint32_t word = 0;
};
