#pragma once

// AddressSanitizer holds freed memory back for a while (256 MB by default) to catch a use after
// free. The targets that include this allocate and free a great deal for each input (a
// profile file read again for every lookup, a script's parse and run, a copy of every
// animation file a state names), so with the default each allocation landed on pages never
// touched before and the page faults took most of the run: a 60 KB profile file ran ten times
// slower than with 16 MB, an automaton of a few hundred states four times. 16 MB still holds
// what several inputs freed, so a use after free within one input is caught as before. Include
// it in the target's one source file.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
