/*
 * Finds roots by splitting a float's bits: the lowest exponent bit and the top eleven mantissa
 * bits pick a table entry, and integer arithmetic halves the exponent. A static object fills the
 * tables, so static initialisers in other files may run earlier and read zeros.
 */
#include "foundation/FastSqrt.h"

#include <bit>
#include <cmath>

std::uint16_t SqrtTable[4096];
std::uint16_t InvSqrtTable[4096];

namespace {

std::uint16_t TopMantissaBits(float value) { return std::uint16_t(std::bit_cast<std::uint32_t>(value) >> 7); }

struct SqrtTablesBuilder {
    SqrtTablesBuilder() { BuildSqrtTables(); }
};
const SqrtTablesBuilder Builder;

} // namespace

void BuildSqrtTables()
{
    for (std::uint32_t i = 0; i < 2048; ++i) {
        const float high = std::bit_cast<float>((128u << 23) | (i << 12));
        const float low = std::bit_cast<float>((127u << 23) | (i << 12));
        const float highRoot = std::sqrt(high);
        const float lowRoot = std::sqrt(low);
        SqrtTable[i] = TopMantissaBits(highRoot);
        SqrtTable[2048 + i] = TopMantissaBits(lowRoot);
        InvSqrtTable[i] = TopMantissaBits(1.0f / highRoot);
        InvSqrtTable[2048 + i] = TopMantissaBits(1.0f / lowRoot);
    }
    // The reciprocal root of 1.0 is 1.0 itself, one exponent above all the others.
    InvSqrtTable[2048] = 0xFFFF;
}

float FastSqrt(float x)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    if (b == 0)
        return 0.0f;
    const std::uint32_t index = (b >> 12) & 0xFFF;
    // For 4.0 the index is 2048, whose mantissa bits are 0, and the halved exponent gives exactly
    // 2.0.
    const std::uint32_t bits = (std::uint32_t(SqrtTable[index]) << 7) | (((b + 0x3F800000u) >> 1) & 0x7F800000u);
    return std::bit_cast<float>(bits);
}

float FastInvSqrt(float x)
{
    const std::uint32_t b = std::bit_cast<std::uint32_t>(x);
    if (b == 0)
        return 0.0f;
    const std::uint32_t index = (b >> 12) & 0xFFF;
    // Halves and negates the exponent: 4.0 gives the exponent of 0.25, and entry 0xFFFF lifts it
    // to just under 0.5.
    const std::uint32_t bits =
        (std::uint32_t(InvSqrtTable[index]) << 7) | ((0x5F000000u - ((b >> 23) << 22)) & 0xFF800000u);
    return std::bit_cast<float>(bits);
}
