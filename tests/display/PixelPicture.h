#pragma once

// Pictures of small surfaces for pixel tests: one text row a pixel row.

#include "platform/win32/Types.h"

#include <cstdio>
#include <initializer_list>
#include <string>

// The rows given, each ended by a newline.
inline std::string Rows(std::initializer_list<const char*> rows)
{
    std::string out;
    for (const char* row : rows)
        out += std::string(row) + '\n';
    return out;
}

// Each pixel's low byte in hex, separated by blanks; ".." for the value blank.
template <class Get>
std::string HexPicture(DWORD width, DWORD height, DWORD blank, Get&& get)
{
    std::string out;
    for (DWORD y = 0; y < height; ++y) {
        for (DWORD x = 0; x < width; ++x) {
            const DWORD v = get(x, y);
            char cell[4];
            std::snprintf(cell, sizeof cell, "%02X", v & 0xFF);
            out += x == 0 ? "" : " ";
            out += v == blank ? ".." : cell;
        }
        out += '\n';
    }
    return out;
}
