#include "core/Core.h"

#include "core/ui/Interface.h"
#include "core/world/Scene.h"
#include "foundation/DebugLog.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"

#include <new>

// ---------------------------------------------------------------------------------------
// The core's bank, made at start-up and deleted at shutdown
// ---------------------------------------------------------------------------------------

bool CCore::CreateSoundBank()
{
    if (!CSoundManager::Initialize(m_window)) {
        DebugLog("Erreur( CCore \\ Create ) : Erreur initialisation SoundManager( static ) !\n");
        return false;
    }
    m_soundBank = std::make_unique<CSoundManagerEx>();
    RegisterSoundManager(m_soundBank.get());
    return true;
}

void CCore::DestroySoundBank()
{
    if (!m_soundBank)
        return;
    m_soundBanks.erase(m_soundBank.get());
    m_soundBank.reset();
    // The device opened for this core closes with it, so that another core of the process
    // can open it again.
    if (g_soundLibrary.IsDeviceOpen())
        CSoundManager::Close();
}

// ---------------------------------------------------------------------------------------
// The registry of banks
// ---------------------------------------------------------------------------------------

bool CCore::RegisterSoundManager(CSoundManagerEx* bank)
{
    m_soundBanks.try_emplace(bank, 0);
    return true;
}

bool CCore::UnRegisterSoundManager(CSoundManagerEx* bank)
{
    if (m_soundBanks.erase(bank) == 0) {
        DebugLog("Erreur( CCore \\ UnRegisterSoundManager ) : Sound manager introuvable !\n");
        return false;
    }
    return true;
}

void CCore::SetVolumeSfx(float volume)
{
    for (const auto& [bank, unused] : m_soundBanks)
        bank->SetSfxVolume(volume);
}

void CCore::SetVolumeVoice(float volume)
{
    for (const auto& [bank, unused] : m_soundBanks)
        bank->SetVoiceVolume(volume);
}

void CCore::SetVolumeAmbient(float volume)
{
    for (const auto& [bank, unused] : m_soundBanks)
        bank->SetAmbientVolume(volume);
}

void CCore::SetVolumeSfx3d(float volume)
{
    for (const auto& [bank, unused] : m_soundBanks)
        bank->SetSfx3dVolume(volume);
}

bool CCore::StopAllSoundManagers()
{
    // A script told of a stop may make or end a bank: the walk takes a copy.
    std::vector<CSoundManagerEx*> banks;
    for (const auto& [bank, unused] : m_soundBanks)
        banks.push_back(bank);
    for (CSoundManagerEx* bank : banks)
        if (m_soundBanks.contains(bank))
            bank->StopAllSounds();
    return true;
}

// ---------------------------------------------------------------------------------------
// The sound link
// ---------------------------------------------------------------------------------------

std::uint32_t CCore::GetCurInterfaceScript() const
{
    return m_curInterface ? m_curInterface->GetScriptHandle() : CSoundLink::NoScript;
}

CTransform* CCore::GetSceneCameraTransform()
{
    // Only a scene with a view item has a camera the listener can follow.
    CScene* scene = GetCurScenePtr();
    return scene && scene->GetViewItem() ? &scene->GetViewTransform() : nullptr;
}

Sound3DParams* CCore::FindSpwEntity(const char* item, const char* entity)
{
    CScene* scene = GetCurScenePtr();
    return scene ? scene->FindSpwEntity(item, entity) : nullptr;
}

void CCore::SoundNotifyScript(std::uint32_t handle, const char* name, bool flagA, bool flagB, std::uint8_t value)
{
    m_scripts.SoundNotifyScript(handle, name, flagA, flagB, value);
}

std::string CCore::GetSoundTracePath() const { return m_programFolder + "soundtrace.txt"; }
