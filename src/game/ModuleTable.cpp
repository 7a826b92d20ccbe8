#include "game/ModuleTable.h"

#include "foundation/CaseFold.h"
#include "game/screens/comics/Comics.h"
#include "game/screens/msgbox/MsgBoxModule.h"
#include "game/screens/notebook/Carnet.h"
#include "game/screens/profiles/Profiles.h"
#include "game/screens/viewer/MediaViewer2.h"

#include <new>

namespace {

// The page viewer of the menus, journal, credits and avatar screens, with the row's scripts.
CScriptObject* MakeMediaViewer2(const CModuleRow& row)
{
    return new (std::nothrow) CMediaViewer2(row.script, row.interfaceScript);
}

// The screens that keep their own scripts.
template <class Module>
CScriptObject* MakeOwnScripts(const CModuleRow& row)
{
    (void)row;
    return new (std::nothrow) Module;
}

constexpr CModuleRow Rows[] = {
    {"Profiles", nullptr, nullptr, MakeOwnScripts<CProfiles>},
    {"Menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp", MakeMediaViewer2},
    {"Journal", "SCP\\Journal.scp", "SCP\\JournalInterface.scp", MakeMediaViewer2},
    {"Credits", "SCP\\Credits2.scp", "SCP\\Credits2Interface.scp", MakeMediaViewer2},
    {"Avatar", "SCP\\Avatar.scp", "SCP\\AvatarInterface.scp", MakeMediaViewer2},
    {"Atelier", nullptr, nullptr, nullptr},
    {"Carnet", nullptr, nullptr, MakeOwnScripts<CCarnet>},
    {"Comics", nullptr, nullptr, MakeOwnScripts<CComics>},
    {"MsgBox", nullptr, nullptr, MakeOwnScripts<CMsgBoxModule>},
    // The gallery's own defaults apply.
    {"Bonus", nullptr, nullptr, nullptr},
};

} // namespace

std::span<const CModuleRow> GetModuleRows() { return Rows; }

const CModuleRow* FindModuleRow(const char* name)
{
    if (!name)
        return nullptr;
    for (const CModuleRow& row : Rows)
        if (CaseFold::Equal(row.key, name))
            return &row;
    return nullptr;
}
