#pragma once

#include <cstdint>

// One deferred operation of the core, queued by its Post operations and served at the start
// of the next frame.
struct CCoreCommand {
    // Release and re-create every display resource around a reset of the device.
    static constexpr std::uint32_t ResetDisplay = 8;

    std::uint32_t type = 0;
};
