/*
 * Ties reading and writing back the mixer volumes to the lifetime of one global object; a volume
 * never read goes back as its member's default, 1.0.
 */
#include "sound/MixerVolumes.h"

#include "sound/SoundManager.h"

CMixerVolumes g_mixerVolumes;

CMixerVolumes::CMixerVolumes() { Save(); }

CMixerVolumes::~CMixerVolumes() { Restore(); }

bool CMixerVolumes::Save()
{
    return CSoundManager::GetWaveVolume(m_wave) && CSoundManager::GetCDVolume(m_cd) &&
           CSoundManager::GetLineInVolume(m_lineIn);
}

bool CMixerVolumes::Restore() const
{
    return CSoundManager::SetWaveVolume(m_wave) && CSoundManager::SetCDVolume(m_cd) &&
           CSoundManager::SetLineInVolume(m_lineIn);
}
