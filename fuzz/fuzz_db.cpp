// Reads the input as a ".db" scene file from memory; a refused file is an exception.
#include "foundation/Exception.h"
#include "world3d/db/DbScene.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDbScene scene;
    try {
        LoadDbFile(std::span(data, size), scene);
    } catch (const Tarnwel::CException&) {
    }
    return 0;
}
