/*
 * Splits a markup string into plain text and link records with a small state machine.
 * ReadLinkMarkup cuts the input into characters and hands each to Reader::Take, which sets the
 * error and returns false to end the loop. For example, "go @12[here] now" gives the text "go here
 * now" and one active link with card 12, start 3 and length 4.
 */
#include "ui/widgets/LinkMarkup.h"

#include "platform/win32/MbCodePage.h"

#include <cstring>
#include <limits>

namespace {

// Where the reader stands: in plain text, between a link's start and its "[" (the card
// index), or between its brackets.
enum class Place { Text, Card, Brackets };

class Reader {
public:
    explicit Reader(LinkMarkup& out) : m_out(out) {}

    // One character of count bytes at p; false when the markup cannot be read further.
    bool Take(const char* p, std::size_t count)
    {
        // This test has to come before the switch, which looks at one byte only and would lose the
        // second.
        if (count == 2) {
            Keep(p, count);
            return true;
        }
        const char c = *p;
        switch (m_place) {
        case Place::Text:
            return InText(p);
        case Place::Card:
            return InCard(p);
        case Place::Brackets:
            if (c == ']') {
                m_out.links.push_back(m_link);
                m_place = Place::Text;
            } else if (c != '@' && c != '_' && c != '[') {
                Keep(p, 1);
            }
            return true;
        }
        return true;
    }

private:
    bool InText(const char* p)
    {
        const char c = *p;
        if (c == '@' || c == '_') {
            // The start is the plain text's present size, a byte offset; the card stays 0 until
            // "[" is met.
            m_link = LinkMarkupLink{0, m_out.text.size(), 0, c == '@'};
            m_digits = 0;
            m_value = 0;
            m_place = Place::Card;
        } else if (c != '[' && c != ']') {
            Keep(p, 1);
        }
        return true;
    }

    bool InCard(const char* p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            // Leading zeros count as digits too, so a card written with sixteen digits fails even
            // when its value is small.
            if (++m_digits > LinkMarkupMaxDigits) {
                m_out.error = LinkMarkup::TooManyDigits;
                return false;
            }
            // Fifteen digits stay far below the 64-bit limit.
            m_value = m_value * 10 + static_cast<std::uint64_t>(c - '0');
            return true;
        }
        if (c == '[') {
            // Without digits the value is still 0, so "@[x]" links to card 0. 2147483647 passes
            // and 2147483648 does not.
            if (m_value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
                m_out.error = LinkMarkup::CardTooLarge;
                return false;
            }
            m_link.card = static_cast<std::int32_t>(m_value);
            m_place = Place::Brackets;
            return true;
        }
        if (c != '@' && c != '_' && c != ']')
            Keep(p, 1);
        return true;
    }

    // Into the plain text, and into the open link's length between its brackets.
    void Keep(const char* p, std::size_t count)
    {
        m_out.text.append(p, count);
        if (m_place == Place::Brackets)
            m_link.length += count;
    }

    LinkMarkup& m_out;
    Place m_place = Place::Text;
    LinkMarkupLink m_link;
    int m_digits = 0;
    std::uint64_t m_value = 0;
};

} // namespace

LinkMarkup ReadLinkMarkup(const char* markup, int codePage)
{
    LinkMarkup out;
    if (markup == nullptr)
        return out;
    const std::size_t size = std::strlen(markup);
    // Characters are kept or dropped but never added, so the plain text cannot outgrow this one
    // reservation.
    out.text.reserve(size);
    Reader reader(out);
    for (std::size_t i = 0; i < size;) {
        const bool pair = MbIsLeadByte(codePage, static_cast<unsigned char>(markup[i])) && i + 1 < size;
        const std::size_t count = pair ? 2 : 1;
        if (!reader.Take(markup + i, count))
            break;
        i += count;
    }
    return out;
}
