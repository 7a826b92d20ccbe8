/*
 * Turns a screen's name into a new script object. FindModuleRow picks the row, and that same row
 * is then given to its own make function, a template instance that fixes the class and decides
 * whether the row's scripts reach the constructor.
 */
#include "game/ModuleTable.h"

#include "foundation/CaseFold.h"
#include "game/screens/atelier/Atelier.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/gallery/MediaViewer.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/screens/notebook/Carnet.h"
#include "game/screens/profiles/Profiles.h"
#include "game/screens/viewer/MediaViewer2.h"

#include <new>

namespace {

// The screens made with the row's scripts: the page viewer of the menus, journal, credits and
// avatar screens, and the gallery.
template <class Module>
CScriptObject* MakeRowScripts(const CModuleRow& row)
{
    // The nothrow form turns a failed allocation into null, so whoever calls make has to test the
    // result.
    return new (std::nothrow) Module(row.script, row.interfaceScript);
}

// The screens that keep their own scripts.
template <class Module>
CScriptObject* MakeOwnScripts(const CModuleRow& row)
{
    (void)row;
    // The row is taken only so that both makers fit the one function pointer type in CModuleRow.
    return new (std::nothrow) Module;
}

constexpr CModuleRow Rows[] = {
    {"Profiles", nullptr, nullptr, MakeOwnScripts<CProfiles>},
    {"Menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp", MakeRowScripts<CMediaViewer2>},
    {"Journal", "SCP\\Journal.scp", "SCP\\JournalInterface.scp", MakeRowScripts<CMediaViewer2>},
    {"Credits", "SCP\\Credits2.scp", "SCP\\Credits2Interface.scp", MakeRowScripts<CMediaViewer2>},
    {"Avatar", "SCP\\Avatar.scp", "SCP\\AvatarInterface.scp", MakeRowScripts<CMediaViewer2>},
    {"Atelier", nullptr, nullptr, MakeOwnScripts<CAtelier>},
    {"Carnet", nullptr, nullptr, MakeOwnScripts<CCarnet>},
    {"Comics", nullptr, nullptr, MakeOwnScripts<CComics>},
    {"MsgBox", nullptr, nullptr, MakeOwnScripts<CMsgBoxModule>},
    // The gallery's own defaults apply.
    {"Bonus", nullptr, nullptr, MakeRowScripts<CMediaViewer>},
};

} // namespace

std::span<const CModuleRow> GetModuleRows() { return Rows; }

const CModuleRow* FindModuleRow(const char* name)
{
    if (!name)
        return nullptr;
    // Case is folded, so "MENUS" finds the "Menus" row; a key repeated further down would never be
    // reached.
    for (const CModuleRow& row : Rows)
        if (CaseFold::Equal(row.key, name))
            return &row;
    return nullptr;
}
