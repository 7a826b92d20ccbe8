/*
 * Holds lists of dropped file names under number handles until the receiver frees them.
 * MakeDropList stores a list, DragQueryFileA reads from it and DragFinish erases it, all under one
 * mutex, so they may be called from different threads.
 */
#include "platform/win32/DropFiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct DropLists {
    std::mutex mutex;
    std::map<ULONG_PTR, std::vector<std::string>> lists;
    // Starts at 1 and only counts up, so the first handle is not null.
    ULONG_PTR nextHandle = 1;
};

DropLists& GetDropLists()
{
    static DropLists lists;
    return lists;
}

} // namespace

HDROP Win32Detail::MakeDropList(std::vector<std::string> files)
{
    DropLists& state = GetDropLists();
    std::lock_guard lock(state.mutex);
    const ULONG_PTR handle = state.nextHandle++;
    state.lists.emplace(handle, std::move(files));
    return reinterpret_cast<HDROP>(handle);
}

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size)
{
    DropLists& state = GetDropLists();
    std::lock_guard lock(state.mutex);
    const auto found = state.lists.find(reinterpret_cast<ULONG_PTR>(drop));
    if (found == state.lists.end())
        return 0;
    const std::vector<std::string>& files = found->second;
    if (index == 0xFFFFFFFF)
        return static_cast<UINT>(files.size());
    if (index >= files.size())
        return 0;
    const std::string& name = files[index];
    if (!buffer)
        return static_cast<UINT>(name.size());
    if (size == 0)
        return 0;
    // Leaves room for the terminator: a name of 10 bytes and a size of 6 copy 5 bytes, and 5 is
    // returned.
    const std::size_t copied = std::min<std::size_t>(name.size(), size - 1);
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<UINT>(copied);
}

void DragFinish(HDROP drop)
{
    DropLists& state = GetDropLists();
    std::lock_guard lock(state.mutex);
    state.lists.erase(reinterpret_cast<ULONG_PTR>(drop));
}
