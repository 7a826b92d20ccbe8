#pragma once

// The bodies of the script functions StopDialog and AddInventoryItem, which the core also runs
// without a script: the end of a dialogue (the text command "CloseSubjects") and a restored
// save's inventory items. Each answers as its script function: 0, or -1 when it cannot be done.
namespace InterfaceCommands {

// The current interface gives the world back to the player.
int StopDialog();
// The named core item back into the main interface's inventory.
int AddInventoryItem(const char* object);

} // namespace InterfaceCommands
