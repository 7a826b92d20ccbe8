/*
 * Writes a slot's object as text, age, value and flag, and reads it back in that order; an age is
 * stored because the clock's start differs between sessions.
 */
#include "game/inventory/SlotEntry.h"

#include "core/save/SaveStream.h"
#include "platform/win32/Time.h"

#include <utility>

bool CSlotEntry::Write(std::FILE* file) const
{
    // Unsigned arithmetic: the age wraps with the millisecond clock.
    return SaveStream::WriteShortText(file, text) && SaveStream::WriteU32(file, timeGetTime() - startTime) &&
           SaveStream::WriteI32(file, value) && SaveStream::WriteU32(file, flag ? 1 : 0);
}

bool CSlotEntry::Read(std::FILE* file)
{
    // Filled apart, so a failed read leaves this entry unchanged.
    CSlotEntry read;
    std::uint32_t age = 0;
    std::uint32_t readFlag = 0;
    if (!SaveStream::ReadShortText(file, read.text) || !SaveStream::ReadU32(file, age) ||
        !SaveStream::ReadI32(file, read.value) || !SaveStream::ReadU32(file, readFlag))
        return false;
    // Age 5000 loaded at clock 2000 wraps below zero, yet clock minus startTime still gives 5000.
    read.startTime = timeGetTime() - age;
    read.flag = readFlag == 1;
    *this = std::move(read);
    return true;
}
