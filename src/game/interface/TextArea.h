#pragma once

// A layout area that keeps a growing text of lines from the text database in a text item of
// its own.

#include "core/ui/LayoutArea.h"

#include <array>
#include <cstdint>
#include <string>

class CTxtItem;

class CTextArea : public CLayoutArea {
public:
    static constexpr std::uint32_t DefaultColour = 0xFF000000u;

    // Also creates its text item "Text", empty, over the area.
    CTextArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor, std::int32_t textId,
              bool resizable, bool outline);
    ~CTextArea() override = default;

    // The text keeps its own clock.
    void Update(std::uint32_t time) override { (void)time; }

    // Appends the text of id, ended by a line break; a new paragraph also starts on a new line.
    void AddLine(std::int32_t id, bool newParagraph);
    // Forgets the kept text; the item shows what it showed until the next line.
    void ClearText() { m_text.clear(); }

    const std::string& GetText() const { return m_text; }
    CTxtItem* GetTextItem() const;

private:
    std::string m_text;
    std::array<std::uint32_t, 3> m_colours{DefaultColour, DefaultColour, DefaultColour};
};
