#pragma once

#include <cstdint>
#include <string>
#include <utility>

// One card of the encyclopedia: where it is filed, the string-table ids of its texts and its
// picture's file.
struct CCard {
    // The card is listed as a hyperlink.
    bool link = false;
    std::uint32_t chapter = 0;
    std::uint32_t subChapter = 0;
    std::uint32_t titleId = 0;
    std::uint32_t textId = 0;
    std::uint32_t pictureTextId1 = 0;
    std::uint32_t pictureTextId2 = 0;
    // Printed with the card.
    std::string picture;
};

// A card as the database's card map holds it, under its handle.
using CCardEntry = std::pair<const std::uint32_t, CCard>;
