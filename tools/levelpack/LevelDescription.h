#pragma once

// A level described in text, one record a line, for the levelpack command and the demo data:
//   level <name>
//   decor <name> <db name>
//   decorsound <name> <volume> <pan> <pitch> <probability> <period>
//   scene <type> <name> <script> <ambiance volume>
//   scenesound <name> <volume> <pan> <pitch> <probability> <period>
//   item <name> <class name> <hex bytes of the class record, or - for none>
//   warp <name> <panorama file>
//   fixedview <name> <background picture> <.db name>
//   zone <name> <twelve corner numbers> <three texts, or five for a view sequence>
//   view <name> <rotation x y z w> <position x y z> <field of view>
//   sprite <name> <sprite file> <cursor kind> <default animation>
//   anim <name> <letters> <startFirst startLast loopFirst loopLast loopCount endFirst endLast>
//   animsound <volume> <pitch> <probability> <min distance> <max distance> <period> <names>
//   tic <tic text> <probability> <interval>
//   model3d <name> <model path> <third text>
//   state <name> <volume> <pitch> <probability> <min distance> <max distance> <period> <names>
// A sprite line starts a sprite character (interactive when its cursor kind is not 0); the
// anim lines that follow give its animations (letters: d default; s, l, e the start, loop
// and end sequences present; S, L, E their notifications; - none), an animsound line the
// sound set of the last of them (period -1 once per state, -2 one after another), a tic line
// an idle animation of the last of them. A model3d line starts a 3D item; the state lines
// that follow give its automaton states with their sound sets.
// Each decor line starts a decor of the level, each scene line a scene of the last decor, and
// sounds and items go to the last decor or scene. Empty lines and lines from '#' are skipped;
// names hold no white space ("" stands for an empty one).

#include "levelpack/LevelWriter.h"

#include <string>
#include <string_view>

namespace LevelPack {

// False, with the line's number and what is wrong in error, for a line it cannot read.
bool ParseDescription(std::string_view text, Level& level, std::string& error);

} // namespace LevelPack
