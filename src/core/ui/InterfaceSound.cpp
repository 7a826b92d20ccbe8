/*
 * Gives an interface its own sound bank and speaks dialogue lines through a bank the caller passes
 * in. The bank is registered with the core from its creation until it is destroyed, and creating
 * one first destroys the one held. Speaking a line goes from the string table to a voice file,
 * then to a sound created and started in the bank, and stops at the first step that fails.
 */
#include "core/Core.h"
#include "core/ui/Interface.h"
#include "foundation/DebugLog.h"
#include "sound/SoundManagerEx.h"

#include <memory>
#include <string>

//-- The interface's bank

void CInterface::CreateSoundBank()
{
    DestroySoundBank();
    m_soundBank = new CSoundManagerEx;
    CCore::GetInstance()->RegisterSoundManager(m_soundBank);
}

void CInterface::DestroySoundBank()
{
    if (!m_soundBank)
        return;
    // The script is detached before the sounds go, so that their end is not reported to it.
    m_soundBank->SetNotifyScript(CSoundManagerEx::NoScript);
    m_soundBank->DestroyAllSounds();
    CCore::GetInstance()->UnRegisterSoundManager(m_soundBank);
    // A script that the bank's own update tells of a sound may reload the interface: the bank
    // is retired until that update is over.
    std::unique_ptr<CSoundManagerEx> bank(m_soundBank);
    m_soundBank = nullptr;
    CCore::Retire(bank);
}

//-- Dialogue lines

bool CInterface::PlayDialog(const char* text, int number, std::int32_t lineId, const std::uint32_t* colour,
                            CSoundManagerEx* bank)
{
    // The game's interfaces show the text; the base only speaks it.
    (void)text;
    (void)number;
    (void)colour;
    // Dialogue mode and the cursor change come before the checks, so they stay in force even when
    // the call returns false.
    m_dialogueMode = true;
    CCore& core = *CCore::GetInstance();
    core.ShowCursor(false);
    core.GetCursorState().SetHidden(false);

    std::string line;
    std::string voice;
    if (!core.GetStringManager().CopyString(static_cast<std::uint32_t>(lineId), line, voice)) {
        DebugLog("Error ( CInterface \\ PlayDialog ) : Invalide handle (%d) !", lineId);
        return false;
    }
    if (!bank) {
        DebugLog("Erreur ( CInterface \\ PlayDialog ) : Erreur soundmanager de %d invalide !", lineId);
        return false;
    }
    m_dialogSoundName = std::to_string(lineId);
    if (voice == "Fichtest")
        voice = "wav\\Fichtest.wav";
    if (!bank->CreateSound(m_dialogSoundName.c_str(), voice.c_str(), Voice, true, true)) {
        DebugLog("Erreur ( CInterface \\ PlayDialog ) : Erreur création son %s pour réplique %d !", voice.c_str(),
                 lineId);
        return false;
    }
    if (!bank->PlaySound(m_dialogSoundName.c_str(), 1, false)) {
        DebugLog("Erreur ( CInterface \\ PlayDialog ) : Erreur lecture son %s pour réplique %d  !", voice.c_str(),
                 lineId);
        return false;
    }
    return true;
}
