/*
 * Finds the visible descendants of a window and paints their kept frames over a frame of that
 * window. ShownChildWindows walks the window tree and gives each child's client area and clipped
 * part relative to the window's client area. DrawChildWindowFrames then draws them in list order,
 * so a later entry covers an earlier one. The frame may differ in size from the client area, so
 * each frame pixel is mapped back to a client position to pick its source pixel.
 */
#include "platform/win32/ChildWindowFrames.h"

#include "platform/win32/PresentedFrame.h"
#include "platform/win32/WindowState.h"

#include <algorithm>

using namespace Win32Detail;

namespace {

RECT Intersection(const RECT& a, const RECT& b)
{
    // Rectangles that do not meet give left >= right or top >= bottom, which IsEmpty recognises.
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const RECT& rect) { return rect.left >= rect.right || rect.top >= rect.bottom; }

// origin: the screen position of the presented window's client area.
void AddShownChildren(HWND parent, const POINT& origin, const RECT& clip, std::vector<ChildWindowPlace>& places)
{
    for (HWND window : ListWindows()) {
        const WindowRecord* record = FindWindowRecord(window);
        if (record->parent != parent || !record->visible)
            continue;
        RECT client = ClientFromWindowRect(record->rect, record->style);
        client = RECT{client.left - origin.x, client.top - origin.y, client.right - origin.x, client.bottom - origin.y};
        const RECT visible = Intersection(client, clip);
        if (IsEmpty(visible))
            continue;
        places.push_back(ChildWindowPlace{window, client, visible});
        // Listed after its parent and clipped to the parent's visible part, so a grandchild is
        // drawn over the child but never outside it.
        AddShownChildren(window, origin, visible, places);
    }
}

// The client position at the centre of frame pixel `at`, a frame of `frameSize` pixels showing
// a client area of `clientSize`.
LONG ClientAt(int at, int frameSize, LONG clientSize)
{
    // Pixel at has its centre at at + 1/2, and doubling both sides keeps that in whole numbers.
    // For a 320 wide client area in a 640 wide frame, pixel 3 gives 7 * 320 / 1280 = 1.
    return static_cast<LONG>((2 * static_cast<std::int64_t>(at) + 1) * clientSize / (2 * std::int64_t{frameSize}));
}

// The first frame pixel whose centre may lie at or after client position `position`.
int FrameAt(LONG position, int frameSize, LONG clientSize)
{
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{position} * frameSize / clientSize, 0, frameSize));
}

void DrawChild(const ChildWindowPlace& child, const RECT& area, std::uint32_t* frame, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    int childWidth = 0;
    int childHeight = 0;
    if (!CopyPresentedFrame(child.window, pixels, childWidth, childHeight))
        return;
    // FrameAt rounds down, so the pixel it names may still have its centre before the edge. With 5
    // client rows in 3 frame rows, bottom 3 gives row 1, whose centre is at client row 2 and must
    // be drawn; hence the + 1.
    const int lastRow = std::min(height, FrameAt(child.visible.bottom, height, area.bottom) + 1);
    const int lastColumn = std::min(width, FrameAt(child.visible.right, width, area.right) + 1);
    for (int y = FrameAt(child.visible.top, height, area.bottom); y < lastRow; ++y) {
        const LONG clientY = ClientAt(y, height, area.bottom);
        const LONG row = clientY - child.client.top;
        // The range of rows is only an estimate, and this test decides. The row cannot be
        // negative, since the visible part never starts above the client area.
        if (clientY < child.visible.top || clientY >= child.visible.bottom || row >= childHeight)
            continue;
        for (int x = FrameAt(child.visible.left, width, area.right); x < lastColumn; ++x) {
            const LONG clientX = ClientAt(x, width, area.right);
            const LONG column = clientX - child.client.left;
            if (clientX < child.visible.left || clientX >= child.visible.right || column >= childWidth)
                continue;
            frame[static_cast<std::size_t>(y) * width + x] =
                pixels[static_cast<std::size_t>(row) * childWidth + column];
        }
    }
}

} // namespace

std::vector<ChildWindowPlace> ShownChildWindows(HWND window)
{
    std::vector<ChildWindowPlace> places;
    const WindowRecord* record = FindWindowRecord(window);
    if (!record)
        return places;
    const RECT client = ClientFromWindowRect(record->rect, record->style);
    const RECT area{0, 0, client.right - client.left, client.bottom - client.top};
    if (!IsEmpty(area))
        AddShownChildren(window, POINT{client.left, client.top}, area, places);
    return places;
}

void DrawChildWindowFrames(HWND window, const std::vector<ChildWindowPlace>& children, std::uint32_t* frame, int width,
                           int height)
{
    RECT area{};
    // An empty client area must stop here, as FrameAt divides by its width and height.
    if (!frame || width <= 0 || height <= 0 || !GetClientRect(window, &area) || IsEmpty(area))
        return;
    for (const ChildWindowPlace& child : children)
        DrawChild(child, area, frame, width, height);
}
