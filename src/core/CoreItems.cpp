#include "core/Core.h"

#include "core/Item.h"
#include "core/world/Scene.h"
#include "foundation/CaseFold.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------
// Core items
// ---------------------------------------------------------------------------------------

bool CCore::CreateItem(CItem* item)
{
    m_items.emplace_back(item);
    return true;
}

bool CCore::DestroyItem(CItem* item)
{
    const auto found =
        std::find_if(m_items.begin(), m_items.end(), [item](const auto& kept) { return kept.get() == item; });
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

bool CCore::DestroyItemByName(const char* name)
{
    const std::string_view wanted = name ? name : "";
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [wanted](const auto& item) { return item && item->GetName() == wanted; });
    if (found == m_items.end())
        return false;
    m_items.erase(found);
    return true;
}

CItem* CCore::FindCoreItem(const char* name) const
{
    const std::string_view wanted = name ? name : "";
    for (const auto& item : m_items)
        if (item && CaseFold::Equal(item->GetName(), wanted))
            return item.get();
    return nullptr;
}

CItem* CCore::FindItem(const char* name) const
{
    if (CItem* item = FindCoreItem(name))
        return item;
    const CScene* scene = GetCurScenePtr();
    return scene ? scene->FindItem(name) : nullptr;
}

void CCore::ReleaseItems()
{
    for (const auto& item : m_items)
        if (item)
            item->Release();
}

void CCore::RefreshItems()
{
    for (const auto& item : m_items)
        if (item)
            item->Refresh();
}

// ---------------------------------------------------------------------------------------
// Ignored item names
// ---------------------------------------------------------------------------------------

// Whether a name concerns the current scene is the scene's to answer; with no scene current
// a change of the set asks no scene to rebuild.

bool CCore::IsIgnoredItem(const char* name) const { return name && m_ignoredItems.count(name) != 0; }

void CCore::AddIgnoredItem(const char* name)
{
    if (!name || !m_ignoredItems.emplace(name, true).second)
        return;
    const CScene* scene = GetCurScenePtr();
    if (scene && scene->FindItem(name))
        m_sceneItemsChanged = true;
}

void CCore::RemoveIgnoredItem(const char* name)
{
    if (!name || !m_ignoredItems.erase(name))
        return;
    const CScene* scene = GetCurScenePtr();
    if (scene && !scene->FindItem(name))
        m_sceneItemsChanged = true;
}

void CCore::ResetIgnoredItemsList() { m_ignoredItems.clear(); }
