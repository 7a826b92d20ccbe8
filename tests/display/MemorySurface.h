#pragma once

// A surface over memory of the test's own, which hands its pixels out only while locked, so
// a converter that forgets the lock protocol reads nothing. Records its lock calls.

#include "display/surface/PixelFormat.h"
#include "display/surface/Surface.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class MemorySurface : public Tarnwel::CSurface {
public:
    // Pitch in pixels; 0 for the width. The padding past the width holds a sentinel byte.
    MemorySurface(DWORD format, DWORD width, DWORD height, LONG rowPitch = 0, std::vector<std::string>* log = nullptr,
                  std::string name = {})
        : m_log(log), m_name(std::move(name))
    {
        Set(width, height, format, rowPitch, 0, 1);
        m_pitch = pitch;
        m_pixels.assign(std::size_t(pitch) * height * Bytes(), Sentinel);
        pitch = 0;
    }

    static constexpr std::uint8_t Sentinel = 0xA5;

    void VirtualLock(DWORD level) override
    {
        bits = m_pixels.data();
        pitch = m_pitch;
        if (m_log)
            m_log->push_back("lock " + m_name + " " + std::to_string(level) + " " + std::to_string(flags >> 28));
    }
    void VirtualUnlock() override
    {
        bits = nullptr;
        pitch = 0;
        if (m_log)
            m_log->push_back("unlock " + m_name + " " + std::to_string(flags >> 28));
    }

    DWORD Bytes() const { return GetPixelFormat(format).BytesPerPixel(); }
    // A pixel that nothing has written since construction.
    DWORD Untouched() const { return Bytes() == 0 ? 0 : 0xA5A5A5A5u >> (32 - 8 * Bytes()); }

    DWORD Get(DWORD x, DWORD y) const
    {
        DWORD value = 0;
        std::memcpy(&value, &m_pixels[(std::size_t(y) * m_pitch + x) * Bytes()], Bytes());
        return value;
    }
    void Put(DWORD x, DWORD y, DWORD value)
    {
        std::memcpy(&m_pixels[(std::size_t(y) * m_pitch + x) * Bytes()], &value, Bytes());
    }
    void Fill(DWORD value)
    {
        for (DWORD y = 0; y < height; ++y)
            for (DWORD x = 0; x < width; ++x)
                Put(x, y, value);
    }
    // True when every byte of the row padding still holds the sentinel.
    bool PaddingIntact() const
    {
        for (DWORD y = 0; y < height; ++y)
            for (std::size_t i = std::size_t(width) * Bytes(); i < std::size_t(m_pitch) * Bytes(); ++i)
                if (m_pixels[std::size_t(y) * m_pitch * Bytes() + i] != Sentinel)
                    return false;
        return true;
    }
    std::uint8_t* Memory() { return m_pixels.data(); }

private:
    std::vector<std::uint8_t> m_pixels;
    LONG m_pitch = 0;
    std::vector<std::string>* m_log;
    std::string m_name;
};
