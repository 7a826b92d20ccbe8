#pragma once

// The markup of hyperlink texts: "@" (an active link) or "_" (an inactive one), the card
// index in decimal, then the link's text between "[" and "]". The reader turns a markup text
// into the plain text it shows and the links it holds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One complete link: its card index, its first byte in the plain text and its length in
// bytes.
struct LinkMarkupLink {
    std::int32_t card = 0;
    std::size_t start = 0;
    std::size_t length = 0;
    bool active = true;
};

struct LinkMarkup {
    // Why a markup text cannot be read.
    enum Error {
        NoError,
        TooManyDigits, // a sixteenth digit in one card index
        CardTooLarge,  // a card index above the largest signed 32-bit value
    };

    std::string text;
    std::vector<LinkMarkupLink> links; // in the order of their starts
    Error error = NoError;
};

// The card index takes at most this many digits.
inline constexpr int LinkMarkupMaxDigits = 15;

// Reads the markup one character at a time: one byte, or a lead byte of the code page with
// the byte after it (a trail byte is never markup; a lead byte that ends the text is one
// character). A link that the text ends before its "]" is not recorded; "[" and "]" outside
// a link are dropped, and so are "@" and "_" inside one. On an error the text and links read
// so far are kept. Throws std::bad_alloc when the plain text cannot grow.
LinkMarkup ReadLinkMarkup(const char* markup, int codePage);
