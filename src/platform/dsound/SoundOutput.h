#pragma once

// The layer's own controls, beside the DirectSound interface: where the mixer's output goes,
// the master gain, and the faults a test may inject. The output starts with the process's
// first DirectSound object and stops with its last.

#include "platform/dsound/DirectSound.h"

#include <cstddef>
#include <cstdint>

namespace DSoundOutput {

enum class Mode {
    // SDL2 audio at the device's preferred rate, 16-bit stereo (SDL converts the rest).
    Device,
    // No thread: Step mixes what a test asks for, at the rate given.
    Stepped,
    // A thread of the layer mixes 5 ms at a time in real time, at the rate given, and drops
    // the result: time passes as on a device without a sound card.
    FreeRunning,
};

// Chooses the output; takes effect when the output next starts (no DirectSound object alive).
void SetMode(Mode mode, DWORD rate = 22050);
Mode GetMode();
// Frames per second of the running output (the last one when none runs).
DWORD GetRate();

// Stepped output only: mixes frames of interleaved stereo into out (2 * frames values) and
// advances the audio clock; false when the stepped output is not running.
bool Step(std::int16_t* out, std::size_t frames);

// The master gain of our own mixer, 0.0 to 1.0 (clamped); 1.0 at start.
void SetMasterGain(float gain);
float GetMasterGain();

// Output frames mixed since the process started.
std::uint64_t GetFramesMixed();

// Told of the audio clock by the stepped and free-running outputs (the timers of the
// multimedia layer keep it), on the thread that mixes.
class ClockListener {
public:
    // Such an output started (or was running when the listener came) with frames mixed so far.
    virtual void OnClockStart(std::uint64_t frames, DWORD rate, bool stepped) = 0;
    virtual void OnClockStop() = 0;
    // frames have been mixed since the process started. The stepped output calls before each
    // stretch it mixes and at its end; the answer is the frame count it may mix up to before
    // it calls again.
    virtual std::uint64_t OnClockAdvance(std::uint64_t frames) = 0;

protected:
    ~ClockListener() = default;
};
// One listener for the process; null takes it away.
void SetClockListener(ClockListener* listener);

// Whether DirectSoundCreate succeeds on the enumeration's device at index (0 the primary
// sound driver, 1 the sound card); every device is usable at start.
void SetDeviceUsable(unsigned index, bool usable);
// Whether the machine's recording device may be used where SDL can open one; it may at start.
// Tests take it away to see a machine without one (DirectSoundCaptureCreate: DSERR_NODRIVER).
void SetCaptureUsable(bool usable);
// Loses a secondary buffer, as a real device loses its memory: it stops, and Play and Lock
// answer DSERR_BUFFERLOST until Restore.
void LoseBuffer(IDirectSoundBuffer* buffer);
// Whether a primary buffer made with DSBCAPS_CTRL3D hands out its listener; it does at start.
// Tests take it away to see how a caller copes with a failed query.
void SetListenerAvailable(bool available);
// Whether the property sets of 3D buffers answer that the EAX 1.0 reverb sets are supported;
// not at start. A supported set keeps what is written to it and gives it back.
void SetReverbSupported(bool supported);
bool IsReverbSupported();

} // namespace DSoundOutput
