#pragma once

// Reading the sprite file format (FORMAT.md): the checks made once at load, and the
// accessors that later calls use on a buffer that passed them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace Spr {

constexpr std::size_t HeaderSize = 24;
constexpr std::size_t RecordSize = 20;
constexpr std::size_t FaceCount = 6;
constexpr std::uint16_t Version = 1;
constexpr char SpriteMagic[4] = {'F', 'S', 'P', 'R'};
constexpr char WorldMagic[4] = {'F', 'S', 'P', 'W'};

enum class Kind { Sprite, World };
enum class Encoding : std::uint8_t { Indexed = 0, Direct = 1 };
// Texel layout of texture drawing (header byte 20).
enum class TextureLayout : std::uint8_t { Display = 0, Argb4444 = 1, Argb8888 = 2 };

// One image (a sprite's) or one part of a frame on a face (a sprite world's).
struct Image {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Encoding encoding = Encoding::Indexed;
    // The row table, then each row's runs (FORMAT.md).
    std::span<const std::uint8_t> data;
    const std::uint8_t* palette = nullptr;

    bool Empty() const { return width == 0 || height == 0; }
};

// True when the bytes hold a whole, consistent file of that kind.
bool Validate(std::span<const std::uint8_t> bytes, Kind kind);

// Accessors of a validated buffer.
bool IsKind(const void* handle, Kind kind);
std::uint32_t FrameCount(const void* handle);
int FaceSize(const void* handle);
TextureLayout GetTextureLayout(const void* handle);
void SetTextureLayout(void* handle, TextureLayout layout);
// The record of an image: frame index for a sprite, frame * 6 + face for a world.
std::uint8_t* RecordAt(const void* handle, std::uint32_t record);
Image ImageAt(const void* handle, std::uint32_t record);

} // namespace Spr
