#pragma once

#include "core/Item.h"

#include <cstdint>

// What the core uses of the text widget, which lives above it: the interface's hint and the
// message box's texts.
class CTxtItemBase : public CItem {
public:
    CTxtItemBase() : CItem(ItemText) {}

    // Shows text in font (an index of the core's font manager) and colour, aligned by the two
    // codes in the box at (x, y); a width or height of 0 or less is measured from the text.
    // Screen fractions. False when the text is null or cannot be laid out.
    virtual bool Create(const char* name, const char* text, std::uint8_t font, const std::uint32_t* colour, float x,
                        float y, std::uint32_t horizontalAlignment, std::uint32_t verticalAlignment, float width,
                        float height) = 0;

    // The translucent box drawn behind the text.
    void SetFrame(bool on, std::uint32_t colour)
    {
        m_frame = on;
        m_frameColour = colour;
    }
    // The text drawn a second time, one pixel to the right, behind the text.
    void SetShadow(bool on, std::uint32_t colour)
    {
        m_shadow = on;
        m_shadowColour = colour;
    }
    bool HasFrame() const { return m_frame; }
    std::uint32_t GetFrameColour() const { return m_frameColour; }
    bool HasShadow() const { return m_shadow; }
    std::uint32_t GetShadowColour() const { return m_shadowColour; }

private:
    bool m_frame = false;
    std::uint32_t m_frameColour = 0;
    bool m_shadow = false;
    std::uint32_t m_shadowColour = 0xFF000000u;
};
