/*
 * Turns cpuid words into a processor kind, a feature word and a clock rate. ReadCpuid gathers the
 * facts into a plain struct, and the identification functions decide from that struct alone.
 * GetCPUType stores their answer once in a file-wide record, which GetCPUName reads. GetCPUSpeed
 * keeps its own figure, found by comparing a cycle counter with a millisecond clock over repeated
 * samples.
 */
#include "foundation/Processor.h"

#include "platform/win32/Kernel32.h"
#include "platform/win32/Time.h"

#if defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace {

constexpr std::uint32_t TimeStampCounter = 1u << 4;
constexpr std::uint32_t SseMultimedia = 1u << 22;
constexpr std::uint32_t Mmx = 1u << 23;
constexpr std::uint32_t Sse = 1u << 25;
constexpr std::uint32_t Sse2 = 1u << 26;
constexpr std::uint32_t Bit31 = 1u << 31;

// The index is the kind number that IntelKind and the Lookup tables return, so the order here and
// the numbers there must change together.
constexpr const char* Names[26] = {
    "Unknown",
    "Intel 8086",
    "Intel 80286",
    "Intel 80386",
    "Intel 80486",
    "Intel Pentium",
    "Intel Pentium MMX",
    "Intel Pentium Pro",
    "Intel Pentium II",
    "Intel Pentium III",
    "Intel Pentium IV",
    "Intel Pentium Pro+",
    "AMD 486/5X86",
    "AMD K5 Model 0",
    "AMD K5 Model 1",
    "AMD K5 Model 2",
    "AMD K5 Model 3",
    "AMD K6 Model 6",
    "AMD K6 Model 7",
    "AMD K6-2 Model 8",
    "AMD K6-III Model 9",
    "AMD K7 Model 1",
    "Cyrix 6x86",
    "Cyrix MediaGX",
    "Cyrix 6x86MX / M II",
    "Cyrix GXm",
};

struct Recorded {
    bool done = false;
    bool available = false;
    ProcessorIdentity identity;
};
// Its initial values are constants, so it is ready before any static constructor runs. The
// header's object in another file may therefore call GetCPUType before this file's own
// initialisers, and nothing resets the record later.
Recorded recorded;

struct KindOf {
    std::uint32_t key;
    int kind;
};

int Lookup(std::initializer_list<KindOf> table, std::uint32_t key)
{
    for (const KindOf& entry : table) {
        if (entry.key == key)
            return entry.kind;
    }
    return 0;
}

// The MMX and SSE bits choose the table and the family indexes it. Signature 0x0543 has family 5:
// kind 5 without MMX, kind 6 with MMX but no SSE. The feature word may be changed through the
// reference.
int IntelKind(std::uint32_t signature, std::uint32_t& features)
{
    const std::uint32_t family = (signature >> 8) & 0xFF;
    if (!(features & Mmx)) {
        // Later families than the table's: the newest kind it names.
        constexpr int byFamily[8] = {1, 1, 2, 3, 4, 5, 7, 11};
        return family < 8 ? byFamily[family] : 11;
    }
    if (!(features & Sse)) {
        constexpr int byFamily[9] = {1, 1, 2, 3, 4, 6, 8, 9, 10};
        return family < 9 ? byFamily[family] : 10;
    }
    const std::uint32_t familyModel = (signature >> 4) & 0xFF;
    // Steppings 0 and 1 of this model count as kind 8 and lose their SSE bits, so the feature word
    // agrees with the kind. Without SSE2, 0x0671 gives 8 and 0x0672 gives 9.
    if (familyModel == 0x67 && (signature & 0xF) < 2) {
        features &= ~(Sse | SseMultimedia);
        return 8;
    }
    return (features & Sse2) ? 10 : 9;
}

std::uint32_t RoundedQuotient(std::uint64_t dividend, std::uint64_t divisor)
{
    std::uint64_t quotient = dividend / divisor;
    // Rounds to the nearest, with an exact half going down: 8 / 3 gives 3 and 5 / 2 gives 2. The
    // divisor must not be 0.
    if (2 * (dividend % divisor) > divisor)
        ++quotient;
    return std::uint32_t(quotient);
}

} // namespace

CpuidInfo ReadCpuid()
{
    CpuidInfo info;
#if defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return info;
    info.available = true;
    // Function 0 returns the vendor text in the order EBX, EDX, ECX, with the first character in
    // the lowest byte.
    const unsigned words[3] = {b, d, c};
    for (unsigned word : words) {
        for (int i = 0; i < 4; ++i)
            info.vendor.push_back(char((word >> (8 * i)) & 0xFF));
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        info.signature = a & 0xFFFF;
        info.standardFeatures = d;
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d))
        info.extendedFeatures = d;
    // Every x86-64 system runs SSE.
    info.sseSupported = true;
#endif
    return info;
}

int VendorIndex(const std::string& vendor)
{
    if (vendor == "GenuineIntel")
        return 0;
    if (vendor == "CyrixInstead")
        return 1;
    if (vendor == "AuthenticAMD")
        return 2;
    return -1;
}

std::uint32_t FeatureWord(const CpuidInfo& info)
{
    if (!info.available)
        return 1;
    std::uint32_t features = 0;
    switch (VendorIndex(info.vendor)) {
    case 0:
    case 1:
        features = info.standardFeatures & ~Bit31;
        break;
    case 2:
        features = info.extendedFeatures;
        break;
    default:
        return 1;
    }
    // The two bits are set together here and cleared together wherever SSE is withdrawn.
    if (features & Sse)
        features |= SseMultimedia;
    return features;
}

ProcessorIdentity IdentifyProcessor(const CpuidInfo& info)
{
    ProcessorIdentity identity;
    identity.features = FeatureWord(info);
    if (!info.available)
        return identity;
    // Drops the stepping and keeps one hex digit each of family and model: 0x0612 gives 0x61,
    // which is kind 21 in the AMD table.
    const std::uint32_t familyModel = (info.signature >> 4) & 0xFF;
    switch (VendorIndex(info.vendor)) {
    case 0:
        identity.kind = IntelKind(info.signature, identity.features);
        // SSE instructions need the system's support as well as the processor's, so without it
        // both the kind and the feature bits step back.
        if (identity.kind >= 9 && !info.sseSupported) {
            identity.kind = 8;
            identity.features &= ~(Sse2 | Sse | SseMultimedia);
        }
        break;
    case 1:
        identity.kind = Lookup({{0x52, 22}, {0x44, 23}, {0x60, 24}, {0x54, 25}}, familyModel);
        break;
    case 2:
        identity.kind = Lookup({{0x40, 12},
                                {0x50, 13},
                                {0x51, 14},
                                {0x52, 15},
                                {0x53, 16},
                                {0x56, 17},
                                {0x57, 18},
                                {0x58, 19},
                                {0x59, 20},
                                {0x61, 21}},
                               familyModel);
        break;
    default:
        break;
    }
    return identity;
}

const char* ProcessorKindName(int kind)
{
    if (kind < 0 || kind > 25)
        return Names[0];
    return Names[kind];
}

bool SamplesAgree(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // Comparing three times each result with the sum tests its distance from the mean without
    // dividing. For 100, 100, 101 the differences from 301 are -1, -1 and 2, which agree; for 100,
    // 100, 102 the last is 306 - 302 = 4, which does not. The 64-bit type keeps the products from
    // overflowing.
    const std::int64_t sum = std::int64_t(a) + b + c;
    for (std::int64_t r : {std::int64_t(a), std::int64_t(b), std::int64_t(c)}) {
        const std::int64_t difference = 3 * r - sum;
        if (difference > 3 || difference < -3)
            return false;
    }
    return true;
}

CpuSpeed FrequencyOfTotals(std::uint64_t totalCycles, std::uint64_t totalMicroseconds)
{
    CpuSpeed speed{totalCycles, totalMicroseconds, 0, 0};
    if (totalMicroseconds == 0)
        return speed;
    const std::uint64_t raw = totalCycles / totalMicroseconds;
    std::uint64_t tenths = 10 * totalCycles / totalMicroseconds;
    // This is the second decimal digit; 6 or more raises the first, and a first digit of 6 or more
    // then raises the whole number. So 233.56 becomes 2336 tenths and then 234, while 233.55 stays
    // at 2335 and gives 233.
    const std::uint64_t hundredths = 100 * totalCycles / totalMicroseconds - 10 * tenths;
    if (hundredths >= 6)
        ++tenths;
    speed.rawMHz = std::uint32_t(raw);
    speed.normalisedMHz = std::uint32_t(raw + (tenths - 10 * raw >= 6 ? 1 : 0));
    return speed;
}

CpuSpeed MeasureCpuSpeed(const std::function<std::uint32_t()>& clock, const std::function<std::uint32_t()>& counter)
{
    std::uint32_t results[3] = {0, 0, 0};
    std::uint64_t totalCycles = 0;
    std::uint64_t totalMicroseconds = 0;
    for (int tries = 1;; ++tries) {
        results[2] = results[1];
        results[1] = results[0];
        const std::uint32_t t0 = clock();
        // Best effort: an unprivileged process may not be allowed to raise it.
        const int priority = GetThreadPriority(GetCurrentThread());
        const bool raised = priority != THREAD_PRIORITY_ERROR_RETURN;
        if (raised)
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        std::uint32_t t1 = clock();
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFFF to 2 is 3.
        // Leaving the loop on a change of the clock starts the sample near the beginning of a
        // millisecond.
        while (t1 - t0 < 3)
            t1 = clock();
        const std::uint32_t c1 = counter();
        std::uint32_t t2 = clock();
        while (t2 - t1 < 60)
            t2 = clock();
        const std::uint32_t c2 = counter();
        // Restored within each try, so the thread does not stay at the raised priority after the
        // loop.
        if (raised)
            SetThreadPriority(GetCurrentThread(), priority);

        // Subtraction modulo 2^32 survives one wrap of the counter. At 3000 MHz, 60 ms is 180
        // million cycles, far below the 4294 million of a full turn.
        const std::uint32_t cycles = c2 - c1;
        const std::uint64_t microseconds = std::uint64_t(t2 - t1) * 1000;
        totalCycles += cycles;
        totalMicroseconds += microseconds;
        // Cycles per microsecond are MHz: 180000000 / 60000 gives 3000.
        results[0] = RoundedQuotient(cycles, microseconds);
        // The results start as zeros, so fewer than three tries have nothing real to compare.
        if (tries >= 3 && SamplesAgree(results[0], results[1], results[2]))
            break;
        // Giving up is not a failure: the totals of all tries still give a frequency.
        if (tries >= 20)
            break;
    }
    return FrequencyOfTotals(totalCycles, totalMicroseconds);
}

void GetCPUType()
{
    if (recorded.done)
        return;
    recorded.done = true;
    const CpuidInfo info = ReadCpuid();
    recorded.available = info.available;
    recorded.identity = IdentifyProcessor(info);
}

std::uint32_t GetCPUSpeed()
{
    // A measure busy-waits a fifth of a second or more, and the clock it finds stays what it is
    // while the process runs: each core made after the first takes the first one's figure.
    static const std::uint32_t speed = [] {
        const CpuidInfo info = ReadCpuid();
        // The feature word of an unlisted vendor is 1, which lacks this bit, so such a processor
        // reports 0 and is not measured.
        if (!info.available || !(FeatureWord(info) & TimeStampCounter))
            return std::uint32_t(0);
#if defined(__x86_64__)
        return MeasureCpuSpeed([] { return std::uint32_t(timeGetTime()); }, [] { return std::uint32_t(__rdtsc()); })
            .normalisedMHz;
#else
        return std::uint32_t(0);
#endif
    }();
    return speed;
}

std::string GetCPUName()
{
    GetCPUType();
    // Kind 0 alone would not tell a missing cpuid, which gives an empty name, from a processor
    // outside the tables, which gives "Unknown".
    if (!recorded.available)
        return {};
    return ProcessorKindName(recorded.identity.kind);
}
