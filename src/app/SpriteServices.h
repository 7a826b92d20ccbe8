#pragma once

struct CCoreServices;

// Fills the core's slots for the sprite characters: their loader's registration and their
// notification switch.
void RegisterSpriteServices(CCoreServices& services);
