/*
 * Checks variable names and literals sent as text and turns them into plain C++ values, without a
 * Lua state. ParseName splits at the first dot and puts each half through the identifier test.
 * ParseValue trims the text, then tries nil, a number and a quoted string in that order. A refusal
 * is an empty optional, and no state is kept between calls.
 */
#include "script/LuaDebugLiteral.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace LuaDebugLiteral {

namespace {

constexpr std::array<std::string_view, 21> Keywords = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                                       "for", "function", "if",     "in",   "local",  "nil",   "not",
                                                       "or",  "repeat",   "return", "then", "true",   "until", "while"};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsIdentifier(std::string_view text)
{
    if (text.empty() || !IsLetter(text[0]))
        return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return IsLetter(c) || IsDigit(c); }))
        return false;
    return std::find(Keywords.begin(), Keywords.end(), text) == Keywords.end();
}

std::string_view Trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text is copied because strtod and strtoull need a closing zero, which a string_view does not
// promise. Hexadecimal loses its sign and prefix first and gets the sign back at the end: "-0x1F"
// is read as "1F", 31, and returned as -31.
std::optional<double> ParseNumber(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && digits[0] == '-')
        digits.remove_prefix(1);
    // strtod alone would take "inf", "nan" and hexadecimal floats, which Lua's reader does not.
    if (digits.empty() || !(IsDigit(digits[0]) || digits[0] == '.'))
        return std::nullopt;
    const bool hex = digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    const std::string owned(hex ? digits.substr(2) : text);
    if (hex && (owned.empty() || owned[0] == '-' || owned[0] == '+'))
        return std::nullopt;
    char* end = nullptr;
    const double value =
        hex ? static_cast<double>(std::strtoull(owned.c_str(), &end, 16)) : std::strtod(owned.c_str(), &end);
    // The whole text must be used up: "12abc" stops at the "a" and is refused.
    if (end != owned.c_str() + owned.size() || (hex && owned.find_first_of(".pP") != std::string::npos))
        return std::nullopt;
    // A decimal too large for a double, such as 1e999, comes back from strtod as infinity.
    if (!std::isfinite(value))
        return std::nullopt;
    return hex && text[0] == '-' ? -value : value;
}

std::optional<std::string> ParseQuoted(std::string_view text)
{
    if (text.size() < 2 || (text[0] != '"' && text[0] != '\'') || text.back() != text[0])
        return std::nullopt;
    const char quote = text[0];
    std::string out;
    for (std::size_t i = 1; i + 1 < text.size(); ++i) {
        char c = text[i];
        if (c == quote || c == '\n')
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash right before the closing quote would escape it and leave the string without
        // an end.
        if (++i + 1 >= text.size())
            return std::nullopt;
        c = text[i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'v':
            out += '\v';
            break;
        case '\\':
        case '"':
        case '\'':
            out += c;
            break;
        default: {
            if (!IsDigit(c))
                return std::nullopt;
            int code = 0;
            // Up to three decimal digits make one byte: in "\0651" the digits 065 give "A" and the
            // 1 stays an ordinary character. The loop ends one past the last digit, so the step
            // back lets the outer increment land on the next character.
            for (int n = 0; n < 3 && i + 1 < text.size() && IsDigit(text[i]); ++n, ++i)
                code = code * 10 + (text[i] - '0');
            --i;
            if (code > 255)
                return std::nullopt;
            out += static_cast<char>(code);
        }
        }
    }
    return out;
}

} // namespace

std::optional<Name> ParseName(std::string_view text)
{
    const std::size_t dot = text.find('.');
    const std::string_view global = text.substr(0, dot);
    if (!IsIdentifier(global))
        return std::nullopt;
    if (dot == std::string_view::npos)
        return Name{std::string(global), {}};
    // A second dot stays in the field and fails the identifier test: "a.b.c" is refused, and so is
    // "a." with its empty field.
    const std::string_view field = text.substr(dot + 1);
    if (!IsIdentifier(field))
        return std::nullopt;
    return Name{std::string(global), std::string(field)};
}

std::optional<Value> ParseValue(std::string_view text)
{
    text = Trim(text);
    // A nil literal is a filled optional of kind Nil; only the empty optional means refusal.
    if (text == "nil")
        return Value{};
    if (auto number = ParseNumber(text))
        return Value{Value::Kind::Number, *number, {}};
    if (auto quoted = ParseQuoted(text))
        return Value{Value::Kind::String, 0.0, std::move(*quoted)};
    return std::nullopt;
}

} // namespace LuaDebugLiteral
