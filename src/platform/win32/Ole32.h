#pragma once

// COM start-up and shut-down. Nothing here uses COM, so both only answer as Windows would.

#include "platform/win32/Types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
