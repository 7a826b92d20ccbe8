/*
 * Gives the sound library a flat calling surface in two layers. The upper layer works through a
 * CSoundLibrary, which SoundLib_Create supplies, and through the records it deals in: a loaded
 * SoundRecord, the CSoundBufferRecord behind it, a StreamHandleRecord for a stream, or an int
 * index for a played instance. The lower layer takes bare DirectSound interface pointers and no
 * manager. The layers report results differently: most manager operations return a bool, while the
 * DirectSound calls return an HRESULT whose usual success value, DS_OK, is zero, so a plain truth
 * test reads the wrong way round there.
 */
#pragma once

// The sound library's plain entry points: every operation of the manager as a function whose
// first argument is the manager, forwarding its arguments unchanged, and every DirectSound
// call of the library as SoundLib_<interface>_<method>. The game and the movie player call
// the methods directly.

#include "sound/SoundLibrary.h"
#include "sound/DirectSoundCalls.h"

// Used here just as a pointer in SoundLib_SetArchive, so the incomplete type is enough; a source
// that looks inside the archive needs the full definition.
class CBigFile;

// A new manager, null when it cannot be had.
CSoundLibrary* SoundLib_Create();
// Closes and frees a manager; null is allowed.
void SoundLib_Destroy(CSoundLibrary* manager);
// Open without the DirectSound version check.
bool SoundLib_Open(CSoundLibrary* manager, int headerVersion);
// The caller chooses here whether the version check is made; the flag is an int, not a bool.
bool SoundLib_OpenEx(CSoundLibrary* manager, int headerVersion, int checkDirectSound);

// device has the type that SoundLib_GetDevice returns, so an entry of the device list can be
// passed straight in.
bool SoundLib_OpenDevice(CSoundLibrary* manager, HWND window, SoundDeviceRecord* device, DWORD flags);
bool SoundLib_CloseDevice(CSoundLibrary* manager);
HWND SoundLib_GetWindow(const CSoundLibrary* manager);
void SoundLib_SetTrace(CSoundLibrary* manager, bool on);
const char* SoundLib_GetVersionText(CSoundLibrary* manager);
int SoundLib_GetLastError(const CSoundLibrary* manager);
// The error to describe is passed in, whereas SoundLib_GetErrorText takes no code and can report
// just what the manager holds.
const char* SoundLib_FormatErrorText(CSoundLibrary*, int code, DWORD detail);
const char* SoundLib_GetErrorText(const CSoundLibrary* manager);
bool SoundLib_GetSpeakerConfig(CSoundLibrary* manager, DWORD* config);
bool SoundLib_SetCooperativeLevel(CSoundLibrary* manager, HWND window, DWORD level);
// DirectSound refuses a new primary format while the cooperative level is DSSCL_NORMAL, so set at
// least DSSCL_PRIORITY first. The arguments run rate, bits, channels, and SoundLib_CreateRawBuffer
// keeps the same order.
bool SoundLib_SetPrimaryFormat(CSoundLibrary* manager, DWORD rate, WORD bits, WORD channels);
// The function type is nested in CSoundLibrary, so this header needs the full class definition; a
// forward declaration would not do.
void SoundLib_SetCoordinateSystem(CSoundLibrary* manager, int mode, CSoundLibrary::CoordinateFunction function);
void SoundLib_SetSwapStereo(CSoundLibrary* manager, bool on);
bool SoundLib_SetArchive(CSoundLibrary* manager, CBigFile* archive);
void SoundLib_ResetDefaultPlayParams(CSoundLibrary* manager);
// Names no sound, so the values belong to the manager. Pan comes before volume and both are int,
// so swapped arguments still compile.
void SoundLib_SetDefaultPlayParams(CSoundLibrary* manager, int pan, int volume, DWORD frequency, DWORD position);
void SoundLib_SetNotifyPeriod(CSoundLibrary* manager, DWORD milliseconds);
int SoundLib_GetDeviceCount(const CSoundLibrary* manager);
SoundDeviceRecord* SoundLib_GetDevice(CSoundLibrary* manager, int index);
// There is no separate output argument: whatever is learned can reach the caller just through the
// record or the manager, which is why the record is not const.
bool SoundLib_GetDeviceCaps(CSoundLibrary* manager, SoundDeviceRecord* device);
// The pointer fits the SoundLib_DS_ functions below. Those get no manager argument, so a change
// made through them is not announced to the manager.
IDirectSound* SoundLib_GetDirectSound(const CSoundLibrary* manager);
IDirectSound3DListener* SoundLib_GetListener(const CSoundLibrary* manager);
IDirectSoundBuffer* SoundLib_GetInstanceBuffer(const CSoundLibrary* manager, int index);
// In DirectSound the 3D interface is another face of the same buffer and exists just for buffers
// created with DSBCAPS_CTRL3D.
IDirectSound3DBuffer* SoundLib_GetInstance3DBuffer(const CSoundLibrary* manager, int index);
IKsPropertySet* SoundLib_GetInstancePropertySet(const CSoundLibrary* manager, int index);
int SoundLib_GetEaxLevel(const CSoundLibrary* manager);
void SoundLib_ResetStreamChunks(CSoundLibrary* manager);
void SoundLib_SetStreamChunks(CSoundLibrary* manager, DWORD count, DWORD size);
bool SoundLib_StartBuffer(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD playFlags, DWORD keepMask);
bool SoundLib_Play2D(CSoundLibrary* manager, SoundRecord* sound, DWORD playFlags);
bool SoundLib_Play3D(CSoundLibrary* manager, SoundRecord* sound, const Sound3DParams* params, DWORD playFlags);
// Despite the name, what comes back is an int index and not a StreamHandleRecord. Use it with the
// Index functions; the Handle functions such as SoundLib_StopHandle take a record pointer instead.
bool SoundLib_Play2DHandle(CSoundLibrary* manager, SoundRecord* sound, DWORD playFlags, int* index);
bool SoundLib_Play3DHandle(CSoundLibrary* manager, SoundRecord* sound, const Sound3DParams* params, DWORD playFlags,
                           int* index);
int SoundLib_GetLastPlayedIndex(const CSoundLibrary* manager);
// Takes the int index of a played instance, although the name says handle; a StreamHandleRecord
// does not fit here.
bool SoundLib_ReleaseHandle(CSoundLibrary* manager, int index);
// capacity is the number of ints that indices has room for, and count is the separate place for
// the number reported. Passing a capacity larger than the array would let the call write past its
// end.
bool SoundLib_CollectEndedHandles(CSoundLibrary* manager, int* indices, int* count, int capacity);
bool SoundLib_LoadSound(CSoundLibrary* manager, const char* name, SoundRecord* sound, SoundInfoCallback info,
                        SoundReadCallback read, SoundCloseCallback close, void* user, DWORD flags);
// Differs from SoundLib_LoadSound in two places: an open callback stands where the info callback
// was, and a fill callback follows close. One user pointer serves the whole set, so state the
// callbacks share must hang off it.
bool SoundLib_LoadSoundEx(CSoundLibrary* manager, const char* name, SoundRecord* sound, SoundOpenCallback open,
                          SoundReadCallback read, SoundCloseCallback close, SoundFillCallback fill, void* user,
                          DWORD flags);
bool SoundLib_FreeSound(CSoundLibrary* manager, SoundRecord* sound);
CSoundBufferRecord* SoundLib_GetBuffer(CSoundLibrary* manager, SoundRecord* sound, DWORD kind);
// The caller provides the record to be set up here, while SoundLib_CreateRawBuffer returns a
// pointer to one.
bool SoundLib_CreateSoundBuffer(CSoundLibrary* manager, const DSBUFFERDESC* desc, CSoundBufferRecord* record,
                                DWORD kind);
// bytes is a size and not a duration. At rate 44100, 16 bits and 2 channels a frame takes 2 * 16 /
// 8 = 4 bytes, so one second needs 44100 * 4 = 176400 bytes.
CSoundBufferRecord* SoundLib_CreateRawBuffer(CSoundLibrary* manager, DWORD bytes, DWORD rate, DWORD bits,
                                             DWORD channels, DWORD kind);
bool SoundLib_FillBuffer(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD offset, DWORD bytes,
                         const void* data);
bool SoundLib_IsBufferIdle(CSoundLibrary* manager, CSoundBufferRecord* record);
bool SoundLib_IsBuffer3D(const CSoundLibrary* manager, const CSoundBufferRecord* record);
bool SoundLib_StopBuffer(CSoundLibrary* manager, CSoundBufferRecord* record);
bool SoundLib_PauseBuffer(CSoundLibrary* manager, CSoundBufferRecord* record);
bool SoundLib_ContinueBuffer(CSoundLibrary* manager, CSoundBufferRecord* record);
bool SoundLib_SetBufferFrequency(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD frequency);
bool SoundLib_SetBufferPosition(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD position);
bool SoundLib_GetBufferPosition(CSoundLibrary* manager, CSoundBufferRecord* record, DWORD* position);
bool SoundLib_SetBufferVolume(CSoundLibrary* manager, CSoundBufferRecord* record, int volume);
bool SoundLib_SetBufferPan(CSoundLibrary* manager, CSoundBufferRecord* record, int pan);
bool SoundLib_IsBufferPlaying(CSoundLibrary* manager, CSoundBufferRecord* record);
// No size travels with block, so the room cannot be checked inside; the caller must supply enough
// for the format. SoundLib_DSBuffer_GetFormat, by contrast, takes a size.
bool SoundLib_GetBufferFormat(CSoundLibrary* manager, CSoundBufferRecord* record, void* block);
bool SoundLib_SetBufferReverbMix(CSoundLibrary* manager, CSoundBufferRecord* record, float mix);
bool SoundLib_SetBuffer3DParams(CSoundLibrary* manager, CSoundBufferRecord* record, const Sound3DParams* params);
// This group addresses playback by the loaded sound. It has no calls to read a position or a
// format; those exist for buffers and indices.
bool SoundLib_StopSound(CSoundLibrary* manager, SoundRecord* sound);
bool SoundLib_PauseSound(CSoundLibrary* manager, SoundRecord* sound);
bool SoundLib_ContinueSound(CSoundLibrary* manager, SoundRecord* sound);
bool SoundLib_SetSoundFrequency(CSoundLibrary* manager, SoundRecord* sound, DWORD frequency);
bool SoundLib_SetSoundPosition(CSoundLibrary* manager, SoundRecord* sound, DWORD position);
bool SoundLib_SetSoundVolume(CSoundLibrary* manager, SoundRecord* sound, int volume);
bool SoundLib_SetSoundPan(CSoundLibrary* manager, SoundRecord* sound, int pan);
bool SoundLib_IsSoundPlaying(CSoundLibrary* manager, SoundRecord* sound);
bool SoundLib_SetSoundReverbMix(CSoundLibrary* manager, SoundRecord* sound, float mix);
bool SoundLib_SetSound3DParams(CSoundLibrary* manager, SoundRecord* sound, const Sound3DParams* params);
// This group addresses playback by stream record. It has no position or reverb mix calls;
// SoundLib_GetStreamReadPosition is the position query for this type.
bool SoundLib_StopHandle(CSoundLibrary* manager, StreamHandleRecord* handle);
bool SoundLib_PauseHandle(CSoundLibrary* manager, StreamHandleRecord* handle);
bool SoundLib_ContinueHandle(CSoundLibrary* manager, StreamHandleRecord* handle);
bool SoundLib_SetHandleFrequency(CSoundLibrary* manager, StreamHandleRecord* handle, DWORD frequency);
bool SoundLib_SetHandleVolume(CSoundLibrary* manager, StreamHandleRecord* handle, int volume);
bool SoundLib_SetHandlePan(CSoundLibrary* manager, StreamHandleRecord* handle, int pan);
bool SoundLib_IsHandlePlaying(CSoundLibrary* manager, StreamHandleRecord* handle);
bool SoundLib_GetHandleFormat(CSoundLibrary* manager, StreamHandleRecord* handle, void* block);
bool SoundLib_SetHandle3DParams(CSoundLibrary* manager, StreamHandleRecord* handle, const Sound3DParams* params);
bool SoundLib_StopIndex(CSoundLibrary* manager, int index);
bool SoundLib_PauseIndex(CSoundLibrary* manager, int index);
bool SoundLib_ContinueIndex(CSoundLibrary* manager, int index);
bool SoundLib_SetIndexFrequency(CSoundLibrary* manager, int index, DWORD frequency);
bool SoundLib_SetIndexPosition(CSoundLibrary* manager, int index, DWORD position);
bool SoundLib_GetIndexPosition(CSoundLibrary* manager, int index, DWORD* position);
bool SoundLib_SetIndexVolume(CSoundLibrary* manager, int index, int volume);
bool SoundLib_SetIndexPan(CSoundLibrary* manager, int index, int pan);
bool SoundLib_IsIndexPlaying(CSoundLibrary* manager, int index);
bool SoundLib_GetIndexFormat(CSoundLibrary* manager, int index, void* block);
bool SoundLib_SetIndexReverbMix(CSoundLibrary* manager, int index, float mix);
bool SoundLib_SetIndex3DParams(CSoundLibrary* manager, int index, const Sound3DParams* params);
// Gives a caller's parameter block its starting values, so call it before the Set3D functions.
// Those receive the block and no sound; to reach a sound, the block must then be passed to a call
// such as SoundLib_Play3D or SoundLib_SetIndex3DParams.
void SoundLib_Init3DParams(CSoundLibrary* manager, Sound3DParams* params);
void SoundLib_Init3DParamsOriented(CSoundLibrary* manager, Sound3DParams* params);
bool SoundLib_Set3DPosition(CSoundLibrary* manager, Sound3DParams* params, float x, float y, float z);
// vector stands for x, y and z as three consecutive floats. Because the name is overloaded, the
// pair cannot both have C linkage.
bool SoundLib_Set3DPosition(CSoundLibrary* manager, Sound3DParams* params, const float* vector);
bool SoundLib_Set3DVelocity(CSoundLibrary* manager, Sound3DParams* params, float x, float y, float z);
bool SoundLib_Set3DVelocity(CSoundLibrary* manager, Sound3DParams* params, const float* vector);
bool SoundLib_Set3DConeOrientation(CSoundLibrary* manager, Sound3DParams* params, float x, float y, float z);
bool SoundLib_Set3DConeOrientation(CSoundLibrary* manager, Sound3DParams* params, const float* vector);
bool SoundLib_Set3DConeAngles(CSoundLibrary* manager, Sound3DParams* params, DWORD inside, DWORD outside);
bool SoundLib_Set3DConeOutsideVolume(CSoundLibrary* manager, Sound3DParams* params, LONG volume);
// Not the scale of the raw DirectSound call, which runs from -10000 to 0 in hundredths of a
// decibel; a percentage such as 50 would be out of range there.
bool SoundLib_Set3DConeOutsideVolumePercent(CSoundLibrary* manager, Sound3DParams* params, int volume);
bool SoundLib_Set3DMinDistance(CSoundLibrary* manager, Sound3DParams* params, float distance);
bool SoundLib_Set3DMaxDistance(CSoundLibrary* manager, Sound3DParams* params, float distance);
bool SoundLib_Set3DMode(CSoundLibrary* manager, Sound3DParams* params, DWORD mode);
void SoundLib_ResetListener(CSoundLibrary* manager);
bool SoundLib_SetListenerPosition(CSoundLibrary* manager, float x, float y, float z);
bool SoundLib_SetListenerPosition(CSoundLibrary* manager, const float* vector);
bool SoundLib_SetListenerVelocity(CSoundLibrary* manager, float x, float y, float z);
bool SoundLib_SetListenerVelocity(CSoundLibrary* manager, const float* vector);
bool SoundLib_SetListenerOrientation(CSoundLibrary* manager, float frontX, float frontY, float frontZ, float topX,
                                     float topY, float topZ);
// front and top have the same type, so exchanging them compiles and yields a wrongly turned
// listener.
bool SoundLib_SetListenerOrientation(CSoundLibrary* manager, const float* front, const float* top);
bool SoundLib_SetListenerDistanceFactor(CSoundLibrary* manager, float factor);
bool SoundLib_SetListenerRolloffFactor(CSoundLibrary* manager, float factor);
bool SoundLib_SetListenerDopplerFactor(CSoundLibrary* manager, float factor);
// The listener setters above have no apply argument, unlike the raw calls, so end a group of
// listener changes with this one.
bool SoundLib_CommitListener(CSoundLibrary* manager);
bool SoundLib_SetListenerReverb(CSoundLibrary* manager, const EaxListenerReverb* reverb);
bool SoundLib_SetListenerReverbEnvironment(CSoundLibrary* manager, DWORD environment);
bool SoundLib_SetListenerReverbVolume(CSoundLibrary* manager, float volume);
bool SoundLib_SetListenerReverbDecay(CSoundLibrary* manager, float decayTime);
bool SoundLib_SetListenerReverbDamping(CSoundLibrary* manager, float damping);
// DirectSound accepts notification positions just while the buffer is stopped, so set them before
// starting it.
bool SoundLib_SetNotifications(CSoundLibrary* manager, CSoundBufferRecord* record, int count,
                               NotificationEntry* entries);
bool SoundLib_StopNotifications(CSoundLibrary* manager, CSoundBufferRecord* record);
// The new stream's record comes back through handle. Compared with loading, streaming also needs a
// seek callback, placed between read and close.
bool SoundLib_CreateStream2D(CSoundLibrary* manager, const char* name, DWORD flags, StreamHandleRecord** handle,
                             SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                             SoundCloseCallback close, void* user);
bool SoundLib_CreateStream3D(CSoundLibrary* manager, const char* name, const Sound3DParams* params, DWORD flags,
                             StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                             SoundSeekCallback seek, SoundCloseCallback close, void* user);
// The StreamCallback pointer goes in before the name; the remaining arguments keep the order of
// SoundLib_CreateStream2D.
bool SoundLib_CreateStream2DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name, DWORD flags,
                               StreamHandleRecord** handle, SoundInfoCallback information, SoundReadCallback read,
                               SoundSeekCallback seek, SoundCloseCallback close, void* user);
bool SoundLib_CreateStream3DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name,
                               const Sound3DParams* params, DWORD flags, StreamHandleRecord** handle,
                               SoundInfoCallback information, SoundReadCallback read, SoundSeekCallback seek,
                               SoundCloseCallback close, void* user);
bool SoundLib_StreamFile2D(CSoundLibrary* manager, const char* name, DWORD flags, StreamHandleRecord** handle);
bool SoundLib_StreamFile3D(CSoundLibrary* manager, const char* name, const Sound3DParams* params, DWORD flags,
                           StreamHandleRecord** handle);
bool SoundLib_StreamFile2DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name, DWORD flags,
                             StreamHandleRecord** handle);
bool SoundLib_StreamFile3DEx(CSoundLibrary* manager, const StreamCallback* callbacks, const char* name,
                             const Sound3DParams* params, DWORD flags, StreamHandleRecord** handle);
bool SoundLib_StopStream(CSoundLibrary* manager, StreamHandleRecord* handle);
bool SoundLib_SetStreamSource(CSoundLibrary* manager, StreamHandleRecord* handle,
                              const CSoundLibrary::StreamSource* source);
// Gives two results, the long returned and the DWORD written through out, so do not take one for
// the other.
long SoundLib_GetStreamLength(CSoundLibrary* manager, StreamHandleRecord* handle, DWORD* out);
long SoundLib_GetStreamReadPosition(CSoundLibrary* manager, StreamHandleRecord* handle, DWORD* out);
// Hands back no record, handle or index, so it suits sounds the caller does not need to control
// afterwards.
bool SoundLib_PlayOnce(CSoundLibrary* manager, const char* name, SoundInfoCallback information, SoundReadCallback read,
                       SoundCloseCallback close, void* user);
bool SoundLib_PlayFileOnce(CSoundLibrary* manager, const char* name);
bool SoundLib_LoadSoundFile(CSoundLibrary* manager, const char* name, SoundRecord* sound, DWORD flags);

// IDirectSound
HRESULT SoundLib_DS_CreateSoundBuffer(IDirectSound* ds, LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer,
                                      IUnknown* outer);
// DirectSound expects the caller to set dwSize in the structure before the call and fails
// otherwise; the other caps calls below work the same way.
HRESULT SoundLib_DS_GetCaps(IDirectSound* ds, DSCAPS* caps);
// The duplicate shares sample memory with the original, so writing to one changes what both play.
// Volume, pan, frequency and play position are separate.
HRESULT SoundLib_DS_DuplicateSoundBuffer(IDirectSound* ds, LPDIRECTSOUNDBUFFER original,
                                         LPDIRECTSOUNDBUFFER* duplicate);
HRESULT SoundLib_DS_SetCooperativeLevel(IDirectSound* ds, HWND window, DWORD level);
HRESULT SoundLib_DS_Compact(IDirectSound* ds);
// The value is packed, with the speaker setup in the low byte and the geometry in bits 16 to 23.
// Stereo (4) with a 20 degree geometry reads 0x00140004, so mask it before comparing.
HRESULT SoundLib_DS_GetSpeakerConfig(IDirectSound* ds, DWORD* config);
HRESULT SoundLib_DS_SetSpeakerConfig(IDirectSound* ds, DWORD config);
// Needed just for an object made through CoCreateInstance; one from DirectSoundCreate is already
// initialized and reports an error.
HRESULT SoundLib_DS_Initialize(IDirectSound* ds, const GUID* device);

// IDirectSoundBuffer
HRESULT SoundLib_DSBuffer_GetCaps(IDirectSoundBuffer* buffer, DSBCAPS* caps);
// The bytes between the play and write cursors are already committed to be played, so new data
// belongs after the write cursor.
HRESULT SoundLib_DSBuffer_GetCurrentPosition(IDirectSoundBuffer* buffer, DWORD* play, DWORD* write);
// A null format makes the call report the needed size through written, which lets the caller
// allocate before asking again.
HRESULT SoundLib_DSBuffer_GetFormat(IDirectSoundBuffer* buffer, LPWAVEFORMATEX format, DWORD size, DWORD* written);
HRESULT SoundLib_DSBuffer_GetVolume(IDirectSoundBuffer* buffer, LONG* volume);
HRESULT SoundLib_DSBuffer_GetPan(IDirectSoundBuffer* buffer, LONG* pan);
HRESULT SoundLib_DSBuffer_GetFrequency(IDirectSoundBuffer* buffer, DWORD* frequency);
// The status is a set of bits: a looping buffer reads playing (1) plus looping (4), or 5, so test
// bits instead of comparing the whole value.
HRESULT SoundLib_DSBuffer_GetStatus(IDirectSoundBuffer* buffer, DWORD* status);
HRESULT SoundLib_DSBuffer_Initialize(IDirectSoundBuffer* buffer, IUnknown* directSound, LPCDSBUFFERDESC desc);
// The buffer is circular, so a lock may come back in two pieces. With a buffer of 8000 bytes,
// offset 6000 and bytes 4000 give 2000 bytes at the end in region1 and 2000 from the start in
// region2. Without a wrap region2 is null.
HRESULT SoundLib_DSBuffer_Lock(IDirectSoundBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1, DWORD* bytes1,
                               LPVOID* region2, DWORD* bytes2, DWORD flags);
HRESULT SoundLib_DSBuffer_Play(IDirectSoundBuffer* buffer, DWORD reserved, DWORD priority, DWORD flags);
HRESULT SoundLib_DSBuffer_SetCurrentPosition(IDirectSoundBuffer* buffer, DWORD position);
HRESULT SoundLib_DSBuffer_SetFormat(IDirectSoundBuffer* buffer, LPCWAVEFORMATEX format);
// In hundredths of a decibel, from -10000 (silent) to 0 (unchanged). -600 is 6 dB down, about half
// the amplitude; amplification is not possible.
HRESULT SoundLib_DSBuffer_SetVolume(IDirectSoundBuffer* buffer, LONG volume);
// Pan lowers one side: 1000 cuts the left channel by 10 dB and leaves the right one at full level.
HRESULT SoundLib_DSBuffer_SetPan(IDirectSoundBuffer* buffer, LONG pan);
HRESULT SoundLib_DSBuffer_SetFrequency(IDirectSoundBuffer* buffer, DWORD frequency);
HRESULT SoundLib_DSBuffer_Stop(IDirectSoundBuffer* buffer);
// Pass the same pointers that the lock returned, with the byte counts actually written.
HRESULT SoundLib_DSBuffer_Unlock(IDirectSoundBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2,
                                 DWORD bytes2);
// Brings back the memory of a lost buffer but not its samples, so the sound must be written again
// before playing.
HRESULT SoundLib_DSBuffer_Restore(IDirectSoundBuffer* buffer);

// IDirectSound3DBuffer
HRESULT SoundLib_DS3DBuffer_GetAllParameters(IDirectSound3DBuffer* buffer, DS3DBUFFER* parameters);
HRESULT SoundLib_DS3DBuffer_GetConeAngles(IDirectSound3DBuffer* buffer, DWORD* inside, DWORD* outside);
HRESULT SoundLib_DS3DBuffer_GetConeOrientation(IDirectSound3DBuffer* buffer, D3DVECTOR* orientation);
HRESULT SoundLib_DS3DBuffer_GetConeOutsideVolume(IDirectSound3DBuffer* buffer, LONG* volume);
HRESULT SoundLib_DS3DBuffer_GetMaxDistance(IDirectSound3DBuffer* buffer, float* distance);
HRESULT SoundLib_DS3DBuffer_GetMinDistance(IDirectSound3DBuffer* buffer, float* distance);
HRESULT SoundLib_DS3DBuffer_GetMode(IDirectSound3DBuffer* buffer, DWORD* mode);
HRESULT SoundLib_DS3DBuffer_GetPosition(IDirectSound3DBuffer* buffer, D3DVECTOR* position);
HRESULT SoundLib_DS3DBuffer_GetVelocity(IDirectSound3DBuffer* buffer, D3DVECTOR* velocity);
// apply is DS3D_IMMEDIATE or DS3D_DEFERRED; deferred changes wait for
// SoundLib_DS3DListener_CommitDeferredSettings.
HRESULT SoundLib_DS3DBuffer_SetAllParameters(IDirectSound3DBuffer* buffer, const DS3DBUFFER* parameters, DWORD apply);
// Full cone widths in degrees, with inside no larger than outside. 60 and 120 give normal volume
// up to 30 degrees off the axis and the outside volume beyond 60, with a blend between.
HRESULT SoundLib_DS3DBuffer_SetConeAngles(IDirectSound3DBuffer* buffer, DWORD inside, DWORD outside, DWORD apply);
HRESULT SoundLib_DS3DBuffer_SetConeOrientation(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply);
HRESULT SoundLib_DS3DBuffer_SetConeOutsideVolume(IDirectSound3DBuffer* buffer, LONG volume, DWORD apply);
HRESULT SoundLib_DS3DBuffer_SetMaxDistance(IDirectSound3DBuffer* buffer, float distance, DWORD apply);
// Closer than this the sound gets no louder; beyond it, at the default rolloff, each doubling
// halves the amplitude. With 2, a source at 8 is two doublings away, so about a quarter.
HRESULT SoundLib_DS3DBuffer_SetMinDistance(IDirectSound3DBuffer* buffer, float distance, DWORD apply);
HRESULT SoundLib_DS3DBuffer_SetMode(IDirectSound3DBuffer* buffer, DWORD mode, DWORD apply);
HRESULT SoundLib_DS3DBuffer_SetPosition(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply);
HRESULT SoundLib_DS3DBuffer_SetVelocity(IDirectSound3DBuffer* buffer, float x, float y, float z, DWORD apply);

// IDirectSound3DListener
HRESULT SoundLib_DS3DListener_GetAllParameters(IDirectSound3DListener* listener, DS3DLISTENER* parameters);
HRESULT SoundLib_DS3DListener_GetDistanceFactor(IDirectSound3DListener* listener, float* factor);
HRESULT SoundLib_DS3DListener_GetDopplerFactor(IDirectSound3DListener* listener, float* factor);
HRESULT SoundLib_DS3DListener_GetOrientation(IDirectSound3DListener* listener, D3DVECTOR* front, D3DVECTOR* top);
HRESULT SoundLib_DS3DListener_GetPosition(IDirectSound3DListener* listener, D3DVECTOR* position);
HRESULT SoundLib_DS3DListener_GetRolloffFactor(IDirectSound3DListener* listener, float* factor);
HRESULT SoundLib_DS3DListener_GetVelocity(IDirectSound3DListener* listener, D3DVECTOR* velocity);
HRESULT SoundLib_DS3DListener_SetAllParameters(IDirectSound3DListener* listener, const DS3DLISTENER* parameters,
                                               DWORD apply);
HRESULT SoundLib_DS3DListener_SetDistanceFactor(IDirectSound3DListener* listener, float factor, DWORD apply);
HRESULT SoundLib_DS3DListener_SetDopplerFactor(IDirectSound3DListener* listener, float factor, DWORD apply);
HRESULT SoundLib_DS3DListener_SetOrientation(IDirectSound3DListener* listener, float frontX, float frontY, float frontZ,
                                             float topX, float topY, float topZ, DWORD apply);
HRESULT SoundLib_DS3DListener_SetPosition(IDirectSound3DListener* listener, float x, float y, float z, DWORD apply);
HRESULT SoundLib_DS3DListener_SetRolloffFactor(IDirectSound3DListener* listener, float factor, DWORD apply);
HRESULT SoundLib_DS3DListener_SetVelocity(IDirectSound3DListener* listener, float x, float y, float z, DWORD apply);
// Applies deferred settings of the 3D buffers as well as the listener in one step, so moves that
// belong together are heard together.
HRESULT SoundLib_DS3DListener_CommitDeferredSettings(IDirectSound3DListener* listener);

// IDirectSoundCapture
HRESULT SoundLib_DSCapture_CreateCaptureBuffer(IDirectSoundCapture* capture, LPCDSCBUFFERDESC desc,
                                               LPDIRECTSOUNDCAPTUREBUFFER* buffer, IUnknown* outer);
HRESULT SoundLib_DSCapture_GetCaps(IDirectSoundCapture* capture, DSCCAPS* caps);
HRESULT SoundLib_DSCapture_Initialize(IDirectSoundCapture* capture, const GUID* device);

// IDirectSoundCaptureBuffer
HRESULT SoundLib_DSCaptureBuffer_GetCaps(IDirectSoundCaptureBuffer* buffer, DSCBCAPS* caps);
// Captured data is ready just up to the read cursor; the part between it and the capture cursor is
// still being written.
HRESULT SoundLib_DSCaptureBuffer_GetCurrentPosition(IDirectSoundCaptureBuffer* buffer, DWORD* capture, DWORD* read);
HRESULT SoundLib_DSCaptureBuffer_GetFormat(IDirectSoundCaptureBuffer* buffer, LPWAVEFORMATEX format, DWORD size,
                                           DWORD* written);
HRESULT SoundLib_DSCaptureBuffer_GetStatus(IDirectSoundCaptureBuffer* buffer, DWORD* status);
HRESULT SoundLib_DSCaptureBuffer_Initialize(IDirectSoundCaptureBuffer* buffer, IUnknown* capture,
                                            LPCDSCBUFFERDESC desc);
HRESULT SoundLib_DSCaptureBuffer_Lock(IDirectSoundCaptureBuffer* buffer, DWORD offset, DWORD bytes, LPVOID* region1,
                                      DWORD* bytes1, LPVOID* region2, DWORD* bytes2, DWORD flags);
// Without DSCBSTART_LOOPING capture stops when the buffer is full.
HRESULT SoundLib_DSCaptureBuffer_Start(IDirectSoundCaptureBuffer* buffer, DWORD flags);
HRESULT SoundLib_DSCaptureBuffer_Stop(IDirectSoundCaptureBuffer* buffer);
HRESULT SoundLib_DSCaptureBuffer_Unlock(IDirectSoundCaptureBuffer* buffer, LPVOID region1, DWORD bytes1, LPVOID region2,
                                        DWORD bytes2);

// IDirectSoundNotify
HRESULT SoundLib_DSNotify_SetNotificationPositions(IDirectSoundNotify* notify, DWORD count,
                                                   LPCDSBPOSITIONNOTIFY positions);

// IKsPropertySet
HRESULT SoundLib_KsPropertySet_Get(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance,
                                   ULONG instanceLength, LPVOID data, ULONG dataLength, ULONG* returned);
HRESULT SoundLib_KsPropertySet_Set(IKsPropertySet* set, REFGUID id, ULONG property, LPVOID instance,
                                   ULONG instanceLength, LPVOID data, ULONG dataLength);
// Success alone does not mean that both directions work: support holds separate bits, 1 for get
// and 2 for set, so 3 means both.
HRESULT SoundLib_KsPropertySet_QuerySupport(IKsPropertySet* set, REFGUID id, ULONG property, ULONG* support);
