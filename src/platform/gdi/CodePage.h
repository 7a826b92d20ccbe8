#pragma once

// Multibyte texts of the Windows code pages the game ships in: character walking that never
// splits a double-byte character. The code page, its lead bytes and its Unicode table live
// with the files and window layer (MbCodePage.h), which needs them for paths and titles.

#include "platform/win32/MbCodePage.h"

#include <cstddef>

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

// The code page that GDI uses for a character set (ANSI and unknown sets: 1252).
int CharSetToCodePage(unsigned charSet);
// The character set of a code page (DEFAULT_CHARSET resolves through it).
unsigned CodePageToCharSet(int codePage);
