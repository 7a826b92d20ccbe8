#pragma once

// What the core uses of the printing service, which lives above it.
class CPrintManagerBase {
public:
    virtual ~CPrintManagerBase() = default;
    // Releases the printer device context and the settings it holds. Returns true.
    virtual bool Release() = 0;
};
