#pragma once

// The game's music on the core's sound bank: ambient music on two stream channels that take
// turns, so that a new piece fades in on one while the old one fades out on the other, and
// an override piece on a third stream that pauses the ambient music while it plays. A piece
// plays once, loops, or plays again some seconds after it ended.

#include <array>
#include <cstdint>
#include <string>

class CSoundManagerEx;

class CMusicManager {
public:
    // The streams: the two ambient channels, then the override.
    static constexpr std::size_t OverrideChannel = 2;
    static constexpr std::size_t StreamCount = 3;
    static constexpr std::array<const char*, StreamCount> StreamNames = {"AmbientMusicStream1", "AmbientMusicStream2",
                                                                         "MusicStreamOverride"};
    static constexpr std::int32_t FullVolume = 100;
    static constexpr std::int32_t DefaultFadeInTime = 2000;
    static constexpr std::int32_t DefaultFadeOutTime = 5000;
    // Loop delays: play once, loop for ever; a positive delay is the seconds before a replay.
    static constexpr std::int32_t PlayOnce = -1;
    static constexpr std::int32_t LoopForEver = 0;
    static constexpr std::int32_t VolumeChangeTime = 1000;

    enum State : std::int32_t { Idle, WaitingToReplay, Playing, OverridePlaying, Paused };

    // bank: the core's, not owned; null is taken, and every operation then does nothing.
    explicit CMusicManager(CSoundManagerEx* bank);
    // Runs Clean.
    ~CMusicManager();
    CMusicManager(const CMusicManager&) = delete;
    CMusicManager& operator=(const CMusicManager&) = delete;

    // The play count handed to the bank for the loop delay: 0 once, -1 for ever.
    int GetLoopMode() const;
    int GetOtherChannel() const { return (m_channel + 1) % 2; }

    // Plays the file as ambient music on the other channel, fading over from the current one;
    // an empty file fades the music out. During an override the piece waits for its end.
    void Playmusic(const char* file, std::int32_t volume);
    // Plays the file once on the override stream and pauses the ambient music meanwhile.
    void PlayOverride(const char* file, std::int32_t volume);
    void StopOverride();
    void PauseMusic();
    void ResumeMusic();
    // Fades the current piece to volume over a second; its stored volume stays.
    void ChangeMusicVolume(std::int32_t volume);
    void SetFadeInTime(std::int32_t milliseconds) { m_fadeInTime = milliseconds; }
    void SetFadeOutTime(std::int32_t milliseconds) { m_fadeOutTime = milliseconds; }
    void SetLoopDelay(std::int32_t delay) { m_loopDelay = delay; }
    bool IsMusicPlaying() const;
    // Plays the channel's stream again, fading it in from 0 over fade milliseconds when above 0.
    void Replay(int channel, std::int32_t fade);
    // Once a frame: the end of the override, the delayed replay, the end of a piece.
    void Update();
    // Every stream stopped and destroyed, the manager as made; the fade times stay.
    void Clean();

    //-- State
    int GetCurrentChannel() const { return m_channel; }
    const std::string& GetFileName(std::size_t stream) const { return m_files[stream]; }
    std::int32_t GetVolume(std::size_t stream) const { return m_volumes[stream]; }
    std::int32_t GetFadeInTime() const { return m_fadeInTime; }
    std::int32_t GetFadeOutTime() const { return m_fadeOutTime; }
    std::int32_t GetLoopDelay() const { return m_loopDelay; }
    bool IsOverride() const { return m_override; }
    State GetState() const { return m_state; }
    std::uint32_t GetReplayStart() const { return m_replayStart; }

private:
    bool IsPlaying(std::size_t stream) const;
    int CurrentVolume(std::size_t stream) const;
    void Stop(std::size_t stream);
    void StopAndDestroy(std::size_t stream);
    void Destroy(std::size_t stream);
    void CreateStream(std::size_t stream, const char* file);
    void FadeIn(std::size_t stream, std::int32_t from, std::int32_t to, int count);
    void FadeOut(std::size_t stream);
    void StartOverride(const char* file, std::int32_t volume);

    CSoundManagerEx* m_bank;
    int m_channel = 1;
    std::array<std::string, StreamCount> m_files;
    std::array<std::int32_t, StreamCount> m_volumes = {FullVolume, FullVolume, FullVolume};
    std::int32_t m_fadeInTime = DefaultFadeInTime;
    std::int32_t m_fadeOutTime = DefaultFadeOutTime;
    std::int32_t m_loopDelay = PlayOnce;
    bool m_override = false;
    std::uint32_t m_replayStart = 0;
    State m_state = Idle;
};
