#pragma once

// A palette of a paletted texture format, held in a device palette slot by its implementation.

#include "display/device/ResourceClass.h"

namespace Tarnwel {
class CSurface;
}

class CPalette : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    CPalette(DWORD size, DWORD format) : m_format(format), m_size(size) {}
    ~CPalette() override = default;

    // Drops the device object.
    virtual void Release() = 0;
    // Takes the 256 colours held by a surface as 32-bit entries.
    virtual void SetEntries(Tarnwel::CSurface& colors) = 0;

    DWORD GetFormat() const { return m_format; }
    DWORD GetSize() const { return m_size; }

private:
    DWORD m_format;
    DWORD m_size;
};

namespace {
const ClassRecordCounter<CPalette> paletteClassRecordCounter;
} // namespace
