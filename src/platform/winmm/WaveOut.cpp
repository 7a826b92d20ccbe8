/*
 * Checks the arguments of each waveOut call, finds the device behind the handle and passes the
 * work to its WaveOutDevice. The set of open handles, guarded by its own lock, decides which
 * handles are valid: waveOutOpen adds to it and waveOutClose takes away. A block must be prepared
 * before it is written, and can be neither written again nor unprepared while it is queued.
 * Closing needs an empty queue and a thread other than the device's own.
 */
#include "platform/winmm/WaveOut.h"

#include "platform/winmm/WaveOutDevice.h"

#include <memory>
#include <mutex>
#include <set>

// Owns the device, so deleting the handle runs the WaveOutDevice destructor.
struct HWAVEOUT__ {
    std::unique_ptr<WinmmDetail::WaveOutDevice> device;
};

namespace {

// The handles waveOutOpen gave out and waveOutClose has not taken back.
std::mutex& HandleLock()
{
    static std::mutex lock;
    return lock;
}

std::set<HWAVEOUT>& OpenHandles()
{
    static std::set<HWAVEOUT> handles;
    return handles;
}

// Looks the pointer up in the set before following it, so a null, closed or made-up handle gives
// null instead of a read through a bad pointer.
WinmmDetail::WaveOutDevice* DeviceOf(HWAVEOUT handle)
{
    std::lock_guard<std::mutex> hold(HandleLock());
    return handle && OpenHandles().contains(handle) ? handle->device.get() : nullptr;
}

bool IsPlayable(const WAVEFORMATEX& format)
{
    // The block size must match the other fields, as 4 does for two channels of 16 bits. That also
    // keeps it above zero, and WaveOutDevice divides by it.
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
           (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec != 0 &&
           format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8;
}

MMRESULT CheckHeader(LPWAVEHDR header, UINT size)
{
    if (!header || size != sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

// Shared path of the calls that cannot fail once the handle is found: the action runs after the
// handle lock is released and takes the mixer's lock inside the device.
template <typename Action>
MMRESULT OnDevice(HWAVEOUT device, Action action)
{
    WinmmDetail::WaveOutDevice* open = DeviceOf(device);
    if (!open)
        return MMSYSERR_INVALHANDLE;
    action(*open);
    return MMSYSERR_NOERROR;
}

} // namespace

UINT waveOutGetNumDevs() { return 1; }

MMRESULT waveOutOpen(HWAVEOUT* device, UINT id, LPCWAVEFORMATEX format, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags)
{
    if (id != WAVE_MAPPER && id != 0)
        return MMSYSERR_BADDEVICEID;
    if (!device || !format)
        return MMSYSERR_INVALPARAM;
    if (flags != CALLBACK_NULL && flags != CALLBACK_FUNCTION)
        return MMSYSERR_INVALFLAG;
    if (!IsPlayable(*format))
        return WAVERR_BADFORMAT;
    auto handle = std::make_unique<HWAVEOUT__>();
    // With CALLBACK_NULL the callback argument is ignored, whatever it holds.
    const LPWAVECALLBACK function = flags == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVECALLBACK>(callback) : nullptr;
    handle->device = std::make_unique<WinmmDetail::WaveOutDevice>(handle.get(), *format, function, instance);
    // Taken only once the device is fully built, so a constructor that throws leaves no entry in
    // the set, and the unique_ptr frees the handle.
    std::lock_guard<std::mutex> hold(HandleLock());
    *device = handle.release();
    OpenHandles().insert(*device);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device)
{
    WinmmDetail::WaveOutDevice* open = DeviceOf(device);
    if (!open)
        return MMSYSERR_INVALHANDLE;
    // Counts only blocks not yet played. Blocks whose WOM_DONE is still to be sent don't prevent
    // closing, as the destructor delivers them.
    if (open->HasQueued())
        return WAVERR_STILLPLAYING;
    // The destructor joins the device's thread, and a thread cannot join itself.
    if (open->OnOwnThread())
        return MMSYSERR_ERROR;
    {
        // The scope ends the lock before the delete: callbacks sent during the join may call
        // waveOut functions, which need this lock in DeviceOf and would otherwise deadlock. As the
        // handle is already out of the set, those calls get MMSYSERR_INVALHANDLE.
        std::lock_guard<std::mutex> hold(HandleLock());
        OpenHandles().erase(device);
    }
    // Joins the device's thread, after the last WOM_DONE.
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (!DeviceOf(device))
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT result = CheckHeader(header, size); result != MMSYSERR_NOERROR)
        return result;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    if (!DeviceOf(device))
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT result = CheckHeader(header, size); result != MMSYSERR_NOERROR)
        return result;
    // The flag is cleared when the block has been played or reset, before its WOM_DONE is sent, so
    // the callback may unprepare the block.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, LPWAVEHDR header, UINT size)
{
    WinmmDetail::WaveOutDevice* open = DeviceOf(device);
    if (!open)
        return MMSYSERR_INVALHANDLE;
    if (MMRESULT result = CheckHeader(header, size); result != MMSYSERR_NOERROR)
        return result;
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    // A header stands in the queue at most once; queued twice, it would be marked done while its
    // second entry still waited.
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    open->Write(header);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT device)
{
    return OnDevice(device, [](WinmmDetail::WaveOutDevice& open) { open.SetPaused(true); });
}

MMRESULT waveOutRestart(HWAVEOUT device)
{
    return OnDevice(device, [](WinmmDetail::WaveOutDevice& open) { open.SetPaused(false); });
}

MMRESULT waveOutReset(HWAVEOUT device)
{
    return OnDevice(device, [](WinmmDetail::WaveOutDevice& open) { open.Reset(); });
}

MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume)
{
    return OnDevice(device, [volume](WinmmDetail::WaveOutDevice& open) { open.SetVolume(volume); });
}

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume)
{
    // Tested before the handle, so a null pointer gives MMSYSERR_INVALPARAM even when the handle
    // is invalid too.
    if (!volume)
        return MMSYSERR_INVALPARAM;
    return OnDevice(device, [volume](WinmmDetail::WaveOutDevice& open) { *volume = open.GetVolume(); });
}

MMRESULT waveOutSetPlaybackRate(HWAVEOUT device, DWORD rate)
{
    return OnDevice(device, [rate](WinmmDetail::WaveOutDevice& open) { open.SetRate(rate); });
}

MMRESULT waveOutGetPlaybackRate(HWAVEOUT device, DWORD* rate)
{
    if (!rate)
        return MMSYSERR_INVALPARAM;
    return OnDevice(device, [rate](WinmmDetail::WaveOutDevice& open) { *rate = open.GetRate(); });
}
