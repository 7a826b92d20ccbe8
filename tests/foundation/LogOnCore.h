#pragma once

#include "foundation/CoreLink.h"

// A core whose log switch is on, installed for the lifetime of the object.
class LogOnCore : public CCoreLink {
public:
    LogOnCore() { CCoreLink::Install(this); }
    ~LogOnCore() override { CCoreLink::Install(nullptr); }
    bool IsLogEnabled() const override { return true; }
};
