#include "display/device/Display.h"
#include "display/surface/Surface.h"
#include "foundation/FileManager.h"
#include "platform/d3d9/Device.h"
