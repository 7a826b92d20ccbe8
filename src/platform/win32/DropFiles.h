#pragma once

// shell32's lists of dropped files: WM_DROPFILES carries one as its wParam, and the
// receiver frees it with DragFinish.

#include "platform/win32/Types.h"

#include <string>
#include <vector>

// With index 0xFFFFFFFF the number of files; with a null buffer the length of the index's
// name; otherwise copies the name, cut to size - 1 characters, and returns the characters
// copied. 0 for an unknown list or index.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
// Frees the list; an unknown one is ignored.
void DragFinish(HDROP drop);

namespace Win32Detail {

// A new list of the names, for the message queue.
HDROP MakeDropList(std::vector<std::string> files);

} // namespace Win32Detail
