#pragma once

// A palette held in one of the device's 64 palette slots, for paletted texture formats.

#include "display/device/Palette.h"

class CDirect3DDevice;

// Slots a program has at once.
constexpr int PaletteSlotCount = 64;

class CDirect3DPalette : public CPalette {
    FENDRAL_CLASS_RECORD()

public:
    // Empty, without a slot: what the class record's creators build.
    CDirect3DPalette();
    // Takes the lowest free slot; without one the slot stays -1.
    CDirect3DPalette(DWORD size, DWORD format, CDirect3DDevice* device);
    ~CDirect3DPalette() override;

    // Frees the slot.
    void Release() override;
    // Hands the device the surface's 256 32-bit entries for the slot.
    void SetEntries(Tarnwel::CSurface& colors) override;

    int GetSlot() const { return m_slot; }

private:
    int m_slot = -1;
    CDirect3DDevice* m_device = nullptr;
};

namespace {
const ClassRecordCounter<CDirect3DPalette> direct3DPaletteClassRecordCounter;
} // namespace
