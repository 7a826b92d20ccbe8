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
#include "sound/SoundDeviceRecord.h"
#include "sound/SoundListenerRecord.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CSoundBufferRecord;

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
    static constexpr int ErrorAllocate = -1120;
    static constexpr int ErrorDeviceCaps = -1270;
    static constexpr int ErrorSpeakerConfig = -1280;
    static constexpr int ErrorNotIn3DMode = -1320;
    static constexpr int ErrorNoDirectSound = -1350;
    static constexpr int ErrorBadArgument = -1360;
    static constexpr int ErrorNoListener = -1390;
    static constexpr int ErrorDirectSoundVersion = -1410;
    static constexpr int ErrorVersionResource = -1420;
    static constexpr int ErrorNoDirectSoundInstalled = -1430;
    static constexpr int ErrorVersionDetail = -1440;
    static constexpr int ErrorCriticalSection = -1460;

    // The function of coordinate mode 4: converts one vector of 3 floats in place.
    using CoordinateFunction = void (*)(float* vector);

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
    // the trace, the attenuation scale or the memory limit).
    void Reset();
    bool SetCooperativeLevel(HWND window, DWORD level);
    bool SetPrimaryFormat(DWORD rate, WORD bits, WORD channels);
    bool GetSpeakerConfig(DWORD* config);
    bool SetSpeakerConfig(DWORD config);
    // Gives the listener its parameters when they changed; -1390 without a listener.
    bool CommitListener();
    // The listener's defaults: at the origin facing +z, +y up, factors 1, the room reverb.
    void ResetListener();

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

    // Fields in the order of the library's record.
    const char* m_banner = nullptr;
    std::optional<std::string> m_dsoundVersionText;
    std::optional<std::array<int, 4>> m_dsoundVersion;
    std::unique_ptr<CRITICAL_SECTION> m_archiveLock;
    std::unique_ptr<CRITICAL_SECTION> m_notifyLock;
    HWND m_window = nullptr;
    bool m_deviceOpen = false;
    bool m_trace = false;
    int m_errorCode = 0;
    DWORD m_errorDetail = 0;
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
    // The buffer records of the secondary buffers now created; a null slot is free.
    std::vector<CSoundBufferRecord*> m_buffers;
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
};

// The process's one manager, constructed before the program's entry and closed at exit.
extern CSoundLibrary g_soundLibrary;
