/*
 * Keeps a bank of named sounds and plays, fades and destroys them by name. The bank owns the
 * sounds; fades refer to them by plain pointer, so a sound's fade has to go before the sound does.
 * Scripts told of a sound may change the bank from inside the call, so between BeginScripts and
 * EndScripts erased sounds are released but kept in a retired list. Update scans for ended sounds,
 * steps the fades and moves the listener to the scene's camera.
 */
#include "sound/SoundManagerEx.h"

#include "foundation/DebugLog.h"
#include "foundation/Transform.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundLink.h"

#include <algorithm>
#include <new>

namespace {

bool IsFadeOut(const SoundFade& fade) { return fade.rate < 0.0f; }

} // namespace

CSoundManagerEx::~CSoundManagerEx()
{
    m_fades.clear();
    m_sounds.clear();
}

// ---------------------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------------------

bool CSoundManagerEx::AddSound(const char* name, std::unique_ptr<CSound> sound)
{
    return m_sounds.try_emplace(name, std::move(sound)).second;
}

std::unique_ptr<CSound> CSoundManagerEx::NewSound(const char* operation)
{
    try {
        return std::make_unique<CSound>();
    } catch (const std::bad_alloc&) {
        DebugLog("Erreur( CSoundManagerEx \\ %s ) : Erreur d'allocation mémoire !\n", operation);
        return nullptr;
    }
}

bool CSoundManagerEx::CreateSound(const char* name, const char* file, SoundCategory category, bool autoDestroy,
                                  bool loadNow)
{
    if (!name || !file) {
        DebugLog("Erreur( CSoundManagerEx \\ CreateSound ) : Argument invalide !\n");
        return false;
    }
    if (m_sounds.contains(name))
        return false;
    std::unique_ptr<CSound> sound = NewSound("CreateSound");
    if (!sound || !sound->Create(file, category, autoDestroy, loadNow, &g_soundLibrary))
        return false;
    return AddSound(name, std::move(sound));
}

bool CSoundManagerEx::CreateStream(const char* name, const char* file, SoundCategory category, bool autoDestroy)
{
    if (!name || !file || !*file) {
        DebugLog("Erreur( CSoundManagerEx \\ CreateStream ) : Argument invalide !\n");
        return false;
    }
    if (m_sounds.contains(name))
        return false;
    std::unique_ptr<CSound> sound = NewSound("CreateStream");
    if (!sound || !sound->CreateStream(file, category, autoDestroy, &g_soundLibrary))
        return false;
    return AddSound(name, std::move(sound));
}

bool CSoundManagerEx::DestroySound(const char* name)
{
    if (!name) {
        DebugLog("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( ptr ) !\n");
        return false;
    }
    if (!*name) {
        DebugLog("Erreur( CSoundManagerEx \\ DestroySound ) : Argument invalide( vide ) !\n");
        return false;
    }
    const CSound* sound = Find(name);
    if (!sound)
        return false;
    Erase(name, sound);
    return true;
}

void CSoundManagerEx::DestroyAllSounds()
{
    m_fades.clear();
    // Called from a script, this may pull sounds from under functions further up the stack, such
    // as StopSound, so they are released and retired instead of destroyed. clear then removes the
    // emptied entries.
    for (auto& [name, sound] : m_sounds)
        if (sound && m_scriptDepth > 0) {
            sound->Release();
            m_retired.push_back(std::move(sound));
        }
    m_sounds.clear();
    m_notifyScript = NoScript;
}

// Starts over from the beginning after each sound, because a notified script may add or remove
// entries and leave an iterator dangling. Voice sounds a script adds meanwhile are destroyed as
// well.
void CSoundManagerEx::DestroyVoiceSounds()
{
    for (;;) {
        const auto voice = std::find_if(m_sounds.begin(), m_sounds.end(), [](const auto& entry) {
            return entry.second && entry.second->GetCategory() == Voice;
        });
        if (voice == m_sounds.end())
            return;
        // Copied, since Erase removes the entry that holds the name and the notification needs it
        // afterwards.
        const std::string name = voice->first;
        const SoundCategory category = voice->second->GetCategory();
        Erase(name, voice->second.get());
        // Without a notify script nobody is told; the walk goes on all the same.
        if (m_notifyScript != NoScript)
            NotifyScripts(name.c_str(), false, true, static_cast<std::uint8_t>(category));
    }
}

CSound* CSoundManagerEx::Find(const std::string& name) const
{
    const auto found = m_sounds.find(name);
    return found == m_sounds.end() ? nullptr : found->second.get();
}

// Compares addresses without reading through sound, so it may be asked about a sound that has been
// destroyed since.
bool CSoundManagerEx::Holds(const std::string& name, const CSound* sound) const { return sound && Find(name) == sound; }

CSound* CSoundManagerEx::GetNameSnd(const char* name) const
{
    CSound* sound = name ? Find(name) : nullptr;
    if (!sound)
        DebugLog("Erreur( CSoundManagerEx \\ GetNameSnd ) : Son introuvable : <%s> !\n", name ? name : "");
    return sound;
}

CSound* CSoundManagerEx::FindArgumentSound(const char* name, const char* operation) const
{
    if (!name) {
        DebugLog("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation);
        return nullptr;
    }
    return GetNameSnd(name);
}

bool CSoundManagerEx::HasSound(const char* name) const { return name && Find(name); }

bool CSoundManagerEx::IsSndPlaying(const char* name) const
{
    const CSound* sound = FindArgumentSound(name, "IsSndPlaying");
    return sound && sound->IsPlaying();
}

void CSoundManagerEx::RemoveFade(const CSound* sound)
{
    std::erase_if(m_fades, [&](const SoundFade& fade) { return fade.sound == sound; });
}

// A fade-out cut short puts back the volume it started from: going from 80 to 0 and cancelled at
// 30, the sound returns to 80. A fade-in keeps the level it has reached. Erasing one entry is
// enough, since FadeSound removes a sound's old fade before adding a new one.
void CSoundManagerEx::CancelFade(CSound* sound)
{
    const auto fade =
        std::find_if(m_fades.begin(), m_fades.end(), [&](const SoundFade& f) { return f.sound == sound; });
    if (fade == m_fades.end())
        return;
    if (IsFadeOut(*fade))
        sound->SetVolume(static_cast<float>(fade->start));
    m_fades.erase(fade);
}

// The pointer must match as well as the name, so a sound that has taken the name since is left in
// the bank.
void CSoundManagerEx::Erase(const std::string& name, const CSound* sound)
{
    const auto found = m_sounds.find(name);
    if (found == m_sounds.end() || found->second.get() != sound)
        return;
    RemoveFade(sound);
    // Kept alive while scripts run, because a caller up the stack may hold the pointer. This also
    // keeps the address taken, so a new sound of the same name cannot pass for the old one in
    // Holds.
    if (m_scriptDepth > 0 && found->second) {
        found->second->Release();
        m_retired.push_back(std::move(found->second));
    }
    m_sounds.erase(found);
}

void CSoundManagerEx::EraseSound(const CSound* sound)
{
    const auto found =
        std::find_if(m_sounds.begin(), m_sounds.end(), [&](const auto& entry) { return entry.second.get() == sound; });
    if (found != m_sounds.end())
        Erase(found->first, sound);
}

void CSoundManagerEx::EndScripts()
{
    // Scripts can call back into functions that open a stretch of their own, so the retired sounds
    // are destroyed when the depth is back to zero and not before.
    if (--m_scriptDepth == 0)
        m_retired.clear();
}

// ---------------------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------------------

bool CSoundManagerEx::PlaySound(const char* name, int count, bool loop)
{
    CSound* sound = FindArgumentSound(name, "PlaySound");
    if (!sound)
        return false;
    // Before Play, so a sound whose fade-out was under way starts at its former volume rather than
    // at the faded one.
    CancelFade(sound);
    return sound->Play(count, loop);
}

bool CSoundManagerEx::PlaySound(const char* name, const Sound3DParams* params, int count, bool loop)
{
    CSound* sound = FindArgumentSound(name, "PlaySound");
    if (!sound)
        return false;
    CancelFade(sound);
    return sound->Play3D(params, count, loop);
}

bool CSoundManagerEx::PlaySnd3dEntity(const char* name, int count, const char* item, const char* entity)
{
    const Sound3DParams* params = CSoundLink::Get().FindSpwEntity(item ? item : "", entity ? entity : "");
    if (!params)
        return false;
    return PlaySound(name, params, count, false);
}

bool CSoundManagerEx::StopSound(const char* name)
{
    CSound* sound = FindArgumentSound(name, "StopSound");
    if (!sound)
        return false;
    CancelFade(sound);
    const bool stopped = sound->Stop();
    const std::string key = name;
    // The notice goes out even if Stop returned false. BeginScripts comes before it so that the
    // pointer is still good after the script has run.
    BeginScripts();
    NotifyScripts(key.c_str(), false, true, static_cast<std::uint8_t>(sound->GetCategory()));
    // The script may have destroyed or replaced it meanwhile.
    if (Holds(key, sound) && sound->IsAutoDestroy())
        Erase(key, sound);
    EndScripts();
    return stopped;
}

void CSoundManagerEx::StopAllSounds()
{
    // The names are copied because StopSound may erase the entry and its script may change the
    // bank. Find then passes over names that have gone, and sounds added meanwhile are not
    // stopped.
    std::vector<std::string> names;
    names.reserve(m_sounds.size());
    for (const auto& entry : m_sounds)
        names.push_back(entry.first);
    for (const std::string& name : names)
        if (Find(name))
            StopSound(name.c_str());
}

bool CSoundManagerEx::PauseSound(const char* name)
{
    // A fade under way is left in place: StepFades passes over a paused sound and takes the fade
    // up again once it is resumed.
    CSound* sound = FindArgumentSound(name, "PauseSound");
    return sound && sound->Pause();
}

bool CSoundManagerEx::ResumeSound(const char* name)
{
    CSound* sound = FindArgumentSound(name, "ResumeSound");
    return sound && sound->Resume();
}

// ---------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------

bool CSoundManagerEx::SetSoundPitch(const char* name, int steps)
{
    CSound* sound = FindArgumentSound(name, "SetSoundPitch");
    return sound && sound->SetPitch(steps);
}

bool CSoundManagerEx::SetSoundPitch(const char* name, std::uint32_t frequency)
{
    // The type of the argument picks the overload: a plain 440 goes to the one in pitch steps, and
    // 440u comes here as a frequency.
    CSound* sound = FindArgumentSound(name, "SetSoundPitch");
    return sound && sound->SetFrequency(frequency);
}

bool CSoundManagerEx::SetSoundPanning(const char* name, int pan)
{
    CSound* sound = FindArgumentSound(name, "SetSoundPanning");
    return sound && sound->SetPan(pan);
}

bool CSoundManagerEx::SetPlayPositionSnd(const char* name, std::uint32_t milliseconds)
{
    CSound* sound = FindArgumentSound(name, "SetPlayPositionSnd");
    return sound && sound->SetPlayPosition(milliseconds);
}

bool CSoundManagerEx::SetSoundVolume(const char* name, std::uint32_t volume)
{
    // A running fade is not cancelled and goes on from the volume set here, as StepFades adds to
    // the current one.
    CSound* sound = FindArgumentSound(name, "SetSoundVolume");
    return sound && sound->SetVolume(static_cast<float>(volume));
}

int CSoundManagerEx::GetSoundVolume(const char* name) const
{
    const CSound* sound = FindArgumentSound(name, "GetSoundVolume");
    // -1 marks a sound that is not there. The pitch and panning getters give 0 for it, which a
    // sound that exists may have too.
    return sound ? static_cast<int>(sound->GetVolume()) : -1;
}

int CSoundManagerEx::GetSoundPitch(const char* name) const
{
    const CSound* sound = FindArgumentSound(name, "GetSoundPitch");
    return sound ? sound->GetPitch() : 0;
}

int CSoundManagerEx::GetSoundPanning(const char* name) const
{
    const CSound* sound = FindArgumentSound(name, "GetSoundPanning");
    return sound ? sound->GetPan() : 0;
}

bool CSoundManagerEx::Update3DInfo(const char* name, const Sound3DParams* params)
{
    CSound* sound = FindArgumentSound(name, "Update3DInfo");
    return sound && sound->Update3D(params);
}

// ---------------------------------------------------------------------------------------
// Fades
// ---------------------------------------------------------------------------------------

bool CSoundManagerEx::FadeInSound(const char* name, int duration, std::uint32_t start, std::uint32_t target, int count)
{
    // Checked before the sound is played, so a refused fade starts nothing. Equal volumes pass.
    if (start > target) {
        DebugLog(
            "Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être inférieur au volume final !\n");
        return false;
    }
    if (!PlaySound(name, count, false))
        return false;
    return FadeSound(name, duration, start, target);
}

bool CSoundManagerEx::FadeOutSound(const char* name, int duration, std::uint32_t start, std::uint32_t target)
{
    if (start < target) {
        DebugLog(
            "Erreur( CSoundManagerEx \\ FadeInSound ) : Le volume initial doit être supérieur au volume final !\n");
        return false;
    }
    return FadeSound(name, duration, start, target);
}

bool CSoundManagerEx::FadeSound(const char* name, int duration, std::uint32_t start, std::uint32_t target)
{
    CSound* sound = GetNameSnd(name);
    if (!sound)
        return false;
    // RemoveFade and not CancelFade: the old starting volume need not come back, as the next line
    // sets a new one.
    RemoveFade(sound);
    sound->SetVolume(static_cast<float>(start));
    if (duration <= 0) {
        // No time to spread the change over: the fade is over as soon as it begins.
        sound->SetVolume(static_cast<float>(target));
        if (target < start) {
            sound->Stop();
            if (sound->IsAutoDestroy())
                EraseSound(sound);
        }
        return true;
    }
    // The subtraction wraps as unsigned and the cast makes it signed: 80 to 20 gives -60. Over
    // 2000 ms the rate is then -30, in volume units a second.
    const auto difference = static_cast<std::int32_t>(target - start);
    const float rate = static_cast<float>(difference * 1000) / static_cast<float>(duration);
    m_fades.push_back({sound, target, start, rate});
    return true;
}

void CSoundManagerEx::StepFades(std::uint32_t dt)
{
    for (std::size_t i = 0; i < m_fades.size();) {
        const SoundFade fade = m_fades[i];
        CSound* sound = fade.sound;
        if (sound->IsPaused()) {
            ++i;
            continue;
        }
        // dt is in milliseconds and the rate per second: at -30 and 16 ms, a volume of 80 becomes
        // 79.52.
        const auto volume = static_cast<float>(double(dt) * fade.rate * 0.001 + sound->GetVolume());
        const auto target = static_cast<float>(fade.target);
        const bool ended = (fade.rate > 0.0f && volume >= target) || (fade.rate < 0.0f && volume <= target);
        if (!ended) {
            sound->SetVolume(volume);
            ++i;
            continue;
        }
        sound->SetVolume(target);
        // Erased before the sound, whose removal also searches m_fades. i is not advanced: the
        // next fade has moved into this place.
        m_fades.erase(m_fades.begin() + static_cast<std::ptrdiff_t>(i));
        // An ended fade-out stops its sound without a notice to the scripts. sound is not used
        // after EraseSound, which may have destroyed it.
        if (IsFadeOut(fade)) {
            sound->Stop();
            if (sound->IsAutoDestroy())
                EraseSound(sound);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Category volumes
// ---------------------------------------------------------------------------------------

bool CSoundManagerEx::SetCategoryVolume(SoundCategory category, float volume, const char* operation)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(volume >= 0.0f && volume <= 100.0f)) {
        DebugLog("Erreur( CSoundManagerEx \\ %s ) : Argument invalide !\n", operation);
        return false;
    }
    const float factor = volume * 0.01f;
    switch (category) {
    case Sfx:
        CSound::SetSfxFactor(factor);
        break;
    case Voice:
        CSound::SetVoiceFactor(factor);
        break;
    case Ambient:
        CSound::SetAmbientFactor(factor);
        break;
    case Sfx3d:
        CSound::SetSfx3dFactor(factor);
        break;
    }
    // Sounds of the category are given their own volume again, so that SetVolume runs with the new
    // factor.
    for (const auto& [name, sound] : m_sounds)
        if (sound && sound->GetCategory() == category)
            sound->SetVolume(sound->GetVolume());
    return true;
}

bool CSoundManagerEx::SetSfxVolume(float volume) { return SetCategoryVolume(Sfx, volume, "SetSfxVolume"); }

bool CSoundManagerEx::SetVoiceVolume(float volume) { return SetCategoryVolume(Voice, volume, "SetVoiceVolume"); }

bool CSoundManagerEx::SetAmbientVolume(float volume) { return SetCategoryVolume(Ambient, volume, "SetAmbientVolume"); }

bool CSoundManagerEx::SetSfx3dVolume(float volume) { return SetCategoryVolume(Sfx3d, volume, "SetSfx3dVolume"); }

// ---------------------------------------------------------------------------------------
// Scripts and the frame
// ---------------------------------------------------------------------------------------

void CSoundManagerEx::NotifyScripts(const char* name, bool flagA, bool flagB, std::uint8_t value) const
{
    CSoundLink& link = CSoundLink::Get();
    if (m_notifyScript != NoScript)
        link.SoundNotifyScript(m_notifyScript, name, flagA, flagB, value);
    // Read after the first call, so an interface changed by the notify script is the one told. A
    // script that fills both roles is called once.
    const std::uint32_t interfaceScript = link.GetCurInterfaceScript();
    if (interfaceScript != m_notifyScript && interfaceScript != CSoundLink::NoScript)
        link.SoundNotifyScript(interfaceScript, name, flagA, flagB, value);
}

void CSoundManagerEx::ScanSounds()
{
    // The scripts hear of the ends and repeats once the scan is over, so that what they do
    // to the bank cannot pull an entry from under it.
    std::vector<Notification> notifications;
    std::vector<std::pair<std::string, const CSound*>> ended;
    for (auto& [name, owned] : m_sounds) {
        CSound* sound = owned.get();
        if (!sound) {
            DebugLog("Erreur ( CSoundManagerEx \\ Update ) : Le son scanné est NULL !\n");
            continue;
        }
        if (!sound->IsPlaying() || sound->IsPaused())
            continue;
        // Marked as playing but no longer played by the library, a sound has come to its end and
        // goes on to the repeats.
        if (sound->IsLibraryPlaying()) {
            if (sound->GetCategory() == Voice)
                sound->UpdateVoiceLevel();
            continue;
        }
        const auto category = static_cast<std::uint8_t>(sound->GetCategory());
        const std::int32_t repeats = sound->GetRepeats();
        // 0 means the sound is over, a positive count that many repeats left, a negative one
        // repeats without end. The flags tell the scripts which: false and true for an end, true
        // and false for a repeat.
        if (repeats == 0) {
            sound->Stop();
            notifications.push_back({name, sound, false, true, category});
            if (sound->IsAutoDestroy())
                ended.emplace_back(name, sound);
        } else if (repeats > 0) {
            sound->Stop();
            // Play counts the repeat it is given; one less than before stays.
            sound->Play(repeats, false);
            notifications.push_back({name, sound, true, false, category});
        } else {
            sound->Play(-1, false);
            notifications.push_back({name, sound, true, false, category});
        }
    }
    BeginScripts();
    for (const Notification& notification : notifications)
        if (Holds(notification.name, notification.sound))
            NotifyScripts(notification.name.c_str(), notification.flagA, notification.flagB, notification.value);
    // Erased after the notices, so a script hearing of the end can still find the sound by name.
    for (const auto& [name, sound] : ended)
        Erase(name, sound);
    EndScripts();
}

void CSoundManagerEx::MoveListener()
{
    CTransform* camera = CSoundLink::Get().GetSceneCameraTransform();
    if (!camera)
        return;
    const C3DVector position = camera->GetPosition(CTransform::Root);
    // The camera's forward axis +Z is turned by its rotation and then brought back through the
    // root's. The up vector below is fixed at +Y, so a rolling camera does not tilt the listener.
    const C3DVector front =
        InverseRotateVector(CTransform::Root->GetRotation(nullptr),
                            RotateVector(camera->GetRotation(CTransform::Root), {0.0f, 0.0f, 1.0f}));
    g_soundLibrary.SetListenerPosition(position.x, position.y, position.z);
    g_soundLibrary.SetListenerOrientation(front.x, front.y, front.z, 0.0f, 1.0f, 0.0f);
    g_soundLibrary.CommitListener();
}

void CSoundManagerEx::Update(std::uint32_t time)
{
    ScanSounds();
    // -1 means no time has been taken yet. The first call just stores it, since there is no step
    // to measure, and leaves fades and listener for the next.
    if (m_fadeClock == -1) {
        m_fadeClock = static_cast<std::int32_t>(time);
        return;
    }
    // Unsigned, so the step stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const std::uint32_t dt = time - static_cast<std::uint32_t>(m_fadeClock);
    m_fadeClock = static_cast<std::int32_t>(time);
    if (dt > 0)
        StepFades(dt);
    MoveListener();
}

void CSoundManagerEx::StartSoundTrace() { CSound::StartTrace(); }

void CSoundManagerEx::StopSoundTrace()
{
    // Written before StopTrace ends the trace. An empty path means that no trace file is wanted.
    CSound::WriteTrace(CSoundLink::Get().GetSoundTracePath().c_str());
    CSound::StopTrace();
}
