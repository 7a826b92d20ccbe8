#pragma once

// fontconfig's configuration parser loses a few hundred bytes once per process (Debian 12's
// 2.14.1); the leak checker is told so. Weak, so that the files of one program that each
// include it (the ThreadSanitizer build joins test files of several folders) link as one.

extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
