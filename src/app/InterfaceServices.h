#pragma once

struct CCoreServices;

// The script functions that the core also runs without a script: the end of a dialogue
// (the text command "CloseSubjects") and a restored save's inventory items.
void RegisterInterfaceServices(CCoreServices& services);
