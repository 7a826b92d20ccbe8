#pragma once

// A button's tooltip: a text named "ToolTips" in font 0, white, laid out at its own size,
// centred over the button's top edge, kept on the screen, and drawn a little above its place.

#include "ui/widgets/TxtItem.h"

#include <memory>

class CTooltip {
public:
    // The lines of the owning class for a tooltip that cannot be made.
    struct Lines {
        const char* createFailed;
        const char* allocationFailed;
    };

    // A null text removes the tooltip; else it is made or given the new text. False, after
    // the line, when it cannot be made.
    bool Set(const char* text, const Lines& lines);
    // Places it over a button at (x, y) of that width.
    void Place(float x, float y, float width);
    // Drawn 0.01 screen heights above its place.
    void PaintRaised();
    void Reset();

    explicit operator bool() const { return m_text != nullptr; }
    CTxtItem* Get() const { return m_text.get(); }

private:
    std::unique_ptr<CTxtItem> m_text;
};
