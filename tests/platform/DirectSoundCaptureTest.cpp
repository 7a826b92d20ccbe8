// DirectSound capture over SDL's recording device (the dummy driver's, which records silence
// in real time): buffers fill on SDL's thread, a looping capture wraps and a one-shot one stops
// at its end; a machine without a recording device has no capture driver.

#include "platform/dsound/DirectSoundCapture.h"
#include "platform/dsound/SoundOutput.h"
#include "platform/win32/Time.h"
#include "support/ComPtr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace {

// Long enough for any machine, never reached when capture works.
constexpr auto Patience = std::chrono::seconds(20);

// Derives the two dependent fields from the other three: 2 channels of 16 bits give a 4-byte
// block, and 22050 of those a second give 88200 bytes. The division drops fractions, so 12-bit
// mono comes out with a block of 1 byte.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Polls until done answers true; false when patience runs out.
bool WaitFor(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + Patience;
    while (!done()) {
        // The deadline is looked at only after done has answered false, so a condition that
        // already holds passes however late it is asked.
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each test runs with a capture object of its own, made before the body. The usable switch is
// static and outlasts the test, so it is put back afterwards, even when an ASSERT cuts the body
// short.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DirectSoundCaptureCreate(nullptr, m_capture.Out(), nullptr), DS_OK); }
    void TearDown() override { DSoundOutput::SetCaptureUsable(true); }

    // The description points at the by-value format, which lives until the call returns. A failed
    // creation is only an EXPECT here and hands back an empty pointer, so a caller has to check it
    // before use.
    ComPtr<IDirectSoundCaptureBuffer> MakeBuffer(WAVEFORMATEX format, DWORD bytes)
    {
        DSCBUFFERDESC desc{DSCBUFFERDESC1_RecordSize, 0, bytes, 0, &format};
        ComPtr<IDirectSoundCaptureBuffer> buffer;
        EXPECT_EQ(m_capture->CreateCaptureBuffer(&desc, buffer.Out(), nullptr), DS_OK);
        return buffer;
    }

    static DWORD Status(IDirectSoundCaptureBuffer* buffer)
    {
        DWORD status = 0;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        return status;
    }

    // Expects the capture and read cursors to be equal, which lets one byte offset stand for both.
    static DWORD Cursor(IDirectSoundCaptureBuffer* buffer)
    {
        DWORD capture = 0;
        DWORD read = 0;
        EXPECT_EQ(buffer->GetCurrentPosition(&capture, &read), DS_OK);
        EXPECT_EQ(capture, read);
        return capture;
    }

    ComPtr<IDirectSoundCapture> m_capture;
};

} // namespace

TEST_F(CaptureTest, ALoopingCaptureWrapsAndAOneShotStopsAtItsEnd)
{
    DSCCAPS caps{sizeof(DSCCAPS), 0, 0, 0};
    ASSERT_EQ(m_capture->GetCaps(&caps), DS_OK);
    EXPECT_EQ(caps.dwChannels, 2u);
    // A tenth of a second of 16-bit stereo.
    ComPtr<IDirectSoundCaptureBuffer> buffer = MakeBuffer(Pcm(2, 22050, 16), 8820);
    ASSERT_TRUE(buffer);
    EXPECT_EQ(Status(buffer.Get()), 0u);
    EXPECT_EQ(Cursor(buffer.Get()), 0u);
    ASSERT_EQ(buffer->Start(DSCBSTART_LOOPING), DS_OK);
    EXPECT_EQ(Status(buffer.Get()), DSCBSTATUS_CAPTURING | DSCBSTATUS_LOOPING);
    // Past the middle, then round again to the start: the cursor wraps and capture goes on.
    ASSERT_TRUE(WaitFor([&] { return Cursor(buffer.Get()) > 4410; }));
    // The first wait saw the cursor beyond 4410, so a smaller value can only come from having gone
    // round. Each half lasts about 50 ms against a poll every 2 ms, so neither is easily missed.
    ASSERT_TRUE(WaitFor([&] { return Cursor(buffer.Get()) < 4410; }));
    EXPECT_EQ(Status(buffer.Get()), DSCBSTATUS_CAPTURING | DSCBSTATUS_LOOPING);
    // The cursor moves by whole frames, 4 bytes each for 16-bit stereo.
    EXPECT_EQ(Cursor(buffer.Get()) % 4, 0u);
    ASSERT_EQ(buffer->Stop(), DS_OK);
    EXPECT_EQ(Status(buffer.Get()), 0u);
    // Recorded silence, read across the end in two regions.
    LPVOID first = nullptr;
    LPVOID second = nullptr;
    DWORD firstBytes = 0;
    DWORD secondBytes = 0;
    // 8000 + 1640 is 9640, which is 820 past the 8820-byte end: 820 bytes come from the tail and
    // the other 820 from the start.
    ASSERT_EQ(buffer->Lock(8000, 1640, &first, &firstBytes, &second, &secondBytes, 0), DS_OK);
    EXPECT_EQ(firstBytes, 820u);
    EXPECT_EQ(secondBytes, 820u);
    LPVOID again = nullptr;
    DWORD againBytes = 0;
    // A second lock is refused while the first is still held, even for bytes outside it.
    EXPECT_EQ(buffer->Lock(0, 4, &again, &againBytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    // Each 820-byte region holds 410 samples of 16 bits.
    for (const auto* region : {static_cast<const std::int16_t*>(first), static_cast<const std::int16_t*>(second)})
        for (int i = 0; i < 410; ++i)
            ASSERT_EQ(region[i], 0) << i;
    ASSERT_EQ(buffer->Unlock(first, firstBytes, second, secondBytes), DS_OK);
    // Started without looping it fills up once and stops there.
    ASSERT_EQ(buffer->Start(0), DS_OK);
    EXPECT_EQ(Status(buffer.Get()), DSCBSTATUS_CAPTURING);
    // Nobody calls Stop here; the status falls to zero by itself once the end is reached.
    ASSERT_TRUE(WaitFor([&] { return Status(buffer.Get()) == 0; }));
    WAVEFORMATEX format{};
    DWORD written = 0;
    ASSERT_EQ(buffer->GetFormat(&format, sizeof format, &written), DS_OK);
    EXPECT_EQ(format.nSamplesPerSec, 22050u);
    EXPECT_EQ(format.nChannels, 2);
}

// Apart from the first two, the cases pair a known record size with one bad property of the format
// or length.
TEST_F(CaptureTest, DescriptionsTheDeviceCannotTakeAreRefused)
{
    const WAVEFORMATEX good = Pcm(1, 11025, 8);
    WAVEFORMATEX notPcm = good;
    notPcm.wFormatTag = 2;
    const WAVEFORMATEX threeChannels = Pcm(3, 11025, 16);
    const WAVEFORMATEX twelveBits = Pcm(1, 11025, 12);
    struct Case {
        DWORD size;
        const WAVEFORMATEX* format;
        DWORD bytes;
        HRESULT result;
    };
    // Its frames are 4 bytes, so the 102 bytes asked for below end in half a frame and are
    // refused, though the format itself is fine.
    const WAVEFORMATEX stereo = Pcm(2, 11025, 16);
    for (const Case& c :
         {Case{16, &good, 100, DSERR_INVALIDPARAM}, Case{DSCBUFFERDESC1_RecordSize, nullptr, 100, DSERR_INVALIDPARAM},
          Case{DSCBUFFERDESC1_RecordSize, &notPcm, 100, DSERR_BADFORMAT},
          Case{DSCBUFFERDESC_RecordSize, &threeChannels, 600, DSERR_BADFORMAT},
          Case{DSCBUFFERDESC1_RecordSize, &twelveBits, 100, DSERR_BADFORMAT},
          Case{DSCBUFFERDESC1_RecordSize, &good, 0, DSERR_INVALIDPARAM},
          Case{DSCBUFFERDESC1_RecordSize, &stereo, 102, DSERR_INVALIDPARAM}}) {
        DSCBUFFERDESC desc{c.size, 0, c.bytes, 0, const_cast<WAVEFORMATEX*>(c.format)};
        // Starts as a non-null dummy, so the null check below proves that a refused call clears
        // the caller's pointer.
        IDirectSoundCaptureBuffer* buffer = reinterpret_cast<IDirectSoundCaptureBuffer*>(1);
        EXPECT_EQ(m_capture->CreateCaptureBuffer(&desc, &buffer, nullptr), c.result) << c.size << ", " << c.bytes;
        EXPECT_EQ(buffer, nullptr);
    }
    EXPECT_EQ(m_capture->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
}

TEST_F(CaptureTest, AMachineWithoutARecordingDeviceHasNoCaptureDriver)
{
    int listed = 0;
    // Captures nothing, so it converts to the plain callback pointer; the count travels through
    // the context, and TRUE asks for the next entry.
    auto count = [](GUID*, LPCSTR, LPCSTR, LPVOID context) -> BOOL {
        ++*static_cast<int*>(context);
        return TRUE;
    };
    ASSERT_EQ(DirectSoundCaptureEnumerateA(count, &listed), DS_OK);
    EXPECT_EQ(listed, 2);
    DSoundOutput::SetCaptureUsable(false);
    listed = 0;
    ASSERT_EQ(DirectSoundCaptureEnumerateA(count, &listed), DS_OK);
    EXPECT_EQ(listed, 0);
    IDirectSoundCapture* capture = nullptr;
    EXPECT_EQ(DirectSoundCaptureCreate(nullptr, &capture, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(capture, nullptr);
    // An object made before goes on working.
    DSCCAPS caps{sizeof(DSCCAPS), 0, 0, 0};
    EXPECT_EQ(m_capture->GetCaps(&caps), DS_OK);
    DSoundOutput::SetCaptureUsable(true);
    // A made-up identifier: with capture usable again, the refusal comes from the unknown device
    // alone.
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(DirectSoundCaptureCreate(&other, &capture, nullptr), DSERR_NODRIVER);
}
