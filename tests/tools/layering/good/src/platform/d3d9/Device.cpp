#include "platform/d3d9/Device.h"
#include "platform/raster/Raster.h"
#include "platform/gdi/Fonts.h"
