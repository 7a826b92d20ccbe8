/*
 * Forwards calls to DirectSound's playback, 3D, capture, notification and property interfaces as
 * inline functions. Methods that several interfaces share, such as GetCaps, Lock or Initialize,
 * are overloads told apart by the type of the first argument, so that pointer must have its exact
 * interface type. The functions hold no state and do not test the interface pointer, which the
 * caller must know to be valid. Failures come back only as the HRESULT, and reference counts stay
 * the caller's business.
 */
#pragma once

// The sound library reaches DirectSound through these one-line calls only, each taking the
// interface and the method's arguments and answering the method's result, so that the
// library's own code reads the same on every interface.

#include "platform/dsound/DirectSound.h"
#include "platform/dsound/DirectSoundCapture.h"

namespace DirectSoundCalls {

// IDirectSound
inline HRESULT CreateSoundBuffer(IDirectSound* ds, LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer)
{
    // The new buffer arrives with a reference the caller must release. DirectSound does not
    // support aggregation here, so outer has to be null.
    return ds->CreateSoundBuffer(desc, buffer, outer);
}
// The caller sets dwSize in the structure beforehand; DirectSound rejects the call otherwise. The
// same holds for the other GetCaps overloads.
inline HRESULT GetCaps(IDirectSound* ds, DSCAPS* caps) { return ds->GetCaps(caps); }
inline HRESULT DuplicateSoundBuffer(IDirectSound* ds, LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate)
{
    // The duplicate shares the original's sample memory, so writing to one changes what both play,
    // while position, volume, pan and frequency are separate.
    return ds->DuplicateSoundBuffer(original, duplicate);
}
inline HRESULT SetCooperativeLevel(IDirectSound* ds, HWND window, DWORD level)
{
    // Belongs right after the device is created, before any buffer is played. Setting the primary
    // buffer's format and compacting memory need at least the priority level.
    return ds->SetCooperativeLevel(window, level);
}
// Needs the priority cooperative level.
inline HRESULT Compact(IDirectSound* ds) { return ds->Compact(); }
inline HRESULT GetSpeakerConfig(IDirectSound* ds, DWORD* config) { return ds->GetSpeakerConfig(config); }
inline HRESULT SetSpeakerConfig(IDirectSound* ds, DWORD config) { return ds->SetSpeakerConfig(config); }
// Meant for an object made through CoCreateInstance; one from DirectSoundCreate is initialised
// already and answers with an error.
inline HRESULT Initialize(IDirectSound* ds, const GUID* device) { return ds->Initialize(device); }

// IDirectSoundBuffer
inline HRESULT GetCaps(IDirectSoundBuffer* buffer, DSBCAPS* caps) { return buffer->GetCaps(caps); }
inline HRESULT GetCurrentPosition(IDirectSoundBuffer* buffer, DWORD* play, DWORD* write)
{
    // Both cursors are byte offsets. The stretch from the play cursor to the write cursor is
    // already committed to playing and must not be written.
    return buffer->GetCurrentPosition(play, write);
}
inline HRESULT GetFormat(IDirectSoundBuffer* buffer, LPWAVEFORMATEX format, DWORD size, DWORD* written)
{
    // The size comes before the written count. A null format asks only for the size needed, which
    // written receives.
    return buffer->GetFormat(format, size, written);
}
// In hundredths of a decibel, from -10000 (silent) to 0 (the buffer's own level): -600 is 6 dB
// quieter.
inline HRESULT GetVolume(IDirectSoundBuffer* buffer, LONG* volume) { return buffer->GetVolume(volume); }
// From -10000 (left only) through 0 to 10000 (right only), in hundredths of a decibel taken off
// the opposite side.
inline HRESULT GetPan(IDirectSoundBuffer* buffer, LONG* pan) { return buffer->GetPan(pan); }
inline HRESULT GetFrequency(IDirectSoundBuffer* buffer, DWORD* frequency) { return buffer->GetFrequency(frequency); }
// A set of flags, to be tested bit by bit: a buffer may be both playing and looping.
inline HRESULT GetStatus(IDirectSoundBuffer* buffer, DWORD* status) { return buffer->GetStatus(status); }
inline HRESULT Initialize(IDirectSoundBuffer* buffer, IUnknown* directSound, LPCDSBUFFERDESC desc)
{
    return buffer->Initialize(directSound, desc);
}
inline HRESULT Lock(IDirectSoundBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1,
                    LPVOID* region2, DWORD* bytes2, DWORD flags)
{
    // The buffer is circular, so a range crossing its end comes back in two parts. Locking 400
    // bytes at offset 800 of a 1000-byte buffer gives 200 bytes there and 200 at the start;
    // without a wrap region2 is null.
    return buffer->Lock(offset, bytes, region1, bytes1, region2, bytes2, flags);
}
inline HRESULT Play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags)
{
    // The reserved argument must be 0. The priority counts only for buffers created with deferred
    // voice allocation and is 0 for others.
    return buffer->Play(reserved, priority, flags);
}
inline HRESULT SetCurrentPosition(IDirectSoundBuffer* buffer, DWORD position)
{
    // A byte offset, for secondary buffers only; the primary buffer's position cannot be set.
    return buffer->SetCurrentPosition(position);
}
// Works on the primary buffer only; a secondary buffer keeps the format it was created with.
inline HRESULT SetFormat(IDirectSoundBuffer* buffer, LPCWAVEFORMATEX format) { return buffer->SetFormat(format); }
inline HRESULT SetVolume(IDirectSoundBuffer* buffer, LONG volume) { return buffer->SetVolume(volume); }
inline HRESULT SetPan(IDirectSoundBuffer* buffer, LONG pan) { return buffer->SetPan(pan); }
// In samples per second; 0 brings back the rate of the buffer's format.
inline HRESULT SetFrequency(IDirectSoundBuffer* buffer, DWORD frequency) { return buffer->SetFrequency(frequency); }
// The play cursor stays where it was, so a later Play resumes from there unless the position is
// set to 0 first.
inline HRESULT Stop(IDirectSoundBuffer* buffer) { return buffer->Stop(); }
inline HRESULT Unlock(IDirectSoundBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    // Takes the pointers that Lock gave, with the bytes really written to each part, which may be
    // fewer than were locked.
    return buffer->Unlock(region1, bytes1, region2, bytes2);
}
// Brings back the memory of a lost buffer but not its samples, which must be written again.
inline HRESULT Restore(IDirectSoundBuffer* buffer) { return buffer->Restore(); }

// IDirectSound3DBuffer
inline HRESULT GetAllParameters(IDirectSound3DBuffer* buffer, DS3DBUFFER* parameters)
{
    // Here too dwSize must be set by the caller before the call.
    return buffer->GetAllParameters(parameters);
}
inline HRESULT GetConeAngles(IDirectSound3DBuffer* buffer, DWORD* inside, DWORD* outside)
{
    return buffer->GetConeAngles(inside, outside);
}
inline HRESULT GetConeOrientation(IDirectSound3DBuffer* buffer, D3DVECTOR* orientation)
{
    return buffer->GetConeOrientation(orientation);
}
inline HRESULT GetConeOutsideVolume(IDirectSound3DBuffer* buffer, LONG* volume)
{
    return buffer->GetConeOutsideVolume(volume);
}
inline HRESULT GetMaxDistance(IDirectSound3DBuffer* buffer, float* distance)
{
    return buffer->GetMaxDistance(distance);
}
inline HRESULT GetMinDistance(IDirectSound3DBuffer* buffer, float* distance)
{
    return buffer->GetMinDistance(distance);
}
inline HRESULT GetMode(IDirectSound3DBuffer* buffer, DWORD* mode) { return buffer->GetMode(mode); }
inline HRESULT GetPosition(IDirectSound3DBuffer* buffer, D3DVECTOR* position) { return buffer->GetPosition(position); }
inline HRESULT GetVelocity(IDirectSound3DBuffer* buffer, D3DVECTOR* velocity) { return buffer->GetVelocity(velocity); }
inline HRESULT SetAllParameters(IDirectSound3DBuffer* buffer, const DS3DBUFFER* parameters, DWORD apply)
{
    // In the 3D setters apply chooses between an immediate change and a deferred one. Deferred
    // changes wait for CommitDeferredSettings on the listener, so that several moves can take
    // effect with a single recalculation.
    return buffer->SetAllParameters(parameters, apply);
}
inline HRESULT SetConeAngles(IDirectSound3DBuffer* buffer, DWORD inside, DWORD outside, DWORD apply)
{
    // Whole degrees; the inside angle may not exceed the outside one.
    return buffer->SetConeAngles(inside, outside, apply);
}
inline HRESULT SetConeOrientation(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply)
{
    return buffer->SetConeOrientation(x, y, z, apply);
}
inline HRESULT SetConeOutsideVolume(IDirectSound3DBuffer* buffer, LONG volume, DWORD apply)
{
    // Attenuation outside the outer cone, in hundredths of a decibel, so 0 leaves the sound at
    // full level there.
    return buffer->SetConeOutsideVolume(volume, apply);
}
inline HRESULT SetMaxDistance(IDirectSound3DBuffer* buffer, float distance, DWORD apply)
{
    // Past this distance the sound stops getting quieter; it falls silent only if the buffer was
    // created with the mute-at-maximum flag.
    return buffer->SetMaxDistance(distance, apply);
}
inline HRESULT SetMinDistance(IDirectSound3DBuffer* buffer, float distance, DWORD apply)
{
    // Nearer than this the sound grows no louder. Past it the level halves with each doubling at
    // the default rolloff: a minimum of 2 gives half the amplitude at 4.
    return buffer->SetMinDistance(distance, apply);
}
// Chooses world coordinates, coordinates relative to the listener's head, or no 3D processing.
inline HRESULT SetMode(IDirectSound3DBuffer* buffer, DWORD mode, DWORD apply) { return buffer->SetMode(mode, apply); }
inline HRESULT SetPosition(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply)
{
    return buffer->SetPosition(x, y, z, apply);
}
inline HRESULT SetVelocity(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply)
{
    // Used for the Doppler effect only; it does not move the buffer, whose position must be set
    // separately.
    return buffer->SetVelocity(x, y, z, apply);
}

// IDirectSound3DListener
inline HRESULT GetAllParameters(IDirectSound3DListener* listener, DS3DLISTENER* parameters)
{
    return listener->GetAllParameters(parameters);
}
inline HRESULT GetDistanceFactor(IDirectSound3DListener* listener, float* factor)
{
    return listener->GetDistanceFactor(factor);
}
inline HRESULT GetDopplerFactor(IDirectSound3DListener* listener, float* factor)
{
    return listener->GetDopplerFactor(factor);
}
inline HRESULT GetOrientation(IDirectSound3DListener* listener, D3DVECTOR* front, D3DVECTOR* top)
{
    return listener->GetOrientation(front, top);
}
inline HRESULT GetPosition(IDirectSound3DListener* listener, D3DVECTOR* position)
{
    return listener->GetPosition(position);
}
inline HRESULT GetRolloffFactor(IDirectSound3DListener* listener, float* factor)
{
    return listener->GetRolloffFactor(factor);
}
inline HRESULT GetVelocity(IDirectSound3DListener* listener, D3DVECTOR* velocity)
{
    return listener->GetVelocity(velocity);
}
inline HRESULT SetAllParameters(IDirectSound3DListener* listener, const DS3DLISTENER* parameters, DWORD apply)
{
    return listener->SetAllParameters(parameters, apply);
}
inline HRESULT SetDistanceFactor(IDirectSound3DListener* listener, float factor, DWORD apply)
{
    // Metres per world unit: a program working in centimetres would pass 0.01.
    return listener->SetDistanceFactor(factor, apply);
}
inline HRESULT SetDopplerFactor(IDirectSound3DListener* listener, float factor, DWORD apply)
{
    return listener->SetDopplerFactor(factor, apply);
}
inline HRESULT SetOrientation(IDirectSound3DListener* listener, float frontX, float frontY, float frontZ, float topX,
                              float topY, float topZ, DWORD apply)
{
    // The first three numbers are the front vector and the last three the top vector. They should
    // be at right angles to each other.
    return listener->SetOrientation(frontX, frontY, frontZ, topX, topY, topZ, apply);
}
inline HRESULT SetPosition(IDirectSound3DListener* listener, float x, float y, float z, DWORD apply)
{
    return listener->SetPosition(x, y, z, apply);
}
inline HRESULT SetRolloffFactor(IDirectSound3DListener* listener, float factor, DWORD apply)
{
    return listener->SetRolloffFactor(factor, apply);
}
inline HRESULT SetVelocity(IDirectSound3DListener* listener, float x, float y, float z, DWORD apply)
{
    return listener->SetVelocity(x, y, z, apply);
}
// Applies the deferred settings of the listener and of the 3D buffers together.
inline HRESULT CommitDeferredSettings(IDirectSound3DListener* listener) { return listener->CommitDeferredSettings(); }

// IDirectSoundCapture
inline HRESULT CreateCaptureBuffer(IDirectSoundCapture* capture, LPCDSCBUFFERDESC desc,
                                   LPDIRECTSOUNDCAPTUREBUFFER* buffer, IUnknown* outer)
{
    return capture->CreateCaptureBuffer(desc, buffer, outer);
}
inline HRESULT GetCaps(IDirectSoundCapture* capture, DSCCAPS* caps) { return capture->GetCaps(caps); }
inline HRESULT Initialize(IDirectSoundCapture* capture, const GUID* device) { return capture->Initialize(device); }

// IDirectSoundCaptureBuffer
inline HRESULT GetCaps(IDirectSoundCaptureBuffer* buffer, DSCBCAPS* caps) { return buffer->GetCaps(caps); }
inline HRESULT GetCurrentPosition(IDirectSoundCaptureBuffer* buffer, DWORD* capture, DWORD* read)
{
    // The read cursor marks the end of the data that is fully captured; bytes between it and the
    // capture cursor may still be changing.
    return buffer->GetCurrentPosition(capture, read);
}
inline HRESULT GetFormat(IDirectSoundCaptureBuffer* buffer, LPWAVEFORMATEX format, DWORD size, DWORD* written)
{
    return buffer->GetFormat(format, size, written);
}
inline HRESULT GetStatus(IDirectSoundCaptureBuffer* buffer, DWORD* status) { return buffer->GetStatus(status); }
inline HRESULT Initialize(IDirectSoundCaptureBuffer* buffer, IUnknown* capture, LPCDSCBUFFERDESC desc)
{
    return buffer->Initialize(capture, desc);
}
inline HRESULT Lock(IDirectSoundCaptureBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1,
                    LPVOID* region2, DWORD* bytes2, DWORD flags)
{
    // Wraps in two parts like the playback Lock, but the caller copies data out instead of in.
    return buffer->Lock(offset, bytes, region1, bytes1, region2, bytes2, flags);
}
// Without the looping flag, capture stops by itself when the buffer is full.
inline HRESULT Start(IDirectSoundCaptureBuffer* buffer, DWORD flags) { return buffer->Start(flags); }
inline HRESULT Stop(IDirectSoundCaptureBuffer* buffer) { return buffer->Stop(); }
inline HRESULT Unlock(IDirectSoundCaptureBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    return buffer->Unlock(region1, bytes1, region2, bytes2);
}

// IDirectSoundNotify
inline HRESULT SetNotificationPositions(IDirectSoundNotify* notify, DWORD count, LPCDSBPOSITIONNOTIFY positions)
{
    // The buffer must be stopped when the positions are set. Count is the number of array
    // elements, not a size in bytes.
    return notify->SetNotificationPositions(count, positions);
}

// IKsPropertySet
inline HRESULT Get(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance, ULONG instanceLength, LPVOID data,
                   ULONG dataLength, ULONG* returned)
{
    // Both lengths are in bytes, and returned receives the bytes written to data.
    return set->Get(id, property, instance, instanceLength, data, dataLength, returned);
}
inline HRESULT Set(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance, ULONG instanceLength, LPVOID data,
                   ULONG dataLength)
{
    return set->Set(id, property, instance, instanceLength, data, dataLength);
}
inline HRESULT QuerySupport(IKsPropertySet* set, REFGUID id, ULONG property, ULONG* support)
{
    // Get and set support are separate bits in the result, so a property may allow one and not the
    // other.
    return set->QuerySupport(id, property, support);
}

} // namespace DirectSoundCalls
