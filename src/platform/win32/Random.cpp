/*
 * Steps a per-thread linear congruential state, wrapping modulo 2^32; seed 1 first yields 41.
 */
#include "platform/win32/Random.h"

namespace {
thread_local unsigned int t_state = 1;
}

void Crt::srand(unsigned int seed) { t_state = seed; }

int Crt::rand()
{
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFF);
}
