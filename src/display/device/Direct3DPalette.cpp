/*
 * Hands out palette slots from one program-wide table and uploads palette entries to the device
 * under the slot taken. A palette holds its slot from construction until Release or destruction.
 */
#include "display/device/Direct3DPalette.h"

#include "display/device/Direct3DDevice.h"
#include "display/surface/PixelAccess.h"
#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <array>
#include <cstdint>

namespace {

// Which slots are taken, for the whole program.
std::array<bool, PaletteSlotCount> slotsInUse{};

// Slots are searched from 0 upwards, so a freed low slot is reused first; -1 means all are taken.
int TakeSlot()
{
    for (int slot = 0; slot < PaletteSlotCount; ++slot) {
        if (!slotsInUse[slot]) {
            slotsInUse[slot] = true;
            return slot;
        }
    }
    return -1;
}

CObject* CreateEmpty() { return new CDirect3DPalette(); }
CObject* CreateEmptyIgnoring(void*) { return new CDirect3DPalette(); }

} // namespace

CClassRecordSlot CDirect3DPalette::ClassRecord;
CClassInfo* CDirect3DPalette::CreateClassRecord()
{
    return new CClassInfo(CPalette::ClassRecord.record, "CDirect3DPalette", sizeof(CDirect3DPalette), CreateEmpty,
                          CreateEmptyIgnoring);
}

CDirect3DPalette::CDirect3DPalette() : CPalette(0, 0) {}

CDirect3DPalette::CDirect3DPalette(DWORD size, DWORD format, CDirect3DDevice* device)
    : CPalette(size, format), m_slot(TakeSlot()), m_device(device)
{
}

CDirect3DPalette::~CDirect3DPalette() { Release(); }

void CDirect3DPalette::Release()
{
    // Setting the slot to -1 makes a second Release harmless: the destructor can't free a slot
    // that another palette has taken since.
    if (m_slot >= 0)
        slotsInUse[m_slot] = false;
    m_slot = -1;
}

// The surface is locked and unlocked even when nothing is sent, which happens without a device,
// without a slot or with an unsuitable surface.
void CDirect3DPalette::SetEntries(Tarnwel::CSurface& colors)
{
    colors.flags |= Tarnwel::SurfaceLockWrite;
    colors.VirtualLock(0);
    IDirect3DDevice9* device = m_device != nullptr ? m_device->GetD3DDevice() : nullptr;
    // Tested after the lock, which is when bits is looked at. A width above 0 also keeps the
    // division below valid.
    const bool whole = colors.bits != nullptr && colors.width > 0 &&
                       GetPixelFormat(colors.format).BytesPerPixel() == 4 && colors.width * colors.height >= 256;
    if (device != nullptr && m_slot >= 0 && whole) {
        // The entries go over in their memory order, byte by byte, row after row.
        std::array<PALETTEENTRY, 256> entries{};
        // With a width of 16, entry 37 comes from row 2, column 5, which is byte 20 of that row.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::uint8_t* p = PixelAccess::Row(colors, 4, i / colors.width) + 4 * (i % colors.width);
            entries[i] = PALETTEENTRY{p[0], p[1], p[2], p[3]};
        }
        device->SetPaletteEntries(UINT(m_slot), entries.data());
    }
    colors.flags &= Tarnwel::SurfaceUnlockMask;
    colors.VirtualUnlock();
}
