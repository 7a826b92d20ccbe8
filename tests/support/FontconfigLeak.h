#pragma once

// fontconfig's configuration parser loses a few hundred bytes once per process (Debian 12's
// 2.14.1); the leak checker is told so. Include from exactly one file of a test program.

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
