#pragma once

// The abstract base of the items that are a scene's background: the cube panorama and the
// fixed view. It adds no field; it makes each class give its own reset, drawing, clock, hit
// test, display refresh and creation from a name, a picture file and a rectangle. The core
// declares the scene-facing class each of them also is (CWarpItemBase for the panorama), so
// the base stands over that class rather than over CItem directly.

#include "core/Item.h"

#include <cstdint>

template <class Base = CItem>
class CSceneItem : public Base {
public:
    using Base::Base;

    void Reset() override = 0;
    void OnPaint() override = 0;
    void UpdateTime(std::int32_t now) override = 0;
    bool IsInside(float x, float y) override = 0;
    void Refresh() override = 0;
    // Names and places the item and loads what it shows; false, after its line, on failure.
    virtual bool Create(const char* name, const char* file, float x, float y, float width, float height) = 0;
};
