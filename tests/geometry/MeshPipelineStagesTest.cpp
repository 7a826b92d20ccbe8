#include "geometry/MeshBuilder.h"
#include "geometry/unreached/MeshPipeline.h"

#include "MeshRecords.h"
#include "PipelineCamera.h"
#include "foundation/Camera.h"
#include "foundation/Quaternion.h"
#include "foundation/Transform.h"
#include "support/DisplayModule.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numbers>

// A built square, 5 in front of the camera and turned to face it, through every stage in the
// order the world's render pass runs them, lit by a light with specular at the camera.
TEST(MeshPipelineStages, ABuiltSquareRunsThroughEveryStage)
{
    InitializeDisplayOnce();
    CDbMesh record = SquareRecord();
    SetCornerNormals(record, {0, 0, 1});
    CMesh mesh;
    BuildCollisionMesh(record, mesh, 0x13);
    ASSERT_EQ(mesh.renderVertexCount, 4u);

    CCamera camera = TestCamera();
    CTransform node;
    node.SetPosition(CTransform::Root, C3DVector(-0.5f, 0.5f, 5.0f));
    node.SetRotation(CTransform::Root, CQuaternion(C3DVector(1.0f, 0.0f, 0.0f), std::numbers::pi_v<float>));
    CLight light;
    light.flags = CLight::Point | CLight::Specular;
    light.diffuse = light.specular = {1.0f, 1.0f, 1.0f, 1.0f};
    CMaterial material;
    material.diffuse = material.specular = CVector4(1.0f, 1.0f, 1.0f, 1.0f);
    material.power = 1.0f;

    CMeshPipeline pipeline(2048, 2048, 16);
    pipeline.AddLight(&light);
    std::uint32_t key = DrawKeyGeometry | DrawKeyBoxTest | DrawKeyLighting | DrawKeySpecularLighting;
    pipeline.Process(camera, node, mesh, key);
    ASSERT_EQ(pipeline.clipAnd & 63, 0u);
    pipeline.batchMaterials = {&material};
    pipeline.texGenModes[0] = TexGenPlanar;
    key |= pipeline.GenerateTexCoords(camera, node, mesh, key);
    pipeline.SetupLights(camera, node, mesh, key);
    pipeline.effectiveSpecular = pipeline.LightSpecular(camera, node, mesh, key);
    pipeline.effectiveDiffuse = pipeline.LightVertices(camera, node, mesh, key);
    pipeline.fogMode = FogDepth;
    pipeline.fogStart = 1.0f / 4.0f;
    pipeline.fogEnd = 1.0f / 10.0f;
    pipeline.fogScale = 255.0f / (pipeline.fogStart - pipeline.fogEnd);
    key |= pipeline.ApplyFogMode(camera, node, mesh, key);

    EXPECT_EQ(key & (DrawKeyTexStage0 | DrawKeyTexStage1 | DrawKeySpecular),
              std::uint32_t(DrawKeyTexStage0 | DrawKeySpecular));
    for (std::uint32_t k = 0; k < mesh.renderVertexCount; ++k) {
        SCOPED_TRACE(k);
        // Nearly head-on: the Lambert term of a light 5.05 away at most 0.7 off the axis.
        EXPECT_GE((pipeline.effectiveDiffuse[k] >> 16) & 255, 245u);
        // Reciprocal depth 0.2, between fog start 0.25 and fog end 0.1: alpha 255 - 85.
        EXPECT_NEAR(int(pipeline.effectiveSpecular[k] >> 24), 170, 1);
    }
    // Planar on the object-space normal (0, 0, 1): t = (-1, 0, 0), b = (0, -1, 0).
    for (std::uint32_t c = 0; c < 6; ++c) {
        const C3DVector& p = mesh.positions[mesh.faceIndices[c]];
        EXPECT_FLOAT_EQ(pipeline.effectiveTexCoords[0][c].u, -0.004f * p.x);
        EXPECT_FLOAT_EQ(pipeline.effectiveTexCoords[0][c].v, -0.004f * p.y);
    }
    pipeline.ResetFrame();
    EXPECT_EQ(pipeline.effectiveDiffuse, nullptr);
}
