#pragma once

// One page of the page viewer: its items in declaration order, the picture behind it and
// where Previous, Next and its timer lead. The common page, whose items stay under every
// page, is one too.

#include "game/screens/viewer/MVItem.h"

#include <cstdint>
#include <string>
#include <vector>

struct CMVPage {
    static constexpr std::int32_t Unset = -1;

    // The first item of exactly that name, or null.
    CMVItem* FindItem(const std::string& name)
    {
        for (CMVItem& item : items)
            if (item.name == name)
                return &item;
        return nullptr;
    }

    std::vector<CMVItem> items;
    // Empty: none of its own.
    std::string background;
    // The page Previous goes to; Unset: the page before.
    std::int32_t previous = Unset;
    // The page Next goes to; Unset: the page after.
    std::int32_t next = Unset;
    // Milliseconds after which the viewer moves on as by Next; Unset: never.
    std::int32_t time = Unset;
};
