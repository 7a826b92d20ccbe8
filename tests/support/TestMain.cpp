#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Present when a sanitizer's runtime is linked in; the plain builds have none.
extern "C" __attribute__((weak)) void __sanitizer_set_death_callback(void (*callback)());

namespace {

// A sanitizer's report ends the process before GoogleTest can name the test, and a program run
// whole with brief output shows no test's start: the report says which test it ended.
void NameTheRunningTest()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr)
        std::fprintf(stderr, "[  FAILED  ] %s.%s (ended by the sanitizer's report above)\n", test->test_suite_name(),
                     test->name());
}

} // namespace

// Every test program runs headless, on SDL's dummy video and audio drivers, unless whoever
// runs it chose others. Set here rather than as a ctest property, so that running a test
// program by hand behaves as ctest does.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (__sanitizer_set_death_callback != nullptr)
        __sanitizer_set_death_callback(NameTheRunningTest);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
