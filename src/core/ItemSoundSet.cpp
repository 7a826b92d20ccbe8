#include "core/ItemSoundSet.h"

void CItemSoundSet::StopAll(CSoundManagerEx* bank, std::uint32_t time)
{
    // An empty set has nothing playing.
    (void)bank;
    (void)time;
}

void CItemSoundSet::ClearCurrent() {}
