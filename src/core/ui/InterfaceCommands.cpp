#include "core/ui/InterfaceCommands.h"

#include "core/Core.h"
#include "core/Item.h"
#include "core/ui/Interface.h"

namespace InterfaceCommands {

int StopDialog()
{
    CInterface* ui = CCore::GetInstance()->GetCurInterface();
    if (!ui)
        return -1;
    ui->EnableWorldItems();
    return 0;
}

int AddInventoryItem(const char* object)
{
    CCore& core = *CCore::GetInstance();
    CInterface* inventory = core.GetMainInterface();
    CItem* item = object ? core.FindCoreItem(object) : nullptr;
    // Without such an item the interface is not asked to add nothing.
    if (!inventory || !item)
        return -1;
    return inventory->AddItem(item) ? 0 : -1;
}

} // namespace InterfaceCommands
