#pragma once

#include "world3d/db/DbScene.h"

#include <ostream>
#include <string>

// A readable summary of a scene for developers: version, environment, materials, meshes with
// their counts, the hierarchy as an indented tree, animations, cameras and lights. Sections
// without records are left out; the stream is flushed after every line end.
std::ostream& DumpDbFile(std::ostream& stream, const CDbScene& scene);

// The hierarchy lines of the nodes whose parent name is parent, each followed by its subtree,
// indented by two blanks a level from depth. A name already on the path is not entered again,
// so a cyclic hierarchy ends.
void DumpDbHierarchy(std::ostream& stream, const CDbScene& scene, const std::string& parent, int depth);
