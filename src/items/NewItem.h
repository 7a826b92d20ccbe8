#pragma once

// The allocation guard the items' Creaters share: an item that cannot be allocated or built
// is left out of the level with its class's one line, and the level load goes on.

#include "foundation/DebugLog.h"

#include <exception>
#include <memory>

// A new Item, or null after "Erreur( className \ Creater ) : Erreur allocation objet  !" when
// its allocation or its constructor throws.
template <class Item>
std::unique_ptr<Item> NewItem(const char* className)
{
    try {
        return std::make_unique<Item>();
    } catch (const std::exception&) {
        DebugLog("Erreur( %s \\ Creater ) : Erreur allocation objet  !\n", className);
        return nullptr;
    }
}
