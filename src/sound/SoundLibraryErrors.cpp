/*
 * Turns error codes into readable lines and linear volumes into DirectSound's hundredths of a
 * decibel. The formatter looks a code up in a fixed table, splits the text found at its detail
 * mark and builds the line in a buffer of the calling thread. The volume conversion stands apart:
 * it is arithmetic on its three arguments and touches no library state.
 */
#include "sound/SoundLibrary.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct ErrorText {
    int code;
    const char* text; // "%x" marks where the detail goes
};

// Codes without a text of their own (-1090, -1360, -1520 and any other) read "Undefined error.".
const ErrorText ErrorTexts[] = {
    {-1010, "Sound Manager already Opened. Can't open twice."},
    {-1020, "Sound Manager is not Opened. Can't close."},
    {-1030, "cannot create direct sound object (%x)."},
    {-1040, "cannot set priority level for application and device (%x)."},
    {-1050, "cannot set format for primary buffer (%x)."},
    {-1060, "Sound manager not opened"},
    {-1070, "Primary buffer not allocated"},
    {-1080, "Enumarate device failed (%x)."},
    {-1100, "cant open given sound file."},
    {-1110, "error while reading sound file (%x)."},
    {-1120, "cannot allocate memory for sound (%x)."},
    {-1130, "Really fatal error (%x)."},
    {-1140, "error locking secondary buffer (%x)."},
    {-1150, "error unlocking secondary buffer (%x)."},
    {-1160, "get status failed (%x)."},
    {-1170, "buffer lost (%x)."},
    {-1180, "can't allocate buffer (%x)."},
    {-1190, "can't play sound (%x)."},
    {-1200, "Dialog box failed"},
    {-1210, "stop sound failed (%x)."},
    {-1220, "set volume failed (%x)."},
    {-1230, "set pan failed (%x)."},
    {-1240, "set frequency failed (%x)."},
    {-1250, "set position failed (%x)."},
    {-1260, "set position failed (%x)."},
    {-1270, "directsound object getcaps failed (%x)."},
    {-1280, "getspeaker config failed (%x)."},
    {-1290, "get 3d buffer interface failed (%x)."},
    {-1300, "get property set interface failed (%x)."},
    {-1310, "get property set interface failed (%x)."},
    {-1320, "Sound manager was not opened in 3D mode"},
    {-1330, "get sound notify interface failed (%x)."},
    {-1340, "set notify positions failed (%x)."},
    {-1350, "DirectSound Not initialized."},
    {-1370, "LoadSoundUser user info failed."},
    {-1380, "LoadSoundUser user read failed."},
    {-1390, "No listener exist."},
    {-1400, "Bad system coordinates (%x)."},
    {-1410, "Unsupported DirectSound Version (%x)."},
    {-1420, "Window error (%x)."},
    {-1430, "No DirectSound Installed (%x)."},
    {-1440, "Bad DirectSoundVersion detail (%x)."},
    {-1450, "cannot use percent notification (%x)."},
    {-1460, "cannot create critical section object (%x)."},
    {-1470, "cannot continue the sound (%x)."},
    {-1480, "cannot pause the sound (%x)."},
    {-1490, "cannot get sound buffer format (%x)."},
    {-1500, "cannot get sound buffer caps (%x)."},
    {-1510, "Given instance is now unavailable (%x)."},
};

const char UndefinedError[] = "Undefined error.";

// A linear search that returns the first match. The result is static text and not null, so the
// caller can search it at once.
const char* TextOf(int code)
{
    for (const ErrorText& entry : ErrorTexts)
        if (entry.code == code)
            return entry.text;
    return UndefinedError;
}

} // namespace

// The pointer returned stays good until the same thread formats another error; a caller that keeps
// the text must copy it.
const char* CSoundLibrary::FormatErrorText(int code, DWORD detail)
{
    // One buffer a thread: the notification timer formats errors too.
    thread_local char t_text[256];
    int used = std::snprintf(t_text, sizeof t_text, "SoundManager Error %4d\t", code);
    const char* text = TextOf(code);
    const char* mark = std::strstr(text, "%x");
    if (!mark) {
        std::snprintf(t_text + used, sizeof t_text - used, "%s", text);
        return t_text;
    }
    // The text is not used as a format itself: it is cut at the mark, and mark + 2 skips the "%x".
    // Code -1030 with detail 0x1F ends in "sound object (1f).".
    std::snprintf(t_text + used, sizeof t_text - used, "%.*s%x%s", static_cast<int>(mark - text), text, detail,
                  mark + 2);
    return t_text;
}

// Between the two ends the result is 2000 x log10(value / (min + max)). From 0 to 100, a value of
// 50 gives -602 and 10 gives -2000.
int CSoundLibrary::ToDecibels(int min, int max, int value)
{
    if (value <= min)
        return -10000;
    if (value >= max)
        return 0;
    double range = static_cast<double>(min) + static_cast<double>(max);
    // A range whose ends add up to nothing or less has no logarithm: silence.
    if (range <= 0)
        return -10000;
    // Reached with a negative min, since value is above min by now. Zero has no logarithm and is
    // taken as 1: from -10 to 110 the range is 100 and the result -4000.
    if (value == 0)
        return static_cast<int>(-2000.0 * std::log10(range));
    return static_cast<int>(2000.0 * std::log10(static_cast<double>(value) / range));
}
