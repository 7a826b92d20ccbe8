#pragma once

// The demo hall's panoramas: the landing's and the stairs' six faces of 512 each, a room whose
// walls are the cube's side faces, with the doors, the lantern's shelf and the stairs drawn
// where the level's zones lie (the lantern itself and the guard with his desk are sprites of
// the scene).

#include "demogen/DemoSounds.h"

#include <cstdint>
#include <vector>

namespace DemoGen {

constexpr int HallFaceSide = 512;

// The colours of the faces that the tests probe: the landing's door to the stairs, the back
// door out to the pier, the stairs' door to the study, and the walls round them.
constexpr std::uint32_t HallStairsDoor = 0xA02818;
constexpr std::uint32_t HallHarbourDoor = 0x305868;
constexpr std::uint32_t HallStudyDoor = 0x6A3A1C;
constexpr std::uint32_t HallWall = 0x8C6448;

// One face as ARGB, top row first: scene 0 the landing, 1 the stairs; face codes "ft", "bk",
// "up", "dn", "lf", "rt".
std::vector<std::uint32_t> HallFace(int scene, const char* code);

// "Warp\\demo0ft0000.tga" ... "Warp\\demo1rt0000.tga", the names the level's panoramas give.
std::vector<DemoSound> HallFiles();

} // namespace DemoGen
