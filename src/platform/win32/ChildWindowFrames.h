#pragma once

// What a window shows over its own frame: the kept frames (PresentedFrame.h) of its shown child
// windows, which GDI draws into and nothing presents. The presenter draws them over each frame
// it shows of the window, as the screen shows children above their parent.

#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

// A shown child and where it lies, in the client coordinates of the window presented.
struct ChildWindowPlace {
    HWND window = nullptr;
    RECT client{};  // its client area
    RECT visible{}; // the part of it inside the client area of the window and of every parent between
};

// The shown children of a window and theirs in turn, each after those it lies above: its
// parent and the siblings made before it. A hidden child hides its own children; one wholly
// outside its parents' client areas is left out.
std::vector<ChildWindowPlace> ShownChildWindows(HWND window);

// Draws each child's kept frame over frame (width x height 0x00RRGGBB words, top row first),
// which shows the window's client area scaled to its size, within the child's visible part and
// from the top-left corner of its client area. A part of the child its kept frame does not
// reach keeps what lies under it.
void DrawChildWindowFrames(HWND window, const std::vector<ChildWindowPlace>& children, std::uint32_t* frame, int width,
                           int height);
