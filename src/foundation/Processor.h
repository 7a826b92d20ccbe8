#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Processor identification (once per process) and clock measurement.

// What cpuid tells, gathered once; the decisions below work from this alone.
struct CpuidInfo {
    bool available = false;
    std::string vendor;                 // the 12 characters of function 0
    std::uint32_t signature = 0;        // low 16 bits of EAX of function 1
    std::uint32_t standardFeatures = 0; // EDX of function 1
    std::uint32_t extendedFeatures = 0; // EDX of function 0x80000001
    bool sseSupported = true;           // whether the system runs SSE instructions
};

struct ProcessorIdentity {
    int kind = 0; // index of the name table, 0 "Unknown"
    std::uint32_t features = 1;
};

// The result of a clock measurement.
struct CpuSpeed {
    std::uint64_t totalCycles = 0;
    std::uint64_t totalMicroseconds = 0;
    std::uint32_t rawMHz = 0;
    std::uint32_t normalisedMHz = 0;
};

// Reads this processor (on other architectures than x86-64: not available).
CpuidInfo ReadCpuid();
// 0 Intel, 1 Cyrix, 2 AMD, -1 any other.
int VendorIndex(const std::string& vendor);
// The recorded feature word of the vendor's rule.
std::uint32_t FeatureWord(const CpuidInfo& info);
ProcessorIdentity IdentifyProcessor(const CpuidInfo& info);
// "Unknown" for kinds outside the table.
const char* ProcessorKindName(int kind);

// Runs the samples of 3 + 60 ms against clock (milliseconds) and counter (the time-stamp
// counter's low 32 bits) until three agree, at most 20.
CpuSpeed MeasureCpuSpeed(const std::function<std::uint32_t()>& clock, const std::function<std::uint32_t()>& counter);
// Whether three sample results agree: each, times 3, within 3 of their sum.
bool SamplesAgree(std::uint32_t a, std::uint32_t b, std::uint32_t c);
// The raw and normalised frequencies of the totals.
CpuSpeed FrequencyOfTotals(std::uint64_t totalCycles, std::uint64_t totalMicroseconds);

// Identifies the processor on the first call; later calls do nothing.
void GetCPUType();
// The clock frequency in MHz, or 0 without a time-stamp counter; measured on the first call.
std::uint32_t GetCPUSpeed();
// The name of the recorded kind; empty without cpuid.
std::string GetCPUName();

namespace {
// Every file that includes this header identifies the processor during static initialisation.
struct ProcessorIdentification {
    ProcessorIdentification() { GetCPUType(); }
};
const ProcessorIdentification processorIdentification;
} // namespace
