#include "sound/SoundManager.h"
#include "foundation/FileManager.h"
#include "display/device/Display.h"
