#include "sprconv/SpriteWriter.h"

#include <map>
#include <stdexcept>

namespace sprconv {

namespace {

constexpr std::size_t kHeaderSize = 24;
constexpr std::size_t kRecordSize = 20;

void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(std::uint8_t(value));
    out.push_back(std::uint8_t(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Set32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = std::uint8_t(value >> (8 * i));
}

// A pixel as stored: blue, green, red, opacity 0..31 (0 = transparent).
std::uint32_t Stored(std::uint32_t argb)
{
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
            const std::uint32_t stored = Stored(argb);
            if ((stored >> 24) == 0 || palette.count(stored))
                continue;
            if (palette.size() == 256)
                return std::nullopt;
            palette.emplace(stored, std::uint8_t(palette.size()));
        }
    }
    return palette;
}

void PutPixel(std::vector<std::uint8_t>& out, std::uint32_t stored, const Palette* palette)
{
    if (palette) {
        out.push_back(palette->at(stored));
        return;
    }
    Put32(out, stored);
}

// Row table, then per row the spans of visible pixels.
std::vector<std::uint8_t> EncodeImage(const Picture& picture, const Palette* palette)
{
    std::vector<std::uint8_t> out(4 * std::size_t(picture.height));
    for (int row = 0; row < picture.height; ++row) {
        Set32(out, 4 * row, std::uint32_t(out.size()));
        const std::uint32_t* line = picture.pixels.data() + std::size_t(row) * picture.width;
        const std::size_t countAt = out.size();
        Put16(out, 0);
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
            Put16(out, std::uint32_t(x - end));
            Put16(out, std::uint32_t(stop - x));
            for (int i = x; i < stop; ++i)
                PutPixel(out, Stored(line[i]), palette);
            ++spans;
            end = x = stop;
        }
        out[countAt] = std::uint8_t(spans);
        out[countAt + 1] = std::uint8_t(spans >> 8);
    }
    return out;
}

struct Entry {
    const Picture* picture = nullptr;
    int x = 0;
    int y = 0;
};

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
    const std::optional<Palette> palette = MakePalette(pictures);
    std::vector<std::uint8_t> out(magic, magic + 4);
    Put16(out, 1);
    Put16(out, std::uint32_t(faceSize));
    Put32(out, std::uint32_t(frames));
    Put32(out, palette ? std::uint32_t(palette->size()) : 0);
    Put32(out, 0); // file size, set at the end
    Put32(out, 0);
    if (palette) {
        std::vector<std::uint32_t> byIndex(palette->size());
        for (const auto& [stored, index] : *palette)
            byIndex[index] = stored;
        for (std::uint32_t stored : byIndex)
            Put32(out, stored);
    }
    const std::size_t table = out.size();
    out.resize(table + entries.size() * kRecordSize);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        if (!entry.picture || entry.picture->width == 0 || entry.picture->height == 0)
            continue;
        const std::vector<std::uint8_t> data = EncodeImage(*entry.picture, palette ? &*palette : nullptr);
        const std::uint32_t offset = std::uint32_t(out.size());
        out.insert(out.end(), data.begin(), data.end());
        std::uint8_t* record = out.data() + table + i * kRecordSize;
        const std::uint32_t fields[] = {std::uint32_t(entry.x) & 0xFFFF, std::uint32_t(entry.y) & 0xFFFF,
                                        std::uint32_t(entry.picture->width), std::uint32_t(entry.picture->height)};
        for (int f = 0; f < 4; ++f) {
            record[2 * f] = std::uint8_t(fields[f]);
            record[2 * f + 1] = std::uint8_t(fields[f] >> 8);
        }
        const std::size_t at = table + i * kRecordSize;
        Set32(out, at + 8, offset);
        Set32(out, at + 12, std::uint32_t(data.size()));
        out[at + 16] = palette ? 0 : 1;
    }
    Set32(out, 16, std::uint32_t(out.size()));
    return out;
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
        for (const auto& part : frame.faces)
            entries.push_back(part ? Entry{&part->picture, part->x, part->y} : Entry{});
    }
    return Build("FSPW", faceSize, frames.size(), entries);
}

} // namespace sprconv
