/*
 * Plays music through named streams in the sound bank and keeps a small state machine beside them.
 * Playmusic starts a piece on the ambient channel not in use and makes that channel current;
 * PlayOverride runs a third stream and pauses the current channel. The end of a piece is noticed
 * by polling, so Update has to run every frame: it resumes the ambient piece after an override,
 * times a delayed replay and cleans up after a single play. While m_override is set it outranks
 * m_state, and m_files and m_volumes hold what a resume needs.
 */
#include "game/MusicManager.h"

#include "core/Core.h"
#include "sound/SoundManagerEx.h"

#include <cstdint>

namespace {

constexpr std::size_t Override = CMusicManager::OverrideChannel;

} // namespace

CMusicManager::CMusicManager(CSoundManagerEx* bank) : m_bank(bank) {}

CMusicManager::~CMusicManager() { Clean(); }

int CMusicManager::GetLoopMode() const
{
    // A delayed replay counts as a single play for the bank, since Update starts each repeat
    // itself: a delay of 5 gives 0, while a delay of 0 gives -1.
    if (m_loopDelay == PlayOnce || m_loopDelay > 0)
        return 0;
    return -1;
}

// ---------------------------------------------------------------------------------------
// The streams, asked about silently: a stream that was never made or has ended is not there
// ---------------------------------------------------------------------------------------

bool CMusicManager::IsPlaying(std::size_t stream) const
{
    const char* name = StreamNames[stream];
    return m_bank && m_bank->HasSound(name) && m_bank->IsSndPlaying(name);
}

int CMusicManager::CurrentVolume(std::size_t stream) const
{
    return m_bank ? m_bank->GetSoundVolume(StreamNames[stream]) : 0;
}

void CMusicManager::Stop(std::size_t stream)
{
    if (m_bank && m_bank->HasSound(StreamNames[stream]))
        m_bank->StopSound(StreamNames[stream]);
}

void CMusicManager::StopAndDestroy(std::size_t stream)
{
    Stop(stream);
    Destroy(stream);
}

void CMusicManager::Destroy(std::size_t stream)
{
    if (m_bank && m_bank->HasSound(StreamNames[stream]))
        m_bank->DestroySound(StreamNames[stream]);
}

void CMusicManager::CreateStream(std::size_t stream, const char* file)
{
    // The override destroys itself once played; the ambient channels stay for a replay.
    if (m_bank)
        m_bank->CreateStream(StreamNames[stream], file, Sfx, stream == Override);
}

void CMusicManager::FadeIn(std::size_t stream, std::int32_t from, std::int32_t to, int count)
{
    if (m_bank && m_bank->HasSound(StreamNames[stream]))
        m_bank->FadeInSound(StreamNames[stream], m_fadeInTime, static_cast<std::uint32_t>(from),
                            static_cast<std::uint32_t>(to), count);
}

// Uses m_bank unchecked: call it only after IsPlaying was true for the stream, as every caller
// here does. The fade starts from the volume of the moment, so a piece caught halfway through its
// fade-in does not jump.
void CMusicManager::FadeOut(std::size_t stream)
{
    m_bank->FadeOutSound(StreamNames[stream], m_fadeOutTime, static_cast<std::uint32_t>(CurrentVolume(stream)), 0);
}

// ---------------------------------------------------------------------------------------
// Ambient music
// ---------------------------------------------------------------------------------------

void CMusicManager::Playmusic(const char* file, std::int32_t volume)
{
    const std::string name = file ? file : "";
    const auto current = static_cast<std::size_t>(m_channel);
    const auto other = static_cast<std::size_t>(GetOtherChannel());
    // m_channel stays as it is, and the new stream is made but not started; Update reaches it
    // through ResumeMusic, which fades it in to the volume stored here.
    if (m_override) {
        // Ready for the end of the override, which resumes it.
        StopAndDestroy(current);
        CreateStream(current, name.c_str());
        m_files[current] = name;
        m_volumes[current] = volume;
        return;
    }
    if (name.empty()) {
        if (IsPlaying(current))
            FadeOut(current);
        m_loopDelay = PlayOnce;
        m_state = Idle;
        return;
    }
    // The piece already current is not restarted while it sounds; one that has ended is played
    // again on the stream that was kept.
    if (name == m_files[current]) {
        if (!IsPlaying(current) && m_bank && m_bank->HasSound(StreamNames[current])) {
            m_bank->PlaySound(StreamNames[current], GetLoopMode(), false);
            m_volumes[current] = volume;
            m_bank->SetSoundVolume(StreamNames[current], static_cast<std::uint32_t>(volume));
        }
        return;
    }

    if (IsPlaying(current))
        FadeOut(current);
    if (IsPlaying(other) && name == m_files[other]) {
        // Still fading out: it turns round and comes back from where it stands.
        FadeIn(other, CurrentVolume(other), volume, GetLoopMode());
    } else {
        if (IsPlaying(other))
            Stop(other);
        Destroy(other);
        CreateStream(other, name.c_str());
        FadeIn(other, 0, volume, GetLoopMode());
        m_files[other] = name;
    }
    m_volumes[other] = volume;
    // From here on the incoming channel is the one Update watches. As m_channel begins at 1, the
    // first piece goes to (1 + 1) % 2 = 0 and the next to 1.
    m_channel = static_cast<int>(other);
    m_state = Playing;
}

void CMusicManager::PauseMusic()
{
    const auto current = static_cast<std::size_t>(m_channel);
    if (!IsPlaying(current))
        return;
    FadeOut(current);
    m_state = Paused;
}

void CMusicManager::ResumeMusic()
{
    const auto current = static_cast<std::size_t>(m_channel);
    if (m_files[current].empty())
        return;
    FadeIn(current, 0, m_volumes[current], GetLoopMode());
    m_state = Playing;
}

// m_volumes is not touched, so a later resume goes back to the volume stored by Playmusic.
void CMusicManager::ChangeMusicVolume(std::int32_t volume)
{
    const auto current = static_cast<std::size_t>(m_channel);
    if (!IsPlaying(current))
        return;
    m_bank->FadeSound(StreamNames[current], VolumeChangeTime, static_cast<std::uint32_t>(CurrentVolume(current)),
                      static_cast<std::uint32_t>(volume));
}

bool CMusicManager::IsMusicPlaying() const
{
    return IsPlaying(Override) || IsPlaying(static_cast<std::size_t>(m_channel));
}

void CMusicManager::Replay(int channel, std::int32_t fade)
{
    if (channel < 0 || channel >= static_cast<int>(StreamCount) || !m_bank)
        return;
    const char* name = StreamNames[static_cast<std::size_t>(channel)];
    if (!m_bank->HasSound(name))
        return;
    m_bank->PlaySound(name, GetLoopMode(), false);
    if (fade > 0)
        m_bank->FadeSound(name, fade, 0, static_cast<std::uint32_t>(FullVolume));
}

// ---------------------------------------------------------------------------------------
// The override
// ---------------------------------------------------------------------------------------

void CMusicManager::PlayOverride(const char* file, std::int32_t volume)
{
    const std::string name = file ? file : "";
    if (name.empty())
        return;
    if (IsPlaying(Override)) {
        if (name == m_files[Override]) {
            PauseMusic();
            return;
        }
        Stop(Override);
    }
    StartOverride(name.c_str(), volume);
}

void CMusicManager::StartOverride(const char* file, std::int32_t volume)
{
    Destroy(Override);
    CreateStream(Override, file);
    FadeIn(Override, 0, volume, 0);
    // Set before PauseMusic, which turns the state to Paused if ambient music was sounding; Update
    // goes by m_override meanwhile, so either state serves.
    m_state = OverridePlaying;
    m_override = true;
    // The name follows the stream, so that the same request again does not restart it.
    m_files[Override] = file;
    m_volumes[Override] = volume;
    PauseMusic();
}

// m_override stays set: Update clears it once the stream no longer plays, and only then brings the
// ambient music back.
void CMusicManager::StopOverride()
{
    if (IsPlaying(Override))
        FadeOut(Override);
}

// ---------------------------------------------------------------------------------------
// Once a frame
// ---------------------------------------------------------------------------------------

void CMusicManager::Update()
{
    // An override begun during a replay wait ends that wait: m_state was overwritten, so the
    // ambient piece fades in as soon as the override is over.
    if (m_override) {
        if (!IsPlaying(Override)) {
            m_override = false;
            Destroy(Override);
            ResumeMusic();
        }
        return;
    }
    const auto current = static_cast<std::size_t>(m_channel);
    if (m_state == WaitingToReplay) {
        // Signed 64-bit, so that a clock that has gone back gives a negative wait instead of a
        // huge unsigned one. With a start at 100 and a delay of 5, the replay comes at 105.
        const std::int64_t waited = std::int64_t(CCore::GetInstance()->GetGameSeconds()) - std::int64_t(m_replayStart);
        if (waited >= m_loopDelay) {
            if (m_bank && m_bank->HasSound(StreamNames[current]))
                m_bank->PlaySound(StreamNames[current], GetLoopMode(), false);
            m_state = Playing;
        }
        return;
    }
    // Silence in the other states is expected; only a silent current channel in the Playing state
    // means that its piece has ended.
    if (m_state != Playing || IsPlaying(current))
        return;
    CCore* core = CCore::GetInstance();
    if (m_loopDelay > 0) {
        m_replayStart = core->GetGameSeconds();
        m_state = WaitingToReplay;
    } else if (m_loopDelay == PlayOnce) {
        // The scripts' own clean-up first; Clean then puts the manager back as made.
        core->GetScriptManager().ExecuteString("CleanMusicManager()");
        Clean();
    }
}

void CMusicManager::Clean()
{
    for (std::size_t stream = 0; stream < StreamCount; ++stream)
        StopAndDestroy(stream);
    m_channel = 1;
    m_files = {};
    m_volumes = {FullVolume, FullVolume, FullVolume};
    m_loopDelay = PlayOnce;
    m_override = false;
    m_state = Idle;
}
