#include "platform/spr/SprFile.h"


namespace spr {

namespace {

constexpr std::uint32_t kMaxFrames = 65535;
constexpr std::uint32_t kMaxPalette = 256;
constexpr std::uint8_t kMaxOpacity = 31;

const std::uint8_t* Bytes(const void* handle) { return static_cast<const std::uint8_t*>(handle); }

std::uint32_t PaletteCount(const std::uint8_t* file) { return Read32(file + 12); }

std::size_t TableOffset(const std::uint8_t* file) { return kHeaderSize + 4 * std::size_t(PaletteCount(file)); }

std::size_t RecordsPerFrame(Kind kind) { return kind == Kind::World ? kFaceCount : 1; }

// Checks an image's row table and spans inside its data.
bool ValidateImage(std::span<const std::uint8_t> data, int width, int height, Encoding encoding, std::uint32_t paletteCount)
{
    const std::size_t rowTable = 4 * std::size_t(height);
    if (data.size() < rowTable)
        return false;
    const std::size_t pixelSize = encoding == Encoding::Direct ? 4 : 1;
    for (int row = 0; row < height; ++row) {
        std::size_t at = Read32(data.data() + 4 * row);
        if (at < rowTable || at > data.size() || data.size() - at < 2)
            return false;
        const std::uint16_t spans = Read16(data.data() + at);
        at += 2;
        long x = 0;
        for (std::uint16_t s = 0; s < spans; ++s) {
            if (data.size() - at < 4)
                return false;
            const std::uint16_t skip = Read16(data.data() + at);
            const std::uint16_t count = Read16(data.data() + at + 2);
            at += 4;
            x += skip;
            if (count == 0 || x + count > width || (data.size() - at) / pixelSize < count)
                return false;
            for (std::uint16_t i = 0; i < count; ++i) {
                const std::uint8_t* pixel = data.data() + at + i * pixelSize;
                if (encoding == Encoding::Indexed ? *pixel >= paletteCount : pixel[3] > kMaxOpacity)
                    return false;
            }
            at += count * pixelSize;
            x += count;
        }
    }
    return true;
}

bool ValidateRecord(std::span<const std::uint8_t> file, const std::uint8_t* record, Kind kind, int faceSize)
{
    const int x = std::int16_t(Read16(record));
    const int y = std::int16_t(Read16(record + 2));
    const int width = Read16(record + 4);
    const int height = Read16(record + 6);
    const std::uint32_t offset = Read32(record + 8);
    const std::uint32_t size = Read32(record + 12);
    const std::uint8_t encoding = record[16];
    if (encoding > std::uint8_t(Encoding::Direct))
        return false;
    if (width == 0 || height == 0) {
        // Only a sprite world's face may lack a part.
        return kind == Kind::World && size == 0;
    }
    if (kind == Kind::World && (x < 0 || y < 0 || x + width > faceSize || y + height > faceSize))
        return false;
    if (offset > file.size() || size > file.size() - offset)
        return false;
    return ValidateImage(file.subspan(offset, size), width, height, Encoding(encoding), PaletteCount(file.data()));
}

} // namespace

bool Validate(std::span<const std::uint8_t> bytes, Kind kind)
{
    if (bytes.size() < kHeaderSize)
        return false;
    const std::uint8_t* file = bytes.data();
    if (std::memcmp(file, kind == Kind::World ? kWorldMagic : kSpriteMagic, 4) != 0 || Read16(file + 4) != kVersion)
        return false;
    const int faceSize = Read16(file + 6);
    const std::uint32_t frames = Read32(file + 8);
    const std::uint32_t paletteCount = Read32(file + 12);
    const std::uint32_t fileSize = Read32(file + 16);
    if (frames == 0 || frames > kMaxFrames || paletteCount > kMaxPalette || fileSize < kHeaderSize || fileSize > bytes.size())
        return false;
    if (kind == Kind::World && faceSize == 0)
        return false;
    const std::span<const std::uint8_t> whole = bytes.first(fileSize);
    const std::size_t records = std::size_t(frames) * RecordsPerFrame(kind);
    const std::size_t tableOffset = TableOffset(file);
    if (tableOffset > fileSize || (fileSize - tableOffset) / kRecordSize < records)
        return false;
    for (std::size_t i = 0; i < paletteCount; ++i) {
        if (file[kHeaderSize + 4 * i + 3] > kMaxOpacity)
            return false;
    }
    for (std::size_t r = 0; r < records; ++r) {
        if (!ValidateRecord(whole, file + tableOffset + r * kRecordSize, kind, faceSize))
            return false;
    }
    return true;
}

bool IsKind(const void* handle, Kind kind)
{
    return handle && std::memcmp(handle, kind == Kind::World ? kWorldMagic : kSpriteMagic, 4) == 0;
}

std::uint32_t FrameCount(const void* handle) { return Read32(Bytes(handle) + 8); }

int FaceSize(const void* handle) { return Read16(Bytes(handle) + 6); }

TextureLayout GetTextureLayout(const void* handle) { return TextureLayout(Bytes(handle)[20]); }

void SetTextureLayout(void* handle, TextureLayout layout) { static_cast<std::uint8_t*>(handle)[20] = std::uint8_t(layout); }

std::uint8_t* RecordAt(const void* handle, std::uint32_t record)
{
    auto* file = const_cast<std::uint8_t*>(Bytes(handle));
    return file + TableOffset(file) + std::size_t(record) * kRecordSize;
}

Image ImageAt(const void* handle, std::uint32_t record)
{
    const std::uint8_t* file = Bytes(handle);
    const std::uint8_t* r = RecordAt(handle, record);
    Image image;
    image.x = std::int16_t(Read16(r));
    image.y = std::int16_t(Read16(r + 2));
    image.width = Read16(r + 4);
    image.height = Read16(r + 6);
    image.encoding = Encoding(r[16]);
    image.data = file + Read32(r + 8);
    image.palette = file + kHeaderSize;
    return image;
}

} // namespace spr
