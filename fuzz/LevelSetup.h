#pragma once

// A fuzz core for the level files: the scene script the levels name, one item class whose
// Loader reads a 32-bit value, and every item class of the program (viewpoint, sprite
// character, panorama, zone, fixed view, 3D item), whose records hold names, corners, sound
// sets and automaton states.

#include "FuzzCore.h"

#include "base/ByteReader.h"
#include "core/Item.h"
#include "items/FixedViewItem.h"
#include "items/Item3D.h"
#include "items/SpwItem.h"
#include "items/ViewItem.h"
#include "items/WarpItem.h"
#include "items/ZoneItem.h"

#include <cstdint>

struct LevelSetup : FuzzCoreSetup {
    LevelSetup()
    {
        Store("Scp\\Room.scp", "ROOM = {}\n");
        CItem::AddLoader("CValueItem", LoadValue, nullptr, DestroyValue, 4);
        CViewItem::Register();
        CSpwItem::Register();
        CWarpItem::Register();
        CZoneItem::Register();
        CFixedViewItem::Register();
        C3DItem::Register();
    }

    static bool LoadValue(ByteReader& file, void** loadRecord)
    {
        const std::uint32_t value = file.U32();
        if (file.Failed())
            return false;
        *loadRecord = new std::uint32_t(value);
        return true;
    }
    static void DestroyValue(void* loadRecord, CScene*) { delete static_cast<std::uint32_t*>(loadRecord); }
};
