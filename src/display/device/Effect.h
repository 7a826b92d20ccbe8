#pragma once

// An effect; its list of names is kept for the implementations, and nothing fills it.

#include "display/device/ResourceClass.h"

#include <string>
#include <vector>

class CEffect : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    ~CEffect() override = default;

    std::vector<std::string>& GetNames() { return m_names; }

private:
    std::vector<std::string> m_names;
};

namespace {
const ClassRecordCounter<CEffect> effectClassRecordCounter;
} // namespace
