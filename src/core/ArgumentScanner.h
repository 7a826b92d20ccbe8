#pragma once

#include "foundation/CaseFold.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Reads an argument text field by field as a formatted scan reads "%s" and "%d": a word is
// the run of non-blank characters after the blanks, a number an optional sign and decimal
// digits after the blanks, ending at the first other character. Scripts' command words read
// their arguments with it.
class CArgumentScanner {
public:
    explicit CArgumentScanner(std::string_view text) : m_text(text) {}

    // A missing word reads as the empty one.
    std::string Word()
    {
        SkipBlanks();
        std::size_t end = m_at;
        while (end < m_text.size() && !IsBlank(m_text[end]))
            ++end;
        std::string word(m_text.substr(m_at, end - m_at));
        m_at = end;
        return word;
    }

    // False when no decimal integer of 32 bits follows.
    bool Number(std::int32_t& value)
    {
        SkipBlanks();
        std::size_t at = m_at;
        bool negative = false;
        if (at < m_text.size() && (m_text[at] == '+' || m_text[at] == '-'))
            negative = m_text[at++] == '-';
        const char* digits = m_text.data() + at;
        const char* end = m_text.data() + m_text.size();
        std::uint32_t magnitude = 0;
        const auto [stop, error] = std::from_chars(digits, end, magnitude);
        if (error != std::errc() || magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu))
            return false;
        value = negative ? static_cast<std::int32_t>(0u - magnitude) : static_cast<std::int32_t>(magnitude);
        m_at = static_cast<std::size_t>(stop - m_text.data());
        return true;
    }

    // Skips the blanks, then takes the literal text; false, taking nothing, when another
    // text follows.
    bool Literal(std::string_view literal)
    {
        SkipBlanks();
        if (m_text.substr(m_at, literal.size()) != literal)
            return false;
        m_at += literal.size();
        return true;
    }

private:
    static bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    void SkipBlanks()
    {
        while (m_at < m_text.size() && IsBlank(m_text[m_at]))
            ++m_at;
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// One row of a vocabulary of command words: the word as written and what it stands for.
template <typename Word>
struct CCommandWord {
    std::string_view text;
    Word word;
};

// What the command stands for, compared in any capitals; none when no row has it.
template <typename Word, std::size_t Count>
Word FindCommandWord(const CCommandWord<Word> (&words)[Count], std::string_view command, Word none)
{
    for (const CCommandWord<Word>& entry : words)
        if (entry.text.size() == command.size() && CaseFold::Equal(entry.text, command))
            return entry.word;
    return none;
}
