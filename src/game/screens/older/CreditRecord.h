#pragma once

// One card of the older credits screen, as its script's "AddCredit" gives it:
// "picture text-id side display-time".

#include <cstdint>
#include <string>
#include <string_view>

struct CCreditRecord {
    // The text id for which no text is fetched.
    static constexpr std::int32_t NoText = 1579;
    // The side that puts the text on the right half.
    static constexpr std::int32_t RightSide = 1;
    // What a display time of -1 stands for, and the first card's time.
    static constexpr std::int32_t DefaultTime = 8000;
    // The longest picture name a card holds.
    static constexpr std::size_t MaxPicture = 63;

    std::string picture;
    std::int32_t textId = NoText;
    std::int32_t side = 0;
    std::int32_t displayTime = DefaultTime;

    // The card of an "AddCredit" argument text; false for a picture name too long to hold.
    static bool Parse(std::string_view text, CCreditRecord& record);
};
