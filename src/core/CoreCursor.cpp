/*
 * Fills a table of cursor entries with sprites and decides which one is current. Cursor puts a
 * sprite into an entry, SetCurCursor moves the current index to a filled entry, and
 * GetCurCursorItem turns the index into a sprite, with the wait cursor taking precedence. The
 * locked entry, once set, holds the index until it is released or cleared. The shown state is kept
 * in the core and passed on to the interfaces.
 */
#include "core/Core.h"

#include "core/CoreServices.h"
#include "core/ui/Interface.h"
#include "core/ui/SprItemBase.h"
#include "foundation/CaseFold.h"
#include "foundation/DebugLog.h"

#include <cstring>

namespace {

// Cursor sprites: frames every 66 ms, placed at the origin, sized for a 640 by 480 screen.
constexpr std::int32_t CursorPeriod = 66;
constexpr std::int32_t CursorReferenceWidth = 640;
constexpr std::int32_t CursorReferenceHeight = 480;

// This cursor plays once and stays on its last image.
constexpr const char* PlayOnceCursor = "spr\\C_ExitZoom.SPR";

} // namespace

bool CCore::Cursor(int index, const char* file)
{
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_cursorCount) {
        DebugLog("Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n");
        return false;
    }
    const char* name = file ? file : "";
    CItem* found = FindCoreItem(name);
    auto* sprite = dynamic_cast<CSprItemBase*>(found);
    // An item of another class under that name cannot stand for a cursor.
    if (found && !sprite)
        return false;
    if (!sprite) {
        const auto newSprItem = CCoreServices::Get().newSprItem;
        // Owned here until Create succeeds, so a failed sprite is deleted and the entry keeps what
        // it had.
        std::unique_ptr<CSprItemBase> made(newSprItem ? newSprItem() : nullptr);
        if (!made ||
            !made->Create(name, name, CursorPeriod, 0.0f, 0.0f, CursorReferenceWidth, CursorReferenceHeight, true, 0))
            return false;
        sprite = made.release();
        CreateItem(sprite);
    }
    if (CaseFold::Equal(name, PlayOnceCursor))
        sprite->SetLooping(false);
    // The entry's earlier sprite stays in the item list, where another entry may share it.
    m_cursors[index].item = sprite;
    m_cursors[index].file = name;
    return true;
}

bool CCore::SetCurCursor(int index)
{
    // While the locked cursor is current and not released, every change is refused, including
    // those that scripts ask for through SetCursor.
    if (m_curCursor == static_cast<int>(LockedCursor) && !m_cursorReleased)
        return false;
    if (index == m_curCursor)
        return false;
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_cursorCount)
        return false;
    if (!m_cursors[index].item)
        return false;
    m_curCursor = index;
    return true;
}

void CCore::SetCursor(std::uint32_t handle, const char* name, const char* action, std::uint32_t valueA,
                      std::uint32_t valueB)
{
    (void)handle;
    (void)name;
    (void)valueA;
    // The index travels as an unsigned value: 0xFFFFFFFF becomes -1 here and fails the range test
    // in SetCurCursor.
    if (action && std::strcmp(action, "SetCursor") == 0)
        SetCurCursor(static_cast<int>(valueB));
}

CSprItemBase* CCore::GetCurCursorItem() const
{
    // The wait cursor covers the current one without touching m_curCursor, which shows again as
    // soon as the flag drops.
    const int index = m_waitCursorOn ? m_waitCursor : m_curCursor;
    if (index < 0 || static_cast<std::uint32_t>(index) >= m_cursorCount)
        return nullptr;
    return m_cursors[index].item;
}

void CCore::SetLockedCursorItem(CSprItemBase* item)
{
    if (LockedCursor >= m_cursorCount)
        return;
    m_cursors[LockedCursor].item = item;
    if (!item) {
        // Written directly, because SetCurCursor would refuse to leave the locked entry.
        m_curCursor = DefaultCursor;
        return;
    }
    m_curCursor = LockedCursor;
    m_cursorReleased = false;
}

CSprItemBase* CCore::FindCursorByFile(const char* file) const
{
    const std::string_view wanted = file ? file : "";
    for (std::uint32_t i = 0; i < m_cursorCount; ++i)
        if (m_cursors[i].file == wanted)
            return m_cursors[i].item;
    return nullptr;
}

void CCore::ShowCursor(bool show)
{
    m_cursorState.SetShown(show);
    if (show)
        m_cursorReShown = true;
    if (m_curInterface) {
        m_curInterface->ShowCursor(show);
        m_curInterface->ClearHoveredArea();
    }
    // The main interface is told separately only when it is not the current one, so neither gets
    // the call twice.
    if (m_mainInterface && m_mainInterface != m_curInterface)
        m_mainInterface->ShowCursor(show);
    m_cursorState.SetHidden(!show);
}

void CCore::SetCurInterface(CInterface* interface)
{
    if (interface && interface != m_curInterface)
        interface->TakeOverButtons();
    m_curInterface = interface;
    // An interface that was not current may have missed earlier ShowCursor calls, so it takes the
    // present state here.
    if (m_curInterface)
        m_curInterface->ShowCursor(m_cursorState.IsShown());
}
