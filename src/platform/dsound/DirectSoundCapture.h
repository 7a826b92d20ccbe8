#pragma once

// DirectSound capture over SDL2's audio capture: one capture device (the machine's default
// recording device), buffers of 8- or 16-bit PCM, mono or stereo, at any rate SDL converts to.
// Where SDL cannot open a recording device, DirectSoundCaptureCreate answers DSERR_NODRIVER,
// as on a machine without one. Values are those of the real interface.

#include "platform/dsound/DirectSound.h"

extern const GUID IID_IDirectSoundCapture;
extern const GUID IID_IDirectSoundCaptureBuffer;

// Capture buffer flags, Start flags, status and lock words.
constexpr DWORD DSCBSTART_LOOPING = 0x00000001;
constexpr DWORD DSCBSTATUS_CAPTURING = 0x00000001;
constexpr DWORD DSCBSTATUS_LOOPING = 0x00000002;
constexpr DWORD DSCBLOCK_ENTIREBUFFER = 0x00000001;

// The record sizes of the 32-bit layout: the first version, and the one with effects.
constexpr DWORD DSCBUFFERDESC1_RecordSize = 20;
constexpr DWORD DSCBUFFERDESC_RecordSize = 36;

// The effect fields of the later version are not read: no capture effects are offered.
struct DSCBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    LPWAVEFORMATEX lpwfxFormat;
};
using LPCDSCBUFFERDESC = const DSCBUFFERDESC*;

struct DSCCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFormats;
    DWORD dwChannels;
};
static_assert(sizeof(DSCCAPS) == 16);

struct DSCBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
};
static_assert(sizeof(DSCBCAPS) == 16);

struct IDirectSoundCaptureBuffer : IUnknown {
    virtual HRESULT GetCaps(DSCBCAPS* caps) = 0;
    // Byte offsets of the capture cursor and of the end of the data that is safe to read.
    virtual HRESULT GetCurrentPosition(DWORD* capturePosition, DWORD* readPosition) = 0;
    virtual HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, DWORD* written) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT Initialize(IUnknown* capture, LPCDSCBUFFERDESC desc) = 0;
    // A copy of the range, in one region or two when it wraps past the end of the buffer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1, LPVOID* region2, DWORD* bytes2,
                         DWORD flags) = 0;
    // Capturing starts at the cursor; with DSCBSTART_LOOPING it wraps, else it stops at the end.
    virtual HRESULT Start(DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2) = 0;
};
using LPDIRECTSOUNDCAPTUREBUFFER = IDirectSoundCaptureBuffer*;

struct IDirectSoundCapture : IUnknown {
    // One buffer at a time, as a device without hardware mixing of its inputs.
    virtual HRESULT CreateCaptureBuffer(LPCDSCBUFFERDESC desc, LPDIRECTSOUNDCAPTUREBUFFER* buffer, IUnknown* outer) = 0;
    virtual HRESULT GetCaps(DSCCAPS* caps) = 0;
    virtual HRESULT Initialize(const GUID* device) = 0;
};
using LPDIRECTSOUNDCAPTURE = IDirectSoundCapture*;

// Lists the primary capture driver, then the recording device, when there is one.
HRESULT DirectSoundCaptureEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context);
// A capture object on a device of the enumeration (null: the primary capture driver).
HRESULT DirectSoundCaptureCreate(const GUID* device, LPDIRECTSOUNDCAPTURE* capture, IUnknown* outer);
