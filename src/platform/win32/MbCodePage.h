#pragma once

// The run time's process-wide multibyte code page and its lead bytes. The files layer reads
// them too: in a double-byte code page the byte after a lead byte is a trail byte, never a
// path separator, even when it is 0x5C.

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
