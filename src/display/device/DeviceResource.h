#pragma once

// What the device asks of a display resource on one of its lists around a device reset. The
// Direct3D resource classes implement it and register themselves with the device.

#include <cstdint>

// The byte size of count elements of size bytes, or 0 when it does not fit the 32-bit length
// a Direct3D buffer takes.
inline std::uint32_t BufferBytes(std::uint32_t count, std::uint32_t size)
{
    const std::uint64_t bytes = std::uint64_t(count) * size;
    return bytes > UINT32_MAX ? 0 : std::uint32_t(bytes);
}

class CDeviceResource {
public:
    // Drops the Direct3D object (before a Direct3D reset); an effect is told the device is lost.
    virtual void ReleaseDeviceObject() = 0;
    // Creates the Direct3D object again (after the reset); an effect is told the device was reset.
    virtual void RestoreDeviceObject() = 0;
    // Drops the Direct3D object for good, when the device goes away; an effect releases its
    // effect object entirely here.
    virtual void DestroyDeviceObject() { ReleaseDeviceObject(); }

protected:
    ~CDeviceResource() = default;
};
