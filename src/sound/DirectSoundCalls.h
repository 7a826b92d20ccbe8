#pragma once

// The sound library reaches DirectSound through these one-line calls only, each taking the
// interface and the method's arguments and answering the method's result, so that the
// library's own code reads the same on every interface.

#include "platform/dsound/DirectSound.h"

namespace DirectSoundCalls {

inline HRESULT CreateSoundBuffer(IDirectSound* ds, LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, IUnknown* outer)
{
    return ds->CreateSoundBuffer(desc, buffer, outer);
}
inline HRESULT GetCaps(IDirectSound* ds, DSCAPS* caps) { return ds->GetCaps(caps); }
inline HRESULT SetCooperativeLevel(IDirectSound* ds, HWND window, DWORD level)
{
    return ds->SetCooperativeLevel(window, level);
}
inline HRESULT GetSpeakerConfig(IDirectSound* ds, DWORD* config) { return ds->GetSpeakerConfig(config); }
inline HRESULT SetSpeakerConfig(IDirectSound* ds, DWORD config) { return ds->SetSpeakerConfig(config); }

inline HRESULT DuplicateSoundBuffer(IDirectSound* ds, LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate)
{
    return ds->DuplicateSoundBuffer(original, duplicate);
}

inline HRESULT GetCaps(IDirectSoundBuffer* buffer, DSBCAPS* caps) { return buffer->GetCaps(caps); }
inline HRESULT GetCurrentPosition(IDirectSoundBuffer* buffer, DWORD* play, DWORD* write)
{
    return buffer->GetCurrentPosition(play, write);
}
inline HRESULT GetFormat(IDirectSoundBuffer* buffer, LPWAVEFORMATEX format, DWORD size, DWORD* written)
{
    return buffer->GetFormat(format, size, written);
}
inline HRESULT GetStatus(IDirectSoundBuffer* buffer, DWORD* status) { return buffer->GetStatus(status); }
inline HRESULT Lock(IDirectSoundBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1,
                    LPVOID* region2, DWORD* bytes2, DWORD flags)
{
    return buffer->Lock(offset, bytes, region1, bytes1, region2, bytes2, flags);
}
inline HRESULT Unlock(IDirectSoundBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    return buffer->Unlock(region1, bytes1, region2, bytes2);
}
inline HRESULT SetCurrentPosition(IDirectSoundBuffer* buffer, DWORD position)
{
    return buffer->SetCurrentPosition(position);
}
inline HRESULT SetVolume(IDirectSoundBuffer* buffer, LONG volume) { return buffer->SetVolume(volume); }
inline HRESULT SetPan(IDirectSoundBuffer* buffer, LONG pan) { return buffer->SetPan(pan); }
inline HRESULT SetFrequency(IDirectSoundBuffer* buffer, DWORD frequency) { return buffer->SetFrequency(frequency); }
inline HRESULT Stop(IDirectSoundBuffer* buffer) { return buffer->Stop(); }
inline HRESULT Restore(IDirectSoundBuffer* buffer) { return buffer->Restore(); }
inline HRESULT Play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags)
{
    return buffer->Play(reserved, priority, flags);
}
inline HRESULT SetFormat(IDirectSoundBuffer* buffer, LPCWAVEFORMATEX format) { return buffer->SetFormat(format); }

inline HRESULT SetAllParameters(IDirectSound3DBuffer* buffer, const DS3DBUFFER* parameters, DWORD apply)
{
    return buffer->SetAllParameters(parameters, apply);
}

inline HRESULT SetAllParameters(IDirectSound3DListener* listener, const DS3DLISTENER* parameters, DWORD apply)
{
    return listener->SetAllParameters(parameters, apply);
}

inline HRESULT Set(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance, ULONG instanceLength, LPVOID data,
                   ULONG dataLength)
{
    return set->Set(id, property, instance, instanceLength, data, dataLength);
}
inline HRESULT QuerySupport(IKsPropertySet* set, REFGUID id, ULONG property, ULONG* support)
{
    return set->QuerySupport(id, property, support);
}

} // namespace DirectSoundCalls
