/*
 * Plays one sound file through the sound library, either loaded whole into a record or streamed
 * through a handle, with the decoder picked by the file's extension. Create and CreateStream store
 * the settings; Play and Play3D share one start path that ends a running play, opens the sound and
 * then applies its volume. m_stream decides whether calls address the record or the stream handle,
 * and m_playing whether a setting can reach the library now. Voices loaded whole are also cut into
 * loud and quiet segments, from which a level is read during play.
 */
#include "sound/Sound.h"

#include "foundation/CoreLink.h"
#include "foundation/DebugLog.h"
#include "foundation/FileManager.h"
#include "platform/win32/HostFile.h"
#include "platform/win32/PathMapping.h"
#include "platform/win32/Time.h"
#include "sound/SoundLibrary.h"
#include "sound/StreamHandleRecord.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <strings.h>

CSound::Trace CSound::s_trace;

namespace {

// Indexed by the three constants below, so the order of both must agree.
constexpr const char* TraceKinds[] = {"standard", "loop", "dialog"};
constexpr int TraceStandard = 0;
constexpr int TraceLoop = 1;
constexpr int TraceDialog = 2;

// The extension of the last component of a file name, without its dot; "" without one.
const char* Extension(const char* file)
{
    const char* base = file;
    for (const char* c = file; *c; ++c)
        if (*c == '\\' || *c == '/' || *c == ':')
            base = c + 1;
    const char* dot = std::strrchr(base, '.');
    return dot ? dot + 1 : "";
}

// "ogg\" + the base name + ".ogg": the drive and the folders of the WAV name are dropped.
std::string OggFallback(const std::string& file)
{
    // sfx\door.wav is cut to door.wav, then to door, and becomes ogg\door.ogg.
    const std::size_t slash = file.find_last_of("\\/:");
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos)
        base.resize(dot);
    return "ogg\\" + base + ".ogg";
}

// The wave format of a stream: its buffer's, or that of the whole sound a short stream plays.
bool StreamFormat(CSoundLibrary& library, StreamHandleRecord* handle, WAVEFORMATEX& format)
{
    if (!handle)
        return false;
    if (handle->sound) {
        if (!handle->sound->format)
            return false;
        format = *handle->sound->format;
        return true;
    }
    // The library fills a whole block with the WAVEFORMATEX at its start; memcpy takes it out
    // without relying on the alignment of a byte array.
    BYTE block[CSoundLibrary::FormatBlockSize] = {};
    if (!library.GetHandleFormat(handle, block))
        return false;
    std::memcpy(&format, block, sizeof format);
    return true;
}

bool FileExists(const char* name)
{
    CFileManager& files = CCoreLink::Get().GetFileManager();
    std::uint32_t id = 0;
    const bool opened = files.Open(id, name, "rb");
    files.Close(id);
    return opened;
}

} // namespace

// Each object holds one reference on the WAV decoder, whatever kind of file it plays. The
// destructor gives it back last, after Release has ended the play that may be using it.
CSound::CSound() { WavDecoderAddRef(); }

CSound::~CSound()
{
    Release();
    // The map is keyed by address: an entry left behind would let a later object at the same
    // address write its stop time into this one's record. It goes after Release, whose Stop still
    // looks it up.
    s_trace.latest.erase(this);
    WavDecoderRelease();
}

// ---------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------

bool CSound::Create(const char* file, SoundCategory category, bool autoDestroy, bool loadNow, CSoundLibrary* library)
{
    if (!file)
        return false;
    m_fileName = file;
    m_library = library;
    m_autoDestroy = autoDestroy;
    m_category = category;
    m_stream = false;
    // Without loadNow nothing is opened, so a missing file shows only at the first play.
    return loadNow ? Load() : true;
}

bool CSound::CreateStream(const char* file, SoundCategory category, bool autoDestroy, CSoundLibrary* library)
{
    if (!file)
        return false;
    m_fileName = file;
    m_library = library;
    m_autoDestroy = autoDestroy;
    m_category = category;
    m_stream = true;
    return true;
}

// Judges by the extension alone, ignoring case, and never opens the file. A null name is treated
// as one without an extension; an unknown extension is logged and gives 0, which the callers take
// as failure.
SoundFileKind CSound::IsADPCM(const char* file)
{
    const char* extension = Extension(file ? file : "");
    if (strcasecmp(extension, "wav") == 0)
        return Wav;
    if (strcasecmp(extension, "apc") == 0)
        return Apc;
    if (strcasecmp(extension, "ogg") == 0)
        return Ogg;
    DebugLog(" Erreur ( CSound \\ IsADPCM ) : extension de son invalide (ni .wav ni .apc ni.ogg)!\n");
    return SoundFileKind{0};
}

SoundFileKind CSound::ResolveFile()
{
    const SoundFileKind kind = IsADPCM(m_fileName.c_str());
    if (kind == 0)
        return kind;
    m_kind = kind;
    // Only a WAV is looked up beforehand. A missing file of another kind, or a missing fallback,
    // shows when its source fails to open.
    if (kind == Wav && !FileExists(m_fileName.c_str())) {
        // The name is kept: later plays go straight to the Ogg file.
        m_fileName = OggFallback(m_fileName);
        m_kind = Ogg;
    }
    return m_kind;
}

bool CSound::Load()
{
    if (!m_library || ResolveFile() == 0)
        return false;
    bool loaded = false;
    const char* name = m_fileName.c_str();
    switch (m_kind) {
    case Wav:
        // WAV and APC states are replaced so that nothing of an earlier file remains. The Ogg
        // state cannot be assigned, and OggSourceInfo closes its old file itself.
        m_wav = WavDecoderState{};
        loaded = m_library->LoadSound(name, &m_record, &WavDecoderInfo, &WavDecoderRead, &WavDecoderClose, &m_wav, 0);
        break;
    case Apc:
        m_apcWhole = ApcWholeState{};
        loaded = m_library->LoadSound(name, &m_record, &ApcSourceInfoWhole, &ApcSourceReadWhole, &ApcSourceCloseWhole,
                                      &m_apcWhole, 0);
        // The file's bytes are not needed once decoded.
        m_apcWhole = ApcWholeState{};
        break;
    case Ogg:
        loaded = m_library->LoadSound(name, &m_record, &OggSourceInfo, &OggSourceRead, &OggSourceClose, &m_ogg, 0);
        break;
    }
    if (!loaded)
        return false;
    m_loaded = true;
    // The analysis reads the decoded samples, so it has to wait for a successful load.
    if (m_category == Voice)
        AnalyseVoice();
    return true;
}

void CSound::Release()
{
    // Stopping needs the library, the record and the handle, so it comes before they are freed and
    // reset. Afterwards the object has no library or file name and needs a new Create or
    // CreateStream.
    Stop();
    if (m_library) {
        if (m_loaded)
            m_library->FreeSound(&m_record);
        // A successful Stop has already cleared the handle; this ends a stream that refused to
        // stop.
        if (m_streamHandle)
            m_library->StopStream(m_streamHandle);
    }
    m_segments.clear();
    m_voiceLevel = 0.0f;
    m_fileName.clear();
    m_stream = false;
    m_autoDestroy = true;
    m_loaded = false;
    m_playing = false;
    m_paused = false;
    m_volume = 100.0f;
    m_pan = 0;
    m_pitch = 0;
    m_frequency = 0;
    m_repeats = 0;
    m_record = SoundRecord{};
    m_playHandle = -1;
    m_segmentIndex = 0;
    m_framesBefore = 0;
    m_streamHandle = nullptr;
    m_category = Sfx;
    m_library = nullptr;
    m_kind = Apc;
}

// ---------------------------------------------------------------------------------------
// Playing
// ---------------------------------------------------------------------------------------

bool CSound::Play(int count, bool loop) { return Start(nullptr, count, loop, false); }

// The 3D choice travels in its own flag, so null params still take the 3D path.
bool CSound::Play3D(const Sound3DParams* params, int count, bool loop) { return Start(params, count, loop, true); }

bool CSound::Start(const Sound3DParams* params, int count, bool loop, bool is3D)
{
    if (m_playing)
        Stop();
    // Plays left after this one: a count of 3 stores 2, while 0 and -1 are stored as they are.
    m_repeats = count > 0 ? count - 1 : count;
    // The library is asked to loop only for -1 together with loop; other combinations start a
    // single pass.
    const bool libraryLoops = count == -1 && loop;
    if (!m_library)
        return false;
    // The PlayDefaults flag makes the play start from these values. A frequency of 0 stands for
    // the data's own rate.
    m_library->SetDefaultPlayParams(m_pan, static_cast<int>(m_volume), m_frequency, 0);
    const DWORD flags = CSoundLibrary::PlayDefaults | (libraryLoops ? CSoundLibrary::PlayLooped : 0);
    if (!(m_stream ? StartStream(params, flags, is3D) : StartWhole(params, flags, is3D)))
        return false;
    // Set before SetVolume, which otherwise only stores the value. The defaults above carried the
    // plain volume, and SetVolume now applies the category's factor. TracePlay depends on the flag
    // as well, since GetLength answers 0 when nothing plays.
    m_playing = true;
    SetVolume(m_volume);
    if (s_trace.on)
        TracePlay(libraryLoops);
    return true;
}

bool CSound::StartStream(const Sound3DParams* params, DWORD flags, bool is3D)
{
    if (ResolveFile() == 0)
        return false;
    const char* name = m_fileName.c_str();
    StreamHandleRecord* handle = nullptr;
    bool opened = false;
    // The switch below picks the data source and this helper picks the 2D or 3D call, so neither
    // choice has to be written out for the other.
    auto open = [&](SoundInfoCallback info, SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close,
                    void* state) {
        return is3D ? m_library->CreateStream3D(name, params, flags, &handle, info, read, seek, close, state)
                    : m_library->CreateStream2D(name, flags, &handle, info, read, seek, close, state);
    };
    switch (m_kind) {
    case Wav:
        m_wav = WavDecoderState{};
        opened = open(&WavDecoderInfoStream, &WavDecoderRead, &WavDecoderSeek, &WavDecoderClose, &m_wav);
        break;
    case Apc:
        m_apcStream = ApcStreamState{};
        opened = open(&ApcSourceInfoStream, &ApcSourceReadStream, &ApcSourceSeek, &ApcSourceClose, &m_apcStream);
        break;
    case Ogg:
        opened = open(&OggSourceInfo, &OggSourceRead, &OggSourceSeek, &OggSourceClose, &m_ogg);
        break;
    }
    if (!opened)
        return false;
    m_streamHandle = handle;
    // Steps set before the stream's format was known apply now, from that format.
    if (m_pitch != 0) {
        WAVEFORMATEX format{};
        if (StreamFormat(*m_library, m_streamHandle, format)) {
            // Twelve steps make an octave: at 22050 Hz, 12 steps give 44100 and -12 give 11025.
            // The result stays in m_frequency and becomes the default of the next start.
            m_frequency = static_cast<std::uint32_t>(format.nSamplesPerSec * std::pow(2.0, m_pitch / 12.0));
            m_library->SetHandleFrequency(m_streamHandle, m_frequency);
        }
    }
    return true;
}

bool CSound::StartWhole(const Sound3DParams* params, DWORD flags, bool is3D)
{
    // A failed load makes the play below fail.
    if (!m_loaded)
        Load();
    int index = -1;
    const bool started = is3D ? m_library->Play3DHandle(&m_record, params, flags, &index)
                              : m_library->Play2DHandle(&m_record, flags, &index);
    if (!started)
        return false;
    // The index stands for this one play: GetLength and UpdateVoiceLevel ask the library through
    // it, and Stop releases it.
    m_playHandle = index;
    // The walk through the segments restarts with each play; the segments themselves stay as the
    // load built them.
    if (m_category == Voice) {
        m_segmentIndex = 0;
        m_framesBefore = 0;
    }
    return true;
}

bool CSound::Stop()
{
    if (!m_playing)
        return true;
    // A stop that fails from here on leaves m_playing set and the handle in place, so it can be
    // tried again. Having nothing to stop counted as success above.
    if (!m_library)
        return false;
    if (m_stream) {
        if (!m_streamHandle || !m_library->StopHandle(m_streamHandle))
            return false;
        m_library->StopStream(m_streamHandle);
        m_streamHandle = nullptr;
    } else {
        // The record stays loaded, so the next play needs no new load, whereas a stream is opened
        // from its file each time.
        if (!m_library->StopSound(&m_record))
            return false;
        m_library->ReleaseHandle(m_playHandle);
        m_playHandle = -1;
    }
    if (s_trace.on)
        TraceStop();
    m_playing = false;
    m_paused = false;
    return true;
}

bool CSound::Pause()
{
    // A paused sound still counts as playing, so Stop and the settings keep reaching it. Pausing
    // twice is refused.
    if (!m_playing || m_paused || !m_library)
        return false;
    const bool paused = m_stream ? m_library->PauseHandle(m_streamHandle) : m_library->PauseSound(&m_record);
    if (!paused)
        return false;
    m_paused = true;
    return true;
}

bool CSound::Resume()
{
    if (!m_playing || !m_paused || !m_library)
        return false;
    const bool resumed = m_stream ? m_library->ContinueHandle(m_streamHandle) : m_library->ContinueSound(&m_record);
    if (!resumed)
        return false;
    m_paused = false;
    return true;
}

// m_playing stays set when a sound runs out by itself, until Stop or Release clears it, so the
// library is asked instead.
bool CSound::IsLibraryPlaying()
{
    if (!m_library)
        return false;
    if (m_stream)
        return m_streamHandle && m_library->IsHandlePlaying(m_streamHandle);
    return m_library->IsSoundPlaying(&m_record);
}

// ---------------------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------------------

bool CSound::SetVolume(float volume)
{
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(volume >= 0.0f && volume <= 100.0f))
        return false;
    m_volume = volume;
    if (!m_playing || !m_library)
        return true;
    // m_volume keeps the unscaled value, so calling again with it picks up a changed factor
    // without scaling twice. A volume of 80 with a factor of 0.5 reaches the library as 40.
    const float effective = std::clamp(volume * GetFactor(m_category), 0.0f, MaxEffectiveVolume);
    const int level = static_cast<int>(effective);
    return m_stream ? m_library->SetHandleVolume(m_streamHandle, level) : m_library->SetSoundVolume(&m_record, level);
}

bool CSound::SetPan(int pan)
{
    if (pan < -100 || pan > 100)
        return false;
    m_pan = pan;
    if (!m_playing || !m_library)
        return true;
    return m_stream ? m_library->SetHandlePan(m_streamHandle, pan) : m_library->SetSoundPan(&m_record, pan);
}

// Null until a whole sound is loaded; the format of a stream comes from StreamFormat.
const WAVEFORMATEX* CSound::LoadedFormat() const { return m_loaded ? m_record.format.get() : nullptr; }

bool CSound::SetPitch(int steps)
{
    if (steps < -MaxPitchSteps || steps > MaxPitchSteps)
        return false;
    // A stream's rate is unknown before it opens, so the steps are only stored and StartStream
    // turns them into a frequency. A change during play is heard from the next start on.
    if (m_stream) {
        m_pitch = steps;
        // No steps: the next play takes the data's own rate, whatever an earlier pitch gave.
        if (steps == 0)
            m_frequency = 0;
        return true;
    }
    const WAVEFORMATEX* format = LoadedFormat();
    if (!format)
        return false;
    m_pitch = steps;
    // Reckoned from the data's own rate, not from the current frequency, so repeated calls do not
    // add up and 0 steps give the original rate back.
    m_frequency = static_cast<std::uint32_t>(format->nSamplesPerSec * std::pow(2.0, steps / 12.0));
    if (m_playing && m_library)
        m_library->SetSoundFrequency(&m_record, m_frequency);
    return true;
}

bool CSound::SetFrequency(std::uint32_t frequency)
{
    if (frequency < 1 || frequency > MaxFrequency)
        return false;
    m_frequency = frequency;
    // A playing stream is left alone. Its next start takes the value as the default, unless a
    // stored pitch other than 0 replaces it.
    if (m_playing && !m_stream && m_library)
        m_library->SetSoundFrequency(&m_record, frequency);
    return true;
}

bool CSound::SetPlayPosition(std::uint32_t milliseconds)
{
    // A stream accepts the call without moving.
    if (m_stream)
        return true;
    const WAVEFORMATEX* format = LoadedFormat();
    if (!format || !m_library)
        return false;
    // 16-bit stereo at 44100 Hz for 500 ms gives 4 * 44100 * 0.5 = 88200 bytes. The double keeps
    // long times from wrapping around in 32 bits.
    const double bytes =
        (format->wBitsPerSample / 8) * format->nChannels * double(format->nSamplesPerSec) * milliseconds * 0.001;
    // A time whose byte count a position cannot hold (a script's -1 among them) asks for the
    // end; the conversion of such a count to DWORD would be undefined.
    const double last = static_cast<double>(std::numeric_limits<DWORD>::max());
    return m_library->SetSoundPosition(&m_record, static_cast<DWORD>(std::min(bytes, last)));
}

bool CSound::Update3D(const Sound3DParams* params)
{
    // Success with nothing done: the params are not kept, and the next Play3D brings its own.
    if (!m_playing)
        return true;
    if (!m_library)
        return false;
    if (m_stream)
        return m_streamHandle && m_library->SetHandle3DParams(m_streamHandle, params);
    return m_library->SetSound3DParams(&m_record, params);
}

// Seconds of the whole sound, known only during a play; 0 stands for not playing as well as for a
// failed query. Each branch delivers a format and a byte count for the common division at the end.
float CSound::GetLength()
{
    if (!m_playing || !m_library)
        return 0.0f;
    WAVEFORMATEX format{};
    DWORD bytes = 0;
    if (m_stream) {
        if (!m_streamHandle || m_library->GetStreamLength(m_streamHandle, &bytes) < 0 ||
            !StreamFormat(*m_library, m_streamHandle, format))
            return 0.0f;
    } else {
        // This block holds two structures, the format at its start and the buffer's DSBCAPS at
        // FormatCapsOffset, whose size is that of the sound's data.
        BYTE block[CSoundLibrary::FormatBlockSize] = {};
        if (!m_library->GetIndexFormat(m_playHandle, block))
            return 0.0f;
        DSBCAPS caps{};
        std::memcpy(&format, block, sizeof format);
        std::memcpy(&caps, block + CSoundLibrary::FormatCapsOffset, sizeof caps);
        bytes = caps.dwBufferBytes;
    }
    // 176400 bytes of 16-bit stereo are 44100 frames, one second at 44100 Hz. A zero here or in
    // the rate would divide by zero below.
    const DWORD frameBytes = DWORD(format.wBitsPerSample / 8) * format.nChannels;
    if (frameBytes == 0 || format.nSamplesPerSec == 0)
        return 0.0f;
    return static_cast<float>(bytes / frameBytes) / static_cast<float>(format.nSamplesPerSec);
}

// ---------------------------------------------------------------------------------------
// Voices
// ---------------------------------------------------------------------------------------

namespace {

// The amplitude of one sample against the zero level, as the thresholds see it.
int Amplitude(const BYTE* sample, WORD bits)
{
    // 8-bit PCM is unsigned with silence at 128, so 0 to 255 becomes -128 to 127; 16-bit samples
    // are signed already.
    if (bits == 8)
        return int(sample[0]) - 128;
    std::int16_t value = 0;
    std::memcpy(&value, sample, 2);
    return value;
}

} // namespace

void CSound::SetSilenceThresholds(std::int8_t threshold8, std::int16_t threshold16, std::int32_t minimumQuietRun)
{
    // The values are shared by all sounds. Segments already built keep the old ones until the next
    // load, while UpdateVoiceLevel compares with the new ones at once.
    s_threshold8 = threshold8;
    s_threshold16 = threshold16;
    s_minimumQuietRun = minimumQuietRun;
}

// Cuts the voice into alternating quiet and loud segments whose frame counts add up to the frames
// read. A pause shorter than the minimum run is merged into the speech around it. With a minimum
// of 3, four quiet frames, two loud, one quiet and one loud give a quiet segment of 4 and a loud
// one of 4: the single quiet frame first opens its own segment, then is folded back.
void CSound::AnalyseVoice()
{
    m_segments.clear();
    // Stays as the one empty quiet segment when the format cannot be analysed, so a loaded voice
    // has at least one.
    m_segments.push_back({0, 0});
    const WAVEFORMATEX* format = LoadedFormat();
    if (!format || !m_record.data || (format->wBitsPerSample != 8 && format->wBitsPerSample != 16))
        return;
    const WORD bits = format->wBitsPerSample;
    const std::size_t sampleBytes = bits / 8;
    const std::size_t frameBytes = sampleBytes * format->nChannels;
    if (frameBytes == 0)
        return;
    const std::size_t frames = m_record.desc.dwBufferBytes / frameBytes;
    const int threshold = bits == 8 ? s_threshold8 : s_threshold16;
    const BYTE* data = m_record.data.get();

    bool previousLoud = false;
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Every sample of the frame counts, whatever the channel count.
        bool loud = false;
        const BYTE* samples = data + frame * frameBytes;
        for (std::size_t channel = 0; channel < format->nChannels && !loud; ++channel) {
            const int amplitude = Amplitude(samples + channel * sampleBytes, bits);
            // A sample exactly at the threshold is still quiet, and one loud channel makes the
            // whole frame loud.
            loud = amplitude > threshold || amplitude < -threshold;
        }
        VoiceSegment& current = m_segments.back();
        if (!loud) {
            if (previousLoud)
                m_segments.push_back({1, 0});
            else
                ++current.frames;
        } else if (previousLoud) {
            ++current.frames;
        } else if (current.frames >= static_cast<std::uint32_t>(std::max(s_minimumQuietRun, 0))) {
            // The pause was long enough to stand by itself. A negative minimum counts as 0; cast
            // to unsigned directly, it would be larger than nearly any pause.
            m_segments.push_back({1, 1});
        } else if (m_segments.size() >= 2) {
            // A short gap stays inside the speech before it.
            const std::uint32_t gap = current.frames;
            // The length was copied first because this ends the segment that current refers to.
            // The segment now last is loud, since a later quiet one is only opened after speech;
            // it gains the gap and this frame.
            m_segments.pop_back();
            m_segments.back().frames += gap + 1;
        } else {
            // A first pause that is too short has no speech before it, so it becomes the start of
            // the speech itself.
            current.loud = 1;
            ++current.frames;
        }
        previousLoud = loud;
    }
}

// Has to be called repeatedly during play to follow the voice. A call that returns early leaves
// the last level standing.
void CSound::UpdateVoiceLevel()
{
    if (m_category != Voice || !m_playing || m_stream || !m_library)
        return;
    const WAVEFORMATEX* format = LoadedFormat();
    if (!format || m_segments.empty() || (format->wBitsPerSample != 8 && format->wBitsPerSample != 16))
        return;
    const WORD bits = format->wBitsPerSample;
    const std::size_t sampleBytes = bits / 8;
    const std::size_t frameBytes = sampleBytes * format->nChannels;
    DWORD position = 0;
    if (frameBytes == 0 || !m_library->GetIndexPosition(m_playHandle, &position))
        return;
    const std::size_t frame = position / frameBytes;
    // m_framesBefore is the sum of the segments already passed. With segments of 400 and 600
    // frames, frame 401 moves on to the second and the sum becomes 400. One call advances by one
    // segment at most, so after a long delay several calls are needed to catch up. The walk only
    // goes forward; StartWhole sets it back.
    if (frame > m_framesBefore + m_segments[m_segmentIndex].frames && m_segmentIndex + 1 < m_segments.size()) {
        m_framesBefore += m_segments[m_segmentIndex].frames;
        ++m_segmentIndex;
    }
    int level = 0;
    const std::size_t offset = frame * frameBytes;
    // The frame must lie wholly inside the data before its samples are read.
    if (m_segments[m_segmentIndex].loud && m_record.data && offset + frameBytes <= m_record.desc.dwBufferBytes) {
        const int threshold = bits == 8 ? s_threshold8 : s_threshold16;
        bool outside = false;
        int largest = 0;
        for (std::size_t channel = 0; channel < format->nChannels; ++channel) {
            const int amplitude = Amplitude(m_record.data.get() + offset + channel * sampleBytes, bits);
            outside = outside || amplitude > threshold || amplitude < -threshold;
            largest = std::max(largest, std::abs(amplitude));
        }
        // A quiet frame inside a loud segment still gives level 0.
        if (outside)
            level = largest;
    }
    // Scales to 0.0 to 1.0 by the largest magnitude of the format, 128 or 32768: a 16-bit
    // amplitude of 16384 gives 0.5.
    m_voiceLevel = static_cast<float>(level) / static_cast<float>(1 << (bits - 1));
}

bool CSound::IsSegmentSilent() const
{
    if (m_category != Voice)
        return true;
    // Answers for the segment the last UpdateVoiceLevel reached, not for the position now. Without
    // segments, as before a load, the voice counts as silent.
    return m_segmentIndex >= m_segments.size() || !m_segments[m_segmentIndex].loud;
}

// ---------------------------------------------------------------------------------------
// The timing trace
// ---------------------------------------------------------------------------------------

float CSound::TraceNow() { return static_cast<float>(timeGetTime()); }

void CSound::StartTrace()
{
    // Record times count from here. Records of an earlier trace stay in the list until WriteTrace
    // clears it.
    s_trace.startTime = TraceNow();
    s_trace.on = true;
}

void CSound::StopTrace()
{
    s_trace.startTime = -1.0f;
    s_trace.on = false;
}

void CSound::TracePlay(bool libraryLoops)
{
    TraceRecord record;
    record.start = (TraceNow() - s_trace.startTime) * 0.001f;
    // A voice is listed as dialog even when it loops.
    record.kind = m_category == Voice ? TraceDialog : libraryLoops ? TraceLoop : TraceStandard;
    record.volume = m_volume * 0.01f;
    record.length = GetLength();
    record.file = m_fileName;
    s_trace.records.push_back(std::move(record));
    // An index stays valid when the vector grows and moves its records, which a pointer would not.
    // A new play of the same sound replaces its entry.
    s_trace.latest[this] = s_trace.records.size() - 1;
}

void CSound::TraceStop()
{
    const auto found = s_trace.latest.find(this);
    // A sound started before the trace was switched on, or before the last WriteTrace, has no
    // record to complete.
    if (found == s_trace.latest.end()) {
        DebugLog("Son inconnu\n");
        return;
    }
    s_trace.records[found->second].end = (TraceNow() - s_trace.startTime) * 0.001f;
}

void CSound::WriteTrace(const char* path)
{
    if (std::FILE* file = path && *path ? OpenHostFile(MapPath(path), "w") : nullptr) {
        for (const TraceRecord& record : s_trace.records)
            std::fprintf(file, "%.6f <%s> \"%s\" <length> %.6f <offset> %.6f <endtime> %.6f <volume> %.6f\n",
                         double(record.start), TraceKinds[record.kind], record.file.c_str(), double(record.length), 0.0,
                         double(record.end), double(record.volume));
        std::fclose(file);
    }
    // Cleared even when no file was written, so a null or empty path simply discards the trace.
    // Both go together, since the map's indices would otherwise point into an emptied list.
    s_trace.records.clear();
    s_trace.latest.clear();
}
