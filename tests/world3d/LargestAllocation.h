#pragma once

#include <cstddef>

// The largest size asked of operator new in this test program since the last reset, so that
// tests can show that a lying count allocates nothing the file cannot hold.
std::size_t LargestAllocation();
void ResetLargestAllocation();
