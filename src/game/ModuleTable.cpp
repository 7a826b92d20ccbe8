#include "game/ModuleTable.h"

#include "foundation/CaseFold.h"

namespace {

constexpr CModuleRow Rows[] = {
    {"Profiles", nullptr, nullptr, nullptr},
    {"Menus", "SCP\\Menus2.scp", "SCP\\Menus2Interface.scp", nullptr},
    {"Journal", "SCP\\Journal.scp", "SCP\\JournalInterface.scp", nullptr},
    {"Credits", "SCP\\Credits2.scp", "SCP\\Credits2Interface.scp", nullptr},
    {"Avatar", "SCP\\Avatar.scp", "SCP\\AvatarInterface.scp", nullptr},
    {"Atelier", nullptr, nullptr, nullptr},
    {"Carnet", nullptr, nullptr, nullptr},
    {"Comics", nullptr, nullptr, nullptr},
    {"MsgBox", nullptr, nullptr, nullptr},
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
