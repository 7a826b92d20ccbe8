#include "foundation/FileManager.h"
#include "platform/win32/Windows.h"
#include "base/Bytes.h"

#include <vector>
#include "Local.h"
#include "zlib/zlib.h"
