/*
 * Keeps rectangles with a user value in the order they were added and reads them back by index; a
 * refused read returns false and leaves the caller's output as it was.
 */
#include "display/text/RectList.h"

bool CRectList::Add(int x, int y, int width, int height, DWORD user)
{
    auto entry = std::make_unique<Entry>();
    entry->rect = {x, y, x + width, y + height};
    entry->user = user;
    m_entries.push_back(std::move(entry));
    return true;
}

bool CRectList::GetRect(UINT index, RECT* rect) const
{
    if (!rect || index >= m_entries.size())
        return false;
    *rect = m_entries[index]->rect;
    return true;
}

bool CRectList::GetUser(UINT index, DWORD* user) const
{
    if (!user || index >= m_entries.size())
        return false;
    *user = m_entries[index]->user;
    return true;
}
