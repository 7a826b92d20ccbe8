#pragma once

// The compound names through which a sound source hands a file to its mmio procedure:
// dir\name.wav becomes dir\name.CODE+wav. The source chooses the procedure, never the name:
// a name that could select one by itself is refused.

#include <cstddef>
#include <string>

// The routing buffer of the sources, terminator included.
constexpr std::size_t RoutedNameSize = 260;

// Writes name routed to the procedure of code (four characters) into out (RoutedNameSize
// bytes). False, with out empty, for a name whose file part holds '+', whose extension is the
// code of an installed procedure, or whose routed form does not fit.
bool RouteToProc(const char* name, const char* code, char* out);
// Checks name as RouteToProc does and copies it unchanged.
bool CopyUnrouted(const char* name, char* out);
// The file's own name back from a compound one: the characters after ".CODE+" become the
// extension. False when the name is not compound.
bool UnrouteName(const char* compound, std::string& name);
