#include "foundation/CaseFold.h"

#include "platform/win32/MbCodePage.h"

#include <array>
#include <cstdint>

namespace CaseFold {
namespace {

struct Tables {
    std::array<std::uint8_t, 256> upper{};
    std::array<std::uint8_t, 256> lower{};
};

constexpr void Pair(Tables& t, int upperByte, int lowerByte)
{
    t.upper[lowerByte] = static_cast<std::uint8_t>(upperByte);
    t.lower[upperByte] = static_cast<std::uint8_t>(lowerByte);
}

constexpr Tables BuildTables()
{
    Tables t;
    for (int i = 0; i < 256; ++i) {
        t.upper[i] = static_cast<std::uint8_t>(i);
        t.lower[i] = static_cast<std::uint8_t>(i);
    }
    for (int c = 'A'; c <= 'Z'; ++c)
        Pair(t, c, c + 0x20);
    // Windows-1252: S, OE and Z with caron and Y with diaeresis sit outside the Latin-1 block.
    Pair(t, 0x8A, 0x9A);
    Pair(t, 0x8C, 0x9C);
    Pair(t, 0x8E, 0x9E);
    Pair(t, 0x9F, 0xFF);
    // Latin-1 letters; 0xD7 and 0xF7 are the multiplication and division signs.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7)
            Pair(t, c, c + 0x20);
    }
    return t;
}

constexpr Tables FoldTables = BuildTables();

std::uint8_t Lower(char c) { return FoldTables.lower[static_cast<std::uint8_t>(c)]; }

} // namespace

char ToUpper(char c) { return static_cast<char>(FoldTables.upper[static_cast<std::uint8_t>(c)]); }

char ToLower(char c) { return static_cast<char>(Lower(c)); }

int Compare(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const int codePage = MbGetCodePage();
    bool trail = false;
    for (std::size_t i = 0; i < n; ++i) {
        // The bytes of a double-byte character are not letters: they compare as they are. Up
        // to here both texts hold the same characters, so their lead bytes fall together.
        const bool lead = !trail && MbIsLeadByte(codePage, static_cast<unsigned char>(a[i]));
        const int d =
            trail || lead ? int(std::uint8_t(a[i])) - int(std::uint8_t(b[i])) : int(Lower(a[i])) - int(Lower(b[i]));
        if (d != 0)
            return d;
        trail = lead;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool Equal(std::string_view a, std::string_view b) { return a.size() == b.size() && Compare(a, b) == 0; }

} // namespace CaseFold
