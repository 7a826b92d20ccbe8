#pragma once

#include "foundation/Color.h"

#include <string>
#include <utility>

// Someone who speaks in dialogues, with the colour of their lines.
struct CDialogSpeaker {
    CDialogSpeaker(std::string speakerName, CColor speakerColour) : name(std::move(speakerName)), colour(speakerColour)
    {
    }
    virtual ~CDialogSpeaker() = default;
    CDialogSpeaker(const CDialogSpeaker&) = default;
    CDialogSpeaker(CDialogSpeaker&&) = default;
    CDialogSpeaker& operator=(const CDialogSpeaker&) = default;
    CDialogSpeaker& operator=(CDialogSpeaker&&) = default;

    std::string name;
    CColor colour;
};
