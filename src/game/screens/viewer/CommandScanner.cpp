/*
 * Matches an argument text against a template, much as sscanf does. Scan walks the template once
 * and hands each conversion to ReadField, which chooses a reader by the letter and by the pointer
 * type the field holds. The readers pass one text position along by reference: ReadWord,
 * ReadNumber and ReadDigits advance a copy and write it back on success, so a failed conversion
 * consumes nothing. No state is kept between calls.
 */
#include "game/screens/viewer/CommandScanner.h"

#include <limits>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

void SkipBlanks(std::string_view text, std::size_t& position)
{
    while (position < text.size() && IsBlank(text[position]))
        ++position;
}

// Past this the magnitude stops growing: every 32-bit result is already decided.
constexpr std::uint64_t MagnitudeCap = std::uint64_t{1} << 40;

} // namespace

bool CCommandScanner::ReadDigits(std::string_view text, std::size_t& position, std::uint64_t& magnitude)
{
    std::size_t at = position;
    magnitude = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Digits past the cap are still consumed, so the whole number is skipped, but they no
        // longer count. The last step taken stays below 10 times 2^40 plus 10, far from
        // overflowing 64 bits or the signed conversion in ReadSigned.
        if (magnitude < MagnitudeCap)
            magnitude = magnitude * 10 + std::uint64_t(text[at] - '0');
        ++at;
    }
    if (at == position)
        return false;
    position = at;
    return true;
}

bool CCommandScanner::ReadWord(std::string_view text, std::size_t& position, std::string& word)
{
    std::size_t at = position;
    SkipBlanks(text, at);
    const std::size_t start = at;
    // A word ends only at a blank, so literal text that follows "%s" directly in a template would
    // be swallowed by the word.
    while (at < text.size() && !IsBlank(text[at]))
        ++at;
    if (at == start)
        return false;
    word.assign(text.substr(start, at - start));
    position = at;
    return true;
}

bool CCommandScanner::ReadNumber(std::string_view text, std::size_t& position, bool& negative, std::uint64_t& magnitude)
{
    std::size_t at = position;
    SkipBlanks(text, at);
    // The sign must touch the digits: "-5" is read, while "- 5" fails in ReadDigits with the
    // caller's position unmoved.
    negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        ++at;
    if (!ReadDigits(text, at, magnitude))
        return false;
    position = at;
    return true;
}

bool CCommandScanner::ReadSigned(std::string_view text, std::size_t& position, std::int32_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ReadNumber(text, position, negative, magnitude))
        return false;
    // Out of range, the number saturates as strtol's does.
    const std::int64_t signedValue = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
    constexpr std::int64_t Lowest = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t Highest = std::numeric_limits<std::int32_t>::max();
    // For example, "-3000000000" gives -2147483648 and "3000000000" gives 2147483647.
    value = std::int32_t(signedValue < Lowest ? Lowest : signedValue > Highest ? Highest : signedValue);
    return true;
}

bool CCommandScanner::ReadUnsigned(std::string_view text, std::size_t& position, std::uint32_t& value)
{
    bool negative = false;
    std::uint64_t magnitude = 0;
    if (!ReadNumber(text, position, negative, magnitude))
        return false;
    // A sign is taken as strtoul takes it: a negative number wraps round.
    constexpr std::uint64_t Highest = std::numeric_limits<std::uint32_t>::max();
    const std::uint32_t clamped = std::uint32_t(magnitude > Highest ? Highest : magnitude);
    // "-1" gives 4294967295. A magnitude beyond 32 bits is clamped and not negated, so
    // "-5000000000" gives 4294967295 as well.
    value = negative && magnitude <= Highest ? 0u - clamped : clamped;
    return true;
}

bool CCommandScanner::ReadField(char conversion, std::string_view text, std::size_t& position, const Field& field)
{
    // The letter and the field's type must agree; get_if gives null otherwise, and control falls
    // through to the final false.
    if (conversion == 's')
        if (auto* const* word = std::get_if<std::string*>(&field))
            return ReadWord(text, position, **word);
    if (conversion == 'd')
        if (auto* const* number = std::get_if<std::int32_t*>(&field))
            return ReadSigned(text, position, **number);
    if (conversion == 'u')
        if (auto* const* number = std::get_if<std::uint32_t*>(&field))
            return ReadUnsigned(text, position, **number);
    return false;
}

// With "NAME=%s X=%d", the text "NAME=door X=12" returns 2. "NAME=door Y=12" returns 1: the word
// is stored, then 'X' fails against 'Y' and the number keeps its old value.
int CCommandScanner::Scan(std::string_view text, std::string_view format, std::span<const Field> fields)
{
    auto next = fields.begin();
    int read = 0;
    std::size_t position = 0;
    for (std::size_t f = 0; f < format.size(); ++f) {
        const char c = format[f];
        if (IsBlank(c)) {
            SkipBlanks(text, position);
            continue;
        }
        // A lone '%' at the template's end has no conversion letter and is compared as literal
        // text below.
        if (c == '%' && f + 1 < format.size()) {
            if (next == fields.end() || !ReadField(format[++f], text, position, *next))
                return read;
            ++next;
            ++read;
            continue;
        }
        if (position >= text.size() || text[position] != c)
            return read;
        ++position;
    }
    return read;
}
