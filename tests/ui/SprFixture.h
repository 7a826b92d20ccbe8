#pragma once

// Sprite files for the widget tests, written by the project's sprite writer: images of known
// sizes, colours and offsets.

#include "WidgetCore.h"

#include "sprconv/SpriteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr std::uint32_t SprRed = 0xFFFF0000;
constexpr std::uint32_t SprGreen = 0xFF00FF00;
constexpr std::uint32_t SprBlue = 0xFF0000FF;

// A picture of one colour.
inline SprConv::Picture FlatPicture(int width, int height, std::uint32_t colour)
{
    return {width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), colour)};
}

// An image of one colour drawn at its offset from the widget's position.
inline SprConv::SpriteFrame FlatImage(int width, int height, std::uint32_t colour, int offsetX = 0, int offsetY = 0)
{
    return {FlatPicture(width, height, colour), offsetX, offsetY};
}

// Stores a sprite file of the images under its engine name.
inline void StoreSprite(const WidgetCore& folder, const std::string& name,
                        const std::vector<SprConv::SpriteFrame>& images)
{
    folder.Store(name, SprConv::BuildSprite(images));
}

// Four images of 16 x 8 pixels, each in its own colour.
inline std::vector<SprConv::SpriteFrame> FourImages()
{
    return {FlatImage(16, 8, SprRed), FlatImage(16, 8, SprGreen), FlatImage(16, 8, SprBlue),
            FlatImage(16, 8, 0xFFFFFFFF)};
}
