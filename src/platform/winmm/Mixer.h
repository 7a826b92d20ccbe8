#pragma once

// The mixer functions over our own output. The one mixer device has the source lines of a
// sound card: the wave output, whose volume control reads and writes the master gain of the
// DirectSound layer's mixer as a 16-bit value (gain = value / 65535), and the compact-disc and
// line-input lines, whose volumes are kept and read back but drive nothing here (no sound
// comes in on them). The desktop's mixer is never touched. Records keep the sizes the callers
// pass in their cbStruct fields; a size that differs is refused.

#include "platform/winmm/Mmio.h"

struct HMIXER__;
using HMIXER = HMIXER__*;
using HMIXEROBJ = HMIXER;

constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;

// Object kinds a caller may add to the flags; a handle is taken as the mixer's either way.
constexpr DWORD MIXER_OBJECTF_HANDLE = 0x80000000;
constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;
constexpr DWORD MIXER_OBJECTF_HMIXER = MIXER_OBJECTF_HANDLE | MIXER_OBJECTF_MIXER;

constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x00000003;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x00000002;
constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x00000000;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x00000000;

constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;

struct MIXERCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    CHAR szPname[32];
    DWORD fdwSupport;
    DWORD cDestinations;
};

struct MIXERLINEA {
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    // The caller's value; 32 bits, as the record's size has it.
    DWORD dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[16];
    CHAR szName[64];
    struct {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        UINT vDriverVersion;
        CHAR szPname[32];
    } Target;
};

struct MIXERCONTROLA {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[16];
    CHAR szName[64];
    // dwMinimum, dwMaximum, then reserved words.
    DWORD Bounds[6];
    // cSteps, then reserved words.
    DWORD Metrics[6];
};

struct MIXERLINECONTROLSA {
    DWORD cbStruct;
    DWORD dwLineID;
    // The control type asked for with MIXER_GETLINECONTROLSF_ONEBYTYPE.
    DWORD dwControlType;
    DWORD cControls;
    DWORD cbmxctrl;
    MIXERCONTROLA* pamxctrl;
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    DWORD cMultipleItems;
    DWORD cbDetails;
    void* paDetails;
};

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue;
};

// The record sizes the mixer's callers pass.
constexpr UINT MixerCapsSize = 48;
constexpr DWORD MixerLineSize = 168;
constexpr DWORD MixerControlSize = 148;
static_assert(sizeof(MIXERCAPSA) == MixerCapsSize);
static_assert(sizeof(MIXERLINEA) == MixerLineSize);
static_assert(sizeof(MIXERCONTROLA) == MixerControlSize);

UINT mixerGetNumDevs();
// Flags must be 0 (no callback); every open handle is its own until mixerClose.
MMRESULT mixerOpen(HMIXER* mixer, UINT device, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT mixerClose(HMIXER mixer);
// device: an index, or with a handle from mixerOpen its device.
MMRESULT mixerGetDevCapsA(UINT_PTR device, MIXERCAPSA* caps, UINT size);
// By component type only; MIXERR_INVALLINE for a line the device has not.
MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, MIXERLINEA* line, DWORD flags);
// One control by type only; MIXERR_INVALCONTROL for a type the line has not.
MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, MIXERLINECONTROLSA* controls, DWORD flags);
// One unsigned value, read from or written to every channel alike; a value above 65535
// writes 65535.
MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags);
MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags);
