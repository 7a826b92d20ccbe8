#pragma once

// The frame the display last presented, read back from its back buffer as 8-bit RGB (from a
// 16-bit or a 32-bit screen), reduced to a small picture by averaging blocks, compared with
// another within a tolerance, and written to or read from a PNG file.

#include <cstdint>
#include <string>
#include <vector>

struct FramePicture {
    int width = 0;
    int height = 0;
    // Three bytes a pixel, rows from the top.
    std::vector<std::uint8_t> rgb;

    // Empty when the back buffer cannot be read.
    static FramePicture FromBackBuffer();
    // Empty when the file cannot be read.
    static FramePicture ReadPng(const std::string& path);

    bool Empty() const { return rgb.empty(); }
    // The pixel as 0xRRGGBB.
    std::uint32_t At(int x, int y) const;
    // Each pixel the mean of its block of the frame; the size divides the frame's.
    FramePicture Reduced(int reducedWidth, int reducedHeight) const;
    // The largest difference of one channel between the two pictures, or 256 when their
    // sizes differ.
    int Distance(const FramePicture& other) const;
    bool WritePng(const std::string& path) const;
};
