#pragma once

// What concerns the whole process rather than one bank of sounds: opening the sound library,
// the ADPCM codec and the first sound device at start-up, closing the device, and the mixer
// volumes of the wave-output, CD and line-input lines.

#include "platform/win32/Types.h"

class CSoundManager {
public:
    // The versions the codec and the library are opened with.
    static constexpr int AdpcmVersion = 182;
    static constexpr int LibraryVersion = 110008;
    // The device's open modes: 3D, notifications on a periodic timer, 3D buffers heard at
    // their maximum distance; the "s" mixing mode makes the secondary buffers in software.
    static constexpr DWORD OpenMode = 0x4000C1;
    static constexpr DWORD SoftwareOpenMode = 0x6000C1;
    // Mixer component types of the three lines.
    static constexpr DWORD WaveLine = 0x1008;
    static constexpr DWORD CDLine = 0x1005;
    static constexpr DWORD LineInLine = 0x1002;

    CSoundManager() = delete;

    // Opens the codec, the library and its first device for the window, with the listener
    // at its neutral pose; false, after its line, when one of them fails. The wave output is
    // silent while the device opens, and the volumes found at the start come back on every
    // path.
    static bool Initialize(HWND window);
    // Closes the device; false, after its line, when the library refuses.
    static bool Close();

    // Each volume 0.0 to 1.0 (clamped); true when a mixer device accepted it.
    static bool SetWaveVolume(float volume) { return SetLineVolume(WaveLine, volume); }
    static bool SetCDVolume(float volume) { return SetLineVolume(CDLine, volume); }
    static bool SetLineInVolume(float volume) { return SetLineVolume(LineInLine, volume); }
    static bool GetWaveVolume(float& volume) { return GetLineVolume(WaveLine, volume); }
    static bool GetCDVolume(float& volume) { return GetLineVolume(CDLine, volume); }
    static bool GetLineInVolume(float& volume) { return GetLineVolume(LineInLine, volume); }

    // The first mixer device whose line of that component type has a volume control takes
    // the value b x 257, b being volume x 255 truncated.
    static bool SetLineVolume(DWORD componentType, float volume);
    // (value >> 8) / 255 of the first device that answers.
    static bool GetLineVolume(DWORD componentType, float& volume);

    // The open mode for a value of the configuration key Mixing.
    static DWORD OpenModeFor(const char* mixing);
};
