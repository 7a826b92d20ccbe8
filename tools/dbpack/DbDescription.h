#pragma once

// A 3D scene described in text, one record a line, for the dbpack command, the tests and the
// demo data. Numbers are decimal, colours and flags hexadecimal; names hold no white space
// ("" stands for an empty one); a rotation is a quaternion x y z w.
//   env <key> <value: the rest of the line>
//   mesh <name> [flat]
//     vertex <x> <y> <z> [<vertex bone>]
//     face <a> <b> <c> <material name> [<nine numbers: a normal for each corner>]
//          (vertex numbers up to 65,535, as the file keeps them in 16 bits)
//     uv <u0> <v0> <u1> <v1> <u2> <v2>
//     bones <name>...
//     skin <name>...
//     weight <vertex> <bone> <weight> [<bone> <weight>]... (up to four pairs)
//     parts <vertex format word 1> <vertex format word 2>
//   node <name> <parent> <mesh> <kind text> <kind word> <x y z> <rotation> <scale>
//   material <name> <ambient> <diffuse> <emissive> <specular> <power> <transparency> <flags>
//            <texture file>
//   camera <name> <x y z> <rotation> <field of view> <near> <far> [<second name>]
//   light <name> <x y z> <rotation> <flags> <ambient> <diffuse> <specular> <value 1> <value 2>
//         <value 3> <cone angle> <intensity>
//   anim <name> <frame count>
//     rot <time> <rotation> | scale <time> <s> | pos <time> <x y z>         (plain keys)
//     srot <time> <rotation> | sscale <time> <s> | spos <time> <x y z>      (spline keys)
//       a spline key may end with its tension, continuity and bias
//     event <time> <text: the rest of the line>
// The material line continues on one line. A mesh line starts a mesh that the vertex to
// parts lines fill, an anim line an animation for its keys. A mesh's faces are grouped by
// material in the order the materials first appear; its corner normals come from the face
// lines, or, with flat, from the faces' planes; its texture coordinates from uv lines, one
// after each face. Face planes and bounds are computed; parts make one group of one part,
// a vertex per corner, drawn as one triangle list. Empty lines and lines from '#' are
// skipped.

#include "world3d/db/DbScene.h"

#include <string>
#include <string_view>

namespace DbPack {

// False, with the line's number and what is wrong in error, for a line it cannot read.
bool ParseDescription(std::string_view text, CDbScene& scene, std::string& error);

} // namespace DbPack
