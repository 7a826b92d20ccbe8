#pragma once

// The part of GDI and user32 that printing draws with: brushes, rectangles, formatted text,
// device-independent bitmaps and the copies between contexts. Values and record layouts follow
// the documented Win32 ones. Contexts with pixels are surface DCs, printer DCs during a page and
// memory DCs with a DIB section selected; the rest measure and draw nothing.

#include "platform/gdi/Gdi.h"

// DrawTextA formats.
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_CALCRECT = 0x0400;

// Raster operations and DIB usages.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight; // positive: bottom-up rows; negative: top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

HBRUSH CreateSolidBrush(COLORREF color);
// Fills right and bottom exclusive; FrameRect draws a one-pixel border inside the rectangle.
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Single lines (DT_SINGLELINE) or lines broken at blanks and line ends (DT_WORDBREAK) in the
// selected font's code page; DT_CALCRECT only measures, setting right and bottom. The height of
// the text drawn, 0 on failure.
int DrawTextA(HDC dc, LPCSTR text, int byteCount, RECT* rect, UINT format);

// BI_RGB sections of 16 (5-5-5), 24 or 32 bits (40-byte header, rows padded to 4 bytes); bits
// receives the first byte of the stored rows.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset);
// Copies rows of the caller's layout (info) into the section, starting at the bottom row for a
// bottom-up layout; the rows copied, 0 on failure.
int SetDIBits(HDC dc, HBITMAP bitmap, UINT firstRow, UINT rows, const void* bits, const BITMAPINFO* info, UINT usage);
// Nearest-pixel copies with SRCCOPY only.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop);
// The rows copied, or GDI_ERROR.
int StretchDIBits(HDC dst, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// The device context of a window holds a copy of the frame presented last to it (the win32
// layer's PresentedFrame.h); null when none was presented. Releasing it makes what was drawn
// the window's frame.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
