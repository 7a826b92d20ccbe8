#pragma once

// Reads the fields of a command's argument text against its template, as the page viewer's
// scripts write them: "NAME=%s X=%d". Literal text must match exactly (the keys are upper
// case), a blank of the template matches any run of blanks (none too), "%s" reads one word
// up to the next blank, "%d" a signed and "%u" an unsigned decimal number; a conversion
// skips the blanks before it. Reading stops at the first part that does not match, and every
// field not read keeps the value its caller gave it.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

class CCommandScanner {
public:
    // One field a conversion of the template writes, in the template's order.
    using Field = std::variant<std::string*, std::int32_t*, std::uint32_t*>;

    // The number of fields read. A conversion whose field is missing or of another type ends
    // the reading, as a mismatch does.
    static int Scan(std::string_view text, std::string_view format, std::span<const Field> fields);
    static int Scan(std::string_view text, std::string_view format, std::initializer_list<Field> fields)
    {
        return Scan(text, format, std::span<const Field>(fields.begin(), fields.size()));
    }

private:
    // Each reads at position, moving it past what it read; false, moving nothing, when the
    // text does not hold what the conversion wants.
    static bool ReadWord(std::string_view text, std::size_t& position, std::string& word);
    static bool ReadSigned(std::string_view text, std::size_t& position, std::int32_t& value);
    static bool ReadUnsigned(std::string_view text, std::size_t& position, std::uint32_t& value);
    // An optional sign and digits after blanks; false, moving nothing, without a digit.
    static bool ReadNumber(std::string_view text, std::size_t& position, bool& negative, std::uint64_t& magnitude);
    // The magnitude of the digits at position, saturated; false without a digit.
    static bool ReadDigits(std::string_view text, std::size_t& position, std::uint64_t& magnitude);
    static bool ReadField(char conversion, std::string_view text, std::size_t& position, const Field& field);
};
