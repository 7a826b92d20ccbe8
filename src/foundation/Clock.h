#pragma once

// The clock on the performance counter, in seconds from an arbitrary origin.
class CClock {
public:
    // Throws Tarnwel::CException "Win32 clock initialization failed." without a counter.
    CClock();

    double GetTime() const;

private:
    double m_frequency = 0;
    double m_inverseFrequency = 0;
};

// The one clock, built before ordinary static objects so that their initialisers may read it.
extern CClock g_Clock;

// A record of times in seconds: the scheduler keeps the start of its run in one; the core's
// frame-rate measure uses all three.
struct CTimer {
    double start = 0;
    double accumulated = 0;
    double offset = 0;
};
