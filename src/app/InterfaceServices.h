#pragma once

struct CCoreServices;

// Fills the core's slots for what the script functions StopDialog and AddInventoryItem do and the
// core also does without a script: the end of a dialogue (the text command "CloseSubjects") and a
// restored save's inventory items.
void RegisterInterfaceServices(CCoreServices& services);
