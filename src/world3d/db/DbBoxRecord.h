#pragma once

#include "foundation/Camera.h"

#include <cstdint>
#include <string>

// A record of the box section; kept and written back, read by nothing else.
struct CDbBoxRecord {
    std::uint32_t word = 0;
    std::string texts[4];
    COrientedBox box;

    bool operator==(const CDbBoxRecord&) const = default;
};
