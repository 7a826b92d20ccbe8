#pragma once

// An ordered list of rectangles, each with one user value. The text library fills one with
// the lines of a laid-out text: the line's rectangle and, as user value, the line's offset
// in bytes from the start of the text that was laid out.

#include "platform/win32/Types.h"

#include <memory>
#include <vector>

class CRectList {
public:
    struct Entry {
        RECT rect; // right and bottom exclusive
        DWORD user;
    };

    // Appends (x, y, x + width, y + height) with its user value; always true.
    bool Add(int x, int y, int width, int height, DWORD user);
    // Copies the rectangle of an entry; false for an index past the end or a null pointer.
    bool GetRect(UINT index, RECT* rect) const;
    // Copies the user value of an entry; false as GetRect.
    bool GetUser(UINT index, DWORD* user) const;
    UINT GetCount() const { return static_cast<UINT>(m_entries.size()); }
    // Deletes every entry; the storage is kept for the next fill.
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<Entry>> m_entries;
};
