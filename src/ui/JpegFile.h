#pragma once

// A JPEG picture read whole through the core's file manager.

#include "display/image/ImageBuffer.h"
#include "display/surface/Surface.h"

// Decodes the file into decoded as "r8g8b8", left locked by locks for the caller to read.
// False when the file is missing or its header cannot be read; whole tells whether the pixels
// were decoded without error.
bool DecodeJpegFile(const char* file, CImageBuffer& decoded, Tarnwel::CSurfaceLocks& locks, bool& whole);
