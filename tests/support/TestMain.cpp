#include <gtest/gtest.h>

#include <cstdlib>

// Every test program runs headless, on SDL's dummy video and audio drivers, unless whoever
// runs it chose others. Set here rather than as a ctest property, so that running a test
// program by hand behaves as ctest does.
int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
