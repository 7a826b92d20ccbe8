#pragma once

// The frame each window showed last, kept by the presenter so that a device context of the
// window (the GDI layer's GetDC) can read what the player sees.

#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

// Keeps a copy of width x height 0x00RRGGBB words, rows pitchBytes apart, top row first.
void SetPresentedFrame(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height);
// Forgets the window's frame (the window is going away).
void ForgetPresentedFrame(HWND window);
// Copies the window's last frame; false when it showed none.
bool CopyPresentedFrame(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height);
