#pragma once

// What the list box's tests share: the sprite files of its set-up, written by sprconv into a
// widget core's data folder (the scroll bar's arrows of 22 x 22 pixels and thumb of 22 x 30,
// each with its three looks, and a list background of 300 x 150, solid colours all, drawn
// from their top-left corners), and an interface script that hears the actions' values.

#include "WidgetCore.h"

#include "sprconv/SpriteWriter.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace ScrollSprites {

constexpr int ArrowSide = 22;
constexpr int ThumbWidth = 22;
constexpr int ThumbHeight = 30;
constexpr int BackgroundWidth = 300;
constexpr int BackgroundHeight = 150;

// The looks at rest, under the mouse and pressed.
constexpr std::uint32_t UpLooks[] = {0xFF203040, 0xFF304050, 0xFF405060};
constexpr std::uint32_t DownLooks[] = {0xFF602030, 0xFF703040, 0xFF804050};
constexpr std::uint32_t ThumbLooks[] = {0xFF20A040, 0xFF30B050, 0xFF40C060};
constexpr std::uint32_t BackgroundColour = 0xFFD0C8A0;

inline std::vector<std::uint8_t> Solid(int width, int height, std::initializer_list<std::uint32_t> looks)
{
    std::vector<SprConv::SpriteFrame> frames;
    for (std::uint32_t colour : looks)
        frames.push_back({{width, height, std::vector<std::uint32_t>(std::size_t(width) * height, colour)}, 0, 0});
    return SprConv::BuildSprite(frames);
}

inline void Store(WidgetCore& folder)
{
    folder.Store("Spr\\Test_ButtonUp.spr", Solid(ArrowSide, ArrowSide, {UpLooks[0], UpLooks[1], UpLooks[2]}));
    folder.Store("Spr\\Test_ButtonDown.spr", Solid(ArrowSide, ArrowSide, {DownLooks[0], DownLooks[1], DownLooks[2]}));
    folder.Store("Spr\\Test_Slider.spr", Solid(ThumbWidth, ThumbHeight, {ThumbLooks[0], ThumbLooks[1], ThumbLooks[2]}));
    folder.Store("Spr\\Test_LstBox.spr", Solid(BackgroundWidth, BackgroundHeight, {BackgroundColour}));
}

} // namespace ScrollSprites

// Replaces the interface's ActionNotify of WidgetCore: every action goes into Actions as
// "name|action|value", the value being the second one.
inline void HearActionValues(WidgetCore& folder)
{
    folder.core->GetScriptManager().ExecuteString(
        "function INTERFACE.ActionNotify(name, action, object, number)\n"
        "  table.insert(Actions, name .. '|' .. action .. '|' .. number)\nend\n");
}
