/*
 * Builds a text area and a picture area as children of one container, then fits the picture's area
 * to the file that SetPicture loads. Until that call the picture item is empty and the layout
 * flags are unset.
 */
#include "game/interface/TextPictureArea.h"

#include "core/Core.h"
#include "game/interface/TextArea.h"
#include "ui/widgets/JpegItem.h"
#include "ui/widgets/TxtItem.h"

namespace {

constexpr float PartWidth = 0.65f;
constexpr std::uint32_t TextAnchor = 8;
constexpr std::uint32_t DefaultAlignment = 4;
constexpr std::uint32_t Centred = 2;

} // namespace

CTextPictureArea::CTextPictureArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                                   std::int32_t textId, bool resizable, bool outline)
    : CLayoutContainer(name, x, y, width, height, anchor, textId, resizable, outline)
{
    m_pictureItem = new CJpegItem;
    m_text = new CTextArea("WText", 0.0f, 0.0f, PartWidth, 0.0f, TextAnchor, NoText, true, false);
    m_picture = new CLayoutArea("WPicture", 0.0f, 0.0f, PartWidth, 0.0f, 0, NoText, true, false);
    m_picture->SetItem(m_pictureItem);
    AddChild(m_text, false);
    AddChild(m_picture, false);
}

void CTextPictureArea::SetPicture(const char* file)
{
    // Reset clears the earlier picture, so SetPicture can be called again on the same item.
    m_pictureItem->Reset();
    m_pictureItem->Create("Picture", file, CCore::GetInstance()->GetScreenSurface(), 0.0f, 0.0f);
    // The item's width comes from the loaded file, so this follows Create; the area is made twice
    // as wide as the picture.
    m_picture->SetSize(2.0f * m_pictureItem->GetWidth(), 1.0f);
    m_text->GetTextItem()->SetAlignment(DefaultAlignment, Centred);
    SetFlags(SameHeight);
    SetFlags(SpreadHorizontally);
}
