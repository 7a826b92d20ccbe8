/*
 * Answers the mixer calls for one device from a fixed table of source lines. A caller opens a
 * handle, finds a line by its component type, passes the line id on to get the volume control, and
 * uses that control id to read or set the volume. The wave control goes through to DSoundOutput's
 * master gain, while the other controls read and write a static array. One mutex guards the set of
 * open handles and another the kept volumes; no function holds both at once.
 */
#include "platform/winmm/Mixer.h"

#include "platform/dsound/SoundOutput.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>

// The address of this object is the handle; lookups compare the address and do not read the
// contents.
struct HMIXER__ {
    UINT device = 0;
};

namespace {

constexpr UINT DeviceCount = 1;
constexpr DWORD MaximumValue = 65535;
constexpr char DeviceName[] = "Fendral Mixer";

// A source line of the mixer and its one volume control.
struct LineEntry {
    DWORD componentType;
    DWORD lineId;
    DWORD controlId;
    const char* name;
    const char* controlName;
};

// The source lines of a sound card: the wave output drives our mixer's master gain; the
// compact-disc and line-input lines have no sound behind them on this platform, so their
// volumes are only kept, for the callers that set them and read them back.
constexpr LineEntry Lines[] = {
    {MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 0x00010000, 1, "Wave", "Wave Volume"},
    {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, 0x00010001, 2, "CD Audio", "CD Volume"},
    {MIXERLINE_COMPONENTTYPE_SRC_LINE, 0x00010002, 3, "Line In", "Line In Volume"},
};
constexpr DWORD WaveVolumeId = Lines[0].controlId;

// The member pointer picks the key, so one search serves component types, line ids and control
// ids. The result points into Lines, which lets mixerGetLineInfoA turn it into an index by
// subtraction.
const LineEntry* FindLine(DWORD(LineEntry::*field), DWORD value)
{
    for (const LineEntry& line : Lines)
        if (line.*field == value)
            return &line;
    return nullptr;
}

// The kept volumes of the lines that drive nothing, by control id, at a sound card's
// start-up setting of three quarters.
std::mutex& KeptLock()
{
    static std::mutex lock;
    return lock;
}

// The caller must hold KeptLock while it uses the reference, and the id must have passed
// CheckDetails. Ids run from 1 without gaps, so id 3 is slot 2; a new line in the table must
// continue that numbering and needs its own starting value here.
DWORD& KeptVolume(DWORD controlId)
{
    static DWORD volumes[std::size(Lines)] = {49151, 49151, 49151};
    return volumes[controlId - 1];
}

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

// Takes HandleLock itself, so a caller already holding that mutex would deadlock. The handle is
// looked up by address without being dereferenced, so one that was already closed can be tested
// too.
bool IsOpen(HMIXEROBJ mixer)
{
    std::lock_guard<std::mutex> hold(HandleLock());
    return mixer && OpenHandles().contains(mixer);
}

template <std::size_t N>
void CopyName(CHAR (&out)[N], const char* name)
{
    // Clearing the whole array and copying at most N - 1 characters keeps the name terminated,
    // even when it has to be cut.
    std::memset(out, 0, N);
    std::strncpy(out, name, N - 1);
}

// The one unsigned value of a details record, checked.
MMRESULT CheckDetails(HMIXEROBJ mixer, const MIXERCONTROLDETAILS* details)
{
    if (!IsOpen(mixer))
        return MMSYSERR_INVALHANDLE;
    // cbDetails is the size of one value, not of the whole array: paDetails must have room for
    // cChannels of them. Refusing zero channels guarantees the first element that
    // mixerSetControlDetails reads.
    if (!details || details->cbStruct != sizeof(MIXERCONTROLDETAILS) || !details->paDetails ||
        details->cbDetails != sizeof(MIXERCONTROLDETAILS_UNSIGNED) || details->cChannels == 0 ||
        details->cMultipleItems != 0)
        return MMSYSERR_INVALPARAM;
    if (FindLine(&LineEntry::controlId, details->dwControlID) == nullptr)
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
    // The caller's handle is already null here, so the failures below leave no stale value in it.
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
        // The erase decides who owns the handle: if two threads close the same one, a single call
        // removes it and goes on to the delete, and the other gets MMSYSERR_INVALHANDLE.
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
    // The argument is an index or a handle in the same integer. With one device, 0 is the index
    // and every other value must be the address of an open handle.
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
    // Masking the object kind out first makes 0x80000003 and 0x00000003 the same request.
    if ((flags & ~MIXER_OBJECTF_HMIXER) != MIXER_GETLINEINFOF_COMPONENTTYPE)
        return MMSYSERR_INVALFLAG;
    const LineEntry* entry = FindLine(&LineEntry::componentType, line->dwComponentType);
    if (entry == nullptr)
        return MIXERR_INVALLINE;
    // dwUser belongs to the caller, so it is saved across the clearing of the record and put back.
    const DWORD user = line->dwUser;
    std::memset(line, 0, sizeof *line);
    line->cbStruct = MixerLineSize;
    line->dwUser = user;
    // The position in the table is the source number, so the line input, third in Lines, reports
    // 2. dwDestination stays 0 from the clearing, the one destination the capabilities announce.
    line->dwSource = DWORD(entry - Lines);
    line->dwLineID = entry->lineId;
    line->dwComponentType = entry->componentType;
    line->cChannels = 2;
    line->cControls = 1;
    CopyName(line->szShortName, entry->name);
    CopyName(line->szName, entry->name);
    CopyName(line->Target.szPname, DeviceName);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, MIXERLINECONTROLSA* controls, DWORD flags)
{
    if (!IsOpen(mixer))
        return MMSYSERR_INVALHANDLE;
    // Exactly one control is accepted, since pamxctrl is filled as a single record and each line
    // has one control.
    if (!controls || controls->cbStruct != sizeof(MIXERLINECONTROLSA) || controls->cControls != 1 ||
        controls->cbmxctrl != MixerControlSize || !controls->pamxctrl)
        return MMSYSERR_INVALPARAM;
    if ((flags & ~MIXER_OBJECTF_HMIXER) != MIXER_GETLINECONTROLSF_ONEBYTYPE)
        return MMSYSERR_INVALFLAG;
    const LineEntry* entry = FindLine(&LineEntry::lineId, controls->dwLineID);
    if (entry == nullptr)
        return MIXERR_INVALLINE;
    if (controls->dwControlType != MIXERCONTROL_CONTROLTYPE_VOLUME)
        return MIXERR_INVALCONTROL;
    MIXERCONTROLA& control = *controls->pamxctrl;
    std::memset(&control, 0, sizeof control);
    control.cbStruct = MixerControlSize;
    control.dwControlID = entry->controlId;
    control.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    CopyName(control.szShortName, "Volume");
    CopyName(control.szName, entry->controlName);
    // The minimum in Bounds[0] stays 0 from the clearing. The range 0 to 65535 has 65536 values,
    // hence the step count one above the maximum.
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
    DWORD value = 0;
    if (details->dwControlID == WaveVolumeId) {
        const float gain = DSoundOutput::GetMasterGain();
        // Rounds to the nearest step: a gain of 0.5 gives 32767.5 and reads as 32768. Truncating
        // could read a volume one lower than the value whose quotient was set.
        value = static_cast<DWORD>(std::lround(gain * static_cast<float>(MaximumValue)));
    } else {
        std::lock_guard<std::mutex> hold(KeptLock());
        value = KeptVolume(details->dwControlID);
    }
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
    // Clamping before the division keeps the gain between 0 and 1; a value of 70000 becomes 65535
    // and so a gain of 1.
    const DWORD value = in[0].dwValue > MaximumValue ? MaximumValue : in[0].dwValue;
    if (details->dwControlID == WaveVolumeId) {
        DSoundOutput::SetMasterGain(static_cast<float>(value) / static_cast<float>(MaximumValue));
        return MMSYSERR_NOERROR;
    }
    std::lock_guard<std::mutex> hold(KeptLock());
    KeptVolume(details->dwControlID) = value;
    return MMSYSERR_NOERROR;
}
