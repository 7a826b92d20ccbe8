#include "display/device/Display.h"
#include "scriptapi/Api.h"
