#pragma once

// The abstract display device the display module presents through.

class CDevice {
public:
    virtual ~CDevice() = default;
    virtual void Present() = 0;
};
