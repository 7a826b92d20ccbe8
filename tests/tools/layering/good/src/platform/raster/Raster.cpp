#include "platform/raster/Raster.h"
#include "platform/win32/Windows.h"
