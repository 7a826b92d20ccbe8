/*
 * Collects lines from the string table into one text and hands the whole of it to the text item
 * after each addition.
 */
#include "game/interface/TextArea.h"

#include "core/Core.h"
#include "foundation/StringManager.h"
#include "ui/widgets/TxtItem.h"

#include <memory>

namespace {

constexpr const char* LineBreak = "\r\n";
constexpr std::uint8_t TextFont = 1;
constexpr std::uint32_t DefaultAlignment = 4;

} // namespace

CTextArea::CTextArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                     std::int32_t textId, bool resizable, bool outline)
    : CLayoutArea(name, x, y, width, height, anchor, textId, resizable, outline)
{
    auto text = std::make_unique<CTxtItem>();
    text->Create("Text", "", TextFont, &m_colours[0], 0.0f, 0.0f, DefaultAlignment, 0, width, height);
    item = text.release();
}

// The cast is unchecked: it holds as long as the area keeps the text item its constructor made.
CTxtItem* CTextArea::GetTextItem() const { return static_cast<CTxtItem*>(item); }

void CTextArea::AddLine(std::int32_t id, bool newParagraph)
{
    const char* line = CCore::GetInstance()->GetStringManager().GetString(static_cast<std::uint32_t>(id));
    // After "A", a new paragraph "B" gives "A", an empty line, then "B". An id without a string
    // still adds its line break.
    if (newParagraph)
        m_text += LineBreak;
    m_text += line ? line : "";
    m_text += LineBreak;
    CTxtItem* text = GetTextItem();
    text->SetText(m_text.c_str());
    // The height depends on the text, so it is worked out after SetText.
    text->ReCalcHeight(false);
}
