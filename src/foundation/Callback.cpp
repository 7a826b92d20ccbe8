/*
 * Clones callables from slot to slot and invokes them with the caller's argument.
 */
#include "foundation/Callback.h"

void CCallback::Assign(Slot& slot, const Slot& other)
{
    if (&slot == &other)
        return;
    slot = other ? other->Clone() : nullptr;
}

int CCallback::Call(const Slot& slot, void* argument) { return slot ? slot->Invoke(argument) : 0; }
