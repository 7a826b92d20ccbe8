// Events, semaphores and threads, waited on through one WaitForSingleObject.

#include "platform/win32/Sync.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// Each pass makes its event, waits on it twice, then sets and resets it by hand, so both the
// starting state and the later calls are checked for all four pairings of reset kind and initial
// state.
TEST(Win32SyncTest, EventsKeepOrClearTheirStateAsTheirResetSays)
{
    struct Case {
        BOOL manualReset;
        BOOL initial;
        DWORD first;
        DWORD second;
    };
    // Only the auto-reset event that starts set differs between its two waits: the first succeeds
    // and clears it, so the second times out. A manual-reset event keeps its state through any
    // number of waits.
    const Case cases[] = {
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manualReset << " initial " << c.initial);
        // The same name is used in every pass, so the handle has to be closed at the end of each.
        // In Windows, creating a name that still exists opens the old event and ignores the state
        // asked for.
        HANDLE event = CreateEventA(nullptr, c.manualReset, c.initial, "hRun");
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
        EXPECT_TRUE(SetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        // For an auto-reset event the wait above has already cleared it, so this also checks that
        // resetting an unset event succeeds.
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 1), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
    }
}

TEST(Win32SyncTest, SemaphoreCountsItsReleasesUpToItsMaximum)
{
    // An initial count above the maximum and a negative one are both refused with a null handle.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, nullptr), nullptr);
    EXPECT_EQ(CreateSemaphoreA(nullptr, -1, 2, nullptr), nullptr);
    HANDLE semaphore = CreateSemaphoreA(nullptr, 1, 3, nullptr);
    ASSERT_NE(semaphore, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    // The one successful wait took the count from 1 to 0, so a release of 3 reaches the maximum
    // exactly and reports 0 as the count before it.
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
    EXPECT_EQ(previous, 0);
    // 3 + 1 would pass the maximum, so nothing is added and the previous count is not written: it
    // still reads 0 and not 3. The three waits that succeed below and the fourth that times out
    // confirm the count.
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
    EXPECT_EQ(previous, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 1), WAIT_TIMEOUT);
    // Not an event: the event calls refuse it.
    EXPECT_FALSE(SetEvent(semaphore));
    EXPECT_TRUE(CloseHandle(semaphore));
}

TEST(Win32SyncTest, ThreadHandleIsSignalledWithItsExitCodeWhenTheThreadEnds)
{
    // The thread blocks on this event until the test sets it, so the checks for a running thread
    // cannot race with its end.
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    auto body = [](void* event) -> unsigned {
        WaitForSingleObject(event, INFINITE);
        return 42;
    };
    auto thread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, body, go, 0, nullptr));
    ASSERT_NE(thread, nullptr);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(thread, 1), WAIT_TIMEOUT);
    SetEvent(go);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // An ended thread stays signalled.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(thread));
    EXPECT_TRUE(CloseHandle(go));
}

TEST(Win32SyncTest, ThreadOfBeginThreadRunsOnAndClosesItself)
{
    // Static, so that the body can reach it without a capture; only a lambda without captures
    // converts to the plain function pointer that _beginthread takes.
    static std::atomic<int> ran{0};
    HANDLE ended = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    auto body = [](void* event) {
        ran = 1;
        SetEvent(event);
    };
    // The returned value is only compared with the failure value and never waited on or closed,
    // because such a thread closes its own handle when it ends. The event tells the test that the
    // body has run.
    EXPECT_NE(_beginthread(body, 0, ended), static_cast<std::uintptr_t>(-1));
    EXPECT_EQ(WaitForSingleObject(ended, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(ran.load(), 1);
    // A null start routine is reported as -1, the failure value of this call, where _beginthreadex
    // uses 0.
    EXPECT_EQ(_beginthread(nullptr, 0, nullptr), static_cast<std::uintptr_t>(-1));
    EXPECT_TRUE(CloseHandle(ended));
}

} // namespace
