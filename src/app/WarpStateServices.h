#pragma once

struct CCoreServices;

// Fills the core's slots for what the script functions SaveWarpState, RestaureWarpState and
// RestaureOrientation do and the core also does without a script: saving and restoring the
// current view into the scripts' globals.
void RegisterWarpStateServices(CCoreServices& services);
