/*
 * Wraps a mesh's collision arrays as pointer-and-count pairs.
 */
#include "geometry/Mesh.h"

CMeshFaceView CMesh::GetFaceView() const
{
    // Take a new view after any of these arrays reallocates.
    return {{positions.data(), positions.size()},
            {faceIndices.data(), faceIndices.size()},
            {facePlanes.data(), facePlanes.size()},
            {edgePlanes.data(), edgePlanes.size()}};
}
