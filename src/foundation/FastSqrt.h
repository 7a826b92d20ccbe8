#pragma once

#include <cstdint>

// Square roots by table for the software geometry pipeline: one table read and integer
// operations, 16 mantissa bits. Entry i (0 ... 2047) is for 2 (1 + i / 2048), entry
// 2048 + i for 1 + i / 2048; each holds bits 22 ... 7 of the root's bit pattern.
extern std::uint16_t SqrtTable[4096];
extern std::uint16_t InvSqrtTable[4096];

// Fills both tables; runs during static initialisation.
void BuildSqrtTables();

// For positive x (0.0 gives 0.0).
float FastSqrt(float x);
float FastInvSqrt(float x);
