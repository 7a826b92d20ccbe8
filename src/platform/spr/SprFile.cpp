/*
 * Checks a sprite file once as a whole, then answers later questions by reading the same bytes in
 * place. Validate goes from the header to the palette, the record table and each image's rows and
 * runs, because each stage relies on sizes the stage before has bounded. The accessors get a bare
 * handle with no length, so they take the palette count and file size from the header itself and
 * may only run on a buffer that passed. ImageAt hands out views into that buffer, which must
 * outlive them.
 */
#include "platform/spr/SprFile.h"

#include "base/ByteReader.h"

namespace Spr {

namespace {

constexpr std::uint32_t MaxFrames = 65535;
constexpr std::uint32_t MaxPalette = 256;
// The highest value allowed in the fourth byte of a palette entry and of a direct pixel.
constexpr std::uint8_t MaxOpacity = 31;

const std::uint8_t* Bytes(const void* handle) { return static_cast<const std::uint8_t*>(handle); }

// A header field of a buffer that holds at least a header.
std::uint32_t HeaderField32(const void* handle, std::size_t offset)
{
    ByteReader header(handle, HeaderSize);
    header.Seek(offset);
    return header.U32();
}

std::uint32_t PaletteCount(const void* handle) { return HeaderField32(handle, 12); }

// The record table follows the header and a palette of four bytes an entry: with 256 entries it
// starts at 24 + 1024 = 1048.
std::size_t TableOffset(const void* handle) { return HeaderSize + 4 * std::size_t(PaletteCount(handle)); }

// The whole file of a validated buffer, as long as its header says.
std::span<const std::uint8_t> FileOf(const void* handle) { return {Bytes(handle), HeaderField32(handle, 16)}; }

std::size_t RecordsPerFrame(Kind kind) { return kind == Kind::World ? FaceCount : 1; }

// Checks an image's row table and runs inside its data.
bool ValidateImage(std::span<const std::uint8_t> data, int width, int height, Encoding encoding,
                   std::uint32_t paletteCount)
{
    const std::size_t rowTable = 4 * std::size_t(height);
    // The table must fit before any row offset is read from it.
    if (data.size() < rowTable)
        return false;
    const std::size_t pixelSize = encoding == Encoding::Direct ? 4 : 1;
    ByteReader in(data);
    for (int row = 0; row < height; ++row) {
        in.Seek(4 * std::size_t(row));
        const std::size_t at = in.U32();
        // Row offsets count from the start of the image's data. One below the table's end would
        // read the table itself as runs: with 10 rows the smallest allowed offset is 40.
        if (at < rowTable || !in.Seek(at))
            return false;
        const std::uint16_t spans = in.U16();
        // The column reached so far. A skip counts from the end of the run before, so runs cannot
        // overlap: skip 3, count 5, skip 2, count 4 end at column 14.
        long x = 0;
        for (std::uint16_t s = 0; s < spans; ++s) {
            const std::uint16_t skip = in.U16();
            const std::uint16_t count = in.U16();
            if (in.Failed())
                return false;
            x += skip;
            // Dividing what is left by the pixel size settles whether the run fits before any of
            // it is taken. An empty run is refused too.
            if (count == 0 || x + count > width || in.Left() / pixelSize < count)
                return false;
            const std::span<const std::uint8_t> pixels = in.Bytes(count * pixelSize);
            for (std::size_t i = 0; i < pixels.size(); i += pixelSize) {
                // An index must name an entry the palette really has, so that a lookup by it stays
                // inside the palette.
                if (encoding == Encoding::Indexed ? pixels[i] >= paletteCount : pixels[i + 3] > MaxOpacity)
                    return false;
            }
            x += count;
        }
        // A row of no runs never enters the loop, so a failed read of the run count is caught
        // here.
        if (in.Failed())
            return false;
    }
    return true;
}

bool ValidateRecord(std::span<const std::uint8_t> file, std::span<const std::uint8_t> record, Kind kind, int faceSize)
{
    ByteReader in(record);
    const int x = in.I16();
    const int y = in.I16();
    const int width = in.U16();
    const int height = in.U16();
    const std::uint32_t offset = in.U32();
    const std::uint32_t size = in.U32();
    const std::uint8_t encoding = in.U8();
    if (in.Failed() || encoding > std::uint8_t(Encoding::Direct))
        return false;
    if (width == 0 || height == 0) {
        // Only a sprite world's face may lack a part.
        return kind == Kind::World && size == 0;
    }
    if (kind == Kind::World && (x < 0 || y < 0 || x + width > faceSize || y + height > faceSize))
        return false;
    // Compared by subtraction because offset + size could wrap in 32 bits: 0xFFFFFFF0 + 0x20 would
    // come out as 0x10 and seem to fit.
    if (offset > file.size() || size > file.size() - offset)
        return false;
    return ValidateImage(file.subspan(offset, size), width, height, Encoding(encoding), PaletteCount(file.data()));
}

} // namespace

bool Validate(std::span<const std::uint8_t> bytes, Kind kind)
{
    ByteReader in(bytes);
    const std::span<const std::uint8_t> magic = in.Bytes(4);
    const std::uint16_t version = in.U16();
    const int faceSize = in.U16();
    const std::uint32_t frames = in.U32();
    const std::uint32_t paletteCount = in.U32();
    const std::uint32_t fileSize = in.U32();
    // The fields read above end at byte 20, but the header is 24 bytes long, so its size needs a
    // check of its own.
    if (in.Failed() || bytes.size() < HeaderSize)
        return false;
    if (std::memcmp(magic.data(), kind == Kind::World ? WorldMagic : SpriteMagic, 4) != 0 || version != Version)
        return false;
    if (frames == 0 || frames > MaxFrames || paletteCount > MaxPalette || fileSize < HeaderSize ||
        fileSize > bytes.size())
        return false;
    if (kind == Kind::World && faceSize == 0)
        return false;
    // Bytes after the size the header states are left out, so no offset can reach into them.
    const std::span<const std::uint8_t> whole = bytes.first(fileSize);
    const std::size_t records = std::size_t(frames) * RecordsPerFrame(kind);
    const std::size_t tableOffset = TableOffset(bytes.data());
    // A division again, to learn whether the records fit without adding up a table end first. It
    // also keeps the palette loop below inside the file.
    if (tableOffset > fileSize || (fileSize - tableOffset) / RecordSize < records)
        return false;
    for (std::size_t i = 0; i < paletteCount; ++i) {
        if (whole[HeaderSize + 4 * i + 3] > MaxOpacity)
            return false;
    }
    for (std::size_t r = 0; r < records; ++r) {
        if (!ValidateRecord(whole, whole.subspan(tableOffset + r * RecordSize, RecordSize), kind, faceSize))
            return false;
    }
    return true;
}

bool IsKind(const void* handle, Kind kind)
{
    return handle && std::memcmp(handle, kind == Kind::World ? WorldMagic : SpriteMagic, 4) == 0;
}

std::uint32_t FrameCount(const void* handle) { return HeaderField32(handle, 8); }

int FaceSize(const void* handle)
{
    ByteReader header(handle, HeaderSize);
    header.Seek(6);
    return header.U16();
}

TextureLayout GetTextureLayout(const void* handle) { return TextureLayout(Bytes(handle)[20]); }

void SetTextureLayout(void* handle, TextureLayout layout)
{
    static_cast<std::uint8_t*>(handle)[20] = std::uint8_t(layout);
}

std::uint8_t* RecordAt(const void* handle, std::uint32_t record)
{
    auto* file = const_cast<std::uint8_t*>(Bytes(handle));
    // The record number is not checked against the frame count. In a world without a palette,
    // record 7 is face 1 of frame 1 and lies at 24 + 7 * 20 = 164.
    return file + TableOffset(file) + std::size_t(record) * RecordSize;
}

Image ImageAt(const void* handle, std::uint32_t record)
{
    const std::span<const std::uint8_t> file = FileOf(handle);
    ByteReader in(file);
    in.Seek(TableOffset(handle) + std::size_t(record) * RecordSize);
    Image image;
    image.x = in.I16();
    image.y = in.I16();
    image.width = in.U16();
    image.height = in.U16();
    const std::uint32_t offset = in.U32();
    const std::uint32_t size = in.U32();
    image.encoding = Encoding(in.U8());
    // An empty part of a world's face has no data to point at.
    if (offset <= file.size() && size <= file.size() - offset)
        image.data = file.subspan(offset, size);
    // Set for direct images too. With a palette count of 0 this is already the start of the record
    // table, so only an indexed image may look colours up here.
    image.palette = file.data() + HeaderSize;
    return image;
}

} // namespace Spr
