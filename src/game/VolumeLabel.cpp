#include "game/VolumeLabel.h"

#include <cstdio>

namespace {

constexpr std::string_view Flags = "-+ #0";
// A label holds at most 259 characters, so a wider field can never match one.
constexpr std::size_t MaxWidthDigits = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Appends the conversion that starts after a '%' at pattern[at], moving at past it; false when
// it is not one the pattern may hold.
bool AppendConversion(std::string_view pattern, std::size_t& at, std::uint32_t volume, std::string& label)
{
    std::string format = "%";
    while (at < pattern.size() && Flags.find(pattern[at]) != std::string_view::npos)
        format += pattern[at++];
    std::size_t digits = 0;
    while (at < pattern.size() && IsDigit(pattern[at]) && digits < MaxWidthDigits + 1) {
        format += pattern[at++];
        ++digits;
    }
    if (digits > MaxWidthDigits || at >= pattern.size())
        return false;
    const char conversion = pattern[at++];
    if (conversion != 'd' && conversion != 'i' && conversion != 'u')
        return false;
    format += conversion;
    char text[320];
    const int written = conversion == 'u' ? std::snprintf(text, sizeof text, format.c_str(), volume)
                                          : std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(volume));
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof text)
        return false;
    label.append(text, static_cast<std::size_t>(written));
    return true;
}

} // namespace

bool FormatVolumeLabel(std::string_view pattern, std::uint32_t volume, std::string& label)
{
    label.clear();
    bool converted = false;
    for (std::size_t at = 0; at < pattern.size();) {
        const char c = pattern[at++];
        if (c != '%') {
            label += c;
            continue;
        }
        if (at < pattern.size() && pattern[at] == '%') {
            label += '%';
            ++at;
            continue;
        }
        if (converted || !AppendConversion(pattern, at, volume, label)) {
            label.clear();
            return false;
        }
        converted = true;
    }
    return true;
}
