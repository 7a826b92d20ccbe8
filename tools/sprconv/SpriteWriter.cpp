/*
 * Encodes sprite frames or world faces as one binary file. BuildSprite and BuildWorld flatten
 * their frames into a list of entries, and Build writes the header, the shared palette if there is
 * one, a table of records, and the image data. Sizes and offsets known only later are first
 * written as zeros and patched. EncodeImage stores only the visible pixels, as spans.
 */
#include "sprconv/SpriteWriter.h"

#include "base/ByteWriter.h"

#include <map>
#include <stdexcept>

namespace SprConv {

namespace {

constexpr std::size_t HeaderSize = 24;
// Four 16-bit values for position and size, two 32-bit ones for the data's offset and length, then
// the format byte at 16; the last three bytes stay 0.
constexpr std::size_t RecordSize = 20;

// A pixel as stored: blue, green, red, opacity 0..31 (0 = transparent).
std::uint32_t Stored(std::uint32_t argb)
{
    // Rounds to the nearest of 32 steps: 255 gives 31 and 128 gives 16, while an alpha of 4 or
    // less gives 0 and so counts as transparent.
    const std::uint32_t opacity = ((argb >> 24) * 31 + 127) / 255;
    return (argb & 0xFFFFFF) | opacity << 24;
}

using Palette = std::map<std::uint32_t, std::uint8_t>;

// The palette of every visible pixel, or nothing when there are more than 256.
std::optional<Palette> MakePalette(const std::vector<const Picture*>& pictures)
{
    Palette palette;
    for (const Picture* picture : pictures) {
        for (std::uint32_t argb : picture->pixels) {
            // Colours are compared after the opacity is reduced, so pixels that differ only within
            // one step share an entry.
            const std::uint32_t stored = Stored(argb);
            if ((stored >> 24) == 0 || palette.count(stored))
                continue;
            if (palette.size() == 256)
                return std::nullopt;
            // The size before the insertion is the index, so colours are numbered 0 to 255 in the
            // order they first appear.
            palette.emplace(stored, std::uint8_t(palette.size()));
        }
    }
    return palette;
}

void PutPixel(ByteWriter& out, std::uint32_t stored, const Palette* palette)
{
    if (palette) {
        // at finds each visible colour, because the palette was made from these same pictures.
        out.U8(palette->at(stored));
        return;
    }
    out.U32(stored);
}

// Row table, then per row the spans of visible pixels.
std::vector<std::uint8_t> EncodeImage(const Picture& picture, const Palette* palette)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    // Room for one 32-bit offset a row, each counted from the start of this image's data.
    out.Zeros(4 * std::size_t(picture.height));
    for (int row = 0; row < picture.height; ++row) {
        out.PatchU32(4 * std::size_t(row), std::uint32_t(out.Position()));
        const std::uint32_t* line = picture.pixels.data() + std::size_t(row) * picture.width;
        const std::size_t countAt = out.Position();
        // The number of spans isn't known until the row is done, so it is patched below. A row
        // with nothing visible keeps just this 0.
        out.U16(0);
        int spans = 0;
        int end = 0;
        for (int x = 0; x < picture.width;) {
            if ((Stored(line[x]) >> 24) == 0) {
                ++x;
                continue;
            }
            int stop = x;
            while (stop < picture.width && (Stored(line[stop]) >> 24) != 0)
                ++stop;
            // The gap is counted from the end of the previous span: pixels 2 to 4 and 7 visible
            // give the pairs 2, 3 and 2, 1. Transparent pixels after the last span are not stored.
            out.U16(std::uint16_t(x - end));
            out.U16(std::uint16_t(stop - x));
            for (int i = x; i < stop; ++i)
                PutPixel(out, Stored(line[i]), palette);
            ++spans;
            end = x = stop;
        }
        out.PatchU16(countAt, std::uint16_t(spans));
    }
    return bytes;
}

// Borrows its picture from the caller's frames, which must outlive it; null stands for a face
// without a part.
struct Entry {
    const Picture* picture = nullptr;
    int x = 0;
    int y = 0;
};

// Throws unless the sizes fit the 16-bit fields and the pixels fill the whole area, which
// EncodeImage relies on when it steps through the rows.
void CheckPicture(const Picture& picture)
{
    if (picture.width < 0 || picture.height < 0 || picture.width > 65535 || picture.height > 65535 ||
        picture.pixels.size() != std::size_t(picture.width) * picture.height)
        throw std::invalid_argument("picture size does not match its pixels");
}

std::vector<std::uint8_t> Build(const char* magic, int faceSize, std::size_t frames, const std::vector<Entry>& entries)
{
    std::vector<const Picture*> pictures;
    for (const Entry& entry : entries) {
        if (entry.picture) {
            CheckPicture(*entry.picture);
            pictures.push_back(entry.picture);
        }
    }
    // One palette serves all the pictures together; if they need more than 256 colours, each
    // visible pixel is stored as a full 32-bit word instead.
    const std::optional<Palette> palette = MakePalette(pictures);
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.Bytes(magic, 4);
    out.U16(1);
    out.U16(std::uint16_t(faceSize));
    out.U32(std::uint32_t(frames));
    out.U32(palette ? std::uint32_t(palette->size()) : 0);
    const std::size_t fileSizeAt = out.Position();
    out.U32(0); // set at the end
    out.U32(0);
    if (palette) {
        // The map is ordered by colour, but the file lists the colours by index.
        std::vector<std::uint32_t> byIndex(palette->size());
        for (const auto& [stored, index] : *palette)
            byIndex[index] = stored;
        for (std::uint32_t stored : byIndex)
            out.U32(stored);
    }
    const std::size_t table = out.Position();
    out.Zeros(entries.size() * RecordSize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        // The record stays all zeros, so later entries keep their places in the table.
        if (!entry.picture || entry.picture->width == 0 || entry.picture->height == 0)
            continue;
        const std::vector<std::uint8_t> data = EncodeImage(*entry.picture, palette ? &*palette : nullptr);
        // Counted from the start of the file, unlike the row offsets inside the data.
        const std::uint32_t offset = std::uint32_t(out.Position());
        out.Bytes(data);
        const std::size_t at = table + i * RecordSize;
        // A negative coordinate is stored as its 16-bit two's complement: -3 becomes 65533.
        out.PatchU16(at, std::uint16_t(entry.x));
        out.PatchU16(at + 2, std::uint16_t(entry.y));
        out.PatchU16(at + 4, std::uint16_t(entry.picture->width));
        out.PatchU16(at + 6, std::uint16_t(entry.picture->height));
        out.PatchU32(at + 8, offset);
        out.PatchU32(at + 12, std::uint32_t(data.size()));
        // 0 for palette indices, 1 for 32-bit pixels.
        bytes[at + 16] = palette ? 0 : 1;
    }
    out.PatchU32(fileSizeAt, std::uint32_t(out.Position()));
    return bytes;
}

} // namespace

std::vector<std::uint8_t> BuildSprite(const std::vector<SpriteFrame>& frames)
{
    std::vector<Entry> entries;
    for (const SpriteFrame& frame : frames)
        entries.push_back({&frame.picture, frame.offsetX, frame.offsetY});
    return Build("FSPR", 0, frames.size(), entries);
}

std::vector<std::uint8_t> BuildWorld(int faceSize, const std::vector<WorldFrame>& frames)
{
    std::vector<Entry> entries;
    for (const WorldFrame& frame : frames) {
        // A missing face still gets an entry, so a record's place tells its frame and face. The
        // reference matters, as the entry keeps a pointer into the part.
        for (const auto& part : frame.faces)
            entries.push_back(part ? Entry{&part->picture, part->x, part->y} : Entry{});
    }
    return Build("FSPW", faceSize, frames.size(), entries);
}

} // namespace SprConv
