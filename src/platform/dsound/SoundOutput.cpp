/*
 * Forwards the layer's controls to the objects that carry them out and keeps no state of its own.
 * Output mode, stepping, clock and the simulated device faults go to the output device, while
 * gain, rate and frame count go to the mixer. Capture and buffer loss have their own targets.
 */
#include "platform/dsound/SoundOutput.h"

#include "platform/dsound/CaptureDevice.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/OutputDevice.h"
#include "platform/dsound/SoundBuffer.h"

namespace DSoundOutput {

void SetMode(Mode mode, DWORD rate) { DSoundDetail::OutputDevice::Get().SetMode(mode, rate); }

Mode GetMode() { return DSoundDetail::OutputDevice::Get().GetMode(); }

// Asks the mixer rather than the output device, because a rate given to SetMode counts only once
// the output next starts.
DWORD GetRate() { return DSoundDetail::Mixer::Get().GetOutputRate(); }

bool Step(std::int16_t* out, std::size_t frames) { return DSoundDetail::OutputDevice::Get().Step(out, frames); }

void SetMasterGain(float gain) { DSoundDetail::Mixer::Get().SetMasterGain(gain); }

float GetMasterGain() { return DSoundDetail::Mixer::Get().GetMasterGain(); }

std::uint64_t GetFramesMixed() { return DSoundDetail::Mixer::Get().GetFramesMixed(); }

void SetClockListener(ClockListener* listener) { DSoundDetail::OutputDevice::Get().SetClockListener(listener); }

void SetDeviceUsable(unsigned index, bool usable) { DSoundDetail::OutputDevice::Get().SetDeviceUsable(index, usable); }

void LoseBuffer(IDirectSoundBuffer* buffer)
{
    // Null, the primary buffer and foreign objects all come back as null and are silently ignored.
    if (auto* secondary = DSoundDetail::SoundBuffer::FromInterface(buffer))
        secondary->Lose();
}

void SetListenerAvailable(bool available) { DSoundDetail::OutputDevice::Get().SetListenerAvailable(available); }

void SetCaptureUsable(bool usable) { DSoundDetail::CaptureDevice::SetUsable(usable); }

void SetReverbSupported(bool supported) { DSoundDetail::OutputDevice::Get().SetReverbSupported(supported); }

bool IsReverbSupported() { return DSoundDetail::OutputDevice::Get().IsReverbSupported(); }

} // namespace DSoundOutput
