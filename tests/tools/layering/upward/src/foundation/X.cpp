#include "foundation/FileManager.h"

#include "display/Surface.h"
