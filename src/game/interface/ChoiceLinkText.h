#pragma once

// The in-game subject list's link text: links laid out justified, an item of open height
// taking the height of its text.

#include "ui/widgets/LinkTextItem.h"

class CChoiceLinkText : public CLinkTextItem {
public:
    // The height that asks for the text's own.
    static constexpr float OpenHeight = -1.0f;

    CChoiceLinkText() = default;
    ~CChoiceLinkText() override = default;

    // Builds the links of the text justified at the top; an item of open height then takes
    // the laid-out text's height. The build's result.
    bool SetChoiceText(const char* text);
};
