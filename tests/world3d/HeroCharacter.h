#pragma once

// A small skinned character: a hip with two legs, a body skinned to them, its standing and
// walking animations and the ".aut" text that joins them.

constexpr const char* Skeleton = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                 "node LegL Hip \"\" skeleton 0 0.5 -1 0 0 0 0 1 1\n"
                                 "node LegR Hip \"\" skeleton 0 -0.5 -1 0 0 0 0 1 1\n";
constexpr const char* Body = "mesh Body\n"
                             "vertex 0 0 0\nvertex 0.5 -2 0\nvertex -0.5 -2 0\n"
                             "face 0 1 2 Skin\n"
                             "bones Hip LegL LegR\nskin Hip LegL LegR\n"
                             "weight 0 0 1\nweight 1 1 1\nweight 2 2 1\n"
                             "material Skin 0 FFFFC0A0 0 0 0 0 0 \"\"\n"
                             "node Body \"\" Body \"\" 0 0 0 0 0 0 0 1 1\n";
// Standing: the legs swing a little over 10 frames. Walking: the hip goes 4 units along z
// over 8 frames while the legs swing wide.
constexpr const char* Idle = "anim Hip 10\npos 0 0 0 0\n"
                             "anim LegL 10\npos 0 0.5 -1 0\nrot 0 0 0 0 1\nrot 10 0.0998 0 0 0.995\n"
                             "anim LegR 10\npos 0 -0.5 -1 0\nrot 0 0 0 0 1\nrot 10 -0.0998 0 0 0.995\n";
constexpr const char* Walk = "anim Hip 8\npos 0 0 0 0\npos 8 0 0 4\n"
                             "anim LegL 8\npos 0 0.5 -1 0\npos 8 0.5 -1 0.5\nrot 0 0 0 0 1\nrot 8 0.383 0 0 0.924\n"
                             "anim LegR 8\npos 0 -0.5 -1 0\nrot 0 0 0 0 1\nrot 8 -0.383 0 0 0.924\n";
constexpr const char* Automaton = "idle idle.db { walk walk default idle }\n"
                                  "walk walk.db break { stop idle default walk }\n"
                                  "end\n";
