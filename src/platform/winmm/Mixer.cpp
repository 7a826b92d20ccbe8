#include "platform/winmm/Mixer.h"

#include "platform/dsound/SoundOutput.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

struct HMIXER__ {
    UINT device = 0;
};

namespace {

constexpr UINT DeviceCount = 1;
constexpr DWORD WaveLineId = 0x00010000;
constexpr DWORD WaveVolumeId = 1;
constexpr DWORD MaximumValue = 65535;
constexpr char DeviceName[] = "Fendral Mixer";

// The handles mixerOpen gave out and mixerClose has not taken back.
std::mutex& HandleLock()
{
    static std::mutex lock;
    return lock;
}

std::set<HMIXER>& OpenHandles()
{
    static std::set<HMIXER> handles;
    return handles;
}

bool IsOpen(HMIXEROBJ mixer)
{
    std::lock_guard<std::mutex> hold(HandleLock());
    return mixer && OpenHandles().contains(mixer);
}

template <std::size_t N>
void CopyName(CHAR (&out)[N], const char* name)
{
    std::memset(out, 0, N);
    std::strncpy(out, name, N - 1);
}

// The one unsigned value of a details record, checked.
MMRESULT CheckDetails(HMIXEROBJ mixer, const MIXERCONTROLDETAILS* details)
{
    if (!IsOpen(mixer))
        return MMSYSERR_INVALHANDLE;
    if (!details || details->cbStruct != sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
        details->cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->cChannels == 0 ||
        details->cMultipleItems != 0)
        return MMSYSERR_INVALPARAM;
    if (details->dwControlID != WaveVolumeId)
        return MIXERR_INVALCONTROL;
    return MMSYSERR_NOERROR;
}

} // namespace

UINT mixerGetNumDevs() { return DeviceCount; }

MMRESULT mixerOpen(HMIXER* mixer, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags)
{
    (void)instance;
    if (!mixer)
        return MMSYSERR_INVALPARAM;
    *mixer = nullptr;
    if (device >= DeviceCount)
        return MMSYSERR_BADDEVICEID;
    if (flags != 0 || callback != 0)
        return MMSYSERR_INVALFLAG;
    auto* handle = new HMIXER__{device};
    std::lock_guard<std::mutex> hold(HandleLock());
    OpenHandles().insert(handle);
    *mixer = handle;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer)
{
    {
        std::lock_guard<std::mutex> hold(HandleLock());
        if (!mixer || OpenHandles().erase(mixer) == 0)
            return MMSYSERR_INVALHANDLE;
    }
    delete mixer;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetDevCapsA(UINT_PTR device, MIXERCAPSA* caps, UINT size)
{
    if (!caps || size != MixerCapsSize)
        return MMSYSERR_INVALPARAM;
    if (device >= DeviceCount && !IsOpen(reinterpret_cast<HMIXEROBJ>(device)))
        return MMSYSERR_BADDEVICEID;
    std::memset(caps, 0, sizeof *caps);
    caps->wMid = 1;
    caps->wPid = 1;
    caps->vDriverVersion = 0x0100;
    CopyName(caps->szPname, DeviceName);
    caps->cDestinations = 1;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, MIXERLINEA* line, DWORD flags)
{
    if (!IsOpen(mixer))
        return MMSYSERR_INVALHANDLE;
    if (!line || line->cbStruct != MixerLineSize)
        return MMSYSERR_INVALPARAM;
    if ((flags & ~MIXER_OBJECTF_HMIXER) != MIXER_GETLINEINFOF_COMPONENTTYPE)
        return MMSYSERR_INVALFLAG;
    if (line->dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT)
        return MIXERR_INVALLINE;
    const DWORD user = line->dwUser;
    std::memset(line, 0, sizeof *line);
    line->cbStruct = MixerLineSize;
    line->dwUser = user;
    line->dwLineID = WaveLineId;
    line->dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
    line->cChannels = 2;
    line->cControls = 1;
    CopyName(line->szShortName, "Wave");
    CopyName(line->szName, "Wave");
    CopyName(line->Target.szPname, DeviceName);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, MIXERLINECONTROLSA* controls, DWORD flags)
{
    if (!IsOpen(mixer))
        return MMSYSERR_INVALHANDLE;
    if (!controls || controls->cbStruct != sizeof(MIXERLINECONTROLSA) || controls->cControls != 1 ||
        controls->cbmxctrl != MixerControlSize || !controls->pamxctrl)
        return MMSYSERR_INVALPARAM;
    if ((flags & ~MIXER_OBJECTF_HMIXER) != MIXER_GETLINECONTROLSF_ONEBYTYPE)
        return MMSYSERR_INVALFLAG;
    if (controls->dwLineID != WaveLineId)
        return MIXERR_INVALLINE;
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MIXERR_INVALCONTROL;
    MIXERCONTROLA& control = *controls->pamxctrl;
    std::memset(&control, 0, sizeof control);
    control.cbStruct = MixerControlSize;
    control.dwControlID = WaveVolumeId;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    CopyName(control.szShortName, "Volume");
    CopyName(control.szName, "Wave Volume");
    control.Bounds[1] = MaximumValue;
    control.Metrics[0] = MaximumValue + 1;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags)
{
    if (const MMRESULT result = CheckDetails(mixer, details); result != MMSYSERR_NOERROR)
        return result;
    if ((flags & ~MIXER_OBJECTF_HMIXER) != MIXER_GETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    const float gain = DSoundOutput::GetMasterGain();
    const auto value = static_cast<DWORD>(std::lround(gain * static_cast<float>(MaximumValue)));
    auto* out = static_cast<MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    for (DWORD channel = 0; channel < details->cChannels; ++channel)
        out[channel].dwValue = value;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags)
{
    if (const MMRESULT result = CheckDetails(mixer, details); result != MMSYSERR_NOERROR)
        return result;
    if ((flags & ~MIXER_OBJECTF_HMIXER) != MIXER_SETCONTROLDETAILSF_VALUE)
        return MMSYSERR_INVALFLAG;
    // Our mixer has one gain for both channels: the first channel's value sets it.
    const auto* in = static_cast<const MIXERCONTROLDETAILS_UNSIGNED*>(details->paDetails);
    const DWORD value = in[0].dwValue > MaximumValue ? MaximumValue : in[0].dwValue;
    DSoundOutput::SetMasterGain(static_cast<float>(value) / static_cast<float>(MaximumValue));
    return MMSYSERR_NOERROR;
}
