/*
 * Offers the sound library as free functions that take the object they work on as their first
 * argument. The calls on a manager pass their arguments to the CSoundLibrary method and return its
 * result, so the state and the checks live there. The DirectSound calls further down take an
 * interface pointer instead and go to DirectSoundCalls, where the pointer's type picks the
 * overload. A manager is created, opened and given a device before sounds are loaded, and
 * destroyed last. The bool calls report success as true, while the HRESULT calls report it as
 * zero.
 */
#include "sound/SoundLibEntryPoints.h"

#include <new>

// Gives null when memory runs out instead of throwing, so the result needs a test before use. The
// manager is not yet open.
CSoundLibrary* SoundLib_Create() { return new (std::nothrow) CSoundLibrary; }

// Null is accepted here. The manager is closed before its memory goes, so the pointer and what was
// obtained from it must not be used afterwards.
void SoundLib_Destroy(CSoundLibrary* manager)
{
    if (manager == nullptr)
        return;
    manager->Close();
    delete manager;
}

// Same as SoundLib_OpenEx with checkDirectSound 0. Like the calls below, it uses manager without a
// null test, so a failed SoundLib_Create must be caught first.
bool SoundLib_Open(CSoundLibrary* manager, int headerVersion) { return manager->Open(headerVersion, 0); }

bool SoundLib_OpenEx(CSoundLibrary* manager, int headerVersion, int checkDirectSound)
{
    return manager->Open(headerVersion, checkDirectSound);
}

// Comes after opening the library and before loading: LoadSoundFile, for one, fails with
// ErrorNotOpened while no device is open.
bool SoundLib_OpenDevice(CSoundLibrary* manager, HWND window, SoundDeviceRecord* device, DWORD flags)
{
    return manager->OpenDevice(window, device, flags);
}

bool SoundLib_CloseDevice(CSoundLibrary* manager) { return manager->CloseDevice(); }

HWND SoundLib_GetWindow(const CSoundLibrary* manager) { return manager->GetWindow(); }

// Returns nothing, as do the other plain setters of this group, so there is no result to test.
void SoundLib_SetTrace(CSoundLibrary* manager, bool on) { manager->SetTrace(on); }

const char* SoundLib_GetVersionText(CSoundLibrary* manager) { return manager->GetVersionText(); }

// Read it straight after the failing call: the file operations, for example, clear the error as
// they start.
int SoundLib_GetLastError(const CSoundLibrary* manager) { return manager->GetLastError(); }

// The text depends only on code and detail. The manager parameter is unnamed and unused, and stays
// for the common shape of these calls.
const char* SoundLib_FormatErrorText(CSoundLibrary*, int code, DWORD detail)
{
    return CSoundLibrary::FormatErrorText(code, detail);
}

const char* SoundLib_GetErrorText(const CSoundLibrary* manager) { return manager->GetErrorText(); }

bool SoundLib_GetSpeakerConfig(CSoundLibrary* manager, DWORD* config) { return manager->GetSpeakerConfig(config); }

// The level is one of DirectSound's DSSCL_ values. It decides, among other things, whether the
// primary buffer's format may be changed.
bool SoundLib_SetCooperativeLevel(CSoundLibrary* manager, HWND window, DWORD level)
{
    return manager->SetCooperativeLevel(window, level);
}

// DirectSound refuses a new primary format at the normal cooperative level, so set a higher level
// first. Bits and channels are adjacent WORDs, and the compiler does not notice when they are
// swapped.
bool SoundLib_SetPrimaryFormat(CSoundLibrary* manager, DWORD rate, WORD bits, WORD channels)
{
    return manager->SetPrimaryFormat(rate, bits, channels);
}

// The callback's type is declared inside CSoundLibrary, so a change to its signature there reaches
// the users of this call too.
void SoundLib_SetCoordinateSystem(CSoundLibrary* manager, int mode, CSoundLibrary::CoordinateFunction function)
{
    manager->SetCoordinateSystem(mode, function);
}

void SoundLib_SetSwapStereo(CSoundLibrary* manager, bool on) { manager->SetSwapStereo(on); }

// The current archive is one pointer for the whole process, so the change is seen by other
// managers too. Sounds loaded from files remember their own archive, which must therefore outlive
// them if they are to be read again.
bool SoundLib_SetArchive(CSoundLibrary* manager, CBigFile* archive) { return manager->SetArchive(archive); }

void SoundLib_ResetDefaultPlayParams(CSoundLibrary* manager) { manager->ResetDefaultPlayParams(); }

// Pan comes before volume, and both are plain ints, so swapped arguments compile without a
// warning.
void SoundLib_SetDefaultPlayParams(CSoundLibrary* manager, int pan, int volume, DWORD frequency, DWORD position)
{
    manager->SetDefaultPlayParams(pan, volume, frequency, position);
}

// The period is in milliseconds. The notification checks do not run on the main thread, as the
// atomic flags of CSoundBufferRecord show.
void SoundLib_SetNotifyPeriod(CSoundLibrary* manager, DWORD milliseconds) { manager->SetNotifyPeriod(milliseconds); }

int SoundLib_GetDeviceCount(const CSoundLibrary* manager) { return manager->GetDeviceCount(); }

// The records come from the enumeration. A record without a GUID is the primary sound driver, not
// an invalid entry.
SoundDeviceRecord* SoundLib_GetDevice(CSoundLibrary* manager, int index) { return manager->GetDevice(index); }

bool SoundLib_GetDeviceCaps(CSoundLibrary* manager, SoundDeviceRecord* device)
{
    return manager->GetDeviceCaps(device);
}

// The raw interface fits the SoundLib_DS_ functions below. Changes made through it go round the
// manager's methods.
IDirectSound* SoundLib_GetDirectSound(const CSoundLibrary* manager) { return manager->GetDirectSound(); }

// The pointer fits the SoundLib_DS3DListener_ functions.
IDirectSound3DListener* SoundLib_GetListener(const CSoundLibrary* manager) { return manager->GetListener(); }

// The index is the record's place in the library's buffer table. A table record can be empty, with
// a null buffer, so test the result.
IDirectSoundBuffer* SoundLib_GetInstanceBuffer(const CSoundLibrary* manager, int index)
{
    return manager->GetInstanceBuffer(index);
}

// A record keeps its 3D interface apart from the buffer, and the pointer starts as null, so a
// valid index alone does not promise one.
IDirectSound3DBuffer* SoundLib_GetInstance3DBuffer(const CSoundLibrary* manager, int index)
{
    return manager->GetInstance3DBuffer(index);
}

IKsPropertySet* SoundLib_GetInstancePropertySet(const CSoundLibrary* manager, int index)
{
    return manager->GetInstancePropertySet(index);
}

int SoundLib_GetEaxLevel(const CSoundLibrary* manager) { return manager->GetEaxLevel(); }

void SoundLib_ResetStreamChunks(CSoundLibrary* manager) { manager->ResetStreamChunks(); }

// Count precedes size. Both are DWORDs, so an exchange compiles: 4 chunks of 8192 bytes and 8192
// chunks of 4 bytes have the same total.
void SoundLib_SetStreamChunks(CSoundLibrary* manager, DWORD count, DWORD size)
{
    manager->SetStreamChunks(count, size);
}

bool SoundLib_StartBuffer(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD playFlags, DWORD keepMask)
{
    return manager->StartBuffer(record, playFlags, keepMask);
}

// Plays a sound without reporting which buffer was used; SoundLib_Play2DHandle also writes an
// index.
bool SoundLib_Play2D(CSoundLibrary* manager, SoundRecord* sound, DWORD playFlags)
{
    return manager->Play2D(sound, playFlags);
}

bool SoundLib_Play3D(CSoundLibrary* manager, SoundRecord* sound, const Sound3DParams* params, DWORD playFlags)
{
    return manager->Play3D(sound, params, playFlags);
}

// The index written here is what the calls ending in Index take, and what SoundLib_ReleaseHandle
// gives back.
bool SoundLib_Play2DHandle(CSoundLibrary* manager, SoundRecord* sound, DWORD playFlags, int* index)
{
    return manager->Play2DHandle(sound, playFlags, index);
}

bool SoundLib_Play3DHandle(CSoundLibrary* manager, SoundRecord* sound, const Sound3DParams* params, DWORD playFlags,
                           int* index)
{
    return manager->Play3DHandle(sound, params, playFlags, index);
}

int SoundLib_GetLastPlayedIndex(const CSoundLibrary* manager) { return manager->GetLastPlayedIndex(); }

bool SoundLib_ReleaseHandle(CSoundLibrary* manager, int index) { return manager->ReleaseHandle(index); }

// The two int pointers stand side by side: first the array, then the count. Capacity is the size
// of the array in elements, not bytes.
bool SoundLib_CollectEndedHandles(CSoundLibrary* manager, int* indices, int* count, int capacity)
{
    return manager->CollectEndedHandles(indices, count, capacity);
}

// The library gets its data through the callbacks, and user is the block meant for them.
// LoadSoundFile is a worked example: it passes the MmioWave functions with a MmioWaveState as
// user.
bool SoundLib_LoadSound(CSoundLibrary* manager, const char* name, SoundRecord* sound, SoundInfoCallback info,
                        SoundReadCallback read, SoundCloseCallback close, void* user, DWORD flags)
{
    return manager->LoadSound(name, sound, info, read, close, user, flags);
}

// Takes an open callback in place of the information callback of SoundLib_LoadSound, and a fill
// callback besides.
bool SoundLib_LoadSoundEx(CSoundLibrary* manager, const char* name, SoundRecord* sound, SoundOpenCallback open,
                          SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill, void* user,
                          DWORD flags)
{
    return manager->LoadSoundEx(name, sound, open, read, close, fill, user, flags);
}

// The record itself is the caller's: buffers only borrow a sound, and a record keeps the pointer
// even when its buffer is released.
bool SoundLib_FreeSound(CSoundLibrary* manager, SoundRecord* sound) { return manager->FreeSound(sound); }

// Kind is made of the Kind bits of CSoundBufferRecord, not of its flags: a 2D buffer with
// notifications is 0x2 | 0x8 = 0xA. The same number read as flags would mean something else.
CSoundBufferRecord* SoundLib_GetBuffer(CSoundLibrary* manager, SoundRecord* sound, DWORD kind)
{
    return manager->GetBuffer(sound, kind);
}

// The caller supplies both the DirectSound description and the record to fill, unlike
// SoundLib_GetBuffer, which returns a record.
bool SoundLib_CreateSoundBuffer(CSoundLibrary* manager, const DSBUFFERDESC* desc, CSoundBufferRecord* record,
                                DWORD kind)
{
    return manager->CreateSoundBuffer(desc, record, kind);
}

// Bytes is the whole size, not a length in samples: one second of 16-bit stereo at 44100 Hz needs
// 44100 * 2 * 2 = 176400.
CSoundBufferRecord* SoundLib_CreateRawBuffer(CSoundLibrary* manager, DWORD bytes, DWORD rate, DWORD bits,
                                             DWORD channels, DWORD kind)
{
    return manager->CreateRawBuffer(bytes, rate, bits, channels, kind);
}

// Offset precedes bytes, and both count bytes within the buffer, not samples.
bool SoundLib_FillBuffer(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD offset, DWORD bytes,
                         const void* data)
{
    return manager->FillBuffer(record, offset, bytes, data);
}

bool SoundLib_IsBufferIdle(CSoundLibrary* manager, CSoundBufferRecord* record) { return manager->IsBufferIdle(record); }

bool SoundLib_IsBuffer3D(const CSoundLibrary* manager, const CSoundBufferRecord* record)
{
    return manager->IsBuffer3D(record);
}

bool SoundLib_StopBuffer(CSoundLibrary* manager, CSoundBufferRecord* record) { return manager->StopBuffer(record); }

// Pausing and stopping are separate operations; SoundLib_ContinueBuffer is the counterpart of this
// one.
bool SoundLib_PauseBuffer(CSoundLibrary* manager, CSoundBufferRecord* record) { return manager->PauseBuffer(record); }

bool SoundLib_ContinueBuffer(CSoundLibrary* manager, CSoundBufferRecord* record)
{
    return manager->ContinueBuffer(record);
}

bool SoundLib_SetBufferFrequency(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD frequency)
{
    return manager->SetBufferFrequency(record, frequency);
}

// Position is a DWORD like frequency above, so the compiler does not tell the two setters' values
// apart.
bool SoundLib_SetBufferPosition(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD position)
{
    return manager->SetBufferPosition(record, position);
}

bool SoundLib_GetBufferPosition(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD* position)
{
    return manager->GetBufferPosition(record, position);
}

// An int goes to the manager's own method. For DirectSound's hundredths of a decibel there is
// SoundLib_DSBuffer_SetVolume.
bool SoundLib_SetBufferVolume(CSoundLibrary* manager, CSoundBufferRecord* record, int volume)
{
    return manager->SetBufferVolume(record, volume);
}

bool SoundLib_SetBufferPan(CSoundLibrary* manager, CSoundBufferRecord* record, int pan)
{
    return manager->SetBufferPan(record, pan);
}

bool SoundLib_IsBufferPlaying(CSoundLibrary* manager, CSoundBufferRecord* record)
{
    return manager->IsBufferPlaying(record);
}

// The block is untyped, so the compiler cannot check that the caller's memory is large enough for
// the format.
bool SoundLib_GetBufferFormat(CSoundLibrary* manager, CSoundBufferRecord* record, void* block)
{
    return manager->GetBufferFormat(record, block);
}

bool SoundLib_SetBufferReverbMix(CSoundLibrary* manager, CSoundBufferRecord* record, float mix)
{
    return manager->SetBufferReverbMix(record, mix);
}

// The 3D settings travel together in one Sound3DParams, which the Init3DParams and Set3D functions
// below prepare.
bool SoundLib_SetBuffer3DParams(CSoundLibrary* manager, CSoundBufferRecord* record, const Sound3DParams* params)
{
    return manager->SetBuffer3DParams(record, params);
}

// From here the target is a sound, not a single buffer. Several records can hold the same sound,
// since a duplicate shares its source's data.
bool SoundLib_StopSound(CSoundLibrary* manager, SoundRecord* sound) { return manager->StopSound(sound); }

bool SoundLib_PauseSound(CSoundLibrary* manager, SoundRecord* sound) { return manager->PauseSound(sound); }

bool SoundLib_ContinueSound(CSoundLibrary* manager, SoundRecord* sound) { return manager->ContinueSound(sound); }

bool SoundLib_SetSoundFrequency(CSoundLibrary* manager, SoundRecord* sound, DWORD frequency)
{
    return manager->SetSoundFrequency(sound, frequency);
}

// This group can set a position but not read one; reading needs a record or an index.
bool SoundLib_SetSoundPosition(CSoundLibrary* manager, SoundRecord* sound, DWORD position)
{
    return manager->SetSoundPosition(sound, position);
}

bool SoundLib_SetSoundVolume(CSoundLibrary* manager, SoundRecord* sound, int volume)
{
    return manager->SetSoundVolume(sound, volume);
}

bool SoundLib_SetSoundPan(CSoundLibrary* manager, SoundRecord* sound, int pan)
{
    return manager->SetSoundPan(sound, pan);
}

bool SoundLib_IsSoundPlaying(CSoundLibrary* manager, SoundRecord* sound) { return manager->IsSoundPlaying(sound); }

bool SoundLib_SetSoundReverbMix(CSoundLibrary* manager, SoundRecord* sound, float mix)
{
    return manager->SetSoundReverbMix(sound, mix);
}

bool SoundLib_SetSound3DParams(CSoundLibrary* manager, SoundRecord* sound, const Sound3DParams* params)
{
    return manager->SetSound3DParams(sound, params);
}

// From here the target is a stream's record. This group has no position calls; a stream's progress
// is asked for with SoundLib_GetStreamReadPosition.
bool SoundLib_StopHandle(CSoundLibrary* manager, StreamHandleRecord* handle) { return manager->StopHandle(handle); }

bool SoundLib_PauseHandle(CSoundLibrary* manager, StreamHandleRecord* handle) { return manager->PauseHandle(handle); }

bool SoundLib_ContinueHandle(CSoundLibrary* manager, StreamHandleRecord* handle)
{
    return manager->ContinueHandle(handle);
}

bool SoundLib_SetHandleFrequency(CSoundLibrary* manager, StreamHandleRecord* handle, DWORD frequency)
{
    return manager->SetHandleFrequency(handle, frequency);
}

bool SoundLib_SetHandleVolume(CSoundLibrary* manager, StreamHandleRecord* handle, int volume)
{
    return manager->SetHandleVolume(handle, volume);
}

bool SoundLib_SetHandlePan(CSoundLibrary* manager, StreamHandleRecord* handle, int pan)
{
    return manager->SetHandlePan(handle, pan);
}

// Takes the stream's record, not the table index that is also called a handle;
// SoundLib_IsIndexPlaying serves that one.
bool SoundLib_IsHandlePlaying(CSoundLibrary* manager, StreamHandleRecord* handle)
{
    return manager->IsHandlePlaying(handle);
}

bool SoundLib_GetHandleFormat(CSoundLibrary* manager, StreamHandleRecord* handle, void* block)
{
    return manager->GetHandleFormat(handle, block);
}

bool SoundLib_SetHandle3DParams(CSoundLibrary* manager, StreamHandleRecord* handle, const Sound3DParams* params)
{
    return manager->SetHandle3DParams(handle, params);
}

// From here the target is an index into the buffer table, as given by the Play calls ending in
// Handle. Because records are reused, an old index may later stand for another sound.
bool SoundLib_StopIndex(CSoundLibrary* manager, int index) { return manager->StopIndex(index); }

bool SoundLib_PauseIndex(CSoundLibrary* manager, int index) { return manager->PauseIndex(index); }

bool SoundLib_ContinueIndex(CSoundLibrary* manager, int index) { return manager->ContinueIndex(index); }

bool SoundLib_SetIndexFrequency(CSoundLibrary* manager, int index, DWORD frequency)
{
    return manager->SetIndexFrequency(index, frequency);
}

bool SoundLib_SetIndexPosition(CSoundLibrary* manager, int index, DWORD position)
{
    return manager->SetIndexPosition(index, position);
}

// The position comes back through the pointer; the return value tells only whether the call
// succeeded.
bool SoundLib_GetIndexPosition(CSoundLibrary* manager, int index, DWORD* position)
{
    return manager->GetIndexPosition(index, position);
}

bool SoundLib_SetIndexVolume(CSoundLibrary* manager, int index, int volume)
{
    return manager->SetIndexVolume(index, volume);
}

bool SoundLib_SetIndexPan(CSoundLibrary* manager, int index, int pan) { return manager->SetIndexPan(index, pan); }

bool SoundLib_IsIndexPlaying(CSoundLibrary* manager, int index) { return manager->IsIndexPlaying(index); }

bool SoundLib_GetIndexFormat(CSoundLibrary* manager, int index, void* block)
{
    return manager->GetIndexFormat(index, block);
}

bool SoundLib_SetIndexReverbMix(CSoundLibrary* manager, int index, float mix)
{
    return manager->SetIndexReverbMix(index, mix);
}

bool SoundLib_SetIndex3DParams(CSoundLibrary* manager, int index, const Sound3DParams* params)
{
    return manager->SetIndex3DParams(index, params);
}

// Prepares a block before the Set3D calls change single values in it; those calls act on the
// caller's block, not on a playing buffer.
void SoundLib_Init3DParams(CSoundLibrary* manager, Sound3DParams* params) { manager->Init3DParams(params); }

void SoundLib_Init3DParamsOriented(CSoundLibrary* manager, Sound3DParams* params)
{
    manager->Init3DParamsOriented(params);
}

// Changes the block only. To be heard, the block must still go to a play call or to one of the
// calls ending in 3DParams.
bool SoundLib_Set3DPosition(CSoundLibrary* manager, Sound3DParams* params, float x, float y, float z)
{
    return manager->Set3DPosition(params, x, y, z);
}

// Chosen when one pointer is passed instead of three floats. The float pointer carries no length,
// so the caller answers for its size.
bool SoundLib_Set3DPosition(CSoundLibrary* manager, Sound3DParams* params, const float* vector)
{
    return manager->Set3DPosition(params, vector);
}

// Velocity serves the Doppler effect in DirectSound; it does not move the source, whose position
// has to be updated separately.
bool SoundLib_Set3DVelocity(CSoundLibrary* manager, Sound3DParams* params, float x, float y, float z)
{
    return manager->Set3DVelocity(params, x, y, z);
}

bool SoundLib_Set3DVelocity(CSoundLibrary* manager, Sound3DParams* params, const float* vector)
{
    return manager->Set3DVelocity(params, vector);
}

bool SoundLib_Set3DConeOrientation(CSoundLibrary* manager, Sound3DParams* params, float x, float y, float z)
{
    return manager->Set3DConeOrientation(params, x, y, z);
}

bool SoundLib_Set3DConeOrientation(CSoundLibrary* manager, Sound3DParams* params, const float* vector)
{
    return manager->Set3DConeOrientation(params, vector);
}

// Inside comes first. DirectSound measures both as full angles in degrees and wants the outside
// one no smaller than the inside one.
bool SoundLib_Set3DConeAngles(CSoundLibrary* manager, Sound3DParams* params, DWORD inside, DWORD outside)
{
    return manager->Set3DConeAngles(params, inside, outside);
}

// LONG here and int in the percent variant below are both 32 bits wide on Windows, so a value in
// the wrong unit passes unnoticed.
bool SoundLib_Set3DConeOutsideVolume(CSoundLibrary* manager, Sound3DParams* params, LONG volume)
{
    return manager->Set3DConeOutsideVolume(params, volume);
}

bool SoundLib_Set3DConeOutsideVolumePercent(CSoundLibrary* manager, Sound3DParams* params, int volume)
{
    return manager->Set3DConeOutsideVolumePercent(params, volume);
}

// Set together with the maximum distance: DirectSound expects the minimum not to exceed it.
bool SoundLib_Set3DMinDistance(CSoundLibrary* manager, Sound3DParams* params, float distance)
{
    return manager->Set3DMinDistance(params, distance);
}

bool SoundLib_Set3DMaxDistance(CSoundLibrary* manager, Sound3DParams* params, float distance)
{
    return manager->Set3DMaxDistance(params, distance);
}

// Mode is a DWORD with DirectSound's values, where 0 is the normal mode.
bool SoundLib_Set3DMode(CSoundLibrary* manager, Sound3DParams* params, DWORD mode)
{
    return manager->Set3DMode(params, mode);
}

void SoundLib_ResetListener(CSoundLibrary* manager) { manager->ResetListener(); }

// Unlike the Set3D calls, the listener calls name no block: they go straight to the manager, which
// has one listener.
bool SoundLib_SetListenerPosition(CSoundLibrary* manager, float x, float y, float z)
{
    return manager->SetListenerPosition(x, y, z);
}

bool SoundLib_SetListenerPosition(CSoundLibrary* manager, const float* vector)
{
    return manager->SetListenerPosition(vector);
}

bool SoundLib_SetListenerVelocity(CSoundLibrary* manager, float x, float y, float z)
{
    return manager->SetListenerVelocity(x, y, z);
}

bool SoundLib_SetListenerVelocity(CSoundLibrary* manager, const float* vector)
{
    return manager->SetListenerVelocity(vector);
}

// Six floats of one type: the front vector whole, then the top vector. The two should stand at
// right angles, for instance front 0, 0, 1 with top 0, 1, 0.
bool SoundLib_SetListenerOrientation(CSoundLibrary* manager, float frontX, float frontY, float frontZ, float topX,
                                     float topY, float topZ)
{
    return manager->SetListenerOrientation(frontX, frontY, frontZ, topX, topY, topZ);
}

// Front again precedes top, and two equal pointer types hide an exchange from the compiler.
bool SoundLib_SetListenerOrientation(CSoundLibrary* manager, const float* front, const float* top)
{
    return manager->SetListenerOrientation(front, top);
}

bool SoundLib_SetListenerDistanceFactor(CSoundLibrary* manager, float factor)
{
    return manager->SetListenerDistanceFactor(factor);
}

bool SoundLib_SetListenerRolloffFactor(CSoundLibrary* manager, float factor)
{
    return manager->SetListenerRolloffFactor(factor);
}

bool SoundLib_SetListenerDopplerFactor(CSoundLibrary* manager, float factor)
{
    return manager->SetListenerDopplerFactor(factor);
}

// Belongs after a group of listener changes, so that they can take effect together.
bool SoundLib_CommitListener(CSoundLibrary* manager) { return manager->CommitListener(); }

// Takes a whole reverb description; the four calls after it each set a single part.
bool SoundLib_SetListenerReverb(CSoundLibrary* manager, const EaxListenerReverb* reverb)
{
    return manager->SetListenerReverb(reverb);
}

bool SoundLib_SetListenerReverbEnvironment(CSoundLibrary* manager, DWORD environment)
{
    return manager->SetListenerReverbEnvironment(environment);
}

bool SoundLib_SetListenerReverbVolume(CSoundLibrary* manager, float volume)
{
    return manager->SetListenerReverbVolume(volume);
}

bool SoundLib_SetListenerReverbDecay(CSoundLibrary* manager, float decayTime)
{
    return manager->SetListenerReverbDecay(decayTime);
}

bool SoundLib_SetListenerReverbDamping(CSoundLibrary* manager, float damping)
{
    return manager->SetListenerReverbDamping(damping);
}

// The record keeps its own sorted copy of the entries, replaced only under the notification lock.
// Count must match the array, since a pointer carries no length.
bool SoundLib_SetNotifications(CSoundLibrary* manager, CSoundBufferRecord* record, int count,
                               NotificationEntry* entries)
{
    return manager->SetNotifications(record, count, entries);
}

// The checks run on another thread and end with their current pass, so an entry may still be
// handled while this call is under way.
bool SoundLib_StopNotifications(CSoundLibrary* manager, CSoundBufferRecord* record)
{
    return manager->StopNotifications(record);
}

// A stream needs a seek callback, which the loads above do without. The user block goes with the
// callbacks and must stay valid as long as the stream may call them.
bool SoundLib_CreateStream2D(CSoundLibrary* manager, const char* name, DWORD flags, StreamHandleRecord** handle,
                             SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                             SoundCloseCallback close, void* user)
{
    return manager->CreateStream2D(name, flags, handle, information, read, seek, close, user);
}

bool SoundLib_CreateStream3D(CSoundLibrary* manager, const char* name, const Sound3DParams* params, DWORD flags,
                             StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                             SoundSeekCallback seek, SoundCloseCallback close, void* user)
{
    return manager->CreateStream3D(name, params, flags, handle, information, read, seek, close, user);
}

// The Ex forms put the StreamCallback block ahead of the name; the rest of the order is that of
// the plain forms.
bool SoundLib_CreateStream2DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name, DWORD flags,
                               StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                               SoundSeekCallback seek, SoundCloseCallback close, void* user)
{
    return manager->CreateStream2DEx(callbacks, name, flags, handle, information, read, seek, close, user);
}

bool SoundLib_CreateStream3DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name,
                               const Sound3DParams* params, DWORD flags, StreamHandleRecord** handle,
                               SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                               SoundCloseCallback close, void* user)
{
    return manager->CreateStream3DEx(callbacks, name, params, flags, handle, information, read, seek, close, user);
}

// Gives no StreamCallback: StreamFile2D passes null for it. The WAV source and its state are made
// inside the manager, so the caller has no callbacks or user block to look after.
bool SoundLib_StreamFile2D(CSoundLibrary* manager, const char* name, DWORD flags, StreamHandleRecord** handle)
{
    return manager->StreamFile2D(name, flags, handle);
}

bool SoundLib_StreamFile3D(CSoundLibrary* manager, const char* name, const Sound3DParams* params, DWORD flags,
                           StreamHandleRecord** handle)
{
    return manager->StreamFile3D(name, params, flags, handle);
}

bool SoundLib_StreamFile2DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name, DWORD flags,
                             StreamHandleRecord** handle)
{
    return manager->StreamFile2DEx(callbacks, name, flags, handle);
}

// The fullest of the file streams; the other three end in the same StreamWaveFile with null for
// what they lack.
bool SoundLib_StreamFile3DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name,
                             const Sound3DParams* params, DWORD flags, StreamHandleRecord** handle)
{
    return manager->StreamFile3DEx(callbacks, name, params, flags, handle);
}

// A different manager method from the one behind SoundLib_StopHandle, though both take the same
// record.
bool SoundLib_StopStream(CSoundLibrary* manager, StreamHandleRecord* handle) { return manager->StopStream(handle); }

bool SoundLib_SetStreamSource(CSoundLibrary* manager, StreamHandleRecord* handle,
                              const CSoundLibrary::StreamSource* source)
{
    return manager->SetStreamSource(handle, source);
}

// The result is a long, not a success flag, so it must not be tested like the bool calls around
// it.
long SoundLib_GetStreamLength(CSoundLibrary* manager, StreamHandleRecord* handle, DWORD* out)
{
    return manager->GetStreamLength(handle, out);
}

long SoundLib_GetStreamReadPosition(CSoundLibrary* manager, StreamHandleRecord* handle, DWORD* out)
{
    return manager->GetStreamReadPosition(handle, out);
}

// Needs no seek callback and returns no record, so the caller cannot address the sound through
// this call's result.
bool SoundLib_PlayOnce(CSoundLibrary* manager, const char* name, SoundInfoCallback information, SoundReadCallback read,
                       SoundCloseCallback close, void* user)
{
    return manager->PlayOnce(name, information, read, close, user);
}

// Supplies the WAV callbacks and their state itself, so a name is enough. The name is looked up in
// the current archive if one is set.
bool SoundLib_PlayFileOnce(CSoundLibrary* manager, const char* name) { return manager->PlayFileOnce(name); }

// After success the sound owns the reading state and is marked OwnsUser; after failure that state
// has already been freed.
bool SoundLib_LoadSoundFile(CSoundLibrary* manager, const char* name, SoundRecord* sound, DWORD flags)
{
    return manager->LoadSoundFile(name, sound, flags);
}

// From here the results are HRESULTs. Test them with SUCCEEDED or FAILED: success is S_OK, which
// is 0 and would read as false. No manager is passed, and the caller must release the buffer it
// receives.
HRESULT SoundLib_DS_CreateSoundBuffer(IDirectSound* ds, LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                      IUnknown* outer)
{
    return DirectSoundCalls::CreateSoundBuffer(ds, desc, buffer, outer);
}

// DirectSound reads dwSize in the structure before filling it, which is why callers set it first.
HRESULT SoundLib_DS_GetCaps(IDirectSound* ds, DSCAPS* caps) { return DirectSoundCalls::GetCaps(ds, caps); }

// The duplicate plays on its own but shares the original's sample memory, so data written to one
// is heard in both.
HRESULT SoundLib_DS_DuplicateSoundBuffer(IDirectSound* ds, LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate)
{
    return DirectSoundCalls::DuplicateSoundBuffer(ds, original, duplicate);
}

HRESULT SoundLib_DS_SetCooperativeLevel(IDirectSound* ds, HWND window, DWORD level)
{
    return DirectSoundCalls::SetCooperativeLevel(ds, window, level);
}

HRESULT SoundLib_DS_Compact(IDirectSound* ds) { return DirectSoundCalls::Compact(ds); }

// The DWORD is packed: speaker type in the low byte, geometry in the upper half. Wide stereo is
// 0x00140004, so mask it before comparing.
HRESULT SoundLib_DS_GetSpeakerConfig(IDirectSound* ds, DWORD* config)
{
    return DirectSoundCalls::GetSpeakerConfig(ds, config);
}

HRESULT SoundLib_DS_SetSpeakerConfig(IDirectSound* ds, DWORD config)
{
    return DirectSoundCalls::SetSpeakerConfig(ds, config);
}

// Meant for objects made through CoCreateInstance; one from DirectSoundCreate is already
// initialised, and DirectSound answers so.
HRESULT SoundLib_DS_Initialize(IDirectSound* ds, const GUID* device)
{
    return DirectSoundCalls::Initialize(ds, device);
}

HRESULT SoundLib_DSBuffer_GetCaps(IDirectSoundBuffer* buffer, DSBCAPS* caps)
{
    return DirectSoundCalls::GetCaps(buffer, caps);
}

// The play cursor comes first. The bytes from there up to the write cursor are already committed
// to playing and should not be written.
HRESULT SoundLib_DSBuffer_GetCurrentPosition(IDirectSoundBuffer* buffer, DWORD* play, DWORD* write)
{
    return DirectSoundCalls::GetCurrentPosition(buffer, play, write);
}

// The size of a format varies. With a null format DirectSound reports the bytes needed through
// written, so the usual way is two calls.
HRESULT SoundLib_DSBuffer_GetFormat(IDirectSoundBuffer* buffer, LPWAVEFORMATEX format, DWORD size, DWORD* written)
{
    return DirectSoundCalls::GetFormat(buffer, format, size, written);
}

HRESULT SoundLib_DSBuffer_GetVolume(IDirectSoundBuffer* buffer, LONG* volume)
{
    return DirectSoundCalls::GetVolume(buffer, volume);
}

HRESULT SoundLib_DSBuffer_GetPan(IDirectSoundBuffer* buffer, LONG* pan)
{
    return DirectSoundCalls::GetPan(buffer, pan);
}

HRESULT SoundLib_DSBuffer_GetFrequency(IDirectSoundBuffer* buffer, DWORD* frequency)
{
    return DirectSoundCalls::GetFrequency(buffer, frequency);
}

// The status is a set of bits: a buffer playing in a loop shows DSBSTATUS_PLAYING |
// DSBSTATUS_LOOPING, 1 | 4 = 5. Test single bits, not equality.
HRESULT SoundLib_DSBuffer_GetStatus(IDirectSoundBuffer* buffer, DWORD* status)
{
    return DirectSoundCalls::GetStatus(buffer, status);
}

HRESULT SoundLib_DSBuffer_Initialize(IDirectSoundBuffer* buffer, IUnknown* directSound, LPCDSBUFFERDESC desc)
{
    return DirectSoundCalls::Initialize(buffer, directSound, desc);
}

// A range past the end wraps to the start and comes back as two regions. In a buffer of 1000
// bytes, 300 bytes from offset 900 give 100 bytes in region1 and 200 in region2. Without a wrap
// region2 is null.
HRESULT SoundLib_DSBuffer_Lock(IDirectSoundBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1,
                               LPVOID* region2, DWORD* bytes2, DWORD flags)
{
    return DirectSoundCalls::Lock(buffer, offset, bytes, region1, bytes1, region2, bytes2, flags);
}

// Reserved must be 0 and precedes priority. Playing starts at the current position, so a buffer
// stopped midway goes on from there unless it is rewound.
HRESULT SoundLib_DSBuffer_Play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags)
{
    return DirectSoundCalls::Play(buffer, reserved, priority, flags);
}

HRESULT SoundLib_DSBuffer_SetCurrentPosition(IDirectSoundBuffer* buffer, DWORD position)
{
    return DirectSoundCalls::SetCurrentPosition(buffer, position);
}

// DirectSound allows this on the primary buffer only; a secondary buffer keeps the format it was
// created with.
HRESULT SoundLib_DSBuffer_SetFormat(IDirectSoundBuffer* buffer, LPCWAVEFORMATEX format)
{
    return DirectSoundCalls::SetFormat(buffer, format);
}

// Hundredths of a decibel, and only attenuation: 0 is full volume, -600 is 6 dB lower and -10000
// is silence.
HRESULT SoundLib_DSBuffer_SetVolume(IDirectSoundBuffer* buffer, LONG volume)
{
    return DirectSoundCalls::SetVolume(buffer, volume);
}

// Also hundredths of a decibel: -1000 lowers the right channel by 10 dB, 1000 the left, and 0
// leaves both.
HRESULT SoundLib_DSBuffer_SetPan(IDirectSoundBuffer* buffer, LONG pan) { return DirectSoundCalls::SetPan(buffer, pan); }

// In samples per second: 22050 Hz data set to 44100 plays twice as fast and an octave higher. Zero
// returns to the buffer's own rate.
HRESULT SoundLib_DSBuffer_SetFrequency(IDirectSoundBuffer* buffer, DWORD frequency)
{
    return DirectSoundCalls::SetFrequency(buffer, frequency);
}

// Leaves the play cursor where it is; set position 0 to start afresh.
HRESULT SoundLib_DSBuffer_Stop(IDirectSoundBuffer* buffer) { return DirectSoundCalls::Stop(buffer); }

// Takes the region pointers that Lock returned, with the byte counts actually written, which can
// be smaller than those locked. Unlock soon, as the locked part may be about to play.
HRESULT SoundLib_DSBuffer_Unlock(IDirectSoundBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2, DWORD bytes2)
{
    return DirectSoundCalls::Unlock(buffer, region1, bytes1, region2, bytes2);
}

// Brings back the memory of a lost buffer but not its contents, so the samples have to be written
// again.
HRESULT SoundLib_DSBuffer_Restore(IDirectSoundBuffer* buffer) { return DirectSoundCalls::Restore(buffer); }

// As with the capability calls, DirectSound expects dwSize to be set in the block beforehand.
HRESULT SoundLib_DS3DBuffer_GetAllParameters(IDirectSound3DBuffer* buffer, DS3DBUFFER* parameters)
{
    return DirectSoundCalls::GetAllParameters(buffer, parameters);
}

HRESULT SoundLib_DS3DBuffer_GetConeAngles(IDirectSound3DBuffer* buffer, DWORD* inside, DWORD* outside)
{
    return DirectSoundCalls::GetConeAngles(buffer, inside, outside);
}

HRESULT SoundLib_DS3DBuffer_GetConeOrientation(IDirectSound3DBuffer* buffer, D3DVECTOR* orientation)
{
    return DirectSoundCalls::GetConeOrientation(buffer, orientation);
}

HRESULT SoundLib_DS3DBuffer_GetConeOutsideVolume(IDirectSound3DBuffer* buffer, LONG* volume)
{
    return DirectSoundCalls::GetConeOutsideVolume(buffer, volume);
}

HRESULT SoundLib_DS3DBuffer_GetMaxDistance(IDirectSound3DBuffer* buffer, float* distance)
{
    return DirectSoundCalls::GetMaxDistance(buffer, distance);
}

HRESULT SoundLib_DS3DBuffer_GetMinDistance(IDirectSound3DBuffer* buffer, float* distance)
{
    return DirectSoundCalls::GetMinDistance(buffer, distance);
}

HRESULT SoundLib_DS3DBuffer_GetMode(IDirectSound3DBuffer* buffer, DWORD* mode)
{
    return DirectSoundCalls::GetMode(buffer, mode);
}

HRESULT SoundLib_DS3DBuffer_GetPosition(IDirectSound3DBuffer* buffer, D3DVECTOR* position)
{
    return DirectSoundCalls::GetPosition(buffer, position);
}

HRESULT SoundLib_DS3DBuffer_GetVelocity(IDirectSound3DBuffer* buffer, D3DVECTOR* velocity)
{
    return DirectSoundCalls::GetVelocity(buffer, velocity);
}

// Apply, here and in the setters below, chooses between DS3D_IMMEDIATE and DS3D_DEFERRED. Deferred
// values wait for the listener's CommitDeferredSettings, which spares a recalculation for each
// change.
HRESULT SoundLib_DS3DBuffer_SetAllParameters(IDirectSound3DBuffer* buffer, const DS3DBUFFER* parameters, DWORD apply)
{
    return DirectSoundCalls::SetAllParameters(buffer, parameters, apply);
}

// With 90 and 180 the sound is at full volume up to 45 degrees off the cone's axis and at the
// outside volume beyond 90, with a gradual change between.
HRESULT SoundLib_DS3DBuffer_SetConeAngles(IDirectSound3DBuffer* buffer, DWORD inside, DWORD outside, DWORD apply)
{
    return DirectSoundCalls::SetConeAngles(buffer, inside, outside, apply);
}

HRESULT SoundLib_DS3DBuffer_SetConeOrientation(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply)
{
    return DirectSoundCalls::SetConeOrientation(buffer, x, y, z, apply);
}

HRESULT SoundLib_DS3DBuffer_SetConeOutsideVolume(IDirectSound3DBuffer* buffer, LONG volume, DWORD apply)
{
    return DirectSoundCalls::SetConeOutsideVolume(buffer, volume, apply);
}

// Beyond this distance the sound gets no quieter; it does not fall silent unless the buffer was
// created to do so.
HRESULT SoundLib_DS3DBuffer_SetMaxDistance(IDirectSound3DBuffer* buffer, float distance, DWORD apply)
{
    return DirectSoundCalls::SetMaxDistance(buffer, distance, apply);
}

// Attenuation starts here. With a minimum of 2 and the normal rolloff, the amplitude is about half
// at distance 4 and a quarter at 8.
HRESULT SoundLib_DS3DBuffer_SetMinDistance(IDirectSound3DBuffer* buffer, float distance, DWORD apply)
{
    return DirectSoundCalls::SetMinDistance(buffer, distance, apply);
}

HRESULT SoundLib_DS3DBuffer_SetMode(IDirectSound3DBuffer* buffer, DWORD mode, DWORD apply)
{
    return DirectSoundCalls::SetMode(buffer, mode, apply);
}

// Expressed in the listener's distance units, or relative to the listener's head in head-relative
// mode.
HRESULT SoundLib_DS3DBuffer_SetPosition(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply)
{
    return DirectSoundCalls::SetPosition(buffer, x, y, z, apply);
}

HRESULT SoundLib_DS3DBuffer_SetVelocity(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply)
{
    return DirectSoundCalls::SetVelocity(buffer, x, y, z, apply);
}

HRESULT SoundLib_DS3DListener_GetAllParameters(IDirectSound3DListener* listener, DS3DLISTENER* parameters)
{
    return DirectSoundCalls::GetAllParameters(listener, parameters);
}

HRESULT SoundLib_DS3DListener_GetDistanceFactor(IDirectSound3DListener* listener, float* factor)
{
    return DirectSoundCalls::GetDistanceFactor(listener, factor);
}

HRESULT SoundLib_DS3DListener_GetDopplerFactor(IDirectSound3DListener* listener, float* factor)
{
    return DirectSoundCalls::GetDopplerFactor(listener, factor);
}

HRESULT SoundLib_DS3DListener_GetOrientation(IDirectSound3DListener* listener, D3DVECTOR* front, D3DVECTOR* top)
{
    return DirectSoundCalls::GetOrientation(listener, front, top);
}

HRESULT SoundLib_DS3DListener_GetPosition(IDirectSound3DListener* listener, D3DVECTOR* position)
{
    return DirectSoundCalls::GetPosition(listener, position);
}

HRESULT SoundLib_DS3DListener_GetRolloffFactor(IDirectSound3DListener* listener, float* factor)
{
    return DirectSoundCalls::GetRolloffFactor(listener, factor);
}

HRESULT SoundLib_DS3DListener_GetVelocity(IDirectSound3DListener* listener, D3DVECTOR* velocity)
{
    return DirectSoundCalls::GetVelocity(listener, velocity);
}

HRESULT SoundLib_DS3DListener_SetAllParameters(IDirectSound3DListener* listener, const DS3DLISTENER* parameters,
                                               DWORD apply)
{
    return DirectSoundCalls::SetAllParameters(listener, parameters, apply);
}

// The factor is metres per unit: a world measured in feet uses 0.3048.
HRESULT SoundLib_DS3DListener_SetDistanceFactor(IDirectSound3DListener* listener, float factor, DWORD apply)
{
    return DirectSoundCalls::SetDistanceFactor(listener, factor, apply);
}

// Scales the effect of the velocities; 0 switches the Doppler shift off and 1 is the natural
// amount.
HRESULT SoundLib_DS3DListener_SetDopplerFactor(IDirectSound3DListener* listener, float factor, DWORD apply)
{
    return DirectSoundCalls::SetDopplerFactor(listener, factor, apply);
}

HRESULT SoundLib_DS3DListener_SetOrientation(IDirectSound3DListener* listener, float frontX, float frontY, float frontZ,
                                             float topX, float topY, float topZ, DWORD apply)
{
    return DirectSoundCalls::SetOrientation(listener, frontX, frontY, frontZ, topX, topY, topZ, apply);
}

HRESULT SoundLib_DS3DListener_SetPosition(IDirectSound3DListener* listener, float x, float y, float z, DWORD apply)
{
    return DirectSoundCalls::SetPosition(listener, x, y, z, apply);
}

// Scales how fast sounds fade with distance for the whole scene; 0 removes the fading.
HRESULT SoundLib_DS3DListener_SetRolloffFactor(IDirectSound3DListener* listener, float factor, DWORD apply)
{
    return DirectSoundCalls::SetRolloffFactor(listener, factor, apply);
}

HRESULT SoundLib_DS3DListener_SetVelocity(IDirectSound3DListener* listener, float x, float y, float z, DWORD apply)
{
    return DirectSoundCalls::SetVelocity(listener, x, y, z, apply);
}

// Applies the deferred changes of the 3D buffers as well as the listener's own.
HRESULT SoundLib_DS3DListener_CommitDeferredSettings(IDirectSound3DListener* listener)
{
    return DirectSoundCalls::CommitDeferredSettings(listener);
}

HRESULT SoundLib_DSCapture_CreateCaptureBuffer(IDirectSoundCapture* capture, LPCDSCBUFFERDESC desc,
                                               LPDIRECTSOUNDCAPTUREBUFFER* buffer, IUnknown* outer)
{
    return DirectSoundCalls::CreateCaptureBuffer(capture, desc, buffer, outer);
}

HRESULT SoundLib_DSCapture_GetCaps(IDirectSoundCapture* capture, DSCCAPS* caps)
{
    return DirectSoundCalls::GetCaps(capture, caps);
}

HRESULT SoundLib_DSCapture_Initialize(IDirectSoundCapture* capture, const GUID* device)
{
    return DirectSoundCalls::Initialize(capture, device);
}

HRESULT SoundLib_DSCaptureBuffer_GetCaps(IDirectSoundCaptureBuffer* buffer, DSCBCAPS* caps)
{
    return DirectSoundCalls::GetCaps(buffer, caps);
}

// Read only up to the read cursor; the data between it and the capture cursor is still being
// transferred.
HRESULT SoundLib_DSCaptureBuffer_GetCurrentPosition(IDirectSoundCaptureBuffer* buffer, DWORD* capture, DWORD* read)
{
    return DirectSoundCalls::GetCurrentPosition(buffer, capture, read);
}

HRESULT SoundLib_DSCaptureBuffer_GetFormat(IDirectSoundCaptureBuffer* buffer, LPWAVEFORMATEX format, DWORD size,
                                           DWORD* written)
{
    return DirectSoundCalls::GetFormat(buffer, format, size, written);
}

HRESULT SoundLib_DSCaptureBuffer_GetStatus(IDirectSoundCaptureBuffer* buffer, DWORD* status)
{
    return DirectSoundCalls::GetStatus(buffer, status);
}

HRESULT SoundLib_DSCaptureBuffer_Initialize(IDirectSoundCaptureBuffer* buffer, IUnknown* capture, LPCDSCBUFFERDESC desc)
{
    return DirectSoundCalls::Initialize(buffer, capture, desc);
}

// Wraps like the playback lock, so a reader must handle region2 too or lose the part at the
// buffer's start.
HRESULT SoundLib_DSCaptureBuffer_Lock(IDirectSoundCaptureBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1,
                                      DWORD* bytes1, LPVOID* region2, DWORD* bytes2, DWORD flags)
{
    return DirectSoundCalls::Lock(buffer, offset, bytes, region1, bytes1, region2, bytes2, flags);
}

// Without DSCBSTART_LOOPING the capture ends when the buffer is full.
HRESULT SoundLib_DSCaptureBuffer_Start(IDirectSoundCaptureBuffer* buffer, DWORD flags)
{
    return DirectSoundCalls::Start(buffer, flags);
}

HRESULT SoundLib_DSCaptureBuffer_Stop(IDirectSoundCaptureBuffer* buffer) { return DirectSoundCalls::Stop(buffer); }

HRESULT SoundLib_DSCaptureBuffer_Unlock(IDirectSoundCaptureBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2,
                                        DWORD bytes2)
{
    return DirectSoundCalls::Unlock(buffer, region1, bytes1, region2, bytes2);
}

// DirectSound takes this only while the buffer is stopped. The new array replaces the former
// positions, and a count of 0 clears them.
HRESULT SoundLib_DSNotify_SetNotificationPositions(IDirectSoundNotify* notify, DWORD count,
                                                   LPCDSBPOSITIONNOTIFY positions)
{
    return DirectSoundCalls::SetNotificationPositions(notify, count, positions);
}

// Instance data and property data are separate blocks with their own lengths; returned receives
// the bytes written to data.
HRESULT SoundLib_KsPropertySet_Get(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance,
                                   ULONG instanceLength, LPVOID data, ULONG dataLength, ULONG* returned)
{
    return DirectSoundCalls::Get(set, id, property, instance, instanceLength, data, dataLength, returned);
}

// Like the Get above, but no returned length exists because data flows into the driver only.
HRESULT SoundLib_KsPropertySet_Set(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance,
                                   ULONG instanceLength, LPVOID data, ULONG dataLength)
{
    return DirectSoundCalls::Set(set, id, property, instance, instanceLength, data, dataLength);
}

// The answer is a pair of bits, 1 for get and 2 for set, so 3 means both. Ask before using a
// property, as support depends on the driver.
HRESULT SoundLib_KsPropertySet_QuerySupport(IKsPropertySet* set, REFGUID id, ULONG property, ULONG* support)
{
    return DirectSoundCalls::QuerySupport(set, id, property, support);
}
