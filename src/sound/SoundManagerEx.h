#pragma once

// A bank of sounds known by name. Every owner of sounds has one (the core, each interface,
// the menu screen, each decor), registered with the core. The bank creates and destroys its
// sounds, plays, stops, pitches, pans and fades them by name, and once a frame notices the
// sounds that ended, replays those with repeats left, tells the scripts through SoundNotify,
// steps the fades and moves the 3D listener with the current scene's camera.
//
// A script told about a sound may create, play, stop or destroy sounds of the same bank, the
// one it was told about included: the bank finds its entries again by name after each call.

#include "sound/Sound.h"
#include "sound/SoundCategory.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Sound3DParams;

// One running fade of a sound.
struct SoundFade {
    CSound* sound = nullptr;
    std::uint32_t target = 0;
    std::uint32_t start = 0;
    // Volume units per second: above 0 a fade-in, below 0 a fade-out, 0 between equal volumes.
    float rate = 0.0f;
};

class CSoundManagerEx {
public:
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;

    CSoundManagerEx() = default;
    // Destroys every sound left.
    virtual ~CSoundManagerEx();
    CSoundManagerEx(const CSoundManagerEx&) = delete;
    CSoundManagerEx& operator=(const CSoundManagerEx&) = delete;

    // True: the bank is ready once constructed.
    bool Create() { return true; }

    //-- Sounds
    // A sound over the process's sound library, loaded now with loadNow; false for a null
    // name or file, a name already in the bank, or a sound that cannot be made or loaded.
    bool CreateSound(const char* name, const char* file, SoundCategory category, bool autoDestroy, bool loadNow);
    // The same for a stream, which also needs a non-empty file.
    bool CreateStream(const char* name, const char* file, SoundCategory category, bool autoDestroy);
    // Deletes the sound and its fade; no script is told.
    bool DestroySound(const char* name);
    // Deletes every sound and fade; the notify script becomes none.
    void DestroyAllSounds();
    // Every Voice sound, telling the scripts when the bank has a notify script.
    void DestroyVoiceSounds();
    // The sound, or null after the "Son introuvable" line.
    CSound* GetNameSnd(const char* name) const;
    // Asks silently.
    bool HasSound(const char* name) const;
    bool IsSndPlaying(const char* name) const;

    //-- Playing
    bool PlaySound(const char* name, int count, bool loop);
    bool PlaySound(const char* name, const Sound3DParams* params, int count, bool loop);
    // Places the sound on the named entity of the current scene's sprite character.
    bool PlaySnd3dEntity(const char* name, int count, const char* item, const char* entity);
    // Stops it, tells the scripts that it ended, and destroys an auto-destroy sound.
    bool StopSound(const char* name);
    void StopAllSounds();
    bool PauseSound(const char* name);
    bool ResumeSound(const char* name);

    //-- Settings
    bool SetSoundPitch(const char* name, int steps);
    bool SetSoundPitch(const char* name, std::uint32_t frequency);
    bool SetSoundPanning(const char* name, int pan);
    bool SetPlayPositionSnd(const char* name, std::uint32_t milliseconds);
    bool SetSoundVolume(const char* name, std::uint32_t volume);
    // -1 for a null name or one not in the bank.
    int GetSoundVolume(const char* name) const;
    int GetSoundPitch(const char* name) const;
    int GetSoundPanning(const char* name) const;
    bool Update3DInfo(const char* name, const Sound3DParams* params);

    //-- Fades
    // Plays the sound count times and fades it in; refused when start exceeds target.
    bool FadeInSound(const char* name, int duration, std::uint32_t start, std::uint32_t target, int count);
    // Fades a sound out without starting it; refused when start is below target.
    bool FadeOutSound(const char* name, int duration, std::uint32_t start, std::uint32_t target);
    // Replaces the sound's fade. A duration of 0 or less sets the target at once (a fade-out
    // then stops the sound, as any ended fade-out does).
    bool FadeSound(const char* name, int duration, std::uint32_t start, std::uint32_t target);
    const std::vector<SoundFade>& GetFades() const { return m_fades; }

    //-- Category volumes, 0.0 to 100.0, process-wide; re-applied to this bank's sounds
    bool SetSfxVolume(float volume);
    bool SetVoiceVolume(float volume);
    bool SetAmbientVolume(float volume);
    bool SetSfx3dVolume(float volume);
    float GetSfxVolume() const { return CSound::GetSfxFactor() * 100.0f; }
    float GetVoiceVolume() const { return CSound::GetVoiceFactor() * 100.0f; }
    float GetAmbientVolume() const { return CSound::GetAmbientFactor() * 100.0f; }
    float GetSfx3dVolume() const { return CSound::GetSfx3dFactor() * 100.0f; }

    //-- Scripts
    void SetNotifyScript(std::uint32_t handle) { m_notifyScript = handle; }
    std::uint32_t GetNotifyScript() const { return m_notifyScript; }
    // SoundNotify (name, flagA, flagB, value) of the notify script, then of the current
    // interface's script when that is another.
    void NotifyScripts(const char* name, bool flagA, bool flagB, std::uint8_t value) const;

    //-- Once a frame, with the game time in milliseconds
    void Update(std::uint32_t time);

    //-- The timing trace of every sound, written beside the debug log
    static void StartSoundTrace();
    static void StopSoundTrace();

    // The time of this bank's last fade step; -1 before its first Update. Each bank keeps its
    // own: one shared by every bank stepped a bank's fades only by the time since another
    // bank's step, so the banks updated later in a frame (the core's, with the music) hardly
    // faded at all.
    std::int32_t GetFadeClock() const { return m_fadeClock; }

    const std::map<std::string, std::unique_ptr<CSound>>& GetSounds() const { return m_sounds; }

private:
    using SoundMap = std::map<std::string, std::unique_ptr<CSound>>;
    struct Notification {
        std::string name;
        const CSound* sound;
        bool flagA;
        bool flagB;
        std::uint8_t value;
    };

    // A new sound, or null after the operation's allocation line.
    static std::unique_ptr<CSound> NewSound(const char* operation);
    bool AddSound(const char* name, std::unique_ptr<CSound> sound);
    // The sound of a name, or null without a line.
    CSound* Find(const std::string& name) const;
    // The named sound of an operation's argument: null after the operation's "Argument
    // invalide" line for a null name, or after GetNameSnd's line for a name not in the bank.
    CSound* FindArgumentSound(const char* name, const char* operation) const;
    // Whether name still holds that very sound.
    bool Holds(const std::string& name, const CSound* sound) const;
    void RemoveFade(const CSound* sound);
    // Puts back the start volume of a fade-out, then drops the fade.
    void CancelFade(CSound* sound);
    // Deletes the sound of name when it still holds that sound.
    void Erase(const std::string& name, const CSound* sound);
    // Deletes the first entry that holds the sound.
    void EraseSound(const CSound* sound);
    bool SetCategoryVolume(SoundCategory category, float volume, const char* operation);
    void ScanSounds();
    void StepFades(std::uint32_t dt);
    void MoveListener();

    // Scripts run: sounds deleted meanwhile wait in m_retired, released, so that no new
    // sound takes their address while the bank still compares against it.
    void BeginScripts() { ++m_scriptDepth; }
    void EndScripts();

    std::int32_t m_fadeClock = -1;
    std::vector<SoundFade> m_fades;
    SoundMap m_sounds;
    std::uint32_t m_notifyScript = NoScript;
    int m_scriptDepth = 0;
    std::vector<std::unique_ptr<CSound>> m_retired;
};
