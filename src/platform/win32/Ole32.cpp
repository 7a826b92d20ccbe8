/*
 * Reports success and keeps no state, so calls need no pairing.
 */
#include "platform/win32/Ole32.h"

HRESULT CoInitialize(LPVOID) { return S_OK; }

void CoUninitialize() {}
