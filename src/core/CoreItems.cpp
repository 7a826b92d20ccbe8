/*
 * Keeps the core's own items and the set of item names to be ignored. The list m_items owns its
 * items, while cursors, interfaces and the menu screen refer to them by plain pointers. Both ways
 * of destroying an item therefore meet in RetireItem, which takes it off the list, has ForgetItem
 * clear those pointers, and passes the object to m_retired. Lookups by name try the core's items
 * before the current scene's. Changes to the ignored names raise m_sceneItemsChanged when they
 * affect the current scene.
 */
#include "core/Core.h"

#include "core/Item.h"
#include "core/ui/Interface.h"
#include "core/ui/MenuBase.h"
#include "core/ui/SprItemBase.h"
#include "core/world/Scene.h"
#include "foundation/CaseFold.h"

#include <algorithm>

namespace {

// Matches the list's entry of that very item.
auto Holding(const CItem* item)
{
    return [item](const std::unique_ptr<CItem>& kept) { return kept.get() == item; };
}

} // namespace

// ---------------------------------------------------------------------------------------
// Core items
// ---------------------------------------------------------------------------------------

bool CCore::CreateItem(CItem* item)
{
    // The list owns its items: one listed twice would be deleted twice.
    if (item && std::any_of(m_items.begin(), m_items.end(), Holding(item)))
        return false;
    // A null item passes the check above and is listed as an empty entry, which is why the walks
    // over the list test each entry.
    m_items.emplace_back(item);
    return true;
}

bool CCore::DestroyItem(CItem* item)
{
    const auto found = std::find_if(m_items.begin(), m_items.end(), Holding(item));
    if (found == m_items.end())
        return false;
    RetireItem(found);
    return true;
}

// The name must match exactly, case included, unlike in FindCoreItem, and only the first match
// goes. A null name counts as an empty one.
bool CCore::DestroyItemByName(const char* name)
{
    const std::string_view wanted = name ? name : "";
    const auto found = std::find_if(m_items.begin(), m_items.end(),
                                    [wanted](const auto& item) { return item && item->GetName() == wanted; });
    if (found == m_items.end())
        return false;
    RetireItem(found);
    return true;
}

void CCore::RetireItem(std::vector<std::unique_ptr<CItem>>::iterator listed)
{
    // Moved out before the erase, which would otherwise delete the item while others still point
    // to it.
    std::unique_ptr<CItem> item = std::move(*listed);
    m_items.erase(listed);
    ForgetItem(item.get());
    m_retired.Retire(std::move(item));
}

void CCore::ForgetItem(const CItem* item)
{
    if (!item)
        return;
    // An emptied lock would refuse every other cursor: the default one comes back, as when
    // code empties the lock.
    const bool lockGoes = m_curCursor == static_cast<int>(LockedCursor) && LockedCursor < m_cursorCount &&
                          m_cursors[LockedCursor].item == item;
    for (std::uint32_t i = 0; i < m_cursorCount; ++i)
        if (m_cursors[i].item == item)
            m_cursors[i] = CCursorEntry{};
    if (lockGoes)
        m_curCursor = DefaultCursor;
    if (m_drawnCursor == item)
        m_drawnCursor = nullptr;
    if (m_cursorItem == item)
        ClearCursorItem();
    if (m_mainInterface)
        m_mainInterface->ForgetItem(item);
    // The main interface has already been told, so it is skipped when it is also the current one.
    if (m_curInterface && m_curInterface != m_mainInterface)
        m_curInterface->ForgetItem(item);
    for (const CWaitingModule& waiting : m_moduleStack)
        if (waiting.interface)
            waiting.interface->ForgetItem(item);
    if (m_menuScreen)
        m_menuScreen->ForgetItem(item);
}

CItem* CCore::FindCoreItem(const char* name) const
{
    const std::string_view wanted = name ? name : "";
    for (const auto& item : m_items)
        if (item && CaseFold::Equal(item->GetName(), wanted))
            return item.get();
    return nullptr;
}

// A core item hides a scene item of the same name.
CItem* CCore::FindItem(const char* name) const
{
    if (CItem* item = FindCoreItem(name))
        return item;
    const CScene* scene = GetCurScenePtr();
    return scene ? scene->FindItem(name) : nullptr;
}

// The items stay listed; ResetDisplay calls this first and RefreshItems near its end.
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
    // A name already in the set changes nothing, so no rebuild is asked for.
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
    // The opposite test to AddIgnoredItem: an item the scene lacks may have been left out because
    // of this name, while one it already has needs no rebuild.
    if (scene && !scene->FindItem(name))
        m_sceneItemsChanged = true;
}

void CCore::ResetIgnoredItemsList() { m_ignoredItems.clear(); }
