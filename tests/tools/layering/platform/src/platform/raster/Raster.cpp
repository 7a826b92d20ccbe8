#include "platform/win32/Windows.h"
#include "platform/d3d9/Device.h"
