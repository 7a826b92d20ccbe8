/*
 * Defines the interface and property-set identifiers and the two entry points of sound output.
 * DirectSoundEnumerateA hands out a GUID for the card, and DirectSoundCreate accepts that GUID or
 * null, asks the shared OutputDevice whether the choice is usable, and only then makes a
 * DirectSoundDevice.
 */
#include "platform/dsound/DirectSound.h"

#include "platform/dsound/DirectSoundDevice.h"
#include "platform/dsound/OutputDevice.h"

#include <new>

const GUID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DListener = {0x279AFA84, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSound3DBuffer = {0x279AFA86, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
const GUID IID_IDirectSoundNotify = {0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};
const GUID DSPROPSETID_EAX_ReverbProperties = {
    0x4A4E6FC1, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const GUID DSPROPSETID_EAXBUFFER_ReverbProperties = {
    0x4A4E6FC0, 0xC341, 0x11D1, {0xB7, 0x3A, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

namespace {

// The one sound card the machine has; only its identity matters.
GUID SoundCardGuid = {0x6D1B8A2E, 0x41C7, 0x4F0B, {0x9E, 0x53, 0x2A, 0x7C, 0x10, 0xD4, 0x66, 0x01}};

} // namespace

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, LPVOID context)
{
    if (!callback)
        return DSERR_INVALIDPARAM;
    if (!callback(nullptr, "Primary Sound Driver", "", context))
        return DS_OK;
    // A copy, because the callback receives a writable pointer and DirectSoundCreate compares
    // against the original.
    GUID card = SoundCardGuid;
    callback(&card, "Fendral Software Mixer", "fendral_mixer", context);
    return DS_OK;
}

HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* directSound, IUnknown* outer)
{
    if (!directSound)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    // The index follows the order of the enumeration: 0 for the primary driver, asked for with
    // null, and 1 for the card.
    unsigned index = 0;
    if (device) {
        // The recording device's GUID differs from this one in its last byte, so it is refused
        // here.
        if (!(*device == SoundCardGuid))
            return DSERR_NODRIVER;
        index = 1;
    }
    if (!DSoundDetail::OutputDevice::Get().IsDeviceUsable(index))
        return DSERR_NODRIVER;
    try {
        *directSound = new DSoundDetail::DirectSoundDevice();
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}
