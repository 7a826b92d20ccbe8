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

inline HRESULT Play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags)
{
    return buffer->Play(reserved, priority, flags);
}
inline HRESULT SetFormat(IDirectSoundBuffer* buffer, LPCWAVEFORMATEX format) { return buffer->SetFormat(format); }

inline HRESULT SetAllParameters(IDirectSound3DListener* listener, const DS3DLISTENER* parameters, DWORD apply)
{
    return listener->SetAllParameters(parameters, apply);
}

} // namespace DirectSoundCalls
