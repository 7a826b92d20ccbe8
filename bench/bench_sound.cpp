// One second of 48 kHz stereo mixed from 32 playing buffers of 22,050 Hz 16-bit stereo: by our
// mixer (resampling, gain, pan, master gain), and beside it by SDL2's own tools, an
// SDL_AudioStream per buffer for the rate and SDL_MixAudioFormat for the sum and the gain.
// Then the sound library's Play2D of a loaded sound (and the stop that makes its buffer idle
// again), with one buffer in the table and with 256, where the pool asks every buffer of the
// sound for its status before it finds the idle one.
// Then 32 streams of 22,050 Hz 16-bit stereo from memory played through ten seconds of stepped
// output in timer mode (every timer check and refill, and the mixing), beside the mixing of 32
// looping buffers alone and beside copying the same bytes into the locked regions of 32
// buffers in the streams' chunk size; and one CheckNotifications with nothing due.
// Then the sound data: Adpcm_Decode of 60 s of 22,050 Hz stereo (its rate counter is the
// times real time); OggSourceRead of a 60 s stereo file from an archive member beside ov_read
// in a plain loop over the same file in memory; WavDecoderRead of a 10 MB WAV member through
// mmio and "FAST" beside CFileManager::Read of the same member, both in a stream's chunks.
// Then the named sound bank: CSoundManagerEx::Update of a bank of 200 sounds, 16 playing and
// two fading, beside the 200 status queries of the library alone; and the voice analysis of
// 10 s of 22,050 Hz mono speech.
// Then the movie player: the reader thread's ReadFrame of a 10 MB movie from a compressed
// archive member (each frame released by a decode with the decoding left empty) beside
// CBigFile::ReadFile of the same member in the frames' sizes; and the bookkeeping of one frame
// (slot wait, data callback, slot release, frame event) of a looping movie kept in its slots.

#include "apcenc/ApcEncoder.h"
#include "base/ByteWriter.h"
#include "core/ItemSoundSet.h"
#include "apcenc/VorbisWriter.h"
#include "bfpack/BigFileWriter.h"
#include "foundation/FileManager.h"
#include "levelpack/LevelWriter.h"
#include "base/ByteReader.h"
#include "levelpack/SpwRecordWriter.h"
#include "platform/dsound/DirectSound.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Random.h"
#include "sound/AmbianceSoundSet.h"
#include "sound/Adpcm.h"
#include "sound/OggSource.h"
#include "sound/Sound.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/WavDecoder.h"
#include "sound/movie/QmvPlayer.h"
#include "qmvpack/QmvWriter.h"
#include "foundation/BigFile.h"
#include "support/ArchiveInstall.h"
#include "support/CoreLinkDouble.h"
#include "support/SoundLinkDouble.h"
#include "support/TempFolder.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The mixer, stream, mixing and copying benchmarks all run this many sources, so their figures can
// be set beside one another. Changing it changes all of them together.
constexpr int Buffers = 32;
constexpr int SourceRate = 22050;
constexpr int OutputRate = 48000;

// One second of quiet stereo noise, different for each buffer.
std::vector<std::int16_t> Noise(int seed)
{
    // Interleaved left and right, so 44,100 values or 88,200 bytes make one second.
    std::vector<std::int16_t> samples(2 * SourceRate);
    std::uint32_t state = 12345u + static_cast<std::uint32_t>(seed);
    for (auto& sample : samples) {
        // A linear congruential step in unsigned arithmetic, where overflow simply wraps. The seed
        // comes from the argument alone, so every run mixes the same data.
        state = state * 1103515245u + 12345u;
        // Eleven bits of the state give 0 to 2,047, shifted to -1,024 to 1,023. Even 32 such
        // samples added at full gain stay within -32,768 to 32,736, so the plain sum still fits 16
        // bits.
        sample = static_cast<std::int16_t>(static_cast<int>((state >> 16) & 0x7FF) - 0x400);
    }
    return samples;
}

// Sets up 32 looping one-second buffers with differing volume and pan, then times a single Step
// that renders one second from all of them. Filling and creating the buffers stays outside the
// loop.
void OurMixer(benchmark::State& state)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
    // SdlStreams repeats this 0.8 by hand in its volume formula; the two must change together for
    // the comparison to hold.
    DSoundOutput::SetMasterGain(0.8f);
    IDirectSound* directSound = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &directSound, nullptr))) {
        state.SkipWithError("no DirectSound object");
        return;
    }
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < Buffers; ++i) {
        std::vector<std::int16_t> samples = Noise(i);
        // For 16-bit stereo a frame is 4 bytes, hence a block alignment of 4 and 22,050 * 4 =
        // 88,200 bytes per second.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, SourceRate, SourceRate * 4, 4, 16, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = DSBUFFERDESC_RecordSize;
        // DirectSound refuses SetVolume and SetPan on a buffer created without the matching
        // control flag, so both have to be asked for here.
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        desc.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        directSound->CreateSoundBuffer(&desc, &buffer, nullptr);
        LPVOID region = nullptr;
        DWORD bytes = 0;
        // The lock starts at 0 and covers the whole buffer, so it cannot wrap and the second
        // region's pointers may be null.
        buffer->Lock(0, desc.dwBufferBytes, &region, &bytes, nullptr, nullptr, 0);
        std::memcpy(region, samples.data(), bytes);
        buffer->Unlock(region, bytes, nullptr, 0);
        // DirectSound volumes are hundredths of a decibel: buffer 0 plays at 0 dB, buffer 9 at -9
        // dB and buffer 10 at 0 dB again. SdlStreams derives the same attenuation from i % 10.
        buffer->SetVolume(-100 * (i % 10));
        // Pan is also in hundredths of a decibel, from -900 (i % 7 = 0) through 0 (i % 7 = 3) to
        // 900 (i % 7 = 6).
        buffer->SetPan(300 * (i % 7) - 900);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(buffer);
    }
    std::vector<std::int16_t> out(2 * OutputRate);
    for (auto _ : state) {
        // Step counts frames, not samples: 48,000 stereo frames fill the 96,000 values of out.
        DSoundOutput::Step(out.data(), OutputRate);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * OutputRate);
    for (IDirectSoundBuffer* buffer : buffers)
        buffer->Release();
    directSound->Release();
    // The output mode belongs to the whole process, so each benchmark here sets the one it needs
    // at its start and goes back to the device mode at its end.
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}
BENCHMARK(OurMixer)->Unit(benchmark::kMillisecond);

void SdlStreams(benchmark::State& state)
{
    std::vector<std::vector<std::int16_t>> sources;
    std::vector<SDL_AudioStream*> streams;
    for (int i = 0; i < Buffers; ++i) {
        sources.push_back(Noise(i));
        // Only the rate differs between the two sides of the stream, so the conversion work is
        // resampling alone. SDL's streams have no pan, and this side applies none.
        streams.push_back(SDL_NewAudioStream(AUDIO_S16SYS, 2, SourceRate, AUDIO_S16SYS, 2, OutputRate));
        if (!streams.back()) {
            state.SkipWithError("no SDL audio stream");
            return;
        }
    }
    // 48,000 frames of 2 channels and 2 bytes are 192,000 bytes.
    const int outBytes = 2 * OutputRate * 2;
    std::vector<std::uint8_t> out(outBytes);
    std::vector<std::uint8_t> converted(outBytes);
    for (auto _ : state) {
        // SDL_MixAudioFormat adds to what the destination holds, so without this each iteration
        // would pile its second on top of the last one's.
        std::memset(out.data(), 0, out.size());
        for (int i = 0; i < Buffers; ++i) {
            SDL_AudioStreamPut(streams[i], sources[i].data(), static_cast<int>(sources[i].size() * 2));
            // A resampling stream may hold back some input until more arrives, so this can return
            // less than was asked for; the rest stays in the stream for the next iteration. Only
            // the bytes returned are mixed.
            int got = SDL_AudioStreamGet(streams[i], converted.data(), outBytes);
            // The gain of our run at 0.8 master: SDL's volume goes to 128.
            int volume = static_cast<int>(SDL_MIX_MAXVOLUME * 0.8 * SDL_pow(10.0, -(i % 10) / 20.0));
            // SDL returns -1 on an error and 0 when nothing is ready, and neither may reach the
            // unsigned length. As an example of the volume, i = 6 gives 128 * 0.8 * 10^-0.3, about
            // 51.3, cut to 51.
            if (got > 0)
                SDL_MixAudioFormat(out.data(), converted.data(), AUDIO_S16SYS, static_cast<Uint32>(got), volume);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * OutputRate);
    for (SDL_AudioStream* stream : streams)
        SDL_FreeAudioStream(stream);
}
BENCHMARK(SdlStreams)->Unit(benchmark::kMillisecond);

// Half a second of quiet mono noise behind the library's source callbacks.
struct NoiseSource {
    // Noise makes stereo data, but these callbacks hand it out as mono, so the left and right
    // values simply follow one another as samples.
    std::vector<std::int16_t> samples = Noise(0);

    // Reports a quarter of the 44,100 values: 11,025 samples or 22,050 bytes, half a second at
    // 22,050 Hz. The vector holds 88,200 bytes, so a Read of the reported size stays well inside
    // it.
    static int Info(const char*, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
    {
        *bytes = static_cast<DWORD>(static_cast<NoiseSource*>(user)->samples.size() / 4 * 2);
        *rate = SourceRate;
        *bits = 16;
        *channels = 1;
        return 1;
    }
    // Keeps no position: every call copies from the start of the samples, which suits a sound
    // whose data is fetched in one piece.
    static int Read(void* destination, DWORD bytes, void* user)
    {
        std::memcpy(destination, static_cast<NoiseSource*>(user)->samples.data(), bytes);
        return 1;
    }
    static int Close(void*) { return 1; }
};

// Plays of one sound while the table holds state.range(0) buffers of it, all but the last playing.
void LibraryPlay2D(benchmark::State& state)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, OutputRate);
    CSoundLibrary library;
    if (!library.Open(CSoundLibrary::LibraryVersion, 0) || !library.OpenDevice(nullptr, library.GetDevice(0), 0x2)) {
        state.SkipWithError("no sound device");
        return;
    }
    NoiseSource source;
    SoundRecord sound;
    library.LoadSound("noise", &sound, &NoiseSource::Info, &NoiseSource::Read, &NoiseSource::Close, &source, 0);
    const int buffers = static_cast<int>(state.range(0));
    // A looped play does not end by itself, so each call finds no idle buffer and the library has
    // to add one. After the loop the table holds as many buffers as the argument asks for.
    for (int i = 0; i < buffers; ++i)
        library.Play2D(&sound, CSoundLibrary::PlayLooped);
    // Stopping only the last buffer makes the search as long as it can be: with 256 buffers it
    // passes 255 playing ones before it reaches index 255.
    CSoundBufferRecord* last = library.GetInstance(buffers - 1);
    library.StopBuffer(last);
    for (auto _ : state) {
        // A different index would mean that the library made a new buffer or took another one, and
        // the time would then belong to other work than the search.
        if (!library.Play2D(&sound, 0) || library.GetLastPlayedIndex() != buffers - 1) {
            state.SkipWithError("the play did not reuse the idle buffer");
            break;
        }
        // Nothing steps the output here, so a one-shot play would never reach its end. The stop
        // makes the buffer idle for the next iteration and is part of the measured time.
        library.StopBuffer(last);
    }
    library.FreeSound(&sound);
    library.Close();
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}
BENCHMARK(LibraryPlay2D)->Arg(1)->Arg(256)->Unit(benchmark::kMicrosecond);

// ---- streams ----

constexpr int StreamSeconds = 10;
// 2,760 bytes are 690 stereo frames, about 31 ms at 22,050 Hz.
constexpr DWORD StreamChunk = 2760;
// 32 chunks are 88,320 bytes, just over one second of sound.
constexpr DWORD StreamBuffer = 32 * StreamChunk;
constexpr std::size_t StepFrames = 1024;

// Eleven seconds of stereo noise read from memory.
struct MemorySource {
    // Values are 16-bit samples, while the position beside them counts bytes; hence the factor of
    // 2 wherever the two are compared.
    std::vector<std::int16_t> samples;
    std::size_t at = 0;

    explicit MemorySource(int seed)
    {
        // The bound is inclusive, so there is one second more than is played, because a stream
        // reads ahead of its play position. Source i uses seed i + second for each part.
        for (int second = 0; second <= StreamSeconds; ++second) {
            std::vector<std::int16_t> part = Noise(seed + second);
            samples.insert(samples.end(), part.begin(), part.end());
        }
    }
    static int Info(const char*, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void* user)
    {
        auto* source = static_cast<MemorySource*>(user);
        // Opening rewinds the source, which lets StreamsInTimerMode create new streams over the
        // same sources in every iteration.
        source->at = 0;
        *bytes = static_cast<DWORD>(source->samples.size() * 2);
        *rate = SourceRate;
        *bits = 16;
        *channels = 2;
        return 1;
    }
    static int Read(void* destination, DWORD bytes, void* user)
    {
        auto* source = static_cast<MemorySource*>(user);
        // All or nothing: a request that would pass the end copies nothing, leaves the position
        // alone and returns 0.
        if (source->at + bytes > source->samples.size() * 2)
            return 0;
        std::memcpy(destination, reinterpret_cast<const BYTE*>(source->samples.data()) + source->at, bytes);
        source->at += bytes;
        return 1;
    }
    // The origin does not follow the C library's numbering: 1 means an absolute offset, and any
    // other value is relative to the current position. With the position at 5,520, an offset of
    // 2,760 leads to 2,760 for origin 1 and to 8,280 for origin 2.
    static long Seek(long offset, int origin, void* user)
    {
        auto* source = static_cast<MemorySource*>(user);
        long position = origin == 1 ? offset : static_cast<long>(source->at) + offset;
        source->at = static_cast<std::size_t>(position);
        return position;
    }
    static int Close(void*) { return 1; }
};

// Counts frames at SourceRate, so the output must have been set to that rate, and out must hold 2
// * StepFrames values, which each step overwrites. The length is rounded up to whole steps: ten
// seconds are 220,500 frames, played as 216 steps or 221,184 frames.
void StepSeconds(std::vector<std::int16_t>& out, int seconds)
{
    for (std::size_t done = 0; done < std::size_t{SourceRate} * seconds; done += StepFrames)
        DSoundOutput::Step(out.data(), StepFrames);
}

void StreamsInTimerMode(benchmark::State& state)
{
    // The output runs at the sources' own rate, unlike in OurMixer, so the mixing here needs no
    // rate change and the refills weigh more in the total.
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SourceRate);
    CSoundLibrary library;
    // The flags choose notification by timer and without a thread, so the checks and refills
    // happen while this thread steps the output and are counted in its time.
    if (!library.Open(CSoundLibrary::LibraryVersion, 0) ||
        !library.OpenDevice(nullptr, library.GetDevice(0),
                            CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread |
                                CSoundLibrary::NotifyByTimer)) {
        state.SkipWithError("no sound device");
        return;
    }
    // Filled completely before any stream is created: the callbacks receive pointers to the
    // elements, and a later emplace_back could move them.
    std::vector<MemorySource> sources;
    for (int i = 0; i < Buffers; ++i)
        sources.emplace_back(i);
    std::vector<std::int16_t> out(2 * StepFrames);
    for (auto _ : state) {
        // Creating and stopping the streams is kept out of the figure, leaving the ten stepped
        // seconds to set beside MixingAlone.
        state.PauseTiming();
        std::vector<StreamHandleRecord*> handles(Buffers);
        for (int i = 0; i < Buffers; ++i)
            library.CreateStream2D("noise", 0, &handles[static_cast<std::size_t>(i)], &MemorySource::Info,
                                   &MemorySource::Read, &MemorySource::Seek, &MemorySource::Close, &sources[i]);
        state.ResumeTiming();
        StepSeconds(out, StreamSeconds);
        state.PauseTiming();
        // The streams are stopped in each iteration so that the next one again plays exactly 32
        // and not 32 more.
        for (StreamHandleRecord* handle : handles)
            library.StopStream(handle);
        state.ResumeTiming();
    }
    library.Close();
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}
BENCHMARK(StreamsInTimerMode)->Unit(benchmark::kMillisecond);

// What the stepped output costs without the streams: 32 looping buffers of the same size.
void MixingAlone(benchmark::State& state)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SourceRate);
    IDirectSound* directSound = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &directSound, nullptr))) {
        state.SkipWithError("no DirectSound object");
        return;
    }
    std::vector<IDirectSoundBuffer*> buffers;
    for (int i = 0; i < Buffers; ++i) {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, SourceRate, SourceRate * 4, 4, 16, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = DSBUFFERDESC_RecordSize;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        // The size, format and control flags match those in CopyIntoBuffers. Taking this
        // benchmark's time from that of StreamsInTimerMode leaves roughly the cost of checking and
        // refilling.
        desc.dwBufferBytes = StreamBuffer;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        directSound->CreateSoundBuffer(&desc, &buffer, nullptr);
        buffer->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(buffer);
    }
    std::vector<std::int16_t> out(2 * StepFrames);
    for (auto _ : state)
        StepSeconds(out, StreamSeconds);
    for (IDirectSoundBuffer* buffer : buffers)
        buffer->Release();
    directSound->Release();
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}
BENCHMARK(MixingAlone)->Unit(benchmark::kMillisecond);

// The streams' bytes copied chunk by chunk into the locked regions of 32 buffers.
void CopyIntoBuffers(benchmark::State& state)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SourceRate);
    IDirectSound* directSound = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &directSound, nullptr))) {
        state.SkipWithError("no DirectSound object");
        return;
    }
    std::vector<IDirectSoundBuffer*> buffers;
    std::vector<MemorySource> sources;
    for (int i = 0; i < Buffers; ++i) {
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, SourceRate, SourceRate * 4, 4, 16, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = DSBUFFERDESC_RecordSize;
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
        desc.dwBufferBytes = StreamBuffer;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        directSound->CreateSoundBuffer(&desc, &buffer, nullptr);
        buffers.push_back(buffer);
        sources.emplace_back(i);
    }
    // Integer division: 882,000 / 2,760 gives 319 whole chunks, 880,440 bytes, which lies within
    // the eleven seconds each source holds.
    const DWORD chunks = SourceRate * 4 * StreamSeconds / StreamChunk;
    for (auto _ : state) {
        for (int i = 0; i < Buffers; ++i) {
            const BYTE* data = reinterpret_cast<const BYTE*>(sources[static_cast<std::size_t>(i)].samples.data());
            for (DWORD chunk = 0; chunk < chunks; ++chunk) {
                LPVOID region = nullptr;
                DWORD bytes = 0;
                // The destination goes round the 32 chunks of the buffer while the source runs
                // straight on: chunk 33 is written at offset 2,760. The last slot begins at 85,560
                // and ends exactly at 88,320, so a locked region never wraps and the second
                // pointer can be null.
                DWORD offset = chunk % 32 * StreamChunk;
                buffers[static_cast<std::size_t>(i)]->Lock(offset, StreamChunk, &region, &bytes, nullptr, nullptr, 0);
                std::memcpy(region, data + std::size_t{chunk} * StreamChunk, bytes);
                buffers[static_cast<std::size_t>(i)]->Unlock(region, bytes, nullptr, 0);
            }
        }
        // Nothing plays or reads these buffers, so the compiler is told that the memory is
        // observed and must keep the copies.
        benchmark::ClobberMemory();
    }
    for (IDirectSoundBuffer* buffer : buffers)
        buffer->Release();
    directSound->Release();
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}
BENCHMARK(CopyIntoBuffers)->Unit(benchmark::kMillisecond);

// A notification entry needs a callback, but this one is not expected to run, since the play
// cursor does not get as far as the entry.
void CheckNothingDue(CSoundLibrary*, CSoundBufferRecord*, LONG) {}

// One check of a playing buffer whose next entry is still ahead of the cursor.
void CheckNotificationsIdle(benchmark::State& state)
{
    DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SourceRate);
    CSoundLibrary library;
    if (!library.Open(CSoundLibrary::LibraryVersion, 0) ||
        !library.OpenDevice(nullptr, library.GetDevice(0),
                            CSoundLibrary::Mode2D | CSoundLibrary::NotifyWithoutThread)) {
        state.SkipWithError("no sound device");
        return;
    }
    CSoundBufferRecord* record = library.CreateRawBuffer(StreamBuffer, SourceRate, 16, 2,
                                                         CSoundBufferRecord::Kind2D | CSoundBufferRecord::KindNotify);
    // The entry lies at byte 44,160, halfway through the buffer. No Step is made after the start,
    // so the cursor stays before it and each check finds nothing due.
    NotificationEntry entry{NotificationEntry::Bytes, static_cast<LONG>(StreamBuffer / 2), &CheckNothingDue, nullptr,
                            0};
    // The entry is set before the buffer starts, and the chain stops at the first call that fails,
    // so the loop below only runs over a playing buffer with its notification in place.
    if (!record || !library.SetNotifications(record, 1, &entry) || !library.StartBuffer(record, 0, 0)) {
        state.SkipWithError("no buffer with notifications");
        return;
    }
    for (auto _ : state)
        library.CheckNotifications(record);
    library.Close();
    DSoundOutput::SetMode(DSoundOutput::Mode::Device);
}
// No unit is given, so the time is shown in the benchmark library's default of nanoseconds,
// fitting for a single short check.
BENCHMARK(CheckNotificationsIdle);

// ---- sound data ----

constexpr int DataSeconds = 60;
// A stream's refill of 22,050 Hz 16-bit stereo.
constexpr DWORD ChunkBytes = 2760;

// Interleaved stereo with a different sine on each side: at 22,050 Hz about 109 Hz on the left and
// 60 Hz on the right. The peaks of 9,000 and 7,000 stay far inside 16 bits.
std::vector<std::int16_t> Tone(std::size_t frames)
{
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<std::int16_t>(9000 * std::sin(0.031 * double(i)));
        samples[2 * i + 1] = static_cast<std::int16_t>(7000 * std::sin(0.017 * double(i)));
    }
    return samples;
}

void AdpcmDecode(benchmark::State& state)
{
    Adpcm_Init(AdpcmLibraryVersion);
    const std::vector<std::uint8_t> apc = EncodeApc(Tone(std::size_t{DataSeconds} * SourceRate), SourceRate, true);
    std::uint32_t bytes = 0, rate = 0;
    bool stereo = false;
    // The header supplies the decoded size in bytes, which sizes the output vector at bytes / 2
    // samples and is then passed to every decode.
    if (apc.empty() || Adpcm_ReadHeader(apc.data(), &bytes, &rate, &stereo) != AdpcmOk) {
        state.SkipWithError("no .apc data");
        return;
    }
    std::vector<std::int16_t> pcm(bytes / 2);
    for (auto _ : state) {
        Adpcm_Decode(apc.data(), apc.size(), pcm.data(), bytes);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{bytes});
    // As a rate, the total is divided by the elapsed time: 100 iterations of 60 s decoded in 2 s
    // show as 3,000 times real time.
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * DataSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(AdpcmDecode)->Unit(benchmark::kMillisecond);

// One stored member in an archive listed by a manifest, read through the core's file manager.
class MemberFolder {
public:
    MemberFolder(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        CBigFileWriter writer;
        // Stored and not compressed, so the benchmarks that read this member pay for no unpacking
        // of the archive's own.
        writer.AddFile(name, bytes, CBigFileWriter::Storage::Stored);
        // Opening is tried only when writing succeeded; a failure of either leaves Ready false,
        // which the benchmarks test before they open the member.
        m_ready = WriteArchiveInstall(m_root, writer, {name}, "SetGameVersion(1.0.0)\n") &&
                  OpenArchiveInstall(m_root, m_core.files);
    }
    bool Ready() const { return m_ready; }
    CFileManager& Files() { return m_core.files; }

private:
    // Declared before m_core and so destroyed after it: the file manager is gone before the folder
    // with its archive is.
    TempFolder m_root;
    CoreLinkDouble m_core;
    bool m_ready = false;
};

const std::vector<std::uint8_t>& VorbisMinute()
{
    // Made on the first call and kept for the program, since encoding a minute is slow and the
    // benchmark library may call a benchmark function several times. Both Ogg benchmarks thus read
    // identical bytes.
    static const std::vector<std::uint8_t> file =
        EncodeVorbis(Tone(std::size_t{DataSeconds} * SourceRate), 2, SourceRate);
    return file;
}

void OggSourceReadMember(benchmark::State& state)
{
    MemberFolder folder("Snd\\music.ogg", VorbisMinute());
    OggSourceState source;
    DWORD bytes = 0, rate = 0, bits = 0, channels = 0;
    if (!folder.Ready() || !OggSourceInfo("Snd\\music.ogg", &bytes, &rate, &bits, &channels, &source)) {
        state.SkipWithError("no Ogg member");
        return;
    }
    std::vector<std::uint8_t> chunk(ChunkBytes);
    for (auto _ : state) {
        // Origin 1 is the absolute one, as in MemorySource::Seek, so each iteration decodes again
        // from the first sample.
        OggSourceSeek(0, 1, &source);
        // Only whole chunks are read and a shorter remainder is left out: 5,292,000 bytes would
        // give 1,917 chunks or 5,290,920 bytes. The byte count reported below is rounded in the
        // same way.
        for (DWORD done = 0; done + ChunkBytes <= bytes; done += ChunkBytes)
            OggSourceRead(chunk.data(), ChunkBytes, &source);
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{bytes / ChunkBytes * ChunkBytes});
    OggSourceClose(&source);
}
BENCHMARK(OggSourceReadMember)->Unit(benchmark::kMillisecond);

// The file in memory as vorbisfile's own callbacks read it.
struct MemoryOgg {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;

    // Follows fread: copies at most what is left and returns the number of items, so at the end of
    // the data it returns 0, which vorbisfile takes as the end of the file.
    static std::size_t Read(void* destination, std::size_t size, std::size_t count, void* source)
    {
        auto* memory = static_cast<MemoryOgg*>(source);
        const std::size_t take = std::min(size * count, memory->bytes->size() - memory->at);
        std::memcpy(destination, memory->bytes->data() + memory->at, take);
        memory->at += take;
        return take / size;
    }
    // Here the origins are the C library's own, as vorbisfile passes them. A target outside the
    // data returns -1 and leaves the position as it was; the end itself is allowed.
    static int Seek(void* source, ogg_int64_t offset, int origin)
    {
        auto* memory = static_cast<MemoryOgg*>(source);
        const auto base = origin == SEEK_SET   ? 0
                          : origin == SEEK_CUR ? std::int64_t(memory->at)
                                               : std::int64_t(memory->bytes->size());
        if (base + offset < 0 || base + offset > std::int64_t(memory->bytes->size()))
            return -1;
        memory->at = static_cast<std::size_t>(base + offset);
        return 0;
    }
    static long Tell(void* source) { return static_cast<long>(static_cast<MemoryOgg*>(source)->at); }
};

void OvReadMemory(benchmark::State& state)
{
    MemoryOgg memory{&VorbisMinute()};
    OggVorbis_File vorbis;
    // The close callback is null because the bytes belong to VorbisMinute's static vector and
    // ov_clear has nothing of the source's to close.
    const ov_callbacks callbacks = {&MemoryOgg::Read, &MemoryOgg::Seek, nullptr, &MemoryOgg::Tell};
    if (ov_open_callbacks(&memory, &vorbis, nullptr, 0, callbacks) < 0) {
        state.SkipWithError("no Ogg data");
        return;
    }
    // ov_pcm_total counts frames over the whole file, and a frame of 16-bit stereo is 4 bytes.
    const auto bytes = static_cast<DWORD>(ov_pcm_total(&vorbis, -1) * 4);
    std::vector<char> chunk(ChunkBytes);
    for (auto _ : state) {
        ov_pcm_seek(&vorbis, 0);
        for (DWORD done = 0; done + ChunkBytes <= bytes; done += ChunkBytes) {
            // ov_read hands out at most what one decoded packet holds, often less than was asked
            // for, so the chunk is filled by repeated calls. This matches the full chunks that
            // OggSourceRead is asked for.
            for (DWORD got = 0; got < ChunkBytes;) {
                int stream = 0;
                long read = ov_read(&vorbis, chunk.data() + got, int(ChunkBytes - got), 0, 2, 1, &stream);
                // Zero is the end and a negative value an error. Either leaves this chunk short,
                // while the outer loop still ends, because it counts in fixed chunks.
                if (read < 1)
                    break;
                got += DWORD(read);
            }
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{bytes / ChunkBytes * ChunkBytes});
    ov_clear(&vorbis);
}
BENCHMARK(OvReadMemory)->Unit(benchmark::kMillisecond);

// A WAV member of 10 MB of PCM.
constexpr std::size_t WavFrames = 10 * 1000 * 1000 / 4;
// The usual PCM WAV header: 12 bytes of RIFF, 24 of the format chunk and 8 before the data. Both
// readers start here, so they read only samples.
constexpr std::uint32_t WavDataOffset = 44;

const std::vector<std::uint8_t>& TenMegabyteWave()
{
    // 2,500,000 stereo frames of 4 bytes are 10,000,000 bytes, a little under two minutes of
    // sound. Built once and shared by both WAV benchmarks.
    static const std::vector<std::uint8_t> file = WritePcmWave(PcmWave{SourceRate, 2, Tone(WavFrames)});
    return file;
}

void WavDecoderReadMember(benchmark::State& state)
{
    MemberFolder folder("Snd\\long.wav", TenMegabyteWave());
    // Paired with WavDecoderRelease on the failing path as well as at the end.
    WavDecoderAddRef();
    WavDecoderState source;
    DWORD bytes = 0, rate = 0, bits = 0, channels = 0;
    if (!folder.Ready() || !WavDecoderInfoStream("Snd\\long.wav", &bytes, &rate, &bits, &channels, &source)) {
        state.SkipWithError("no WAV member");
        WavDecoderRelease();
        return;
    }
    std::vector<std::uint8_t> chunk(ChunkBytes);
    for (auto _ : state) {
        WavDecoderSeek(WavDataOffset, 1, &source);
        for (DWORD done = 0; done + ChunkBytes <= bytes; done += ChunkBytes)
            WavDecoderRead(chunk.data(), ChunkBytes, &source);
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{bytes / ChunkBytes * ChunkBytes});
    WavDecoderClose(&source);
    WavDecoderRelease();
}
BENCHMARK(WavDecoderReadMember)->Unit(benchmark::kMillisecond);

void FileManagerReadMember(benchmark::State& state)
{
    MemberFolder folder("Snd\\long.wav", TenMegabyteWave());
    std::uint32_t id = 0;
    if (!folder.Ready() || !folder.Files().Open(id, "Snd\\long.wav", "rb")) {
        state.SkipWithError("no WAV member");
        return;
    }
    // The size of the samples and not of the file, so this loop covers the same 3,623 whole chunks
    // as the decoder's for 10,000,000 bytes.
    const auto bytes = static_cast<DWORD>(WavFrames * 4);
    std::vector<std::uint8_t> chunk(ChunkBytes);
    for (auto _ : state) {
        // This is the file's own Seek with the C library's origins, so an absolute offset is
        // SEEK_SET and not the 1 used by the sound sources.
        folder.Files().GetOpenFile(id)->Seek(WavDataOffset, SEEK_SET);
        for (DWORD done = 0; done + ChunkBytes <= bytes; done += ChunkBytes)
            folder.Files().Read(id, chunk.data(), ChunkBytes);
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{bytes / ChunkBytes * ChunkBytes});
    folder.Files().Close(id);
}
BENCHMARK(FileManagerReadMember)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// The named sound bank
// ---------------------------------------------------------------------------------------

constexpr int BankSounds = 200;
constexpr int BankPlaying = 16;

// A WAV file of 16-bit mono samples.
std::vector<std::uint8_t> MonoWave(const std::vector<std::int16_t>& samples)
{
    std::vector<std::uint8_t> file;
    // RIFF numbers are little-endian: 0x12345678 is appended as 78, 56, 34, 12, whatever the
    // machine's own order.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.insert(file.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data: 2,205 samples give 4,410 data bytes and 4,446 here.
    u32(36 + bytes);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    // The format fields in order: PCM tag 1, one channel, the sample rate, bytes per second, 2
    // bytes per frame and 16 bits per sample.
    u16(1);
    u16(1);
    u32(SourceRate);
    u32(SourceRate * 2);
    u16(2);
    u16(16);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    u32(bytes);
    for (std::int16_t sample : samples)
        u16(static_cast<std::uint16_t>(sample));
    return file;
}

// Speech-like: 200 ms words of a tone with 10 ms pauses inside, 150 ms between words.
std::vector<std::int16_t> Speech(int seconds)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds) * SourceRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t inWord = i % 7718;
        // A period of 7,718 samples is 350 ms. Offset 282 (i = 8,000) is tone, 2,100 is the short
        // pause inside the word, and 5,000 falls in the gap between words. Pauses hold small
        // values from 0 to 6, not pure silence.
        const bool pause = inWord >= 4410 || (inWord >= 2000 && inWord < 2220);
        samples[i] =
            pause ? static_cast<std::int16_t>(i % 7) : static_cast<std::int16_t>(6000 * std::sin(0.05 * double(i)));
    }
    return samples;
}

// The process's sound library started as the engine starts it, over a loose data folder.
struct BankSetup {
    BankSetup(const char* name, const std::vector<std::uint8_t>& file)
    {
        // The mode is chosen before the library is started, so that Initialize opens its device on
        // the stepped output.
        DSoundOutput::SetMode(DSoundOutput::Mode::Stepped, SourceRate);
        folder.Write(std::string("Datas/CMN/CMN/") + name, std::string(file.begin(), file.end()));
        // Developer mode lets the file manager read the loose file just written in place of an
        // archive member.
        link.developerMode = true;
        link.files.SetDataPath((folder.Path() + "/Datas").c_str());
        link.files.LoadManifest("anything");
        started = CSoundManager::Initialize(nullptr);
    }
    ~BankSetup()
    {
        // The library is one object for the process and is closed for the next benchmark. Whatever
        // holds sounds in it must be declared after the BankSetup, so that it is destroyed before
        // this runs.
        g_soundLibrary.Close();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
    }

    TempFolder folder;
    SoundLinkDouble link;
    bool started = false;
};

void BankUpdate(benchmark::State& state)
{
    BankSetup setup("loop.wav", MonoWave(std::vector<std::int16_t>(SourceRate / 10, 1000)));
    CSoundManagerEx bank;
    for (int i = 0; i < BankSounds; ++i) {
        const std::string name = "sound" + std::to_string(i);
        if (!setup.started || !bank.CreateSound(name.c_str(), "loop.wav", Sfx, false, true)) {
            state.SkipWithError("no sound");
            return;
        }
        if (i < BankPlaying)
            bank.PlaySound(name.c_str(), -1, true);
    }
    // Fades that outlast the run.
    bank.FadeSound("sound0", 1000000000, 10, 90);
    // The second fade runs the other way, 90 down to 10, so both directions are part of each
    // Update.
    bank.FadeSound("sound1", 1000000000, 90, 10);
    std::uint32_t time = 1000;
    // The first Update is not timed, which keeps what only happens once out of the figure.
    bank.Update(time);
    for (auto _ : state) {
        time += 20;
        bank.Update(time);
    }
    // Done while the library is still open; setup closes it only afterwards, when it is destroyed.
    bank.DestroyAllSounds();
}
BENCHMARK(BankUpdate)->Unit(benchmark::kMicrosecond);

// Describes 2,205 mono samples, 4,410 bytes, the same length and format as the loop.wav of
// BankUpdate, so the two benchmarks query like sounds.
int InfoSilence(const char*, DWORD* bytes, DWORD* rate, DWORD* bits, DWORD* channels, void*)
{
    *bytes = SourceRate / 10 * 2;
    *rate = SourceRate;
    *bits = 16;
    *channels = 1;
    return 1;
}
int ReadSilence(void* destination, DWORD bytes, void*)
{
    std::memset(destination, 0, bytes);
    return 1;
}
int CloseSilence(void*) { return 1; }

void LibraryStatusQueries(benchmark::State& state)
{
    BankSetup setup("unused.wav", MonoWave({0}));
    // Sized once and not resized afterwards, because the library is given pointers to the
    // elements.
    std::vector<SoundRecord> sounds(BankSounds);
    for (int i = 0; i < BankSounds; ++i) {
        if (!setup.started || !g_soundLibrary.LoadSound("pcm", &sounds[static_cast<std::size_t>(i)], InfoSilence,
                                                        ReadSilence, CloseSilence, nullptr, 0)) {
            state.SkipWithError("no sound");
            return;
        }
        if (i < BankPlaying)
            g_soundLibrary.Play2D(&sounds[static_cast<std::size_t>(i)], CSoundLibrary::PlayLooped);
    }
    // One iteration asks for all 200 sounds, so its time compares directly with one bank Update.
    for (auto _ : state)
        for (SoundRecord& sound : sounds)
            benchmark::DoNotOptimize(g_soundLibrary.IsSoundPlaying(&sound));
    for (SoundRecord& sound : sounds)
        g_soundLibrary.FreeSound(&sound);
}
BENCHMARK(LibraryStatusQueries)->Unit(benchmark::kMicrosecond);

void VoiceAnalysis(benchmark::State& state)
{
    BankSetup setup("voice.wav", MonoWave(Speech(10)));
    CSound voice;
    if (!setup.started || !voice.Create("voice.wav", Voice, false, true, &g_soundLibrary)) {
        state.SkipWithError("no voice");
        return;
    }
    for (auto _ : state) {
        voice.AnalyseVoice();
        benchmark::DoNotOptimize(voice.GetSegments().data());
    }
    // Shows how many segments the analysis found, so a change in its result is visible beside a
    // change in its speed.
    state.counters["segments"] = static_cast<double>(voice.GetSegments().size());
}
BENCHMARK(VoiceAnalysis)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------
// Item sound sets and scene ambiance
// ---------------------------------------------------------------------------------------

// CItemSoundSet::Update of 50 sets of three names each, 5 of them playing their looped sound,
// at items moving along x, beside the bank's IsSndPlaying of the same 150 names alone; and
// CAmbianceSoundSet::Update of a set of 20 looping entries whose names a set activated before
// it shares, beside IsSndPlaying of the 20 names alone.

constexpr int ItemSetCount = 50;
constexpr int ItemSetsPlaying = 5;
// Together with ItemSetCount this gives 150 different names, and as many files on disk.
constexpr int NamesPerSet = 3;
constexpr int AmbianceEntries = 20;

// The library started over a data folder of short loops named "Snd\<prefix><n>.wav".
struct SoundSetsSetup {
    SoundSetsSetup(const char* prefix, int sounds) : bank("unused.wav", MonoWave({0}))
    {
        const std::vector<std::uint8_t> loop = MonoWave(std::vector<std::int16_t>(SourceRate / 10, 1000));
        for (int i = 0; i < sounds; ++i) {
            // The sounds ask for their files by a backslash name, while the file goes to disk
            // under the matching path with slashes. Within this constructor, sounds is the count
            // passed in and hides the member of that name.
            names.push_back(std::string("Snd\\") + prefix + std::to_string(i) + ".wav");
            bank.folder.Write(std::string("Datas/CMN/CMN/Snd/") + prefix + std::to_string(i) + ".wav",
                              std::string(loop.begin(), loop.end()));
        }
    }
    // Empties the named bank before the members go, while the library it plays through is still
    // open.
    ~SoundSetsSetup() { sounds.DestroyAllSounds(); }

    // Hands load the record's bytes, as the level reader would.
    template <typename Load>
    bool LoadRecord(const std::vector<std::uint8_t>& record, Load load)
    {
        ByteReader file(record);
        return load(file);
    }

    BankSetup bank;
    CSoundManagerEx sounds;
    std::vector<std::string> names;
};

// The sets loaded and created, the first ItemSetsPlaying looping, the others one-shot sets
// that have had their play.
struct ItemSets {
    // Declared before the sets and so destroyed after them, which keeps the bank alive as long as
    // any set that was given it.
    SoundSetsSetup setup{"item", ItemSetCount* NamesPerSet};
    std::vector<std::unique_ptr<CItemSoundSet>> sets;
    std::uint32_t time = 1000;
    bool ready = false;

    ItemSets()
    {
        if (!setup.bank.started)
            return;
        for (int i = 0; i < ItemSetCount; ++i) {
            LevelPack::SpwSoundSetRecord record;
            // Period 0 makes a looping set and -1 a one-shot set, so sets 0 to 4 go on playing and
            // the other 45 play once.
            record.period = i < ItemSetsPlaying ? 0 : -1;
            // Set i takes names 3i to 3i + 2, for example 21, 22 and 23 for set 7, so no two sets
            // share a sound.
            for (int k = 0; k < NamesPerSet; ++k)
                record.names.push_back(setup.names[std::size_t(i * NamesPerSet + k)]);
            std::vector<std::uint8_t> bytes;
            ByteWriter out(bytes);
            LevelPack::WriteSoundSetRecord(out, record);
            auto set = std::make_unique<CItemSoundSet>();
            if (!setup.LoadRecord(bytes, [&](ByteReader& file) { return set->Load(file); }))
                return;
            // The sounds have to exist in the bank before their 3D parameters can be set.
            set->CreateSounds(&setup.sounds);
            set->Set3DParams(&setup.sounds);
            sets.push_back(std::move(set));
        }
        // This first Update starts the plays of all the sets, the one-shot ones included.
        Update(0.0f);
        // Nothing is mixed, so a one-shot play would last for ever: it is stopped by hand.
        for (std::size_t i = ItemSetsPlaying; i < sets.size(); ++i)
            for (const auto& [name, owned] : sets[i]->GetNames())
                setup.sounds.StopSound(name.c_str());
        // Exactly five playing sets show that the loops have started and that every one-shot has
        // been stopped; any other number makes both item benchmarks give up.
        ready = Playing() == ItemSetsPlaying;
    }

    // Places set i at x + 10i, so the sets stand in a row and all move by the same amount when x
    // changes.
    void Update(float x)
    {
        for (std::size_t i = 0; i < sets.size(); ++i)
            sets[i]->Update(&setup.sounds, C3DVector{x + 10.0f * float(i), 0.0f, 100.0f}, time);
    }
    int Playing()
    {
        int playing = 0;
        for (const auto& set : sets)
            for (const auto& [name, owned] : set->GetNames())
                if (setup.sounds.IsSndPlaying(name.c_str())) {
                    ++playing;
                    // One playing name is enough: sets are counted here, not sounds.
                    break;
                }
        return playing;
    }
};

void ItemSoundSetUpdate(benchmark::State& state)
{
    // A fixed seed makes any random choice of a sound the same in every run and in
    // ItemSoundSetQueriesAlone, which starts with the same seed.
    Crt::srand(1);
    ItemSets items;
    if (!items.ready) {
        state.SkipWithError("the sets did not start as asked");
        return;
    }
    float x = 0.0f;
    for (auto _ : state) {
        // Both the time and the position move on each pass, so no Update sees the same item
        // position twice in a row.
        items.time += 20;
        x += 1.0f;
        items.Update(x);
    }
}
BENCHMARK(ItemSoundSetUpdate)->Unit(benchmark::kMicrosecond);

void ItemSoundSetQueriesAlone(benchmark::State& state)
{
    Crt::srand(1);
    ItemSets items;
    if (!items.ready) {
        state.SkipWithError("the sets did not start as asked");
        return;
    }
    // All 150 names are asked for, whether they play or not; nothing moves and no set is updated,
    // which leaves only the queries' cost.
    for (auto _ : state)
        for (const std::string& name : items.setup.names)
            benchmark::DoNotOptimize(items.setup.sounds.IsSndPlaying(name.c_str()));
}
BENCHMARK(ItemSoundSetQueriesAlone)->Unit(benchmark::kMicrosecond);

// Two ambiance sets of the same names, the second activated last and so their driver, every
// sound looping.
struct SharedAmbiance {
    SoundSetsSetup setup{"wind", AmbianceEntries};
    CAmbianceSoundSet decor;
    CAmbianceSoundSet scene;
    std::uint32_t time = 1000;
    bool ready = false;

    SharedAmbiance()
    {
        std::vector<LevelPack::AmbianceSound> entries;
        for (const std::string& name : setup.names)
            entries.push_back({name});
        std::vector<std::uint8_t> bytes;
        ByteWriter out(bytes);
        LevelPack::WriteAmbiance(out, entries);
        if (!setup.bank.started || !setup.LoadRecord(bytes, [&](ByteReader& file) { return decor.Load(file); }) ||
            !setup.LoadRecord(bytes, [&](ByteReader& file) { return scene.Load(file); }))
            return;
        // The order matters: the set activated last drives the shared names. With the two calls
        // swapped, scene would not own them and the check below would fail.
        decor.Activate(&setup.sounds);
        scene.Activate(&setup.sounds);
        scene.Update(&setup.sounds, time);
        // The benchmark may run only if each entry is both owned by scene and playing; otherwise
        // Update would be timed over a different state.
        ready = std::all_of(scene.GetEntries().begin(), scene.GetEntries().end(), [&](const auto& indexed) {
            const std::string& name = indexed.second.name;
            return scene.Owns(name) && setup.sounds.IsSndPlaying(name.c_str());
        });
    }
    ~SharedAmbiance()
    {
        // The sets stop in the reverse order of their activation, and before setup's destructor
        // destroys the sounds they refer to.
        scene.Stop(&setup.sounds);
        decor.Stop(&setup.sounds);
    }
};

void AmbianceSoundSetUpdate(benchmark::State& state)
{
    SharedAmbiance ambiance;
    if (!ambiance.ready) {
        state.SkipWithError("the ambiance did not start");
        return;
    }
    for (auto _ : state) {
        ambiance.time += 20;
        ambiance.scene.Update(&ambiance.setup.sounds, ambiance.time);
    }
}
BENCHMARK(AmbianceSoundSetUpdate)->Unit(benchmark::kMicrosecond);

void AmbianceQueriesAlone(benchmark::State& state)
{
    SharedAmbiance ambiance;
    if (!ambiance.ready) {
        state.SkipWithError("the ambiance did not start");
        return;
    }
    // The names are copied out beforehand, so that the timed loop does not include walking the
    // entries.
    std::vector<std::string> names;
    for (const auto& [index, entry] : ambiance.scene.GetEntries())
        names.push_back(entry.name);
    for (auto _ : state)
        for (const std::string& name : names)
            benchmark::DoNotOptimize(ambiance.setup.sounds.IsSndPlaying(name.c_str()));
}
BENCHMARK(AmbianceQueriesAlone)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------
// The movie player
// ---------------------------------------------------------------------------------------

// A silent movie of frames frames whose picture chunks are bytes bytes of a ramp.
std::vector<std::uint8_t> BenchMovie(int frames, std::size_t bytes)
{
    QmvWriterHeader header;
    header.width = 320;
    header.height = 240;
    QmvWriter writer(header);
    std::vector<std::uint8_t> picture(bytes);
    // Plain i * 7 would repeat every 256 bytes; the added i / 251 shifts the pattern slowly. At i
    // = 251 the sum is 1,758, stored as 222. The bytes are not a real picture, so they must not be
    // decoded as one.
    for (std::size_t i = 0; i < bytes; ++i)
        picture[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    for (int frame = 0; frame < frames; ++frame)
        writer.AddFrame({{"JP", 0, picture, false}, {"NB", 0, {1, 2, 3, 4}, false}});
    return writer.Finish();
}

constexpr int MovieFrames = 250;
// 250 frames of 40,000 bytes make the 10 MB of picture data that both movie benchmarks report as
// processed.
constexpr std::size_t MovieFrameBytes = 40000;

// The 10 MB movie as a compressed member of an archive in a temporary folder.
class MovieArchive {
public:
    MovieArchive()
    {
        CBigFileWriter writer;
        // Compressed, so both benchmarks include the unpacking, and their difference is the
        // player's own work.
        writer.AddFile("Vid\\long.qmv", BenchMovie(MovieFrames, MovieFrameBytes), CBigFileWriter::Storage::Compressed);
        const std::string path = m_root.Path() + "/movies.bf";
        m_ready = writer.Save(path) && archive.Init(CBigFile::LibraryVersion) && archive.OpenArchive(path.c_str(), 0);
    }
    bool Ready() const { return m_ready; }
    CBigFile archive;

private:
    TempFolder m_root;
    bool m_ready = false;
};

// An empty data callback: QmvFrameBookkeeping then pays for the call but for no work inside it.
void NoChunk(const std::uint8_t*, const std::uint8_t*, std::uint32_t, void*) {}

void QmvReadFrameMember(benchmark::State& state)
{
    MovieArchive movie;
    QmvPlayer player;
    if (!movie.Ready() || player.Initialize(QmvPlayer::InterfaceVersion, 0, nullptr, nullptr) != 0 ||
        !player.SetSource(1, &movie.archive)) {
        state.SkipWithError("no movie member");
        return;
    }
    for (auto _ : state) {
        // Opening, starting and closing are inside the timed loop, since each iteration has to
        // read the movie from its beginning.
        player.Open("Vid\\long.qmv", 0);
        player.Play(nullptr, QmvPlayer::BufferMode, 0, 16);
        // Taking each frame releases its slot, so that the reader can go on; the null destination
        // leaves the decoding out. IsRunning ends the loop if the player stops before the last
        // frame, which would otherwise never be reached.
        while (player.GetCurrentFrame() < MovieFrames && player.IsRunning())
            player.DecodeFrame(player.GetCurrentFrame(), nullptr, 0);
        player.Close();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{MovieFrames} * std::int64_t{MovieFrameBytes});
}
BENCHMARK(QmvReadFrameMember)->Unit(benchmark::kMillisecond);

void BigFileReadMovieMember(benchmark::State& state)
{
    MovieArchive movie;
    std::int32_t handle = -1;
    if (!movie.Ready() || !movie.archive.OpenFile("Vid\\long.qmv", &handle, CBigFile::BinaryMode)) {
        state.SkipWithError("no movie member");
        return;
    }
    std::vector<std::uint8_t> frame(MovieFrameBytes + 64);
    // One frame is the picture, two chunk headers and the 4 bytes of the second chunk. The
    // buffer's 64 spare bytes must cover everything beyond the picture, so a larger second chunk
    // in BenchMovie needs changes here too.
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(MovieFrameBytes + 2 * QmvChunkHeaderSize + 4);
    for (auto _ : state) {
        std::uint32_t count = 0;
        movie.archive.Seek(handle, 0, 0);
        movie.archive.ReadFile(handle, frame.data(), QmvHeaderSize, &count);
        for (int i = 0; i < MovieFrames; ++i) {
            // Each frame takes two reads, 4 bytes and then the rest, so the 250 frames make 500
            // reads after the header.
            movie.archive.ReadFile(handle, frame.data(), 4, &count);
            movie.archive.ReadFile(handle, frame.data(), frameBytes - 4, &count);
        }
        benchmark::DoNotOptimize(frame.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{MovieFrames} * std::int64_t{MovieFrameBytes});
    movie.archive.CloseFile(handle);
}
BENCHMARK(BigFileReadMovieMember)->Unit(benchmark::kMillisecond);

void QmvFrameBookkeeping(benchmark::State& state)
{
    // Frames of only 64 picture bytes keep the data itself negligible beside the bookkeeping.
    const std::vector<std::uint8_t> bytes = BenchMovie(64, 64);
    // Only points to the bytes. Both are declared before the player and so outlive it.
    const QmvMemoryMovie movie{bytes.data(), bytes.size()};
    QmvPlayer player;
    player.Initialize(QmvPlayer::InterfaceVersion, 0, nullptr, nullptr);
    player.SetSource(2, nullptr);
    player.SetLoop(true);
    // With source kind 2 the name argument is not a path but the address of the QmvMemoryMovie,
    // hence the cast.
    player.Open(reinterpret_cast<const char*>(&movie), 0);
    player.GetFrameEvent();
    player.SetDataCallback(&NoChunk, nullptr);
    // The movie has 64 frames and 64 is passed here, so the looping movie fits its slots
    // completely and need not be read again.
    if (player.Play(nullptr, QmvPlayer::BufferMode, 0, 64) != 0) {
        state.SkipWithError("the movie does not play");
        return;
    }
    const auto self = reinterpret_cast<DWORD_PTR>(&player);
    // The timer's callback is called by hand, with the player as its user value, so frames follow
    // one another without waiting for a real timer. Each call stands for one frame, which makes
    // the counter below frames per second.
    for (auto _ : state)
        QmvPlayer::OnTimer(0, 0, self, 0, 0);
    state.counters["frames"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    player.Close();
}
BENCHMARK(QmvFrameBookkeeping)->Unit(benchmark::kMicrosecond);

} // namespace
