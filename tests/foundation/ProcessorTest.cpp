/*
 * Tests processor identification and clock-speed measurement, mostly with made-up inputs, so that
 * results do not depend on the machine. Hand-built CPUID records go through the identification,
 * and a fake clock and cycle counter drive the measuring loop. The last test alone uses the real
 * processor, and what it expects depends on whether the build is for x86-64.
 */
#include "foundation/Processor.h"

#include <gtest/gtest.h>

namespace {

// Bit positions of the CPUID leaf 1 EDX register; the resulting feature word keeps the same
// positions.
constexpr std::uint32_t Tsc = 1u << 4, Mmx = 1u << 23, Sse = 1u << 25, Sse2 = 1u << 26;

// The signature holds stepping, model and family in its low three hex digits: 0x0672 is family 6,
// model 7, stepping 2. sseSupported keeps its default here.
CpuidInfo Cpu(const char* vendor, std::uint32_t signature, std::uint32_t standard, std::uint32_t extended = 0)
{
    CpuidInfo info;
    info.available = true;
    info.vendor = vendor;
    info.signature = signature;
    info.standardFeatures = standard;
    info.extendedFeatures = extended;
    return info;
}

} // namespace

TEST(Processor, IdentifiesKindAndFeatures)
{
    struct Case {
        CpuidInfo info;
        int kind;
        std::uint32_t features;
    };
    // Bit 22 is absent from the inputs and appears in the result where SSE is accepted. SSE2
    // outweighs the family: 0x0306 is family 3 yet gets kind 10. An unlisted vendor yields kind 0
    // and features 1, as if CPUID were unavailable, whereas an unlisted model of a known vendor
    // keeps its feature bits.
    const Case cases[] = {
        {CpuidInfo(), 0, 1},
        {Cpu("GenuineIntel", 0x0F29, Tsc | Mmx | Sse | Sse2 | (1u << 31)), 10, Tsc | Mmx | Sse | Sse2 | (1u << 22)},
        {Cpu("GenuineIntel", 0x0306, Tsc | Mmx | Sse | Sse2), 10, Tsc | Mmx | Sse | Sse2 | (1u << 22)},
        {Cpu("GenuineIntel", 0x0672, Tsc | Mmx | Sse), 9, Tsc | Mmx | Sse | (1u << 22)},
        // Early steppings of family 6 model 7 report SSE that does not work.
        {Cpu("GenuineIntel", 0x0671, Tsc | Mmx | Sse), 8, Tsc | Mmx},
        {Cpu("GenuineIntel", 0x0633, Tsc | Mmx), 8, Tsc | Mmx},
        {Cpu("GenuineIntel", 0x0543, Tsc | Mmx), 6, Tsc | Mmx},
        {Cpu("GenuineIntel", 0x0520, Tsc), 5, Tsc},
        {Cpu("GenuineIntel", 0x0610, Tsc), 7, Tsc},
        {Cpu("GenuineIntel", 0x0400, 0), 4, 0},
        {Cpu("AuthenticAMD", 0x0580, Tsc, Tsc | Mmx | (1u << 31)), 19, Tsc | Mmx | (1u << 31)},
        {Cpu("AuthenticAMD", 0x0612, Tsc, Tsc), 21, Tsc},
        {Cpu("AuthenticAMD", 0x0F4A, Tsc, Tsc), 0, Tsc},
        {Cpu("CyrixInstead", 0x0520, Tsc | (1u << 31)), 22, Tsc},
        {Cpu("CyrixInstead", 0x0540, Tsc), 25, Tsc},
        {Cpu("CentaurHauls", 0x0600, Tsc), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.info.vendor + " " + std::to_string(c.info.signature));
        const ProcessorIdentity identity = IdentifyProcessor(c.info);
        EXPECT_EQ(identity.kind, c.kind);
        EXPECT_EQ(identity.features, c.features);
    }

    CpuidInfo noSse = Cpu("GenuineIntel", 0x0F29, Tsc | Mmx | Sse | Sse2);
    // Without SSE support both SSE bits go, and the same signature drops from kind 10 to 8.
    noSse.sseSupported = false;
    EXPECT_EQ(IdentifyProcessor(noSse).kind, 8);
    EXPECT_EQ(IdentifyProcessor(noSse).features, Tsc | Mmx);

    EXPECT_STREQ(ProcessorKindName(10), "Intel Pentium IV");
    EXPECT_STREQ(ProcessorKindName(0), "Unknown");
    EXPECT_STREQ(ProcessorKindName(26), "Unknown");
    EXPECT_STREQ(ProcessorKindName(25), "Cyrix GXm");
}

TEST(Processor, NormalisesFrequencies)
{
    EXPECT_TRUE(SamplesAgree(1000, 1001, 1002));
    // Two equal samples are not enough when the third is 10 away.
    EXPECT_FALSE(SamplesAgree(1000, 1000, 1010));
    struct Case {
        std::uint64_t cycles, microseconds;
        std::uint32_t raw, normalised;
    };
    // The raw value is cut off: 60042000 / 60000 = 1000.7 gives 1000. Normalising carries a digit
    // above 5, first from hundredths to tenths and then from tenths to units, so 1000.55 stays
    // 1000. The last row's cycle total does not fit in 32 bits.
    const Case cases[] = {
        {60042000, 60000, 1000, 1001}, {60000000, 60000, 1000, 1000},
        {60033000, 60000, 1000, 1000}, // 1000.55
        {60033600, 60000, 1000, 1001}, // 1000.56: the hundredths carry into 1000.6
        {60036000, 60000, 1000, 1001}, {600000000000, 180000, 3333333, 3333333},
    };
    for (const Case& c : cases) {
        const CpuSpeed speed = FrequencyOfTotals(c.cycles, c.microseconds);
        EXPECT_EQ(speed.rawMHz, c.raw) << c.cycles;
        EXPECT_EQ(speed.normalisedMHz, c.normalised) << c.cycles;
    }
}

TEST(Processor, MeasuresUntilThreeSamplesAgree)
{
    struct Case {
        std::vector<std::uint32_t> mhz;
        int samples;
    };
    // The last three samples are compared: in the second row 1010, 1011, 1010 is the first run
    // that agrees, hence five. Zero samples agree as well.
    const Case cases[] = {
        {{1000, 1001, 1002}, 3},
        {{1000, 1000, 1010, 1011, 1010}, 5},
        {std::vector<std::uint32_t>(30, 0), 3},
    };
    for (const Case& c : cases) {
        // A clock that ticks one millisecond per reading, and a counter that runs at the
        // sample's frequency.
        std::uint32_t now = 0xFFFFFF00u; // wraps during the run
        // Starts close to the 32-bit limit, so the first nonzero sample wraps it; differences must
        // be taken in unsigned arithmetic.
        std::uint32_t cycles = 0xFFFF0000u;
        int sample = 0;
        int readings = 0;
        auto clock = [&] { return now++; };
        auto counter = [&] {
            // The counter is read twice a sample, and the second reading adds the cycles: 1000 MHz
            // over 60000 microseconds is 60000000. A list needs as many entries as the loop will
            // consume, since the index is not checked.
            if (readings++ % 2 == 1) {
                cycles += c.mhz[std::size_t(sample)] * 60000u;
                ++sample;
            }
            return cycles;
        };
        const CpuSpeed speed = MeasureCpuSpeed(clock, counter);
        EXPECT_EQ(sample, c.samples);
        EXPECT_EQ(speed.totalMicroseconds, std::uint64_t(c.samples) * 60000u);
    }
    // Never more than twenty tries.
    std::uint32_t now = 0;
    std::uint32_t cycles = 0;
    int readings = 0;
    const CpuSpeed speed = MeasureCpuSpeed([&] { return now++; },
                                           [&] {
                                               // The increment is complete before the inner test
                                               // runs. Reading 1 becomes 2 and adds 90000000,
                                               // reading 3 becomes 4 and adds 60000000, so samples
                                               // alternate between 1500 and 1000 MHz and no three
                                               // in a row agree.
                                               cycles +=
                                                   (readings++ % 2) ? (readings % 4 == 0 ? 60000000u : 90000000u) : 0u;
                                               return cycles;
                                           });
    EXPECT_EQ(speed.totalMicroseconds, 20u * 60000u);
}

TEST(Processor, IdentifiesThisMachine)
{
    GetCPUType();
    const CpuidInfo info = ReadCpuid();
#if defined(__x86_64__)
    ASSERT_TRUE(info.available);
    EXPECT_EQ(GetCPUName(), ProcessorKindName(IdentifyProcessor(info).kind));
    // The speed is checked only where the processor reports a time-stamp counter.
    if (FeatureWord(info) & Tsc) {
        const std::uint32_t speed = GetCPUSpeed();
        EXPECT_GT(speed, 0u);
        // Measured once a process: a second measure would busy-wait again and could differ.
        EXPECT_EQ(GetCPUSpeed(), speed);
    }
#else
    EXPECT_FALSE(info.available);
    // Without CPUID the name is empty, not the "Unknown" that kind 0 has.
    EXPECT_EQ(GetCPUName(), "");
    EXPECT_EQ(GetCPUSpeed(), 0u);
#endif
}
