/*
 * Checks the sound library itself: the device list, opening and closing a device, the settings,
 * the error record and the texts made from it. Tests that need a device call Open and then
 * OpenDevice, because the record handed to the second comes from the list built by the first. The
 * output layer is put in stepped mode, and its static switches make a device or the listener fail
 * on request. Those switches outlive a test, so the fixture sets them back after closing the
 * library.
 */
#include "sound/SoundLibrary.h"

#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Version.h"
#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// m_core is declared before m_library, so it is built earlier and destroyed later than the library
// whose message boxes it records.
class SoundLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { DSoundOutput::SetMode(DSoundOutput::Mode::Stepped); }

    void TearDown() override
    {
        // The library is closed while the output is still stepped; the mode changes back after
        // that.
        m_library.Close();
        DSoundOutput::SetMode(DSoundOutput::Mode::Device);
        DSoundOutput::SetDeviceUsable(0, true);
        DSoundOutput::SetDeviceUsable(1, true);
        DSoundOutput::SetListenerAvailable(true);
        SetDirectSoundFileVersion(DirectSoundFileVersion);
    }

    // Opens the library and its first device in the game's mode.
    void OpenGameDevice(DWORD flags = 0x4000C1)
    {
        // A failed ASSERT here leaves this helper but not the test that called it, so the caller
        // goes on to its next line.
        ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
        ASSERT_TRUE(m_library.OpenDevice(nullptr, m_library.GetDevice(0), flags)) << m_library.GetErrorText();
    }

    void ExpectError(int code, DWORD detail)
    {
        // Code and detail are compared together, since the same code is used for several refusals
        // that differ in the detail alone.
        EXPECT_EQ(m_library.GetLastError(), code);
        EXPECT_EQ(m_library.GetErrorDetail(), detail);
    }

    // Whether a DirectSound object of the layer is alive: the stepped output runs only then.
    static bool DirectSoundAlive()
    {
        // One stereo frame is two samples. The frame's content is ignored; what counts is whether
        // Step returned true.
        std::int16_t frame[2];
        return DSoundOutput::Step(frame, 1);
    }

    CoreLinkDouble m_core;
    CSoundLibrary m_library;
};

// Reads the library before any Open: the settings already have their values, while what Open
// creates is still null, zero or -1.
TEST_F(SoundLibraryTest, ConstructionGivesTheDefaults)
{
    EXPECT_EQ(m_library.GetVersionText(), nullptr);
    EXPECT_EQ(m_library.GetDeviceCount(), 0);
    EXPECT_EQ(m_library.GetDevice(0), nullptr);
    EXPECT_FALSE(m_library.IsDeviceOpen());
    EXPECT_EQ(m_library.GetFlags(), CSoundLibrary::Mode2D);
    EXPECT_EQ(m_library.GetCoordinateMode(), 1);
    EXPECT_EQ(m_library.GetNotifyPeriod(), 5u);
    EXPECT_EQ(m_library.GetAttenuationScale(), 100);
    // The getter returns a pointer into the library, through which the limit is also written. The
    // default is 0x200000 bytes, 2 MiB.
    EXPECT_EQ(*m_library.GetBufferMemoryLimit(), 0x200000u);
    EXPECT_EQ(m_library.GetStreamChunkCount(), 32u);
    EXPECT_EQ(m_library.GetStreamChunkSize(), 8192u);
    EXPECT_EQ(m_library.GetLastPlayedIndex(), -1);
    EXPECT_EQ(m_library.GetInstanceCount(), 0);
    EXPECT_EQ(m_library.GetDirectSoundVersion(), nullptr);
    EXPECT_EQ(m_library.GetArchiveLock(), nullptr);
    const SoundListenerRecord& listener = m_library.GetListenerRecord();
    EXPECT_EQ(listener.tag, 88u);
    EXPECT_EQ(listener.listener, nullptr);
    // 64 is the size of DS3DLISTENER: 4 bytes for dwSize, 48 for four vectors, 12 for three
    // factors and 4 for the mode. DirectSound rejects the structure when dwSize is wrong.
    EXPECT_EQ(listener.parameters.dwSize, 64u);
    // The listener looks along +z with its head towards +y, the DirectSound default.
    EXPECT_EQ(listener.parameters.vOrientFront.z, 1.0f);
    EXPECT_EQ(listener.parameters.vOrientTop.y, 1.0f);
    EXPECT_EQ(listener.reverb.environment, 2u);
    EXPECT_FLOAT_EQ(listener.reverb.volume, 0.417f);
}

TEST_F(SoundLibraryTest, OpenWarnsOfAnotherHeaderVersionAndGoesOn)
{
    // 110007 is one below the library's own 110008. The difference costs a message box but not the
    // open, and the last error stays 0.
    ASSERT_TRUE(m_library.Open(110007, 0));
    ASSERT_EQ(m_core.messageBoxes.size(), 1u);
    EXPECT_EQ(m_core.messageBoxes[0].first, "ZUZURIZ.H reports to be at version 110008\nand LIBRARY indicates version "
                                            "110007.\nCheck out for updated library\nat technical direction offices.");
    EXPECT_EQ(m_core.messageBoxes[0].second, "WARNING...");
    EXPECT_EQ(m_library.GetLastError(), 0);
    EXPECT_STREQ(m_library.GetVersionText(), "Vask Sound Library Version 11.00.08");

    // The primary driver without a GUID, then the card.
    ASSERT_EQ(m_library.GetDeviceCount(), 2);
    EXPECT_EQ(m_library.GetDevice(0)->guid, nullptr);
    EXPECT_EQ(m_library.GetDevice(0)->description, "Primary Sound Driver");
    ASSERT_NE(m_library.GetDevice(1)->guid, nullptr);
    ASSERT_NE(m_library.GetDevice(1)->caps, nullptr);
    // 96 is the size of DSCAPS, 24 fields of 4 bytes.
    EXPECT_EQ(m_library.GetDevice(1)->caps->dwSize, 96u);
    EXPECT_EQ(m_library.GetDevice(1)->speakerConfig, DSSPEAKER_STEREO);
    // With two devices, 0 and 1 are valid; the first index past the end and a negative one both
    // give null.
    EXPECT_EQ(m_library.GetDevice(2), nullptr);
    EXPECT_EQ(m_library.GetDevice(-1), nullptr);
    EXPECT_NE(m_library.GetArchiveLock(), nullptr);
    EXPECT_NE(m_library.GetNotifyLock(), nullptr);
    EXPECT_FALSE(DirectSoundAlive()) << "the objects made to examine devices are released";

    // The double keeps its boxes from the first Open, so the count staying at 1 shows that no new
    // one came.
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    EXPECT_EQ(m_core.messageBoxes.size(), 1u) << "no box for the library's own version";
}

TEST_F(SoundLibraryTest, ASecondOpenReplacesTheDevicesAndKeepsTheLocks)
{
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    CRITICAL_SECTION* archive = m_library.GetArchiveLock();
    CRITICAL_SECTION* notify = m_library.GetNotifyLock();
    // The lock is held across the second Open. Were Open to set the section up again, this
    // thread's ownership would be lost and the Leave below would act on a fresh section.
    EnterCriticalSection(notify);
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    LeaveCriticalSection(notify);
    EXPECT_EQ(m_library.GetDeviceCount(), 2);
    EXPECT_EQ(m_library.GetArchiveLock(), archive);
    EXPECT_EQ(m_library.GetNotifyLock(), notify);

    // Close ends what the second Open kept: the locks go together with the device list.
    m_library.Close();
    EXPECT_EQ(m_library.GetDeviceCount(), 0);
    EXPECT_EQ(m_library.GetArchiveLock(), nullptr);
    EXPECT_EQ(m_library.GetNotifyLock(), nullptr);
}

// Makes the primary driver, the card, or both fail during Open. Open still succeeds; the failing
// device is logged and left out of the list.
TEST_F(SoundLibraryTest, ADeviceThatCannotBeCreatedIsLoggedAndDropped)
{
    struct Case {
        bool primaryUsable;
        bool cardUsable;
        int count;
        const char* first;
        const char* skipped;
    };
    // The number in a skip line is the position in the list at that moment. When both fail, the
    // primary has already been dropped, so the card is reported as device 0 and not 1.
    const Case cases[] = {
        {false, true, 1, "Fendral Software Mixer",
         "Skipping device 0 : Primary Sound Driver. Can't initializing it...\n"},
        {true, false, 1, "Primary Sound Driver",
         "Skipping device 1 : Fendral Software Mixer. Can't initializing it...\n"},
        {false, false, 0, nullptr, "Skipping device 0 : Fendral Software Mixer. Can't initializing it...\n"},
    };
    // The same library is opened again for each row without a Close between, as Open replaces the
    // previous list.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.primaryUsable << c.cardUsable);
        DSoundOutput::SetDeviceUsable(0, c.primaryUsable);
        DSoundOutput::SetDeviceUsable(1, c.cardUsable);
        m_library.SetTrace(true);
        // The trace goes to stderr, so the capture has to begin before Open and end before the
        // checks print anything.
        CaptureStderr();
        ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
        std::string log = GetCapturedStderr();
        m_library.SetTrace(false);
        // The found line is written before the device is tried, so it also appears in the rows
        // where the primary driver is dropped. Its null GUID prints as 0.
        EXPECT_NE(log.find("Found device Primary Sound Driver, driver , lpguid 0\n"), std::string::npos) << log;
        EXPECT_NE(log.find(c.skipped), std::string::npos) << log;
        ASSERT_EQ(m_library.GetDeviceCount(), c.count);
        // With no device left GetDevice(0) is null and must not be followed.
        if (c.first) {
            EXPECT_EQ(m_library.GetDevice(0)->description, c.first);
        }
    }
}

TEST_F(SoundLibraryTest, TheDirectSoundCheckReadsTheVersionResource)
{
    struct Case {
        const char* version; // null: no version resource
        bool opens;
        int code;
        DWORD detail;
        int major;
        int minor;
    };
    const Case cases[] = {
        {DirectSoundFileVersion, true, 0, 0, 5, 4}, {"4.5", true, 0, 0, 4, 5},    {"4.4.0.1", false, -1410, 4, 4, 4},
        {"3.9.9.9", false, -1410, 0, 3, 9},         {"4", false, -1440, 1, 4, 0}, {"", false, -1440, 0, 0, 0},
        {nullptr, false, -1430, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "none");
        SetDirectSoundFileVersion(c.version);
        // This test passes 1 as the second argument, where the other tests of this fixture pass 0.
        EXPECT_EQ(m_library.Open(CSoundLibrary::LibraryVersion, 1), c.opens);
        ExpectError(c.code, c.detail);
        // Without a version resource there is no text or number to compare, just the error.
        if (!c.version)
            continue;
        EXPECT_STREQ(m_library.GetDirectSoundVersionText(), c.version);
        ASSERT_NE(m_library.GetDirectSoundVersion(), nullptr);
        // The major number comes first, the minor second. A number missing from the text reads as
        // 0, so "4" gives 4 and 0.
        EXPECT_EQ(m_library.GetDirectSoundVersion()[0], c.major);
        EXPECT_EQ(m_library.GetDirectSoundVersion()[1], c.minor);
    }
}

// Runs one library through open, refused second open and close for three flag sets, so each round
// also shows that the one before left nothing behind.
TEST_F(SoundLibraryTest, OpenDeviceOpensThePrimaryBufferAndTheListener)
{
    struct Case {
        DWORD flags;
        bool listener;
        bool softwareBuffers;
    };
    // Bit 0 gives a device with a listener and bit 1 one without. The first two rows differ by
    // 0x200000, the bit that turns software buffers on.
    const Case cases[] = {{0x4000C1, true, false}, {0x6000C1, true, true}, {0xC2, false, false}};
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags);
        // An invented handle; it just has to be one that can be recognised when read back.
        HWND window = reinterpret_cast<HWND>(0x1234);
        ASSERT_TRUE(m_library.OpenDevice(window, m_library.GetDevice(0), c.flags)) << m_library.GetErrorText();
        EXPECT_TRUE(m_library.IsDeviceOpen());
        EXPECT_EQ(m_library.GetWindow(), window);
        EXPECT_EQ(m_library.GetFlags(), c.flags);
        EXPECT_EQ(m_library.UsesSoftwareBuffers(), c.softwareBuffers);
        EXPECT_EQ(m_library.GetListener() != nullptr, c.listener);
        ASSERT_NE(m_library.GetPrimaryBuffer(), nullptr);
        WAVEFORMATEX format{};
        ASSERT_EQ(m_library.GetPrimaryBuffer()->GetFormat(&format, sizeof format, nullptr), DS_OK);
        EXPECT_EQ(format.nSamplesPerSec, 22050u);
        EXPECT_EQ(format.wBitsPerSample, 16);
        EXPECT_EQ(format.nChannels, 2);
        // 22050 frames of 2 channels at 2 bytes each make 88200 bytes a second.
        EXPECT_EQ(format.nAvgBytesPerSec, 88200u);
        DWORD status = 0;
        ASSERT_EQ(m_library.GetPrimaryBuffer()->GetStatus(&status), DS_OK);
        // The primary buffer is kept running in a loop from the moment the device opens, before
        // any sound is played.
        EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
        if (c.listener) {
            // The commit gave the listener the library's parameters.
            DS3DLISTENER parameters{};
            // GetAllParameters needs dwSize from the caller. The other fields start at zero, so a
            // front z of 1 can only come from the listener.
            parameters.dwSize = sizeof parameters;
            ASSERT_EQ(m_library.GetListener()->GetAllParameters(&parameters), DS_OK);
            EXPECT_EQ(parameters.vOrientFront.z, 1.0f);
            EXPECT_TRUE(m_library.CommitListener());
        } else {
            // Without a listener, committing is an error with a code of its own, not a silent
            // success.
            EXPECT_FALSE(m_library.CommitListener());
            ExpectError(-1320, 0);
        }

        // A second open is refused with -1010 and must not disturb the device already open.
        EXPECT_FALSE(m_library.OpenDevice(window, m_library.GetDevice(0), c.flags));
        ExpectError(-1010, 0);
        EXPECT_TRUE(m_library.IsDeviceOpen());

        ASSERT_TRUE(m_library.CloseDevice());
        EXPECT_FALSE(m_library.IsDeviceOpen());
        EXPECT_EQ(m_library.GetDirectSound(), nullptr);
        EXPECT_EQ(m_library.GetListener(), nullptr);
        EXPECT_EQ(m_library.GetWindow(), nullptr);
        EXPECT_FALSE(DirectSoundAlive());
    }
    // The loop closed the last device, so one more close has nothing to act on.
    EXPECT_FALSE(m_library.CloseDevice());
    ExpectError(-1020, 0);
}

TEST_F(SoundLibraryTest, OpenDeviceRefusesBadArgumentsAndLeavesNothingOpen)
{
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    SoundDeviceRecord foreign;
    // Library records carry a tag, and OpenDevice looks at it. With the tag at 0 this record is
    // refused like a null pointer.
    foreign.tag = 0;
    struct Case {
        const char* name;
        SoundDeviceRecord* device;
        DWORD flags;
    };
    // Exactly one of the two lowest bits has to be set. 0x3 sets both; 0x4000C0 is the usual flag
    // value with neither, so the other bits do not make up for a missing mode.
    const Case cases[] = {
        {"both modes", m_library.GetDevice(0), 0x3},
        {"no mode", m_library.GetDevice(0), 0x0},
        {"no mode, other bits", m_library.GetDevice(0), 0x4000C0},
        {"no device", nullptr, 0x2},
        {"a foreign record", &foreign, 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(m_library.OpenDevice(nullptr, c.device, c.flags));
        ExpectError(-1360, 0);
        EXPECT_FALSE(m_library.IsDeviceOpen());
        EXPECT_EQ(m_library.GetDirectSound(), nullptr);
        // -1360 has no text of its own and falls back to the general one.
        EXPECT_STREQ(m_library.GetErrorText(), "SoundManager Error -1360\tUndefined error.");
    }
}

TEST_F(SoundLibraryTest, FailuresWhileOpeningADeviceReleaseWhatWasMade)
{
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    // The device is switched off after Open has listed it, so the failure falls in OpenDevice and
    // not in the listing.
    DSoundOutput::SetDeviceUsable(0, false);
    EXPECT_FALSE(m_library.OpenDevice(nullptr, m_library.GetDevice(0), 0x4000C1));
    // The detail holds the HRESULT of the failed DirectSound call, which the text prints in
    // hexadecimal.
    ExpectError(-1030, static_cast<DWORD>(DSERR_NODRIVER));
    EXPECT_STREQ(m_library.GetErrorText(), "SoundManager Error -1030\tcannot create direct sound object (88780078).");
    EXPECT_FALSE(m_library.IsDeviceOpen());
    DSoundOutput::SetDeviceUsable(0, true);

    // A listener the primary buffer does not give is reported as a missing listener.
    DSoundOutput::SetListenerAvailable(false);
    // The listener is asked for once the DirectSound object and the primary buffer exist. Finding
    // both null afterwards shows that a late failure undoes the earlier steps.
    EXPECT_FALSE(m_library.OpenDevice(nullptr, m_library.GetDevice(0), 0x4000C1));
    ExpectError(-1390, static_cast<DWORD>(DSERR_NOINTERFACE));
    EXPECT_STREQ(m_library.GetErrorText(), "SoundManager Error -1390\tNo listener exist.");
    EXPECT_FALSE(m_library.IsDeviceOpen());
    EXPECT_EQ(m_library.GetDirectSound(), nullptr);
    EXPECT_EQ(m_library.GetPrimaryBuffer(), nullptr);
    EXPECT_FALSE(DirectSoundAlive());
    // A 2D device needs no listener.
    EXPECT_TRUE(m_library.OpenDevice(nullptr, m_library.GetDevice(0), 0xC2));
}

// Calls the device operations first with the library open but no device, then with a device open,
// and checks which error each refusal leaves.
TEST_F(SoundLibraryTest, DeviceOperationsNeedADirectSoundObject)
{
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    SoundDeviceRecord* device = m_library.GetDevice(1);
    DWORD speakers = 0;
    EXPECT_FALSE(m_library.GetDeviceCaps(device));
    ExpectError(-1350, 0);
    EXPECT_FALSE(m_library.GetSpeakerConfig(&speakers));
    ExpectError(-1350, 0);
    EXPECT_FALSE(m_library.SetCooperativeLevel(nullptr, DSSCL_PRIORITY));
    ExpectError(-1350, 0);
    EXPECT_FALSE(m_library.SetPrimaryFormat(44100, 16, 2));
    // The primary format needs the primary buffer, and its absence has another code than the
    // missing DirectSound object above.
    ExpectError(-1060, 0);

    ASSERT_TRUE(m_library.OpenDevice(nullptr, device, 0xC2));
    // The stored capabilities are thrown away so that the next call has to fetch them anew.
    device->caps.reset();
    ASSERT_TRUE(m_library.GetDeviceCaps(device));
    ASSERT_NE(device->caps, nullptr);
    EXPECT_EQ(device->caps->dwMaxHwMixingAllBuffers, 0u);
    EXPECT_FALSE(m_library.GetDeviceCaps(nullptr));
    // With -1360 the detail is the position of the bad argument: 1 for a null device here, 2 for
    // the cooperative level below.
    ExpectError(-1360, 1);
    // DirectSound's levels run from 1 to 4, so 0 and 5 are the nearest values outside.
    for (DWORD level : {0u, 5u}) {
        EXPECT_FALSE(m_library.SetCooperativeLevel(nullptr, level));
        ExpectError(-1360, 2);
    }
    // Lowering the level to normal sets up the next line, where DirectSound itself refuses the
    // format.
    EXPECT_TRUE(m_library.SetCooperativeLevel(nullptr, DSSCL_NORMAL));
    EXPECT_FALSE(m_library.SetPrimaryFormat(44100, 16, 2)) << "the primary format needs the priority level";
    ExpectError(-1050, static_cast<DWORD>(DSERR_PRIOLEVELNEEDED));
    ASSERT_TRUE(m_library.SetSpeakerConfig(DSSPEAKER_HEADPHONE));
    ASSERT_TRUE(m_library.GetSpeakerConfig(&speakers));
    EXPECT_EQ(speakers, DSSPEAKER_HEADPHONE);
    EXPECT_FALSE(m_library.SetSpeakerConfig(0));
    // This refusal comes from DirectSound, so the detail is its result code. A null pointer is
    // caught by the library and gives an argument position.
    ExpectError(-1280, static_cast<DWORD>(DSERR_INVALIDPARAM));
    EXPECT_FALSE(m_library.GetSpeakerConfig(nullptr));
    ExpectError(-1360, 1);
    EXPECT_TRUE(m_library.GetSpeakerConfig(&speakers)) << "each operation clears the error first";
    ExpectError(0, 0);
}

TEST_F(SoundLibraryTest, ConfigurationSettersAndReset)
{
    m_library.SetNotifyPeriod(10);
    m_library.SetSwapStereo(true);
    // 0 and 100 bound the scale. 0 is used because it differs from the default of 100; the two
    // refused values must leave it alone.
    EXPECT_TRUE(m_library.SetAttenuationScale(0));
    EXPECT_FALSE(m_library.SetAttenuationScale(101));
    EXPECT_FALSE(m_library.SetAttenuationScale(-1));
    EXPECT_EQ(m_library.GetAttenuationScale(), 0);
    m_library.SetStreamChunks(16, 2760);
    m_library.SetCoordinateSystem(7, nullptr);
    EXPECT_EQ(m_library.GetCoordinateMode(), 7) << "kept as given";
    *m_library.GetBufferMemoryLimit() = 4096;

    OpenGameDevice();
    // OpenDevice's Reset restores the device state but not the scale or the limit.
    EXPECT_EQ(m_library.GetNotifyPeriod(), 5u);
    EXPECT_FALSE(m_library.IsStereoSwapped());
    EXPECT_EQ(m_library.GetStreamChunkCount(), 32u);
    EXPECT_EQ(m_library.GetStreamChunkSize(), 8192u);
    EXPECT_EQ(m_library.GetCoordinateMode(), 1);
    EXPECT_EQ(m_library.GetAttenuationScale(), 0);
    EXPECT_EQ(*m_library.GetBufferMemoryLimit(), 4096u);
}

// Reset is called with the device still open, and must release it before restoring the defaults;
// otherwise the DirectSound object would remain alive with no pointer to it.
TEST_F(SoundLibraryTest, ResetClosesAnOpenDeviceFirst)
{
    OpenGameDevice();
    ASSERT_TRUE(DirectSoundAlive());
    m_library.Reset();
    EXPECT_FALSE(m_library.IsDeviceOpen());
    EXPECT_EQ(m_library.GetDirectSound(), nullptr);
    EXPECT_EQ(m_library.GetListener(), nullptr);
    // The DirectSound object was released: the output is free again.
    EXPECT_FALSE(DirectSoundAlive());
    // Opening again works only if Reset also cleared the open state; otherwise OpenDevice would
    // answer -1010.
    OpenGameDevice();
    EXPECT_TRUE(DirectSoundAlive());
}

TEST_F(SoundLibraryTest, TheLogWritesOnlyWhileTheTraceIsOn)
{
    ASSERT_TRUE(m_library.Open(CSoundLibrary::LibraryVersion, 0));
    CaptureStderr();
    m_library.Log("quiet %d", 1);
    // The library was opened but the trace is off, so neither the formatted line nor anything else
    // may reach stderr.
    EXPECT_EQ(GetCapturedStderr(), "");

    m_library.SetTrace(true);
    CaptureStderr();
    m_library.Log("loud %d", 2);
    // GetVersionText also logs the text it returns, which is why the version is the second line of
    // the capture. Log adds the line ends.
    EXPECT_STREQ(m_library.GetVersionText(), "Vask Sound Library Version 11.00.08");
    ASSERT_TRUE(m_library.OpenDevice(nullptr, m_library.GetDevice(1), 0xC2));
    EXPECT_EQ(GetCapturedStderr(),
              "loud 2\nVask Sound Library Version 11.00.08\nSelected device = Fendral Software Mixer\n");
}

TEST_F(SoundLibraryTest, ErrorTextsFollowTheCodeTable)
{
    struct Case {
        int code;
        DWORD detail;
        const char* text;
    };
    // The code is padded to four characters, so 0 gets three extra spaces and -5 two, while longer
    // codes are printed whole. The detail shows up just where the table's text has a place for it:
    // -1010 drops its 5, -1440 prints its 1.
    const Case cases[] = {
        {-1360, 2, "SoundManager Error -1360\tUndefined error."},
        {-1250, static_cast<DWORD>(DSERR_BUFFERLOST), "SoundManager Error -1250\tset position failed (88780096)."},
        {-1010, 5, "SoundManager Error -1010\tSound Manager already Opened. Can't open twice."},
        {-1090, 0x80004005u, "SoundManager Error -1090\tUndefined error."},
        {-1520, 0, "SoundManager Error -1520\tUndefined error."},
        {-1440, 1, "SoundManager Error -1440\tBad DirectSoundVersion detail (1)."},
        {-1510, 0, "SoundManager Error -1510\tGiven instance is now unavailable (0)."},
        {0, 0, "SoundManager Error    0\tUndefined error."},
        {-5, 0, "SoundManager Error   -5\tUndefined error."},
        {-99999, 0xFFFFFFFFu, "SoundManager Error -99999\tUndefined error."},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CSoundLibrary::FormatErrorText(c.code, c.detail), c.text);
}

TEST_F(SoundLibraryTest, EachThreadFormatsIntoItsOwnText)
{
    // FormatErrorText returns a pointer to text kept for the calling thread. With one text shared
    // by all threads, mine would read as the -1170 message after the join.
    const char* mine = CSoundLibrary::FormatErrorText(-1060, 0);
    std::string theirs;
    // The other thread copies its text into a string, because the thread's own storage ends with
    // it. The join makes the string ready to read.
    std::thread other([&theirs] { theirs = CSoundLibrary::FormatErrorText(-1170, 0x88780096u); });
    other.join();
    EXPECT_STREQ(mine, "SoundManager Error -1060\tSound manager not opened");
    EXPECT_EQ(theirs, "SoundManager Error -1170\tbuffer lost (88780096).");
}

// The result is in hundredths of a decibel, 2000 times the base-10 logarithm of the ratio, with
// -10000 standing for silence.
TEST_F(SoundLibraryTest, ToDecibelsFollowsTheDecibelLaw)
{
    struct Case {
        int min;
        int max;
        int value;
        int decibels;
    };
    // 50 of 100 is a ratio of 0.5 and gives -602.06, cut to -602; 99 gives -8.7, cut to -8. Values
    // outside the range count as the nearest bound, so 150 gives 0 and -5 gives -10000. In the
    // -50..100 rows, 25 also gives -602: it is half of 50, the sum of the two bounds.
    const Case cases[] = {
        {0, 100, 100, 0},     {0, 100, 0, -10000},  {0, 100, 50, -602},     {0, 100, 1, -4000},
        {0, 100, 99, -8},     {0, 100, 150, 0},     {0, 100, -5, -10000},   {0, 200, 100, -602},
        {-50, 100, 0, -3397}, {-50, 100, 25, -602}, {-100, 100, 0, -10000}, {-100, 100, 50, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
        EXPECT_EQ(CSoundLibrary::ToDecibels(c.min, c.max, c.value), c.decibels);
    }
}

} // namespace
