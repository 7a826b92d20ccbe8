/*
 * Turns performance-counter ticks into seconds: the constructor stores the inverse frequency once
 * and GetTime multiplies each reading by it.
 */
#include "foundation/Clock.h"

#include "foundation/Exception.h"
#include "platform/win32/Time.h"

CClock::CClock()
{
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        throw Tarnwel::CException("Win32 clock initialization failed.");
    m_frequency = static_cast<double>(frequency.QuadPart);
    m_inverseFrequency = 1.0 / m_frequency;
}

double CClock::GetTime() const
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    return static_cast<double>(count.QuadPart) * m_inverseFrequency;
}

// Lower priority numbers are constructed first, and statics without one come last.
__attribute__((init_priority(200))) CClock g_Clock;
