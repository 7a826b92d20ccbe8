#pragma once

// Vertex and pixel shaders: the abstract classes carry nothing; their implementations keep
// the device objects.

#include "display/device/ResourceClass.h"

class CVertexShader : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    ~CVertexShader() override = default;
};

class CPixelShader : public CReferenceCountedObject {
    FENDRAL_CLASS_RECORD()

public:
    ~CPixelShader() override = default;
};

namespace {
const ClassRecordCounter<CVertexShader> vertexShaderClassRecordCounter;
const ClassRecordCounter<CPixelShader> pixelShaderClassRecordCounter;
} // namespace
