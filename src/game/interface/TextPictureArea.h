#pragma once

// A container of a text beside a picture: the text area "WText" and the picture area
// "WPicture", laid out side by side once the picture is loaded.

#include "core/ui/LayoutContainer.h"

#include <cstdint>

class CJpegItem;
class CTextArea;

class CTextPictureArea : public CLayoutContainer {
public:
    CTextPictureArea(const char* name, float x, float y, float width, float height, std::uint32_t anchor,
                     std::int32_t textId, bool resizable, bool outline);
    ~CTextPictureArea() override = default;

    // Loads the JPEG file into the picture, sizes the picture area to it and lays the two out.
    void SetPicture(const char* file);

    CTextArea* GetTextArea() const { return m_text; }
    CLayoutArea* GetPictureArea() const { return m_picture; }
    CJpegItem* GetPictureItem() const { return m_pictureItem; }

private:
    CJpegItem* m_pictureItem = nullptr;
    CTextArea* m_text = nullptr;
    CLayoutArea* m_picture = nullptr;
};
