// Position notifications of secondary buffers over the stepped output: each event is set as
// the play cursor reaches its offset, pass after pass of a looping buffer, and the stop
// events when the buffer stops or a one-shot play reaches its end.

#include "DirectSoundTestDevice.h"

#include "platform/win32/Events.h"
#include "platform/win32/Sync.h"

#include <array>

namespace {

class NotifyTest : public DirectSoundTestDevice {
protected:
    void SetUp() override
    {
        DirectSoundTestDevice::SetUp();
        for (HANDLE& event : m_events) {
            event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
            ASSERT_NE(event, nullptr);
        }
        // 1,000 frames of mono 16-bit at the output's rate: a frame of output moves one frame.
        m_buffer = MakeBuffer16(std::vector<std::int16_t>(1000, 100), 1, OutputRate, DSBCAPS_CTRLPOSITIONNOTIFY);
        ASSERT_TRUE(m_buffer);
        ASSERT_EQ(m_buffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(m_notify.Out())), DS_OK);
    }
    void TearDown() override
    {
        m_notify.Reset();
        m_buffer.Reset();
        for (HANDLE event : m_events)
            CloseHandle(event);
        DirectSoundTestDevice::TearDown();
    }

    // Which events were set since the last look, as a bit mask.
    unsigned Fired()
    {
        unsigned mask = 0;
        for (std::size_t i = 0; i < m_events.size(); ++i)
            if (WaitForSingleObject(m_events[i], 0) == WAIT_OBJECT_0)
                mask |= 1u << i;
        return mask;
    }

    std::array<HANDLE, 4> m_events{};
    ComPtr<IDirectSoundBuffer> m_buffer;
    ComPtr<IDirectSoundNotify> m_notify;
};

} // namespace

TEST_F(NotifyTest, EventsFollowTheCursorPassAfterPass)
{
    const DSBPOSITIONNOTIFY positions[] = {
        {200, m_events[0]}, {1000, m_events[1]}, {1998, m_events[2]}, {DSBPN_OFFSETSTOP, m_events[3]}};
    ASSERT_EQ(m_notify->SetNotificationPositions(4, positions), DS_OK);
    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    struct Case {
        std::size_t frames;
        unsigned fired;
    };
    // Cursor at 150, 550, 1,050 (the wrap: 50), 1,099 (99), 1,100 (100), 3,150 (two passes on).
    for (const Case& step :
         {Case{150, 0b001}, Case{400, 0b010}, Case{500, 0b100}, Case{49, 0b000}, Case{1, 0b001}, Case{2050, 0b111}}) {
        Step(step.frames);
        ASSERT_EQ(Fired(), step.fired) << step.frames;
    }
    ASSERT_EQ(m_buffer->Stop(), DS_OK);
    EXPECT_EQ(Fired(), 0b1000u);
    // A stopped buffer fires nothing more, not even its stop again.
    Step(1000);
    ASSERT_EQ(m_buffer->Stop(), DS_OK);
    EXPECT_EQ(Fired(), 0u);
}

TEST_F(NotifyTest, AOneShotPlayEndsWithItsStopEvent)
{
    const DSBPOSITIONNOTIFY positions[] = {{1998, m_events[0]}, {DSBPN_OFFSETSTOP, m_events[1]}};
    ASSERT_EQ(m_notify->SetNotificationPositions(2, positions), DS_OK);
    ASSERT_EQ(m_buffer->Play(0, 0, 0), DS_OK);
    Step(990);
    EXPECT_EQ(Fired(), 0u);
    Step(100);
    EXPECT_EQ(Fired(), 0b11u);
    EXPECT_EQ(Status(m_buffer.Get()), 0u);
    // Replaced by none.
    ASSERT_EQ(m_notify->SetNotificationPositions(0, nullptr), DS_OK);
    ASSERT_EQ(m_buffer->Play(0, 0, 0), DS_OK);
    Step(1100);
    EXPECT_EQ(Fired(), 0u);
}

TEST_F(NotifyTest, PositionsAreRefusedWhilePlayingOrOutsideTheBuffer)
{
    const DSBPOSITIONNOTIFY good[] = {{0, m_events[0]}};
    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(m_notify->SetNotificationPositions(1, good), DSERR_INVALIDCALL);
    ASSERT_EQ(m_buffer->Stop(), DS_OK);
    const DSBPOSITIONNOTIFY outside[] = {{2000, m_events[0]}};
    const DSBPOSITIONNOTIFY noEvent[] = {{0, nullptr}};
    EXPECT_EQ(m_notify->SetNotificationPositions(1, outside), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_notify->SetNotificationPositions(1, noEvent), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_notify->SetNotificationPositions(1, nullptr), DSERR_INVALIDPARAM);
    // A buffer made without the control hands out no notify interface.
    ComPtr<IDirectSoundBuffer> plain = MakeBuffer16(std::vector<std::int16_t>(100, 0), 1, OutputRate);
    ComPtr<IDirectSoundNotify> none;
    EXPECT_EQ(plain->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(none.Out())), DSERR_NOINTERFACE);
    EXPECT_EQ(none.Get(), nullptr);
}
