#pragma once

// The Windows C run time's random numbers: game code and scripts scale rand() by its range
// of 0 to 32767 and replay sequences from a seed, so the C library's own generator (range
// 2^31 - 1, another sequence) will not do. The names rand and srand already belong to the
// C library in the global namespace, so ours live in Crt; engine code calls Crt::rand().
namespace Crt {

constexpr int RAND_MAX_VALUE = 32767;

// Each thread starts with the seed 1 and has its own sequence, as with the Windows run time.
void srand(unsigned int seed);
// Returns the next number of the calling thread's sequence, 0 to RAND_MAX_VALUE.
int rand();

} // namespace Crt
