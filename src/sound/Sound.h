#pragma once

// One sound of a bank: a file name, a category, its own volume, pan and pitch, and either a
// sound loaded whole into the sound library or a stream the library decodes while it plays.
// The decoder follows the file's extension (".wav", ".apc", ".ogg"); a missing WAV file
// gives way to the Ogg Vorbis file of the same base name in the folder "ogg". Dialogue voices
// are cut into loud and quiet stretches, from which the game moves the speakers' lips.

#include "sound/ApcSource.h"
#include "sound/OggSource.h"
#include "sound/SoundCategory.h"
#include "sound/SoundRecord.h"
#include "sound/WavDecoder.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CSoundLibrary;
struct Sound3DParams;
struct StreamHandleRecord;

enum SoundFileKind : std::uint32_t {
    Wav = 1,
    Apc = 2,
    Ogg = 3,
};

// A stretch of a voice, in sample frames.
struct VoiceSegment {
    std::uint32_t frames = 0;
    std::uint8_t loud = 0;
};

class CSound {
public:
    // Volumes the library receives never reach 100.
    static constexpr float MaxEffectiveVolume = 99.0f;
    static constexpr int MaxPitchSteps = 5;
    static constexpr std::uint32_t MaxFrequency = 44100;

    // Takes a use of the game's WAV source.
    CSound();
    // Releases the sound and gives the use back.
    virtual ~CSound();
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;

    //-- Life
    // False for a null file; with loadNow, Load's result.
    bool Create(const char* file, SoundCategory category, bool autoDestroy, bool loadNow, CSoundLibrary* library);
    // True for a non-null file; nothing is opened before the first play.
    bool CreateStream(const char* file, SoundCategory category, bool autoDestroy, CSoundLibrary* library);
    // The kind of the file's extension, without regard to case; 0, after its line, for any
    // other extension or none.
    static SoundFileKind IsADPCM(const char* file);
    // Loads the whole sound into the library; true on success.
    bool Load();
    // Stops the sound, frees the library's copy or the stream, and goes back to the state of
    // a new sound without a library.
    void Release();

    //-- Playing
    // count above 0 plays count times, 0 once, -1 without end: the library loops the sound
    // itself with loop, else the bank restarts it each time it ends.
    bool Play(int count, bool loop);
    bool Play3D(const Sound3DParams* params, int count, bool loop);
    // True when the sound was not playing or was stopped.
    bool Stop();
    bool Pause();
    bool Resume();
    // Whether the library still plays it (the playing flag stays set until the bank sees the
    // end and stops it).
    bool IsLibraryPlaying();

    //-- Settings
    // 0.0 to 100.0; while playing the library gets it times the category's factor.
    bool SetVolume(float volume);
    // -100 to 100.
    bool SetPan(int pan);
    // -5 to 5 semitones from the data's rate. False while no format is known: a whole sound
    // not yet loaded. A stream keeps the steps and applies them from its own format when it
    // next plays.
    bool SetPitch(int steps);
    // 1 to 44100 Hz.
    bool SetFrequency(std::uint32_t frequency);
    // A stream ignores it; false for a whole sound not yet loaded.
    bool SetPlayPosition(std::uint32_t milliseconds);
    bool Update3D(const Sound3DParams* params);
    // Seconds of the playing buffer or stream; 0.0 when not playing.
    float GetLength();

    //-- Voices
    // Moves to the segment under the play position and reads the level there.
    void UpdateVoiceLevel();
    // True for other categories; for a voice, whether the current segment is quiet.
    bool IsSegmentSilent() const;
    static void SetSilenceThresholds(std::int8_t threshold8, std::int16_t threshold16, std::int32_t minimumQuietRun);
    // Cuts the decoded data of a loaded voice into segments.
    void AnalyseVoice();

    //-- Category factors, 0.0 to 1.0, stored as given
    static void SetSfxFactor(float factor) { s_factors[Sfx] = factor; }
    static void SetVoiceFactor(float factor) { s_factors[Voice] = factor; }
    static void SetAmbientFactor(float factor) { s_factors[Ambient] = factor; }
    static void SetSfx3dFactor(float factor) { s_factors[Sfx3d] = factor; }
    static float GetSfxFactor() { return s_factors[Sfx]; }
    static float GetVoiceFactor() { return s_factors[Voice]; }
    static float GetAmbientFactor() { return s_factors[Ambient]; }
    static float GetSfx3dFactor() { return s_factors[Sfx3d]; }
    // The factor of a category; 1.0 above Sfx3d.
    static float GetFactor(std::uint32_t category) { return category <= Sfx3d ? s_factors[category] : 1.0f; }

    //-- The timing trace
    static void StartTrace();
    static bool IsTracing() { return s_trace.on; }
    // Writes the records to path (nothing when it cannot be opened) and discards them.
    static void WriteTrace(const char* path);
    static void StopTrace();

    //-- State
    const std::string& GetFileName() const { return m_fileName; }
    SoundCategory GetCategory() const { return m_category; }
    SoundFileKind GetKind() const { return m_kind; }
    bool IsStream() const { return m_stream; }
    bool IsAutoDestroy() const { return m_autoDestroy; }
    bool IsLoaded() const { return m_loaded; }
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }
    float GetVolume() const { return m_volume; }
    int GetPan() const { return m_pan; }
    int GetPitch() const { return m_pitch; }
    std::uint32_t GetFrequency() const { return m_frequency; }
    std::int32_t GetRepeats() const { return m_repeats; }
    void SetRepeats(std::int32_t repeats) { m_repeats = repeats; }
    float GetVoiceLevel() const { return m_voiceLevel; }
    const std::vector<VoiceSegment>& GetSegments() const { return m_segments; }
    std::uint32_t GetSegmentIndex() const { return m_segmentIndex; }
    const SoundRecord& GetRecord() const { return m_record; }

private:
    struct TraceRecord {
        float start = 0.0f;
        float end = 0.0f;
        float volume = 0.0f;
        int kind = 0;
        float length = 0.0f;
        std::string file;
    };
    struct Trace {
        bool on = false;
        float startTime = -1.0f;
        std::vector<TraceRecord> records;
        // Each sound's latest play, by index into records.
        std::map<const CSound*, std::size_t> latest;
    };

    bool Start(const Sound3DParams* params, int count, bool loop, bool is3D);
    bool StartStream(const Sound3DParams* params, DWORD flags, bool is3D);
    bool StartWhole(const Sound3DParams* params, DWORD flags, bool is3D);
    // The kind of the file name, with the WAV-to-Ogg fallback; 0 for an unknown extension.
    SoundFileKind ResolveFile();
    // The wave format of the loaded data, or null.
    const WAVEFORMATEX* LoadedFormat() const;
    void TracePlay(bool libraryLoops);
    void TraceStop();
    static float TraceNow();

    static inline float s_factors[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static inline std::int8_t s_threshold8 = 4;
    static inline std::int16_t s_threshold16 = 1000;
    static inline std::int32_t s_minimumQuietRun = 800;
    static Trace s_trace;

    std::vector<VoiceSegment> m_segments;
    float m_voiceLevel = 0.0f;
    std::string m_fileName;
    bool m_stream = false;
    bool m_autoDestroy = true;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_paused = false;
    float m_volume = 100.0f;
    int m_pan = 0;
    int m_pitch = 0;
    std::uint32_t m_frequency = 0;
    std::int32_t m_repeats = 0;
    SoundRecord m_record;
    int m_playHandle = -1;
    std::uint32_t m_segmentIndex = 0;
    std::uint32_t m_framesBefore = 0;
    StreamHandleRecord* m_streamHandle = nullptr;
    ApcWholeState m_apcWhole;
    ApcStreamState m_apcStream;
    WavDecoderState m_wav;
    OggSourceState m_ogg;
    SoundCategory m_category = Sfx;
    CSoundLibrary* m_library = nullptr;
    SoundFileKind m_kind = Apc;
};
