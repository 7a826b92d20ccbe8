#pragma once

#include <cstdio>
#include <cstdlib>

// FENDRAL_VERIFY(condition): an invariant the code relies on, checked in every build type.
// Unlike assert it stays on under NDEBUG, so the optimised test build runs it too. A broken
// invariant prints "file:line: invariant failed: condition" to stderr and aborts; it marks a
// fault in our code, never bad input, which fails through the usual log line and result.

[[noreturn]] inline void VerifyFailed(const char* file, int line, const char* condition)
{
    std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
    std::abort();
}

#define FENDRAL_VERIFY(...) ((__VA_ARGS__) ? void(0) : VerifyFailed(__FILE__, __LINE__, #__VA_ARGS__))
