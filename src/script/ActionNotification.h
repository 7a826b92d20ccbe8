#pragma once

#include <cstdint>
#include <string>

// One deferred action notification: posted by items, faders, pages, the core and script
// functions, delivered once a frame to the core's action hook and then to the script.
struct CActionNotification {
    // The handle that stands for no script: the record then reaches only the core's hook.
    static constexpr std::uint32_t NoScript = 0xFFFFFFFFu;

    std::uint32_t handle = NoScript;
    std::string name;          // usually the posting item's name
    std::string action;        // the action word
    std::uintptr_t valueA = 0; // reaches the script as a plain user value: a handle or an object
    std::uint32_t valueB = 0;  // reaches the script as a number; the hook's cursor number
};
