// The sound, video and sequence family: named sounds of the core's own bank, the four category
// volumes of every bank, the menu screen's sounds, movies with their subtitles and the decor's
// sounds during them, and the replay of recorded input.

#include "scriptapi/ScriptFunction.h"

#include "core/Core.h"
#include "core/InputRecorder.h"
#include "core/ui/MenuBase.h"
#include "scriptapi/ScriptNumbers.h"
#include "sound/SoundManagerEx.h"

namespace {

CCore& Core() { return *CCore::GetInstance(); }

CSoundManagerEx* Bank() { return Core().GetSoundBank(); }

// Volumes and pans run from 0 to 100; compared as unsigned, a negative value is out too.
bool IsPercent(ScriptInteger value) { return static_cast<std::uint32_t>(value) <= 100; }

// -1 endless, 0 and 1 once, n above 1 n times.
bool IsCount(ScriptInteger count) { return count >= -1; }

// The auto-destroy flag of a creation: only 0 and 1.
bool IsFlag(ScriptInteger value) { return value == 0 || value == 1; }

ScriptInteger Result(bool done) { return done ? 0 : -1; }

// A bank operation on a named sound: -1 without a bank or a name.
ScriptInteger OnNamedSound(ScriptText name, bool (CSoundManagerEx::*operation)(const char*))
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name)
        return -1;
    return Result((bank->*operation)(name));
}

// The category setters take 0 to 100.
ScriptInteger SetCategoryVolume(ScriptInteger volume, void (CCore::*setter)(float))
{
    if (!IsPercent(volume))
        return -1;
    (Core().*setter)(static_cast<float>(volume));
    return 0;
}

ScriptNumber GetCategoryVolume(float (CSoundManagerEx::*getter)() const)
{
    const CSoundManagerEx* bank = Bank();
    return bank ? (bank->*getter)() : -1.0f;
}

ScriptInteger OnMenuSound(ScriptText name, void (CMenuBase::*operation)(const char*))
{
    CMenuBase* menu = Core().GetMenuScreen();
    if (!menu || !name)
        return -1;
    (menu->*operation)(name);
    return 0;
}

// Streams exist for every category but the 3D sounds.
constexpr std::uint32_t StreamCategories = 3;
constexpr std::uint32_t SoundCategories = 4;
constexpr std::uint32_t HighestFrequency = 44100;
// The movie at the default place, at the screen's size.
constexpr int DefaultVideoPlace = -1;

} // namespace

//------------------------------------------------------------------------------------------
// Named sounds

ScriptInteger CScriptFunction::CreateSnd(ScriptText name, ScriptText file, ScriptInteger autoDestroy,
                                         ScriptInteger category)
{
    CSoundManagerEx* bank = Bank();
    // The category indexes the volume table: one outside it is refused.
    if (!bank || !name || !file || !IsFlag(autoDestroy) || static_cast<std::uint32_t>(category) >= SoundCategories)
        return -1;
    return Result(bank->CreateSound(name, file, static_cast<SoundCategory>(category), autoDestroy == 1, true));
}

ScriptInteger CScriptFunction::CreateStream(ScriptText name, ScriptText file, ScriptInteger autoDestroy,
                                            ScriptInteger category)
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name || !IsFlag(autoDestroy) || static_cast<std::uint32_t>(category) >= StreamCategories)
        return -1;
    // The bank refuses a missing or empty file with its own line.
    return Result(bank->CreateStream(name, file, static_cast<SoundCategory>(category), autoDestroy == 1));
}

ScriptInteger CScriptFunction::DestroySnd(ScriptText name)
{
    return OnNamedSound(name, &CSoundManagerEx::DestroySound);
}

ScriptInteger CScriptFunction::PlaySnd(ScriptText name, ScriptInteger count)
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name || !IsCount(count))
        return -1;
    return Result(bank->PlaySound(name, count, false));
}

ScriptInteger CScriptFunction::PlaySnd3dEntity(ScriptText name, ScriptInteger count, ScriptText spriteKey,
                                               ScriptText anim)
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name || !IsCount(count) || !spriteKey || !anim || !Core().GetCurScenePtr())
        return -1;
    return Result(bank->PlaySnd3dEntity(name, count, spriteKey, anim));
}

ScriptInteger CScriptFunction::StopSnd(ScriptText name) { return OnNamedSound(name, &CSoundManagerEx::StopSound); }

ScriptInteger CScriptFunction::PauseSound(ScriptText name) { return OnNamedSound(name, &CSoundManagerEx::PauseSound); }

ScriptInteger CScriptFunction::ResumeSnd(ScriptText name) { return OnNamedSound(name, &CSoundManagerEx::ResumeSound); }

ScriptInteger CScriptFunction::FadeInSnd(ScriptText name, ScriptInteger duration, ScriptInteger from, ScriptInteger to,
                                         ScriptInteger count)
{
    CSoundManagerEx* bank = Bank();
    // The bank itself refuses a start above the target, with its line.
    if (!bank || !name || !IsPercent(from) || !IsPercent(to) || !IsCount(count))
        return -1;
    return Result(
        bank->FadeInSound(name, duration, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to), count));
}

ScriptInteger CScriptFunction::FadeOutSnd(ScriptText name, ScriptInteger duration, ScriptInteger from, ScriptInteger to)
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name || !IsPercent(from) || !IsPercent(to))
        return -1;
    return Result(bank->FadeOutSound(name, duration, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)));
}

ScriptInteger CScriptFunction::SetVolumeSnd(ScriptText name, ScriptInteger volume)
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name || !IsPercent(volume))
        return -1;
    return Result(bank->SetSoundVolume(name, static_cast<std::uint32_t>(volume)));
}

ScriptInteger CScriptFunction::SetFrequencySnd(ScriptText name, ScriptInteger frequency)
{
    CSoundManagerEx* bank = Bank();
    // 1 to 44100 samples a second: 0 wraps past the top.
    if (!bank || !name || static_cast<std::uint32_t>(frequency) - 1 >= HighestFrequency)
        return -1;
    return Result(bank->SetSoundPitch(name, static_cast<std::uint32_t>(frequency)));
}

ScriptInteger CScriptFunction::SetPanSnd(ScriptText name, ScriptInteger pan)
{
    CSoundManagerEx* bank = Bank();
    if (!bank || !name || !IsPercent(pan))
        return -1;
    return Result(bank->SetSoundPanning(name, pan));
}

ScriptInteger CScriptFunction::GetVolumeSnd(ScriptText name)
{
    const CSoundManagerEx* bank = Bank();
    return bank && name ? bank->GetSoundVolume(name) : -1;
}

ScriptInteger CScriptFunction::GetPanSnd(ScriptText name)
{
    const CSoundManagerEx* bank = Bank();
    return bank && name ? bank->GetSoundPanning(name) : -1;
}

//------------------------------------------------------------------------------------------
// Category volumes, shared by every bank

ScriptInteger CScriptFunction::SetVolumeSfx(ScriptInteger volume)
{
    return SetCategoryVolume(volume, &CCore::SetVolumeSfx);
}

ScriptInteger CScriptFunction::SetVolumeVoice(ScriptInteger volume)
{
    return SetCategoryVolume(volume, &CCore::SetVolumeVoice);
}

ScriptInteger CScriptFunction::SetVolumeAmbient(ScriptInteger volume)
{
    return SetCategoryVolume(volume, &CCore::SetVolumeAmbient);
}

ScriptInteger CScriptFunction::SetVolumeSfx3d(ScriptInteger volume)
{
    return SetCategoryVolume(volume, &CCore::SetVolumeSfx3d);
}

ScriptNumber CScriptFunction::GetVolumeSfx() { return GetCategoryVolume(&CSoundManagerEx::GetSfxVolume); }

ScriptNumber CScriptFunction::GetVolumeVoice() { return GetCategoryVolume(&CSoundManagerEx::GetVoiceVolume); }

ScriptNumber CScriptFunction::GetVolumeAmbient() { return GetCategoryVolume(&CSoundManagerEx::GetAmbientVolume); }

ScriptNumber CScriptFunction::GetVolumeSfx3d() { return GetCategoryVolume(&CSoundManagerEx::GetSfx3dVolume); }

//------------------------------------------------------------------------------------------
// The menu screen's sounds

ScriptInteger CScriptFunction::PauseSoundMenu(ScriptText name) { return OnMenuSound(name, &CMenuBase::PauseSound); }

ScriptInteger CScriptFunction::ResumeSoundMenu(ScriptText name) { return OnMenuSound(name, &CMenuBase::ResumeSound); }

//------------------------------------------------------------------------------------------
// Movies and recorded input

ScriptInteger CScriptFunction::StartVideo(ScriptText movie, ScriptText subtitle)
{
    if (!movie)
        return -1;
    // No subtitle text plays the movie without subtitles.
    return Result(Core().StartVideo(movie, DefaultVideoPlace, DefaultVideoPlace, DefaultVideoPlace, DefaultVideoPlace,
                                    subtitle ? subtitle : ""));
}

void CScriptFunction::SubTitleBaseTime(ScriptNumber time)
{
    if (FiniteNumbers("SubTitleBaseTime", {time}))
        Core().SetSubTitleBaseTime(time);
}

void CScriptFunction::EnableAmbianceDuringVideo() { Core().SetAmbianceDuringVideo(true); }

void CScriptFunction::DisableAmbianceDuringVideo() { Core().SetAmbianceDuringVideo(false); }

ScriptInteger CScriptFunction::IsVideoPlaying() { return Core().IsVideoPlaying() ? 1 : 0; }

void CScriptFunction::PlaySequence(ScriptText file)
{
    CInputRecorder* recorder = Core().GetInputRecorder();
    if (recorder && file)
        recorder->PlaySequence(file);
}

ScriptInteger CScriptFunction::IsSequenceRunning()
{
    const CInputRecorder* recorder = Core().GetInputRecorder();
    return recorder && recorder->IsPlaying() ? 1 : 0;
}
