#pragma once

// Row converters between the display's 16-, 24- and 32-bit layouts, for decoded pictures on
// their way to textures and screens (pictures, movies, panorama faces, frame captures).
//
// Every converter takes the source pixels, the destination pixels, the width in pixels, the
// height in rows and the destination pitch in pixels. Source rows follow each other without
// gaps; destination rows are the pitch apart. The copies flip: given a negative pitch they
// write the rows bottom-up, the first source row at row |pitch| x (height - 1). The others
// need a positive pitch and write nothing for a negative one.
//
// Where the destination keeps fewer bits, an ordered 4 x 4 dither is added first: the table
// row is the number of rows still to convert (the current one included) modulo 4, the
// column the pixel's position modulo 4 (modulo 2 for 24 to 5-6-5); each 8-bit channel gets
// its offset added with saturation at 255, then 3 taken off with saturation at 0, and keeps
// its top bits. Any width converts every pixel of the row.
//
// The source-pitch forms read source rows sourcePitch pixels apart (a positive pitch), for
// a locked surface whose rows are wider than its picture; the forms above are the case
// where the source pitch is the width.

#include "platform/win32/Types.h"

// 32-bit to 32-bit, the alpha byte set to 0xFF; flips.
void BlitRows32To32(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// 16-bit to 16-bit; flips.
void BlitRows16(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// 32-bit (blue, green, red, unused bytes) to x1r5g5b5, dithered.
void BlitRows32To555Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// 32-bit to r5g6b5, dithered.
void BlitRows32To565Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// r5g6b5 to 32-bit, each channel at the top of its byte with zeros below, alpha 0.
void BlitRows16To32(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// 24-bit (blue, green, red bytes) to 32-bit, alpha 0xFF; flips.
void BlitRows24To32(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// 24-bit to x1r5g5b5, dithered.
void BlitRows24To555Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);
// 24-bit to r5g6b5, dithered with the first two columns of the table only.
void BlitRows24To565Dither(const void* source, void* destination, DWORD width, DWORD height, LONG pitch);

// The source-pitch forms of the converters a 16-bit colour image is copied through.
void BlitRows16Pitched(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height, LONG pitch);
void BlitRows32To565DitherPitched(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height,
                                  LONG pitch);
void BlitRows16To32Pitched(const void* source, LONG sourcePitch, void* destination, DWORD width, DWORD height,
                           LONG pitch);
