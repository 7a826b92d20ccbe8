/*
 * Runs the program's own versions of basic Win32 calls on Linux and compares them with known
 * sequences, the system's own answers or a clock the test controls. Where a result must belong to
 * one thread, a second std::thread makes the same call and is joined before its result is read, so
 * plain locals need no lock. The path read from /proc/self/exe is the independent reference for
 * both the module name and the command line. The clock test replaces process-wide time settings
 * and clears them before it ends.
 */
#include "platform/win32/Kernel32.h"
#include "platform/win32/Ole32.h"
#include "platform/win32/Random.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The running program's path, as the system gives it; empty when it cannot be read.
std::string ExecutablePath()
{
    std::string path(4096, '\0');
    // readlink writes no terminator and returns -1 on failure, so the length alone decides what is
    // kept.
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return path;
}

TEST(Win32RandomTest, FollowsTheWindowsRunTimeSequence)
{
    // Each state is the last times 214013 plus 2531011, and the result is bits 16 to 30. Seed 1
    // gives 2745024, which shifted right by 16 is 41.
    struct Case {
        unsigned seed;
        std::vector<int> numbers;
    } cases[] = {
        {1, {41, 18467, 6334, 26500, 19169}},
        {0, {38, 7719, 21238, 2437, 8855}},
    };
    for (const Case& c : cases) {
        Crt::srand(c.seed);
        for (int expected : c.numbers)
            EXPECT_EQ(Crt::rand(), expected) << "seed " << c.seed;
    }
}

TEST(Win32RandomTest, StaysInRangeAndEachThreadStartsAtSeedOne)
{
    Crt::srand(12345);
    for (int i = 0; i < 100000; ++i) {
        int n = Crt::rand();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, Crt::RAND_MAX_VALUE);
    }
    // The value -1 lies outside the generator's range, so 41 can only come from the new thread,
    // untouched by the seed 12345 here.
    int first = -1;
    std::thread([&] { first = Crt::rand(); }).join();
    EXPECT_EQ(first, 41);
}

TEST(Win32SyncTest, CriticalSectionIsReentrantAndExcludesOtherThreads)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    LeaveCriticalSection(&section);
    bool otherGotIt = true;
    // Tried from another thread because the owner could simply enter again. One of two entries is
    // still open, so this must fail.
    std::thread([&] { otherGotIt = section.mutex->try_lock(); }).join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&section);
    std::thread([&] {
        otherGotIt = section.mutex->try_lock();
        if (otherGotIt)
            section.mutex->unlock();
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&section);
}

TEST(Win32TimeTest, CountersAreMonotonic)
{
    LARGE_INTEGER frequency{}, a{}, b{};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_GT(frequency.QuadPart, 0);
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_LE(a.QuadPart, b.QuadPart);
    EXPECT_FALSE(QueryPerformanceCounter(nullptr));
    DWORD t1 = timeGetTime();
    DWORD t2 = timeGetTime();
    // Unsigned subtraction stays right when the count wraps: from 0xFFFFFFFF to 1 is 2.
    EXPECT_LE(static_cast<DWORD>(t2 - t1), 1000u);
}

TEST(Win32TimeTest, ATestClockStandsInForTheClockAndItsWaits)
{
    TestClock clock;
    clock.now = 0xFFFFFF00u;
    // The source returning 7 must stay hidden while the test clock is set, and show again once it
    // is removed.
    SetTimeSource([](void*) -> DWORD { return 7; }, nullptr);
    SetTestClock(&clock);
    EXPECT_EQ(timeGetTime(), 0xFFFFFF00u);
    // Sleep moves it on at once, wrapping as the real count does.
    Sleep(1000);
    // The sum wraps at 32 bits to 744.
    EXPECT_EQ(timeGetTime(), 0xFFFFFF00u + 1000u);
    Sleep(0);
    EXPECT_EQ(clock.now, 0xFFFFFF00u + 1000u);
    // The clock is a local, so it must be detached before it goes out of scope.
    SetTestClock(nullptr);
    EXPECT_EQ(timeGetTime(), 7u);
    SetTimeSource(nullptr, nullptr);
    EXPECT_EQ(clock.now, 0xFFFFFF00u + 1000u);
}

TEST(Win32Kernel32Test, ModuleFileNameIsTheExecutableInBackslashForm)
{
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    std::string expected = path;
    for (char& c : expected)
        if (c == '/')
            c = '\\';

    char buffer[MAX_PATH * 16];
    DWORD copied = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    EXPECT_EQ(copied, expected.size());
    EXPECT_EQ(std::string(buffer), expected);

    char small[8];
    // A full buffer returns its own size, 8, and holds seven characters and the terminator.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), sizeof small);
    EXPECT_EQ(std::string(small), expected.substr(0, 7));
}

TEST(Win32Kernel32Test, CommandLineStartsWithTheProgram)
{
    // The program's own name, whichever test program holds this test.
    const std::string path = ExecutablePath();
    ASSERT_FALSE(path.empty());
    const std::string program = path.substr(path.rfind('/') + 1);
    std::string line = GetCommandLineA();
    EXPECT_NE(line.find(program), std::string::npos) << line;
    // This compares pointers, not text: repeated calls must return the same buffer.
    EXPECT_EQ(GetCommandLineA(), GetCommandLineA());
}

TEST(Win32Kernel32Test, ThreadPriorityIsKeptPerThread)
{
    HANDLE self = GetCurrentThread();
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    std::thread([] {
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    }).join();
    EXPECT_EQ(GetThreadPriority(self), THREAD_PRIORITY_NORMAL);
    // The address of a plain int serves as a handle that names no thread.
    int other = 0;
    EXPECT_FALSE(SetThreadPriority(&other, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadPriority(&other), THREAD_PRIORITY_ERROR_RETURN);
}

TEST(Win32Kernel32Test, DebugOutputGoesToStandardError)
{
    testing::internal::CaptureStderr();
    OutputDebugStringA("to the debugger\n");
    OutputDebugStringA(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to the debugger\n");
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
}

} // namespace
