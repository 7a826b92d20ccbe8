#pragma once

// Multibyte texts of the Windows code pages the game ships in: character walking that never
// splits a double-byte character, and conversion to Unicode for glyph lookup. The code page
// and its lead bytes live with the files layer (MbCodePage.h), which needs them for paths.

#include "platform/win32/MbCodePage.h"

#include <cstddef>
#include <string>
#include <string_view>

// The character after the one at p; a lead byte takes its trail byte unless that is the
// terminator, so a walk never steps over the end of a string.
const char* MbNext(const char* p);
// The first byte of the character that ends just before p, or null when p is at start.
const char* MbPrev(const char* start, const char* p);
// The number of characters in the first byteCount bytes (a lead byte cut off at the end
// counts as one character).
int MbCharCount(const char* text, std::size_t byteCount);
// The number of bytes of the first charCount characters, stopping at the terminator.
std::size_t MbByteCount(const char* text, std::size_t charCount);
// The length of a terminated string in characters.
int MbLength(const char* text);

// The Unicode character of one character code (a byte, or lead * 256 + trail) of the code
// page; 0 when the code page has no such character.
char32_t MbCodeToUnicode(int codePage, unsigned code);
// Converts a byte string character by character; a character without a Unicode value
// becomes U+FFFD, so the result holds one entry per character of the text.
std::u32string MbToUnicode(int codePage, std::string_view text);

// The code page that GDI uses for a character set (ANSI and unknown sets: 1252).
int CharSetToCodePage(unsigned charSet);
// The character set of a code page (DEFAULT_CHARSET resolves through it).
unsigned CodePageToCharSet(int codePage);
