#pragma once

struct CCoreServices;

// The script functions that the core also runs without a script: saving and restoring the
// current view into the scripts' globals.
void RegisterWarpStateServices(CCoreServices& services);
