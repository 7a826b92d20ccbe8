#pragma once

struct CCoreServices;

// The script functions that the core also runs without a script: saving and restoring the
// current view into the scripts' globals, and centring the mouse.
void RegisterWarpStateServices(CCoreServices& services);
