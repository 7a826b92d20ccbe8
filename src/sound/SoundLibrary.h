#pragma once

// The engine maker's sound library over DirectSound: one manager object owns the DirectSound
// object, the primary buffer, the 3D listener and the table of secondary buffers. This part
// opens the library (the devices and the two locks), opens and closes a device, keeps the
// configuration and reports every failure as a (code, detail) pair: each operation clears the
// pair first and, on failure, stores a negative code and a detail (the failing DirectSound
// or Windows result, or the 1-based position of a bad argument) and answers false or null.
// Nothing throws.

#include "platform/dsound/DirectSound.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"
#include "sound/Sound3DParams.h"
#include "sound/SoundBufferRecord.h"
#include "sound/SoundDeviceRecord.h"
#include "sound/SoundListenerRecord.h"
#include "sound/SoundRecord.h"
#include "sound/StreamHandleRecord.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBigFile;

class CSoundLibrary {
public:
    // The header version the library is built for.
    static constexpr int LibraryVersion = 110008;

    // The flags word of OpenDevice.
    static constexpr DWORD Mode3D = 0x1;
    static constexpr DWORD Mode2D = 0x2;
    static constexpr DWORD HandlesNeverExpire = 0x10;
    static constexpr DWORD Software3D = 0x20;
    static constexpr DWORD NotifyWithoutThread = 0x40;
    static constexpr DWORD NotifyByTimer = 0x80;
    static constexpr DWORD SoftwareBuffers = 0x200000;
    static constexpr DWORD NoMuteAtMaxDistance = 0x400000;

    // Bits of the reverb state.
    static constexpr DWORD EaxUnprobed = 0x1;
    static constexpr DWORD EaxListener = 0x2;
    static constexpr DWORD EaxBuffer = 0x4;

    // Error codes (see FormatErrorText for their texts).
    static constexpr int ErrorAlreadyOpened = -1010;
    static constexpr int ErrorNotOpenedForClose = -1020;
    static constexpr int ErrorCreateDirectSound = -1030;
    static constexpr int ErrorCooperativeLevel = -1040;
    static constexpr int ErrorPrimaryFormat = -1050;
    static constexpr int ErrorNotOpened = -1060;
    static constexpr int ErrorNoPrimaryBuffer = -1070;
    static constexpr int ErrorEnumerate = -1080;
    static constexpr int ErrorCreatePrimaryBuffer = -1090;
    static constexpr int ErrorSourceReadFile = -1110;
    static constexpr int ErrorAllocate = -1120;
    static constexpr int ErrorFatal = -1130;
    static constexpr int ErrorLock = -1140;
    static constexpr int ErrorUnlock = -1150;
    static constexpr int ErrorGetStatus = -1160;
    static constexpr int ErrorBufferLost = -1170;
    static constexpr int ErrorCreateBuffer = -1180;
    static constexpr int ErrorPlay = -1190;
    static constexpr int ErrorStop = -1210;
    static constexpr int ErrorSetVolume = -1220;
    static constexpr int ErrorSetPan = -1230;
    static constexpr int ErrorSetFrequency = -1240;
    static constexpr int ErrorSetPosition = -1250;
    static constexpr int ErrorGetPosition = -1260;
    static constexpr int ErrorDeviceCaps = -1270;
    static constexpr int ErrorSpeakerConfig = -1280;
    static constexpr int Error3DInterface = -1290;
    static constexpr int ErrorReverbProperty = -1310;
    static constexpr int ErrorNotIn3DMode = -1320;
    static constexpr int ErrorNoDirectSound = -1350;
    static constexpr int ErrorBadArgument = -1360;
    static constexpr int ErrorSourceInfo = -1370;
    static constexpr int ErrorSourceRead = -1380;
    static constexpr int ErrorNoListener = -1390;
    static constexpr int ErrorDirectSoundVersion = -1410;
    static constexpr int ErrorVersionResource = -1420;
    static constexpr int ErrorNoDirectSoundInstalled = -1430;
    static constexpr int ErrorVersionDetail = -1440;
    static constexpr int ErrorCriticalSection = -1460;
    static constexpr int ErrorContinue = -1470;
    static constexpr int ErrorPause = -1480;
    static constexpr int ErrorGetFormat = -1490;
    static constexpr int ErrorGetCaps = -1500;
    static constexpr int ErrorHandleExpired = -1510;

    // Play flags: loop, take the default play parameters; handle plays add the last two.
    static constexpr DWORD PlayLooped = 0x1;
    static constexpr DWORD PlayDefaults = 0x2;
    static constexpr DWORD PlayHandle = CSoundBufferRecord::Reserved | CSoundBufferRecord::Handle;
    // Keep bits of StartBuffer: leave the pan, the volume as they are.
    static constexpr DWORD KeepPan = 0x1;
    static constexpr DWORD KeepVolume = 0x2;

    // GetBufferFormat's out block: the buffer's WAVEFORMATEX (18 bytes), then its DSBCAPS here.
    static constexpr std::size_t FormatCapsOffset = 20;
    static constexpr std::size_t FormatBlockSize = FormatCapsOffset + sizeof(DSBCAPS);

    // The function of coordinate mode 4: converts one vector of 3 floats in place.
    using CoordinateFunction = void (*)(float* vector);
    // The clock of the buffers' start times, in milliseconds; timeGetTime unless a test steps one.
    using Clock = DWORD (*)();

    CSoundLibrary();
    ~CSoundLibrary();
    CSoundLibrary(const CSoundLibrary&) = delete;
    CSoundLibrary& operator=(const CSoundLibrary&) = delete;

    // ---- life and devices ----

    // Warns (and goes on) when headerVersion is not LibraryVersion; with checkDirectSound,
    // refuses a DirectSound below 4.5; lists the devices that can be created (a second call
    // lists them again in place of the first list) and makes the two locks.
    bool Open(int headerVersion, int checkDirectSound);
    // Frees the version data, the devices and the locks, closing the device first when open.
    void Close();
    int GetDeviceCount() const { return static_cast<int>(m_devices.size()); }
    // Null unless 0 <= index < GetDeviceCount().
    SoundDeviceRecord* GetDevice(int index);
    // Fills the record's DSCAPS block through the current DirectSound object.
    bool GetDeviceCaps(SoundDeviceRecord* device);
    // flags: exactly one of Mode3D and Mode2D, and the other bits above. A failure leaves no
    // device open and the DirectSound object released.
    bool OpenDevice(HWND window, SoundDeviceRecord* device, DWORD flags);
    bool CloseDevice();
    // Every default of the manager's device and play state (not the devices, the version data,
    // the trace, the attenuation scale or the memory limit); an open device is closed first.
    void Reset();
    bool SetCooperativeLevel(HWND window, DWORD level);
    bool SetPrimaryFormat(DWORD rate, WORD bits, WORD channels);
    bool GetSpeakerConfig(DWORD* config);
    bool SetSpeakerConfig(DWORD config);

    // ---- sounds and buffers (SoundLoading.cpp, SoundBufferPool.cpp) ----

    // Reads the whole sound from its source into sound (unless flags hold DataNotKept, which
    // reads it again at each upload).
    bool LoadSound(const char* name, SoundRecord* sound, SoundInfoCallback info, SoundReadCallback read,
                   SoundCloseCallback close, void* user, DWORD flags);
    // Reads the source block; every upload fills the buffer from it through fill.
    bool LoadSoundEx(const char* name, SoundRecord* sound, SoundOpenCallback open, SoundReadCallback read,
                     SoundCloseCallback close, SoundFillCallback fill, void* user, DWORD flags);
    // Frees the sound's buffers and everything the loader gave it; no device needed.
    bool FreeSound(SoundRecord* sound);
    // A buffer holding the sound, of the kind asked (exactly one of Kind3D and Kind2D, and
    // KindNotify or KindSoftware3D): an idle one of the sound, a duplicate, a recycled idle
    // buffer of another sound at the memory limit, or a new one.
    CSoundBufferRecord* GetBuffer(SoundRecord* sound, DWORD kind);
    // Makes record's DirectSound buffer (and its 3D faces) from a description, for a kind.
    bool CreateSoundBuffer(const DSBUFFERDESC* desc, CSoundBufferRecord* record, DWORD kind);
    // Writes bytes of data at offset; a lost buffer is restored once.
    bool FillBuffer(CSoundBufferRecord* record, DWORD offset, DWORD bytes, const void* data);
    // Neither playing nor looping.
    bool IsBufferIdle(CSoundBufferRecord* record);
    bool IsBuffer3D(const CSoundBufferRecord* record) const;
    // The first buffer of the table that is 3D (Kind3D) or has no 3D interface (Kind2D); null
    // when there is none, or for any other kind.
    CSoundBufferRecord* FindAnyBuffer(DWORD kind) const;
    // The record in a table slot; null for an empty slot or an index outside the table.
    CSoundBufferRecord* GetInstance(int index) const;
    IDirectSoundBuffer* GetInstanceBuffer(int index) const;
    IDirectSound3DBuffer* GetInstance3DBuffer(int index) const;
    IKsPropertySet* GetInstancePropertySet(int index) const;
    void SetClock(Clock clock) { m_clock = clock ? clock : &timeGetTime; }

    // ---- playing (SoundPlay.cpp) ----

    // Starts a buffer from the manager's defaults (PlayDefaults) or from pan 0, volume 100,
    // the original rate and the start, keeping the pan or volume the keep mask names.
    bool StartBuffer(CSoundBufferRecord* record, DWORD playFlags, DWORD keepMask);
    bool Play2D(SoundRecord* sound, DWORD playFlags);
    bool Play3D(SoundRecord* sound, const Sound3DParams* params, DWORD playFlags);
    // As Play2D and Play3D; the buffer's index goes to index and the buffer stays reserved for
    // the caller until ReleaseHandle.
    bool Play2DHandle(SoundRecord* sound, DWORD playFlags, int* index);
    bool Play3DHandle(SoundRecord* sound, const Sound3DParams* params, DWORD playFlags, int* index);
    bool ReleaseHandle(int index);
    // With HandlesNeverExpire only: releases every handle whose sound ended and lists its
    // index, up to capacity.
    bool CollectEndedHandles(int* indices, int* count, int capacity);

    // ---- the operation families (SoundOperations.cpp) ----

    bool StopBuffer(CSoundBufferRecord* record);
    bool PauseBuffer(CSoundBufferRecord* record);
    bool ContinueBuffer(CSoundBufferRecord* record);
    // 0 plays at the rate of the buffer's format; others clamp to 100..100000.
    bool SetBufferFrequency(CSoundBufferRecord* record, DWORD frequency);
    bool SetBufferPosition(CSoundBufferRecord* record, DWORD position);
    bool GetBufferPosition(CSoundBufferRecord* record, DWORD* position);
    // 0..100.
    bool SetBufferVolume(CSoundBufferRecord* record, int volume);
    // -100 (left) ..100 (right).
    bool SetBufferPan(CSoundBufferRecord* record, int pan);
    bool IsBufferPlaying(CSoundBufferRecord* record);
    // block holds FormatBlockSize bytes.
    bool GetBufferFormat(CSoundBufferRecord* record, void* block);
    bool SetBufferReverbMix(CSoundBufferRecord* record, float mix);
    bool SetBuffer3DParams(CSoundBufferRecord* record, const Sound3DParams* params);

    bool StopSound(SoundRecord* sound);
    bool PauseSound(SoundRecord* sound);
    bool ContinueSound(SoundRecord* sound);
    bool SetSoundFrequency(SoundRecord* sound, DWORD frequency);
    bool SetSoundPosition(SoundRecord* sound, DWORD position);
    bool SetSoundVolume(SoundRecord* sound, int volume);
    bool SetSoundPan(SoundRecord* sound, int pan);
    // Whether any buffer of the sound plays.
    bool IsSoundPlaying(SoundRecord* sound);
    bool SetSoundReverbMix(SoundRecord* sound, float mix);
    // False without an error at the first buffer of the sound that is not 3D.
    bool SetSound3DParams(SoundRecord* sound, const Sound3DParams* params);

    bool StopHandle(StreamHandleRecord* handle);
    bool PauseHandle(StreamHandleRecord* handle);
    bool ContinueHandle(StreamHandleRecord* handle);
    bool SetHandleFrequency(StreamHandleRecord* handle, DWORD frequency);
    bool SetHandleVolume(StreamHandleRecord* handle, int volume);
    bool SetHandlePan(StreamHandleRecord* handle, int pan);
    bool IsHandlePlaying(StreamHandleRecord* handle);
    bool GetHandleFormat(StreamHandleRecord* handle, void* block);
    bool SetHandle3DParams(StreamHandleRecord* handle, const Sound3DParams* params);

    // An index whose buffer neither plays nor is paused expires (-1510) unless handles never
    // expire; an empty slot answers false without an error.
    bool StopIndex(int index);
    bool PauseIndex(int index);
    bool ContinueIndex(int index);
    bool SetIndexFrequency(int index, DWORD frequency);
    bool SetIndexPosition(int index, DWORD position);
    bool GetIndexPosition(int index, DWORD* position);
    bool SetIndexVolume(int index, int volume);
    bool SetIndexPan(int index, int pan);
    bool IsIndexPlaying(int index);
    bool GetIndexFormat(int index, void* block);
    bool SetIndexReverbMix(int index, float mix);
    bool SetIndex3DParams(int index, const Sound3DParams* params);

    // ---- position notifications (SoundNotifications.cpp) ----

    // Sorts entries in place by position, copies them into the buffer and starts checking:
    // on a timer of the layer (NotifyWithoutThread and NotifyByTimer), by the caller through
    // PollNotifications (NotifyWithoutThread alone) or on a polling thread of the buffer.
    bool SetNotifications(CSoundBufferRecord* record, int count, NotificationEntry* entries);
    // Ends the checks and frees the copy; waits for a running timer callback or polling
    // thread unless called from it.
    bool StopNotifications(CSoundBufferRecord* record);
    // Fires the entry waited for when the play cursor has passed it; at most one a call.
    void CheckNotifications(CSoundBufferRecord* record);
    // Caller mode: checks every buffer with notifications at most once a notify period.
    bool PollNotifications();
    // The user value of the entry whose callback runs, for that callback.
    static void* FiringEntryUser(const CSoundBufferRecord* record);

    // ---- streams and one-shot plays (SoundStreams.cpp) ----

    // A registered buffer record with an empty buffer of bytes in that format, or null.
    CSoundBufferRecord* CreateRawBuffer(DWORD bytes, DWORD rate, DWORD bits, DWORD channels, DWORD kind);
    bool CreateStream2D(const char* name, DWORD flags, StreamHandleRecord** handle, SoundInfoCallback information,
                        SoundReadCallback read, SoundSeekCallback seek, SoundCloseCallback close, void* user);
    bool CreateStream3D(const char* name, const Sound3DParams* params, DWORD flags, StreamHandleRecord** handle,
                        SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                        SoundCloseCallback close, void* user);
    // callbacks: onEnd, onLoop, onRefill (each may be null).
    bool CreateStream2DEx(const StreamCallback* callbacks, const char* name, DWORD flags, StreamHandleRecord** handle,
                          SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                          SoundCloseCallback close, void* user);
    bool CreateStream3DEx(const StreamCallback* callbacks, const char* name, const Sound3DParams* params, DWORD flags,
                          StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                          SoundSeekCallback seek, SoundCloseCallback close, void* user);
    // Stops, closes the source and frees everything of the handle, the handle included.
    bool StopStream(StreamHandleRecord* handle);
    // What SetStreamSource takes, in its order; replaced without any check.
    struct StreamSource {
        long loopStart;
        DWORD dataSize;
        DWORD bytesRead;
        SoundInfoCallback information;
        SoundReadCallback read;
        SoundSeekCallback seek;
        SoundCloseCallback close;
        StreamCallback onEnd;
        StreamCallback onLoop;
        StreamCallback onRefill;
        void* user;
    };
    bool SetStreamSource(StreamHandleRecord* handle, const StreamSource* source);
    // -1 on failure, else dataSize (also written to out).
    long GetStreamLength(StreamHandleRecord* handle, DWORD* out);
    // -1 on failure, else bytesRead (also written to out).
    long GetStreamReadPosition(StreamHandleRecord* handle, DWORD* out);
    // Plays a sound once. When its buffer has played to the end, the thread that checks stops
    // it; the main thread frees it at its next play, stream, poll or device close.
    bool PlayOnce(const char* name, SoundInfoCallback information, SoundReadCallback read, SoundCloseCallback close,
                  void* user);

    // ---- WAV files through mmio (SoundFiles.cpp) ----

    // The "VBFM" procedure, which opens members of the current archive: installed by the
    // constructor, removed by Close.
    bool InstallArchiveIoProc();
    bool RemoveArchiveIoProc();
    // The process-wide current archive, whose members the routed names open (null: loose
    // files). Not owned: the caller keeps it open while sounds read it.
    bool SetArchive(CBigFile* archive);
    CBigFile* GetArchive() const;
    // out (RoutedNameSize bytes) receives name routed to "VBFM" while an archive is current,
    // else name unchanged; false for a name that could choose a procedure by itself or that
    // does not fit.
    bool RouteFileName(const char* name, char* out);
    // The WAV file's PCM loaded into sound, which then owns the source state.
    bool LoadSoundFile(const char* name, SoundRecord* sound, DWORD flags);
    bool StreamFile2D(const char* name, DWORD flags, StreamHandleRecord** handle);
    bool StreamFile3D(const char* name, const Sound3DParams* params, DWORD flags, StreamHandleRecord** handle);
    // callbacks: onEnd, onLoop, onRefill (each may be null).
    bool StreamFile2DEx(const StreamCallback* callbacks, const char* name, DWORD flags, StreamHandleRecord** handle);
    bool StreamFile3DEx(const StreamCallback* callbacks, const char* name, const Sound3DParams* params, DWORD flags,
                        StreamHandleRecord** handle);
    // PlayOnce of the WAV file.
    bool PlayFileOnce(const char* name);

    // ---- 3D parameters, listener and reverb (Sound3D.cpp) ----

    // At the origin, still, no cone (angles 360), distances 1 to 1e9, normal mode.
    void Init3DParams(Sound3DParams* params);
    // As Init3DParams, with cone angles 0 and the cone along +x.
    void Init3DParamsOriented(Sound3DParams* params);
    // The vectors go through the coordinate conversion.
    bool Set3DPosition(Sound3DParams* params, float x, float y, float z);
    bool Set3DPosition(Sound3DParams* params, const float* vector);
    bool Set3DVelocity(Sound3DParams* params, float x, float y, float z);
    bool Set3DVelocity(Sound3DParams* params, const float* vector);
    bool Set3DConeOrientation(Sound3DParams* params, float x, float y, float z);
    bool Set3DConeOrientation(Sound3DParams* params, const float* vector);
    bool Set3DConeAngles(Sound3DParams* params, DWORD inside, DWORD outside);
    // Hundredths of a decibel, kept as given.
    bool Set3DConeOutsideVolume(Sound3DParams* params, LONG volume);
    // 0..100, kept in hundredths of a decibel.
    bool Set3DConeOutsideVolumePercent(Sound3DParams* params, int volume);
    bool Set3DMinDistance(Sound3DParams* params, float distance);
    bool Set3DMaxDistance(Sound3DParams* params, float distance);
    bool Set3DMode(Sound3DParams* params, DWORD mode);

    // The listener's defaults: at the origin facing +z, +y up, factors 1, the room reverb.
    void ResetListener();
    bool SetListenerPosition(float x, float y, float z);
    bool SetListenerPosition(const float* vector);
    bool SetListenerVelocity(float x, float y, float z);
    bool SetListenerVelocity(const float* vector);
    bool SetListenerOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ);
    bool SetListenerOrientation(const float* front, const float* top);
    bool SetListenerDistanceFactor(float factor);
    bool SetListenerRolloffFactor(float factor);
    bool SetListenerDopplerFactor(float factor);
    bool SetListenerReverb(const EaxListenerReverb* reverb);
    bool SetListenerReverbEnvironment(DWORD environment);
    bool SetListenerReverbVolume(float volume);
    bool SetListenerReverbDecay(float decayTime);
    bool SetListenerReverbDamping(float damping);
    // Gives the listener (and its reverb) what changed since the last commit; in software 3D
    // mode places every software-3D buffer again. -1390 without a listener.
    bool CommitListener();
    // -1 before the reverb support was probed, else how many reverb parts (listener, buffer)
    // the device supports.
    int GetEaxLevel() const;

    // ---- configuration (none needs an open device) ----

    void SetNotifyPeriod(DWORD milliseconds);
    void SetSwapStereo(bool on);
    // Kept only for 0 <= percent <= 100.
    bool SetAttenuationScale(int percent);
    void SetDefaultPlayParams(int pan, int volume, DWORD frequency, DWORD position);
    void ResetDefaultPlayParams();
    void SetStreamChunks(DWORD count, DWORD size);
    void ResetStreamChunks();
    // Mode 1: no conversion; 2: the second component is negated; 4: function converts; any
    // other mode converts nothing. The mode is kept as given.
    void SetCoordinateSystem(int mode, CoordinateFunction function);

    // ---- accessors ----

    HWND GetWindow() const { return m_window; }
    IDirectSound* GetDirectSound() const { return m_directSound; }
    IDirectSoundBuffer* GetPrimaryBuffer() const { return m_primary; }
    IDirectSound3DListener* GetListener() const { return m_listener.listener; }
    const SoundListenerRecord& GetListenerRecord() const { return m_listener; }
    bool IsDeviceOpen() const { return m_deviceOpen; }
    DWORD GetFlags() const { return m_flags; }
    bool UsesSoftwareBuffers() const { return m_softwareBuffers; }
    int GetInstanceCount() const { return static_cast<int>(m_buffers.size()); }
    DWORD GetBufferMemoryUsed() const { return m_bufferBytes; }
    // Through this address a caller reads or changes the limit.
    DWORD* GetBufferMemoryLimit() { return &m_bufferMemoryLimit; }
    // Null until Open reads the version with its check.
    const char* GetDirectSoundVersionText() const;
    // Four parts; null until Open reads the version with its check.
    const int* GetDirectSoundVersion() const;
    DWORD GetNotifyPeriod() const { return m_notifyPeriod; }
    bool IsStereoSwapped() const { return m_swapStereo; }
    int GetAttenuationScale() const { return m_attenuationScale; }
    int GetCoordinateMode() const { return m_coordMode; }
    DWORD GetStreamChunkCount() const { return m_streamChunkCount; }
    DWORD GetStreamChunkSize() const { return m_streamChunkSize; }
    int GetLastPlayedIndex() const { return m_lastPlayed; }
    CRITICAL_SECTION* GetArchiveLock() const { return m_archiveLock.get(); }
    CRITICAL_SECTION* GetNotifyLock() const { return m_notifyLock.get(); }

    // ---- errors and trace ----

    int GetLastError() const { return m_errorCode; }
    DWORD GetErrorDetail() const { return m_errorDetail; }
    // "SoundManager Error %4d\t" and the code's text, the detail in hexadecimal where the text
    // has a place for it. The text lives in a buffer of the calling thread that the thread's
    // next call overwrites.
    static const char* FormatErrorText(int code, DWORD detail);
    // FormatErrorText of the stored pair.
    const char* GetErrorText() const { return FormatErrorText(m_errorCode, m_errorDetail); }
    // Logs and returns the banner; null before Open.
    const char* GetVersionText();
    void SetTrace(bool on);
    // printf-style; written to the debugger output, then "\n", while the trace is on.
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // Hundredths of a decibel of value within [min, max]: -10000 at min, 0 at max, else
    // 2000 log10(value / (min + max)) truncated toward zero.
    static int ToDecibels(int min, int max, int value);

private:
    void ClearError();
    bool Fail(int code, DWORD detail);
    bool ReadDirectSoundVersion();
    bool EnumerateDevices();
    static BOOL AddDevice(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context);
    // Fills a record from a DirectSound object made on it; false when none can be made.
    bool ExamineDevice(SoundDeviceRecord& device);
    bool MakeLocks();
    bool CreatePrimaryBuffer();
    bool QueryListener();
    // Releases what a failed OpenDevice made; the error stays as it is.
    void AbandonDevice();

    // The pool.
    int FailIndex(int code, DWORD detail);
    int TakeBuffer(SoundRecord* sound, DWORD kind);
    bool Qualifies(const CSoundBufferRecord& record, DWORD kind) const;
    int FindIdleBuffer(SoundRecord& sound, DWORD kind);
    int DuplicateBuffer(SoundRecord& sound, DWORD kind);
    int FindRecyclable();
    // A slot for a new record: an empty record left by a failed creation, a free slot, or a
    // new slot at the end; -1 when the table cannot grow.
    int TakeFreeSlot();
    bool CreateInSlot(int index, SoundRecord& sound, DWORD kind);
    bool Upload(CSoundBufferRecord& record, SoundRecord& sound);
    bool AddToSound(SoundRecord& sound, int index);
    void RemoveFromSound(SoundRecord& sound, int index);
    // Releases the DirectSound parts; the record stays, empty, with its sound.
    void ReleaseBuffer(CSoundBufferRecord& record);
    // Releases every buffer and empties the table; the streams whose buffers they were hold
    // them no more.
    void ReleaseBuffers();
    // Writes bytes of data at offset, restoring a lost buffer once; 0, or the code of the
    // failure with its result in detail. The error pair stays as it is, so the refills of the
    // thread that checks use it too.
    int WriteBuffer(CSoundBufferRecord& record, DWORD offset, DWORD bytes, const void* data, DWORD& detail);
    void ProbeReverb(IKsPropertySet* propertySet);
    // FreeSound without the error pair.
    void DropSound(SoundRecord& sound);
    void ClearSound(SoundRecord& sound);
    // A live buffer record (tag 132, a DirectSound buffer) or null.
    static bool IsLive(const CSoundBufferRecord* record);
    int IndexOf(const CSoundBufferRecord* record) const;

    // Plays.
    bool PlaySound(SoundRecord* sound, const Sound3DParams* params, DWORD playFlags, bool is3D);
    // The record of an index operation, after the device, range and expiry checks; null with
    // the error set (or, for an empty slot, without one).
    CSoundBufferRecord* IndexTarget(int index);
    bool IsAlive(CSoundBufferRecord& record);
    template <class Operation>
    bool ForEachBufferOf(SoundRecord* sound, Operation operation);
    template <class Operation>
    bool ForHandle(StreamHandleRecord* handle, Operation operation);
    bool CheckBuffer(const CSoundBufferRecord* record);

    // Notifications: the timer and polling procedures, stopping in place under the lock, and
    // the waiting end of the checks of a buffer that every release goes through.
    static void TimerProcedure(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);
    static void PollingProcedure(void* record);
    void StopInPlace(CSoundBufferRecord& record);
    void EndNotifications(CSoundBufferRecord& record);
    // Whether the buffer's checks run or wait to be ended; read under the lock, since a check
    // ends them in place on its own thread.
    bool HasNotifications(const CSoundBufferRecord& record) const;

    // Streams.
    bool CreateStream(const StreamCallback* callbacks, const char* name, const Sound3DParams* params, DWORD flags,
                      StreamHandleRecord** out, SoundInfoCallback information, SoundReadCallback read,
                      SoundSeekCallback seek, SoundCloseCallback close, void* user, bool is3D);
    struct WaveFormat {
        DWORD rate;
        DWORD bits;
        DWORD channels;
    };
    bool StartStreamBuffer(StreamHandleRecord& handle, const Sound3DParams* params, DWORD flags, bool is3D,
                           WaveFormat format);
    bool PlayWholeStream(StreamHandleRecord& handle, const Sound3DParams* params, DWORD flags, bool is3D);
    // PlayOnce; with ownsUser user (of std::malloc) is freed with the sound, or at once when
    // the load fails.
    bool PlaySoundOnce(const char* name, SoundInfoCallback information, SoundReadCallback read,
                       SoundCloseCallback close, void* user, bool ownsUser);
    // A WAV source state over the routed name, or null with the error set.
    struct MmioWaveState* NewWaveState(const char* name, char* routed);
    bool StreamWaveFile(const StreamCallback* callbacks, const char* name, const Sound3DParams* params, DWORD flags,
                        StreamHandleRecord** handle, bool is3D);
    // Frees what a stream made; the source is closed when it was opened.
    void DestroyStream(StreamHandleRecord* handle, bool closeSource);
    static void RefillProcedure(CSoundLibrary* manager, CSoundBufferRecord* buffer, LONG position);
    static void EndProcedure(CSoundLibrary* manager, CSoundBufferRecord* buffer, LONG position);
    static void FreeProcedure(CSoundLibrary* manager, CSoundBufferRecord* buffer, LONG position);
    // On the main thread: frees the one-shots that ended, or whose buffer the pool took back
    // before their end; FreeOneShots frees them all.
    void FreeEndedOneShots();
    void FreeOneShots();
    void Refill(StreamHandleRecord& handle, CSoundBufferRecord& buffer, LONG position);
    bool ReadChunk(StreamHandleRecord& handle);
    // Stops the stream where it is and tells its owner.
    void EndStream(StreamHandleRecord& handle, CSoundBufferRecord& buffer);

    // 3D.
    bool Check3DRecord(const Sound3DParams* params);
    bool CheckListener();
    void Convert(D3DVECTOR& vector) const;
    void UpdateSoftware3D(CSoundBufferRecord& record);

    // Fields in the order of the library's record.
    const char* m_banner = nullptr;
    std::optional<std::string> m_dsoundVersionText;
    std::optional<std::array<int, 4>> m_dsoundVersion;
    std::unique_ptr<CRITICAL_SECTION> m_archiveLock;
    std::unique_ptr<CRITICAL_SECTION> m_notifyLock;
    HWND m_window = nullptr;
    bool m_deviceOpen = false;
    bool m_trace = false;
    // Atomic: the library's own timer paths leave them alone, but a caller's callback on the
    // thread that checks may still call operations that report.
    std::atomic<int> m_errorCode{0};
    std::atomic<DWORD> m_errorDetail{0};
    DWORD m_bufferBytes = 0;
    int m_coordMode = 1;
    CoordinateFunction m_coordConvert = nullptr;
    DWORD m_eaxState = EaxUnprobed | EaxListener | EaxBuffer;
    DWORD m_flags = Mode2D;
    bool m_eaxDirty = false;
    bool m_listenerDirty = false;
    bool m_swapStereo = false;
    int m_attenuationScale = 100;
    DWORD m_notifyPeriod = 5;
    IDirectSound* m_directSound = nullptr;
    IDirectSoundBuffer* m_primary = nullptr;
    std::vector<std::unique_ptr<SoundDeviceRecord>> m_devices;
    // The buffer table; a null slot is free.
    std::vector<std::unique_ptr<CSoundBufferRecord>> m_buffers;
    int m_lastPlayed = -1;
    int m_defaultPan = 0;
    int m_defaultVolume = 100;
    DWORD m_defaultFrequency = 0;
    DWORD m_defaultPosition = 0;
    DWORD m_streamChunkSize = 8192;
    DWORD m_streamChunkCount = 32;
    DWORD m_bufferMemoryLimit = 0x200000;
    bool m_softwareBuffers = false;
    SoundListenerRecord m_listener;
    Clock m_clock = &timeGetTime;
    // The buffer whose check runs and whether its callback released it; under notifyLock.
    CSoundBufferRecord* m_checking = nullptr;
    bool m_checkedReleased = false;
    bool m_polled = false;
    DWORD m_lastPoll = 0;

    // The sound of a PlayOnce, owned by the library until the main thread frees it.
    struct OneShot {
        SoundRecord sound;
        // Set by the thread that checks when the play reached its end.
        std::atomic<bool> ended{false};
    };
    // Main thread only.
    std::vector<std::unique_ptr<OneShot>> m_oneShots;
};

// The process's one manager, constructed before the program's entry and closed at exit.
extern CSoundLibrary g_soundLibrary;
