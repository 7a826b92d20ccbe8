#pragma once

#include <cstdint>
#include <string>

// A record of the parameter section; kept and written back, read by nothing else.
struct CDbParamRecord {
    std::string texts[3];
    std::uint32_t word1 = 0;
    float values[7] = {};
    std::uint32_t word2 = 0;
    float value8 = 0.0f; // record version 15 and later

    bool operator==(const CDbParamRecord&) const = default;
};
