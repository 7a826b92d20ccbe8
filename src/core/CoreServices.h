#pragma once

#include <array>
#include <cstddef>

// What the core starts of the classes above it without naming them: the item classes'
// loader registrations and the panorama's class-wide camera rectangles. The program fills
// the slots at its one registration point before CCore::Create; an empty slot is skipped.
struct CCoreServices {
    // Registers one item class's loader, creater and deleter by class name; false on failure.
    using Registration = bool (*)();
    // Hands over a rectangle of four floats: left, right, top, bottom in screen fractions.
    using ScreenRectangle = void (*)(const float* rectangle);

    // The loaders in the order CCore::InitialisalizeLoader registers them.
    enum Loader : std::size_t {
        FixedViewLoader,
        WarpLoader,
        SpwLoader,
        ZoneLoader,
        ViewLoader,
        Item3DLoader,
        LoaderCount
    };

    std::array<Registration, LoaderCount> loaders{};
    // CWarpItem::SetCameraScreen and CWarpItem::SetCameraDeadScreen.
    ScreenRectangle setCameraScreen = nullptr;
    ScreenRectangle setCameraDeadScreen = nullptr;

    // The program's one set of slots.
    static CCoreServices& Get();
};
