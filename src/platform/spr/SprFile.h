#pragma once

// Reading the sprite file format (FORMAT.md): the checks made once at load, and the
// accessors that later calls use on a buffer that passed them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace spr {

constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kRecordSize = 20;
constexpr std::size_t kFaceCount = 6;
constexpr std::uint16_t kVersion = 1;
constexpr char kSpriteMagic[4] = {'F', 'S', 'P', 'R'};
constexpr char kWorldMagic[4] = {'F', 'S', 'P', 'W'};

enum class Kind { Sprite, World };
enum class Encoding : std::uint8_t { Indexed = 0, Direct = 1 };
// Texel layout of texture drawing (header byte 20).
enum class TextureLayout : std::uint8_t { Display = 0, Argb4444 = 1, Argb8888 = 2 };

inline std::uint16_t Read16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t Read32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// One image (a sprite's) or one part of a frame on a face (a sprite world's).
struct Image {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Encoding encoding = Encoding::Indexed;
    const std::uint8_t* data = nullptr;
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

} // namespace spr
