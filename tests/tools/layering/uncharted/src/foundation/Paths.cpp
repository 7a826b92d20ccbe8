#include "foundation/Paths.h"
#include "extras/Extra.h"
