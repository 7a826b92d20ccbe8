/*
 * Keeps one copy of the last presented image per window, behind a single lock. SetPresentedFrame
 * overwrites it, CopyPresentedFrame hands out a copy of its own, and ForgetPresentedFrame drops
 * it.
 */
#include "platform/win32/PresentedFrame.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct Frames {
    std::mutex lock;
    std::unordered_map<HWND, Frame> byWindow;
};

Frames& PresentedFrames()
{
    static Frames frames;
    return frames;
}

} // namespace

void SetPresentedFrame(HWND window, const std::uint32_t* pixels, int pitchBytes, int width, int height)
{
    // A refused call leaves the window's earlier frame in place. A width of 640 needs a pitch of
    // at least 2560, so negative pitches are refused too.
    if (!pixels || width <= 0 || height <= 0 || pitchBytes < width * 4)
        return;
    Frames& frames = PresentedFrames();
    std::lock_guard<std::mutex> guard(frames.lock);
    Frame& frame = frames.byWindow[window];
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * height);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pixels);
    // Row padding is dropped: at width 3 and pitch 16, row 1 is read from byte 16 and stored from
    // pixel 3.
    for (int y = 0; y < height; ++y)
        std::memcpy(&frame.pixels[static_cast<std::size_t>(y) * width],
                    bytes + static_cast<std::ptrdiff_t>(y) * pitchBytes, static_cast<std::size_t>(width) * 4);
}

void ForgetPresentedFrame(HWND window)
{
    Frames& frames = PresentedFrames();
    std::lock_guard<std::mutex> guard(frames.lock);
    frames.byWindow.erase(window);
}

bool CopyPresentedFrame(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height)
{
    Frames& frames = PresentedFrames();
    std::lock_guard<std::mutex> guard(frames.lock);
    auto found = frames.byWindow.find(window);
    // The caller's pixels, width and height stay untouched.
    if (found == frames.byWindow.end())
        return false;
    pixels = found->second.pixels;
    width = found->second.width;
    height = found->second.height;
    return true;
}
