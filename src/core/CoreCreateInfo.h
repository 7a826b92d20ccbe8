#pragma once

#include "display/text/FontManager.h"

#include <cstdint>

class CInterface;
class CSaveManager;

// What the game hands to CCore::Create, filled in this order by the game's start-up.
struct CCoreCreateInfo {
    // The data folder in developer mode (the game's: the executable's folder + "..\\..\\Datas").
    const char* developmentDataPath = nullptr;
    // The main interface; the core owns it from Create on. Must not be null.
    CInterface* mainInterface = nullptr;
    CSaveManager* saveManager = nullptr;
    // The text database loaded into the string manager.
    const char* textDatabase = nullptr;
    std::uint32_t fontCount = 0;
    const FontDescriptor* fonts = nullptr;
    // Size of a save-game thumbnail; 0 for a quarter of the screen.
    std::uint32_t thumbnailWidth = 0;
    std::uint32_t thumbnailHeight = 0;
};
