// The mixer functions over our own mixer: one device whose wave-output line's volume is the
// master gain, whose CD and line-input volumes are kept apart, and the records checked as
// callers pass them.

#include "platform/dsound/SoundOutput.h"
#include "platform/winmm/Mixer.h"

#include <gtest/gtest.h>

namespace {

// Opens the one device for each test and closes it afterwards. The helpers follow the order a
// caller has to keep: find a line by its type, ask that line for its volume control, then read or
// write the value by the control's id.
class WinmmMixerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mixerOpen(&m_mixer, 0, 0, 0, 0), MMSYSERR_NOERROR); }
    void TearDown() override
    {
        // A test that closes the mixer itself sets the handle to null, so that it is not closed a
        // second time here.
        if (m_mixer) {
            EXPECT_EQ(mixerClose(m_mixer), MMSYSERR_NOERROR);
        }
        // The gain is shared by the process, so full volume is put back even if a test changed it
        // and failed.
        DSoundOutput::SetMasterGain(1.0f);
    }

    // Clears the record and fills in its size before each call, since the size is checked, as the
    // test of bad records shows. On success the line's id and number of controls are in the
    // record.
    MMRESULT Line(DWORD componentType, MIXERLINEA& line)
    {
        line = MIXERLINEA{};
        line.cbStruct = MixerLineSize;
        line.dwComponentType = componentType;
        return mixerGetLineInfoA(m_mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE);
    }

    // Asks for the single volume control of a line. The result is written through pamxctrl into
    // the caller's record, and cbmxctrl gives the size of one such record.
    MMRESULT Control(DWORD lineId, MIXERCONTROLA& control)
    {
        MIXERLINECONTROLSA controls{};
        controls.cbStruct = sizeof controls;
        controls.dwLineID = lineId;
        controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        controls.cControls = 1;
        controls.cbmxctrl = MixerControlSize;
        controls.pamxctrl = &control;
        return mixerGetLineControlsA(m_mixer, &controls, MIXER_GETLINECONTROLSF_ONEBYTYPE);
    }

    // The record only points to the value, so the value must outlive it. In return one record
    // serves both a write and the read after it, with the caller changing or checking the value in
    // between.
    static MIXERCONTROLDETAILS Details(DWORD controlId, MIXERCONTROLDETAILS_UNSIGNED& value)
    {
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof details;
        details.dwControlID = controlId;
        details.cChannels = 1;
        details.cbDetails = sizeof value;
        details.paDetails = &value;
        return details;
    }

    HMIXER m_mixer = nullptr;
};

TEST_F(WinmmMixerTest, WaveVolumeIsTheMasterGain)
{
    EXPECT_EQ(mixerGetNumDevs(), 1u);
    MIXERCAPSA caps{};
    EXPECT_EQ(mixerGetDevCapsA(0, &caps, MixerCapsSize), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.cDestinations, 1u);
    MIXERLINEA line;
    ASSERT_EQ(Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, line), MMSYSERR_NOERROR);
    EXPECT_EQ(line.cControls, 1u);
    MIXERCONTROLA control{};
    ASSERT_EQ(Control(line.dwLineID, control), MMSYSERR_NOERROR);
    EXPECT_EQ(control.dwControlType, MIXERCONTROL_CONTROLTYPE_VOLUME);
    // The upper bound of the volume, which is also the value that stands for a gain of 1.
    EXPECT_EQ(control.Bounds[1], 65535u);

    struct Case {
        DWORD written;
        float gain;
        DWORD read;
    };
    // The gain is the value divided by 65535, so 32639 gives about 0.498. 70000 lies above the
    // range and is cut to 65535, which is then both the gain of 1 and the value read back.
    for (const Case& c :
         {Case{65535, 1.0f, 65535}, Case{32639, 32639.0f / 65535, 32639}, Case{0, 0.0f, 0}, Case{70000, 1.0f, 65535}}) {
        SCOPED_TRACE(c.written);
        MIXERCONTROLDETAILS_UNSIGNED value{c.written};
        MIXERCONTROLDETAILS details = Details(control.dwControlID, value);
        ASSERT_EQ(mixerSetControlDetails(m_mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
        EXPECT_FLOAT_EQ(DSoundOutput::GetMasterGain(), c.gain);
        // Overwrites the value just written, so that a read that fills in nothing is noticed; no
        // row expects 1.
        value.dwValue = 1;
        ASSERT_EQ(mixerGetControlDetailsA(m_mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
        EXPECT_EQ(value.dwValue, c.read);
    }
}

TEST_F(WinmmMixerTest, CdAndLineInputVolumesAreKeptApartFromTheWaveOutput)
{
    // Each line's own control: a value written to one is read back from it alone, and the
    // master gain stays the wave output's.
    DSoundOutput::SetMasterGain(0.5f);
    const DWORD types[] = {MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC, MIXERLINE_COMPONENTTYPE_SRC_LINE};
    DWORD controls[2] = {};
    for (int i = 0; i < 2; ++i) {
        MIXERLINEA line;
        ASSERT_EQ(Line(types[i], line), MMSYSERR_NOERROR);
        EXPECT_EQ(line.dwComponentType, types[i]);
        EXPECT_EQ(line.cControls, 1u);
        MIXERCONTROLA control{};
        ASSERT_EQ(Control(line.dwLineID, control), MMSYSERR_NOERROR);
        EXPECT_EQ(control.Bounds[1], 65535u);
        controls[i] = control.dwControlID;
    }
    // Were the two ids equal, the later checks would work on one control and prove nothing about
    // keeping them apart.
    ASSERT_NE(controls[0], controls[1]);
    const DWORD written[2] = {1234, 70000};
    // Both values are written before either is read. If the lines shared their storage, the second
    // write would show up in the first read.
    for (int i = 0; i < 2; ++i) {
        MIXERCONTROLDETAILS_UNSIGNED value{written[i]};
        MIXERCONTROLDETAILS details = Details(controls[i], value);
        ASSERT_EQ(mixerSetControlDetails(m_mixer, &details, MIXER_SETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
    }
    // 1234 comes back unchanged and 70000 comes back cut to the upper bound, as for the wave
    // output.
    const DWORD read[2] = {1234, 65535};
    for (int i = 0; i < 2; ++i) {
        // A value that neither line holds, so the read has to replace it.
        MIXERCONTROLDETAILS_UNSIGNED value{7};
        MIXERCONTROLDETAILS details = Details(controls[i], value);
        ASSERT_EQ(mixerGetControlDetailsA(m_mixer, &details, MIXER_GETCONTROLDETAILSF_VALUE), MMSYSERR_NOERROR);
        EXPECT_EQ(value.dwValue, read[i]) << i;
    }
    EXPECT_FLOAT_EQ(DSoundOutput::GetMasterGain(), 0.5f);
}

TEST_F(WinmmMixerTest, OtherLinesAndBadRecordsAreRefused)
{
    MIXERLINEA line;
    // The type next to the wave output's belongs to no line of this device.
    EXPECT_EQ(Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT + 1, line), MIXERR_INVALLINE);
    ASSERT_EQ(Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, line), MMSYSERR_NOERROR);
    MIXERLINEA small = line;
    // Starts from a record that was just accepted, so the short size is the only thing wrong with
    // it.
    small.cbStruct = MixerLineSize - 8;
    EXPECT_EQ(mixerGetLineInfoA(m_mixer, &small, MIXER_GETLINEINFOF_COMPONENTTYPE), MMSYSERR_INVALPARAM);
    MIXERCONTROLA control{};
    // An id outside the device's lines is refused when its controls are asked for, too.
    EXPECT_EQ(Control(line.dwLineID + 3, control), MIXERR_INVALLINE);

    MIXERCONTROLDETAILS_UNSIGNED value{};
    MIXERCONTROLDETAILS details = Details(99, value);
    EXPECT_EQ(mixerSetControlDetails(m_mixer, &details, 0), MIXERR_INVALCONTROL);
    // The control exists this time, but two bytes cannot hold the four-byte value, so the size is
    // what is refused.
    details = Details(1, value);
    details.cbDetails = 2;
    EXPECT_EQ(mixerGetControlDetailsA(m_mixer, &details, 0), MMSYSERR_INVALPARAM);

    MIXERCAPSA caps{};
    // There is one device, so 0 is the only valid id and 1 is already out of range.
    EXPECT_EQ(mixerGetDevCapsA(1, &caps, MixerCapsSize), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(mixerGetDevCapsA(0, &caps, MixerCapsSize - 4), MMSYSERR_INVALPARAM);
    HMIXER other = nullptr;
    EXPECT_EQ(mixerOpen(&other, 1, 0, 0, 0), MMSYSERR_BADDEVICEID);
    // A failed open leaves the caller's handle null.
    EXPECT_EQ(other, nullptr);

    // A closed handle is no handle.
    ASSERT_EQ(mixerClose(m_mixer), MMSYSERR_NOERROR);
    EXPECT_EQ(Line(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, line), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mixerClose(m_mixer), MMSYSERR_INVALHANDLE);
    // Tells TearDown that there is nothing left to close.
    m_mixer = nullptr;
}

} // namespace
