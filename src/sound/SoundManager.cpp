/*
 * Brings the sound system up for the process and reads and sets the mixer's line volumes. Start-up
 * saves the volumes, mutes the wave line, then opens codec, library and device in that order; each
 * failure logs a line and leaves through the same helper, which puts the volumes back. The volume
 * calls share one walk over the mixer devices and differ in the action they hand it.
 */
#include "sound/SoundManager.h"

#include "foundation/DebugLog.h"
#include "platform/win32/Time.h"
#include "platform/winmm/Mixer.h"
#include "sound/Adpcm.h"
#include "sound/MixerVolumes.h"
#include "sound/SoundLibrary.h"
#include "sound/SoundLink.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr DWORD OpeningWait = 50;

// What one mixer device has to offer for one line: its volume control, found on the open
// device, read or written by action.
template <class Action>
bool ForFirstMixer(DWORD componentType, Action action)
{
    // A device that fails at one step is passed over and the next is tried; the walk stops at the
    // first where action succeeds. With no devices the result is false.
    const UINT devices = mixerGetNumDevs();
    for (UINT index = 0; index < devices; ++index) {
        HMIXER mixer = nullptr;
        if (mixerOpen(&mixer, index, 0, 0, 0) != MMSYSERR_NOERROR)
            continue;
        MIXERCAPSA caps{};
        MIXERLINEA line{};
        line.cbStruct = MixerLineSize;
        line.dwComponentType = componentType;
        MIXERCONTROLA control{};
        MIXERLINECONTROLSA controls{};
        controls.cbStruct = sizeof controls;
        controls.cControls = 1;
        controls.cbmxctrl = MixerControlSize;
        controls.pamxctrl = &control;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        MIXERCONTROLDETAILS_UNSIGNED value{};
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof details;
        details.cChannels = 1;
        details.cbDetails = sizeof value;
        // action exchanges the volume through value: it fills it before a set and reads it after a
        // get.
        details.paDetails = &value;

        const auto object = mixer;
        bool done = mixerGetDevCapsA(index, &caps, MixerCapsSize) == MMSYSERR_NOERROR &&
                    mixerGetLineInfoA(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) ==
                        MMSYSERR_NOERROR;
        if (done) {
            controls.dwLineID = line.dwLineID;
            done = mixerGetLineControlsA(object, &controls, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) ==
                   MMSYSERR_NOERROR;
        }
        if (done) {
            details.dwControlID = control.dwControlID;
            done = action(object, details, value);
        }
        // Closed before the result is looked at, so the handle is released on success and failure
        // alike.
        mixerClose(mixer);
        if (done)
            return true;
    }
    return false;
}

// Start-up's way out: the volumes found at the start come back.
bool Abandon()
{
    g_mixerVolumes.Restore();
    return false;
}

} // namespace

bool CSoundManager::Initialize(HWND window)
{
    g_mixerVolumes.Save();
    // Must follow Save: muted first, the line would be saved as silent.
    SetWaveVolume(0.0f);

    if (const int result = Adpcm_Init(AdpcmVersion); result != 0) {
        char text[80] = "";
        Adpcm_GetErrorText(result, text, sizeof text);
        DebugLog("Erreur donné par AdpcmInit : %s\n", text);
        return Abandon();
    }
    CSoundLibrary& library = g_soundLibrary;
    if (!library.Open(LibraryVersion, 0)) {
        DebugLog("Erreur donné par CSoundManager::Initialize : %s\n", library.GetErrorText());
        return Abandon();
    }
    SoundDeviceRecord* device = library.GetDevice(0);
    if (!device) {
        DebugLog("Erreur donné par CSoundManager::GetDevice(0) : %s\n", library.GetErrorText());
        return Abandon();
    }
    std::string mixing;
    // The result is not checked: an absent key leaves mixing empty, which OpenModeFor answers with
    // OpenMode.
    CSoundLink::Get().GetMemoVar("Mixing", mixing);
    if (!library.OpenDevice(window, device, OpenModeFor(mixing.c_str()))) {
        DebugLog("Erreur donné par CSoundManager::Open :%s\n", library.GetErrorText());
        return Abandon();
    }
    library.ResetListener();
    library.SetListenerOrientation(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    library.SetListenerPosition(0.0f, 0.0f, 0.0f);

    // The wave line stays muted for another 50 ms after the device has opened.
    Sleep(OpeningWait);
    g_mixerVolumes.Restore();
    return true;
}

bool CSoundManager::Close()
{
    if (g_soundLibrary.CloseDevice())
        return true;
    DebugLog("Erreur donné par CSoundManager::Close() : %s\n", g_soundLibrary.GetErrorText());
    return false;
}

// "s" and "S" choose software mixing; null, "" and longer values such as "soft" give OpenMode.
DWORD CSoundManager::OpenModeFor(const char* mixing)
{
    // The whole value, byte for byte.
    const bool software = mixing && (std::strcmp(mixing, "s") == 0 || std::strcmp(mixing, "S") == 0);
    return software ? SoftwareOpenMode : OpenMode;
}

bool CSoundManager::SetLineVolume(DWORD componentType, float volume)
{
    // Truncated to 0..255: 0.5 gives 127. Multiplying by 257 then repeats the byte in both halves
    // of 16 bits, so 127 becomes 32639 and 255 becomes 65535, the top of the range.
    const auto level = static_cast<DWORD>(std::clamp(volume, 0.0f, 1.0f) * 255.0f);
    return ForFirstMixer(
        componentType, [&](HMIXEROBJ mixer, MIXERCONTROLDETAILS& details, MIXERCONTROLDETAILS_UNSIGNED& value) {
            value.dwValue = level * 257;
            return mixerSetControlDetails(mixer, &details, MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE) ==
                   MMSYSERR_NOERROR;
        });
}

bool CSoundManager::GetLineVolume(DWORD componentType, float& volume)
{
    return ForFirstMixer(
        componentType, [&](HMIXEROBJ mixer, MIXERCONTROLDETAILS& details, MIXERCONTROLDETAILS_UNSIGNED& value) {
            if (mixerGetControlDetailsA(mixer, &details, MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE) !=
                MMSYSERR_NOERROR)
                return false;
            // The high byte is the level SetLineVolume wrote: 32639 >> 8 is 127, which reads back
            // as about 0.498. volume is left alone when no device answers.
            volume = static_cast<float>(value.dwValue >> 8) * (1.0f / 255.0f);
            return true;
        });
}
