#pragma once

// The run time's process-wide multibyte code page, its lead bytes and its Unicode table. The
// files layer reads them too: in a double-byte code page the byte after a lead byte is a trail
// byte, never a path separator, even when it is 0x5C. The window layer and the text layer
// convert with the one table.

#include <string>
#include <string_view>

// Sets the process's multibyte code page (1252 at start, as the C run time's default).
void MbSetCodePage(int codePage);
// Returns the process's multibyte code page.
int MbGetCodePage();

// True for 932, 936, 949 and 950.
bool MbIsDoubleByteCodePage(int codePage);
// True when b opens a two-byte character in the code page.
bool MbIsLeadByte(int codePage, unsigned char b);
// Same, in the process's code page.
bool MbIsLeadByte(unsigned char b);

// The Unicode character of one character code (a byte, or lead * 256 + trail) of the code
// page; 0 when the code page has no such character.
char32_t MbCodeToUnicode(int codePage, unsigned code);
// Converts a byte string character by character; a character without a Unicode value
// becomes U+FFFD, so the result holds one entry per character of the text.
std::u32string MbToUnicode(int codePage, std::string_view text);
// The same text in UTF-8.
std::string MbToUtf8(int codePage, std::string_view text);
