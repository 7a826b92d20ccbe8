#pragma once

#include "base/Bytes.h"
