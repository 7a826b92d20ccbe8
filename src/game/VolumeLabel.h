#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The label of a data volume from the text database's pattern. The pattern is data, so it is
// used as a format only for one integer conversion (%d, %i or %u, with flags and a width of
// up to three digits) and "%%"; false, leaving label empty, for any other pattern.
bool FormatVolumeLabel(std::string_view pattern, std::uint32_t volume, std::string& label);
