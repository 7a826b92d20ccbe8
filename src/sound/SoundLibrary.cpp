/*
 * Brings DirectSound up in two stages and reports failures through a stored error code and detail
 * instead of exceptions. Open can check the installed DirectSound version, then fills m_devices
 * with the devices that answer and makes two locks. OpenDevice takes one of those records, resets
 * the settings, and builds the DirectSound object, the looping primary buffer and, in 3D mode, the
 * listener. A failed step there undoes the earlier ones through AbandonDevice. CloseDevice
 * releases the sound buffers before the device, and Close also drops the device list and the
 * locks.
 */
#include "sound/SoundLibrary.h"

#include "foundation/CoreLink.h"
#include "platform/win32/Kernel32.h"
#include "platform/win32/Version.h"
#include "sound/DirectSoundCalls.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// Being a global, it is constructed during static initialization, and its destructor runs Close at
// program exit.
CSoundLibrary g_soundLibrary;

namespace {

const char Banner[] = "Vask Sound Library Version 11.00.08";
const char VersionWarning[] = "ZUZURIZ.H reports to be at version %d\nand LIBRARY indicates version %d.\nCheck out for "
                              "updated library\nat technical direction offices.";

// The primary format OpenDevice asks for.
constexpr DWORD PrimaryRate = 22050;
constexpr WORD PrimaryBits = 16;
constexpr WORD PrimaryChannels = 2;

// Splits text at "." as the library always has (empty parts do not count) and reads up to
// four parts as decimal numbers; returns how many parts there were.
int SplitVersion(const std::string& text, std::array<int, 4>& parts)
{
    // For example, "4.09.00.0904" gives 4, 9, 0, 904 and a count of 4, since atoi reads leading
    // zeros as decimal. "4..9" gives 4, 9 and a count of 2. Missing parts stay 0.
    parts = {0, 0, 0, 0};
    int count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t dot = text.find('.', start);
        std::size_t end = dot == std::string::npos ? text.size() : dot;
        if (end > start) {
            if (count < 4)
                parts[count] = std::atoi(text.substr(start, end - start).c_str());
            // Counted even past the fourth part, so the result can exceed the size of the array.
            ++count;
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return count;
}

} // namespace

// The I/O procedure installed here is taken out again by Close.
CSoundLibrary::CSoundLibrary()
{
    Reset();
    InstallArchiveIoProc();
}

CSoundLibrary::~CSoundLibrary() { Close(); }

void CSoundLibrary::ClearError()
{
    m_errorCode = 0;
    m_errorDetail = 0;
}

// Returns false in every case, so a bool method can record its error and leave in one statement.
// The detail is often an HRESULT, but some callers pass an argument number or a version part.
bool CSoundLibrary::Fail(int code, DWORD detail)
{
    m_errorCode = code;
    m_errorDetail = detail;
    return false;
}

// ---- life and devices ----

bool CSoundLibrary::Open(int headerVersion, int checkDirectSound)
{
    ClearError();
    // A mismatch only warns; opening goes on afterwards.
    if (headerVersion != LibraryVersion) {
        char text[256];
        std::snprintf(text, sizeof text, VersionWarning, LibraryVersion, headerVersion);
        CCoreLink::Get().ShowMessageBox(text, "WARNING...");
    }
    // Set before the checks below, so GetVersionText has an answer even when Open fails later.
    m_banner = Banner;
    if (checkDirectSound && !ReadDirectSoundVersion())
        return false;
    if (checkDirectSound) {
        // Dereferencing is valid here because ReadDirectSoundVersion returns true only after it
        // has filled m_dsoundVersion with at least two parts.
        const std::array<int, 4>& version = *m_dsoundVersion;
        // The lowest version accepted is 4.5. So 4.08 passes as {4, 8} and 5.0 passes on its first
        // part, while 4.4 fails with detail 4 and 3.9 fails with detail 0.
        if (version[0] < 4)
            return Fail(ErrorDirectSoundVersion, 0);
        if (version[0] == 4 && version[1] < 5)
            return Fail(ErrorDirectSoundVersion, static_cast<DWORD>(version[1]));
    }
    if (!EnumerateDevices())
        return false;
    return MakeLocks();
}

// Reads the FileVersion string of dsound.dll in three steps: load the version resource, find its
// first language and code page, then look the string up under that pair.
bool CSoundLibrary::ReadDirectSoundVersion()
{
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA("dsound.dll", &handle);
    if (size == 0)
        return Fail(ErrorNoDirectSoundInstalled, 0);
    std::vector<BYTE> block;
    // The size comes from the resource, so running out of memory becomes an error code like the
    // other failures here.
    try {
        block.resize(size);
    } catch (const std::bad_alloc&) {
        return Fail(ErrorAllocate, 0);
    }
    if (!GetFileVersionInfoA("dsound.dll", handle, size, block.data()))
        return Fail(ErrorVersionResource, 0);
    LPVOID translation = nullptr;
    UINT length = 0;
    // The first entry takes four bytes: a language word followed by a code page word. Anything
    // shorter cannot be read by the copies below.
    if (!VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &translation, &length) || length < 4)
        return Fail(ErrorVersionResource, 0);
    WORD language = 0;
    WORD codePage = 0;
    std::memcpy(&language, translation, 2);
    std::memcpy(&codePage, static_cast<const BYTE*>(translation) + 2, 2);
    char name[64];
    // Both words become four hex digits with leading zeros. Language 0x0409 with code page 0x04b0
    // gives \StringFileInfo\040904b0\FileVersion, which fits well inside the 64 characters.
    std::snprintf(name, sizeof name, "\\StringFileInfo\\%4.4x%4.4x\\FileVersion", language, codePage);
    LPVOID text = nullptr;
    if (!VerQueryValueA(block.data(), name, &text, &length) || length == 0)
        return Fail(ErrorVersionResource, 0);
    // The text ends at its zero or at the length the resource gives, whichever comes first.
    const char* chars = static_cast<const char*>(text);
    // The text and the numbers are stored before the count is checked, so both getters still
    // answer after an ErrorVersionDetail failure.
    m_dsoundVersionText = std::string(chars, strnlen(chars, length));
    std::array<int, 4> parts{};
    int count = SplitVersion(*m_dsoundVersionText, parts);
    m_dsoundVersion = parts;
    if (count < 2)
        return Fail(ErrorVersionDetail, static_cast<DWORD>(count));
    return true;
}

bool CSoundLibrary::EnumerateDevices()
{
    // A second Open lists the devices afresh rather than after the first list.
    m_devices.clear();
    // The callback runs inside this call, so m_devices is complete when it returns. Passing this
    // gives the static callback its way back to the object.
    HRESULT result = DirectSoundEnumerateA(&CSoundLibrary::AddDevice, this);
    if (FAILED(result))
        return Fail(ErrorEnumerate, static_cast<DWORD>(result));
    // The index advances only when a device is kept. If the second of three fails, the third
    // becomes index 1 and is examined on the next round.
    for (std::size_t i = 0; i < m_devices.size();) {
        if (ExamineDevice(*m_devices[i])) {
            ++i;
            continue;
        }
        // Logged before the erase, because the description belongs to the record about to be
        // freed. The number is the place in the shortened list, not the order of enumeration.
        Log("Skipping device %d : %s. Can't initializing it...", static_cast<int>(i),
            m_devices[i]->description.c_str());
        // The next record moves into this index and is examined there.
        m_devices.erase(m_devices.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return true;
}

// Called by DirectSound for each device. The GUID and strings are copied into the record, and a
// null GUID, which DirectSound uses for the default device, stays null so that DirectSoundCreate
// opens that default.
BOOL CSoundLibrary::AddDevice(GUID* guid, LPCSTR description, LPCSTR module, LPVOID context)
{
    auto* library = static_cast<CSoundLibrary*>(context);
    // The log shows the low 32 bits of the GUID's address, as the library's "%x" always has.
    library->Log("Found device %s, driver %s, lpguid %x", description ? description : "", module ? module : "",
                 static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(guid)));
    // The exception is caught here so that it does not unwind through DirectSound's own frames.
    try {
        auto device = std::make_unique<SoundDeviceRecord>();
        if (guid)
            device->guid = std::make_unique<GUID>(*guid);
        device->description = description ? description : "";
        device->module = module ? module : "";
        library->m_devices.push_back(std::move(device));
    } catch (const std::bad_alloc&) {
        // A device the library cannot record is one it does not offer.
    }
    // TRUE asks DirectSound to go on with the next device.
    return TRUE;
}

// Tests a device by creating a DirectSound object for it and releasing it again. Only a failed
// creation rejects the device; capabilities and speaker setup are extras whose results are not
// checked, so caps may be null or stay zeroed.
bool CSoundLibrary::ExamineDevice(SoundDeviceRecord& device)
{
    IDirectSound* directSound = nullptr;
    if (FAILED(DirectSoundCreate(device.guid.get(), &directSound, nullptr)))
        return false;
    if (!device.caps)
        device.caps.reset(new (std::nothrow) DSCAPS{});
    if (device.caps) {
        // DirectSound reads dwSize to tell which structure it was given, so it must be set before
        // the call.
        device.caps->dwSize = sizeof(DSCAPS);
        DirectSoundCalls::GetCaps(directSound, device.caps.get());
    }
    DirectSoundCalls::GetSpeakerConfig(directSound, &device.speakerConfig);
    directSound->Release();
    return true;
}

// A lock pointer is non-null only once its critical section is initialized, which lets Close
// delete whatever it finds. If the second allocation fails, the first lock stays, and a later Open
// makes just the missing one.
bool CSoundLibrary::MakeLocks()
{
    // A second Open keeps the locks it made the first time: other threads may hold them.
    if (!m_archiveLock) {
        m_archiveLock.reset(new (std::nothrow) CRITICAL_SECTION);
        if (!m_archiveLock)
            return Fail(ErrorCriticalSection, 0);
        InitializeCriticalSection(m_archiveLock.get());
    }
    if (!m_notifyLock) {
        m_notifyLock.reset(new (std::nothrow) CRITICAL_SECTION);
        if (!m_notifyLock)
            return Fail(ErrorCriticalSection, 0);
        InitializeCriticalSection(m_notifyLock.get());
    }
    return true;
}

void CSoundLibrary::Close()
{
    ClearError();
    // The device goes first: releasing its buffers still takes the notification lock.
    if (m_deviceOpen)
        CloseDevice();
    m_dsoundVersionText.reset();
    m_dsoundVersion.reset();
    // Frees the records, so pointers handed out by GetDevice end here, as they do when Open lists
    // the devices again.
    m_devices.clear();
    RemoveArchiveIoProc();
    for (std::unique_ptr<CRITICAL_SECTION>* lock : {&m_archiveLock, &m_notifyLock}) {
        if (!*lock)
            continue;
        DeleteCriticalSection(lock->get());
        // Clearing the pointer keeps a second Close, such as the destructor's, from deleting the
        // same critical section twice.
        lock->reset();
    }
}

// An index out of range gives null and leaves the error code at 0. The library keeps ownership of
// the record.
SoundDeviceRecord* CSoundLibrary::GetDevice(int index)
{
    ClearError();
    if (index < 0 || index >= GetDeviceCount())
        return nullptr;
    return m_devices[static_cast<std::size_t>(index)].get();
}

// Queries the DirectSound object that is open now and writes the answer into the given record, so
// it describes that record's device when it is the one passed to OpenDevice.
bool CSoundLibrary::GetDeviceCaps(SoundDeviceRecord* device)
{
    ClearError();
    if (!device || device->tag != SoundDeviceRecord::Tag)
        return Fail(ErrorBadArgument, 1);
    if (!m_directSound)
        return Fail(ErrorNoDirectSound, 0);
    if (!device->caps) {
        device->caps.reset(new (std::nothrow) DSCAPS{});
        if (!device->caps)
            return Fail(ErrorAllocate, 0);
    }
    device->caps->dwSize = sizeof(DSCAPS);
    HRESULT result = DirectSoundCalls::GetCaps(m_directSound, device->caps.get());
    if (FAILED(result))
        return Fail(ErrorDeviceCaps, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::OpenDevice(HWND window, SoundDeviceRecord* device, DWORD flags)
{
    ClearError();
    if (m_deviceOpen)
        return Fail(ErrorAlreadyOpened, 0);
    bool is3D = (flags & Mode3D) != 0;
    // Exactly one of Mode2D and Mode3D must be set. With both, true equals true, and with neither,
    // false equals false, so both cases are refused.
    if (!device || device->tag != SoundDeviceRecord::Tag || is3D == ((flags & Mode2D) != 0))
        return Fail(ErrorBadArgument, 0);
    // Restores defaults such as the notify period, stream chunks, play parameters and coordinate
    // system. Values set before OpenDevice are lost, so callers set them afterwards.
    Reset();
    Log("Selected device = %s", device->description.c_str());

    HRESULT result = DirectSoundCreate(device->guid.get(), &m_directSound, nullptr);
    if (FAILED(result)) {
        // Nothing has been acquired yet, so this path returns without AbandonDevice.
        m_directSound = nullptr;
        return Fail(ErrorCreateDirectSound, static_cast<DWORD>(result));
    }
    // This state must be in place before the steps below: CreatePrimaryBuffer reads m_flags and
    // SetPrimaryFormat refuses to work unless m_deviceOpen is true. It follows Reset, which would
    // overwrite it.
    m_window = window;
    m_deviceOpen = true;
    m_flags = flags;

    // The cooperative level comes first because DirectSound refuses to change the primary format
    // at the normal level.
    if (!SetCooperativeLevel(window, DSSCL_EXCLUSIVE) || !CreatePrimaryBuffer()) {
        // AbandonDevice leaves the error alone, so the caller still sees which step failed.
        // CloseDevice would clear it.
        AbandonDevice();
        return false;
    }
    if (is3D) {
        if (!m_listener.listener && !QueryListener()) {
            AbandonDevice();
            return false;
        }
        CommitListener();
    }
    if (!SetPrimaryFormat(PrimaryRate, PrimaryBits, PrimaryChannels)) {
        AbandonDevice();
        return false;
    }
    // Duplicating needs buffers in software: either the card mixes in hardware but cannot
    // stream there, or the caller asks for software buffers.
    const DSCAPS* caps = device->caps.get();
    // With 8 mixing buffers and 0 streaming ones, software buffers are chosen even without the
    // flag. When caps is null, the flag alone decides.
    bool hardwareWithoutStreaming =
        caps && caps->dwMaxHwMixingAllBuffers != 0 && caps->dwMaxHwMixingStreamingBuffers == 0;
    m_softwareBuffers = hardwareWithoutStreaming || (flags & SoftwareBuffers) != 0;
    return true;
}

bool CSoundLibrary::CreatePrimaryBuffer()
{
    // Size and format stay zero, as DirectSound demands for a primary buffer; SetPrimaryFormat
    // sets the format later.
    DSBUFFERDESC desc{};
    desc.dwSize = DSBUFFERDESC_RecordSize;
    // The listener interface can be obtained only from a primary buffer made with 3D control, so
    // QueryListener depends on this flag.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | ((m_flags & Mode3D) ? DSBCAPS_CTRL3D : 0);
    HRESULT result = DirectSoundCalls::CreateSoundBuffer(m_directSound, &desc, &m_primary, nullptr);
    if (FAILED(result)) {
        m_primary = nullptr;
        return Fail(ErrorCreatePrimaryBuffer, static_cast<DWORD>(result));
    }
    // The primary buffer plays for as long as the device is open; its answer changes nothing.
    DirectSoundCalls::Play(m_primary, 0, 0, DSBPLAY_LOOPING);
    return true;
}

// Needs m_primary. The reference gained from QueryInterface is held in m_listener and given back
// by AbandonDevice.
bool CSoundLibrary::QueryListener()
{
    void* listener = nullptr;
    HRESULT result = m_primary->QueryInterface(IID_IDirectSound3DListener, &listener);
    if (FAILED(result) || !listener) {
        m_listener.listener = nullptr;
        // Reported as a missing listener, so that the caller's error text says why.
        return Fail(ErrorNoListener, static_cast<DWORD>(result));
    }
    m_listener.listener = static_cast<IDirectSound3DListener*>(listener);
    return true;
}

// Releases in the reverse order of creation and checks each pointer, so it also serves an
// OpenDevice that stopped halfway. It does not release the sound buffers; CloseDevice does that
// beforehand.
void CSoundLibrary::AbandonDevice()
{
    if (m_listener.listener) {
        m_listener.listener->Release();
        m_listener.listener = nullptr;
    }
    if (m_primary) {
        m_primary->Release();
        m_primary = nullptr;
    }
    if (m_directSound) {
        m_directSound->Release();
        m_directSound = nullptr;
    }
    m_window = nullptr;
    m_deviceOpen = false;
}

bool CSoundLibrary::CloseDevice()
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpenedForClose, 0);
    // Must precede AbandonDevice, since the buffers belong to the DirectSound object released
    // there.
    ReleaseBuffers();
    AbandonDevice();
    return true;
}

void CSoundLibrary::ReleaseBuffers()
{
    // Slots in m_buffers can be empty, so each is tested. The records themselves are destroyed by
    // the clear below, after ReleaseBuffer has handled them.
    for (std::unique_ptr<CSoundBufferRecord>& record : m_buffers) {
        if (!record)
            continue;
        // The caller still holds the stream: its StopStream must not reach the freed record.
        if (record->stream)
            record->stream->buffer = nullptr;
        ReleaseBuffer(*record);
    }
    m_buffers.clear();
    m_bufferBytes = 0;
    FreeOneShots();
}

void CSoundLibrary::Reset()
{
    // An open device goes first, so that its DirectSound object and buffers are released.
    if (m_deviceOpen)
        CloseDevice();
    m_window = nullptr;
    m_deviceOpen = false;
    ClearError();
    m_bufferBytes = 0;
    m_coordMode = 1;
    m_coordConvert = nullptr;
    m_eaxState = EaxUnprobed | EaxListener | EaxBuffer;
    m_flags = Mode2D;
    m_swapStereo = false;
    m_notifyPeriod = 5;
    // The pointers can be dropped without a Release because CloseDevice above has already released
    // the objects of an open device.
    m_directSound = nullptr;
    m_primary = nullptr;
    m_lastPlayed = -1;
    ResetDefaultPlayParams();
    ResetStreamChunks();
    m_softwareBuffers = false;
    m_listener.listener = nullptr;
    // Marks the listener and its reverb changed, so the first commit gives them to the device.
    ResetListener();
    ClearError();
}

bool CSoundLibrary::SetCooperativeLevel(HWND window, DWORD level)
{
    ClearError();
    // DirectSound's levels run from 1, DSSCL_NORMAL, to 4, DSSCL_WRITEPRIMARY. The detail 2 names
    // the second argument as the bad one.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return Fail(ErrorBadArgument, 2);
    if (!m_directSound)
        return Fail(ErrorNoDirectSound, 0);
    HRESULT result = DirectSoundCalls::SetCooperativeLevel(m_directSound, window, level);
    if (FAILED(result))
        return Fail(ErrorCooperativeLevel, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::SetPrimaryFormat(DWORD rate, WORD bits, WORD channels)
{
    ClearError();
    if (!m_deviceOpen)
        return Fail(ErrorNotOpened, 0);
    if (!m_primary)
        return Fail(ErrorNoPrimaryBuffer, 0);
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // For 16 bits and 2 channels a sample frame takes 16 / 8 * 2 = 4 bytes, and at 22050 Hz that
    // makes 88200 bytes per second. PCM requires both fields to agree with the others.
    format.nBlockAlign = static_cast<WORD>(bits / 8 * channels);
    format.nAvgBytesPerSec = format.nBlockAlign * rate;
    HRESULT result = DirectSoundCalls::SetFormat(m_primary, &format);
    if (FAILED(result))
        return Fail(ErrorPrimaryFormat, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::GetSpeakerConfig(DWORD* config)
{
    ClearError();
    if (!config)
        return Fail(ErrorBadArgument, 1);
    if (!m_directSound)
        return Fail(ErrorNoDirectSound, 0);
    HRESULT result = DirectSoundCalls::GetSpeakerConfig(m_directSound, config);
    if (FAILED(result))
        return Fail(ErrorSpeakerConfig, static_cast<DWORD>(result));
    return true;
}

bool CSoundLibrary::SetSpeakerConfig(DWORD config)
{
    ClearError();
    if (!m_directSound)
        return Fail(ErrorNoDirectSound, 0);
    HRESULT result = DirectSoundCalls::SetSpeakerConfig(m_directSound, config);
    if (FAILED(result))
        return Fail(ErrorSpeakerConfig, static_cast<DWORD>(result));
    return true;
}

// ---- configuration ----

void CSoundLibrary::SetNotifyPeriod(DWORD milliseconds)
{
    ClearError();
    // Holds until the next Reset, which puts it back to 5; OpenDevice runs one.
    m_notifyPeriod = milliseconds;
}

void CSoundLibrary::SetSwapStereo(bool on)
{
    ClearError();
    m_swapStereo = on;
}

// A value outside 0 to 100 returns false, keeps the old scale and sets no error code.
bool CSoundLibrary::SetAttenuationScale(int percent)
{
    ClearError();
    if (percent < 0 || percent > 100)
        return false;
    m_attenuationScale = percent;
    return true;
}

// Stores the values without range checks.
void CSoundLibrary::SetDefaultPlayParams(int pan, int volume, DWORD frequency, DWORD position)
{
    ClearError();
    m_defaultPan = pan;
    m_defaultVolume = volume;
    m_defaultFrequency = frequency;
    m_defaultPosition = position;
}

void CSoundLibrary::ResetDefaultPlayParams() { SetDefaultPlayParams(0, 100, 0, 0); }

void CSoundLibrary::SetStreamChunks(DWORD count, DWORD size)
{
    ClearError();
    m_streamChunkCount = count;
    m_streamChunkSize = size;
}

// 32 chunks of 8192 make 262144 in all.
void CSoundLibrary::ResetStreamChunks() { SetStreamChunks(32, 8192); }

// Mode and function are replaced together; Reset returns them to mode 1 and no function.
void CSoundLibrary::SetCoordinateSystem(int mode, CoordinateFunction function)
{
    ClearError();
    m_coordMode = mode;
    m_coordConvert = function;
}

// ---- accessors, errors and trace ----

const char* CSoundLibrary::GetDirectSoundVersionText() const
{
    // Null until Open has read the version with checkDirectSound set, and again after Close. The
    // pointer lasts only as long as the stored string, so callers should not keep it across either
    // call.
    return m_dsoundVersionText ? m_dsoundVersionText->c_str() : nullptr;
}

const int* CSoundLibrary::GetDirectSoundVersion() const { return m_dsoundVersion ? m_dsoundVersion->data() : nullptr; }

// Null before the first Open, which is why the banner is tested before it is logged.
const char* CSoundLibrary::GetVersionText()
{
    ClearError();
    if (m_banner)
        Log("%s", m_banner);
    return m_banner;
}

void CSoundLibrary::SetTrace(bool on)
{
    m_trace = on;
    ClearError();
}

void CSoundLibrary::Log(const char* format, ...) const
{
    if (!m_trace)
        return;
    char text[4096];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 4095 characters and a zero.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    OutputDebugStringA(text);
    // Sent separately, so that even a cut message ends its line.
    OutputDebugStringA("\n");
}
