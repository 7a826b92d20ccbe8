// The dump and the upgrade modes of the dbpack command, run as a child process over a
// version-5 scene with spline keys.
#include "support/TempFolder.h"
#include "world3d/DbTestFiles.h"
#include "world3d/animation/KeyTrack.h"
#include "world3d/db/DbDump.h"
#include "world3d/db/DbScene.h"
#include "world3d/unreached/SplineKeyTrack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

CQuaternion AboutZ(float angle) { return {0, 0, std::sin(angle / 2), std::cos(angle / 2)}; }

// Keys below record version 9 carry one more value after their own.
void WriteOldRotationKey(DbBytes& out, std::int32_t time, const CQuaternion& value)
{
    out.U32(std::uint32_t(time)).Rotation(value).Rotation({9, 9, 9, 9}).Rotation({}).Rotation({}).U32(0);
    out.F32(0).F32(0).F32(0).F32(0).F32(0);
}

void WriteOldPositionKey(DbBytes& out, std::int32_t time, const C3DVector& value, float tension)
{
    out.U32(std::uint32_t(time)).Vector(value).Vector({9, 9, 9}).Vector({}).Vector({});
    out.F32(0).F32(0).F32(tension).F32(0).F32(0);
}

// A version-5 file: an environment text, a mesh of record version 3 (corner normals, no
// render vertices), an animation of record version 5 with spline keys and an event, a camera
// and a light, and the retired section.
std::vector<std::uint8_t> VersionFiveScene()
{
    DbBytes out;
    out.U32(255).U32(5);
    out.U32(1).Text("author").Text("me");
    out.U32(1).Text("m");
    WriteOldMesh(out, 3);
    out.U32(0); // hierarchy
    out.U32(0); // materials
    out.U32(1).Text("arm").U32(5).Text("arm").Text("take").U32(20);
    out.U32(2);
    WriteOldRotationKey(out, 0, CQuaternion());
    WriteOldRotationKey(out, 20, AboutZ(1));
    out.U32(0); // scale keys
    out.U32(3);
    WriteOldPositionKey(out, 0, {0, 0, 0}, 0);
    WriteOldPositionKey(out, 10, {2, 0, 0}, 0.5f);
    WriteOldPositionKey(out, 20, {2, 2, 0}, 0);
    out.U32(0); // mesh keys
    out.U32(1).U32(15).Text("Pas");
    out.U32(1).Text("cam").Text("cam").Text("").Rotation({}).Vector({0, 1, 2}).F32(1).F32(2).F32(3).U32(7);
    out.U32(1).Text("sun").Text("sun").Text("").Rotation({}).Vector({});
    out.U32(0x01020304).U32(0xFF102030).U32(3).F32(0).F32(0).F32(0).F32(0).F32(1).U32(0x40);
    out.U32(0); // retired section
    return out.Bytes();
}

const std::string Sep = "\n" + std::string(80, '-') + "\n";

std::string GoldenDump(std::uint32_t version)
{
    return Sep + "Environnement :\n\n.db version : " + std::to_string(version) + "\n\nauthor : me\n" + //
           Sep + "Meshes :\n\nm : 3 vertices, 1 faces\n\n3 vertices, 1 faces\n" +                      //
           Sep + "Animations :\n\narm : 20 frames, 2 r, 3 p, 0 s, 0 m\n" +                             //
           Sep + "Cameras :\n\ncam\n" +                                                                //
           Sep + "Lights :\n\nsun - a : 2 3 4 1 - d : 16 32 48 255 - s : 0 0 3 0\n";
}

std::string Command(const std::string& mode, const std::string& path)
{
    return std::string(DBPACK_COMMAND) + " " + mode + " '" + path + "'";
}

std::string Write(const TempFolder& folder, const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    return folder.Write(name, std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(DbTool, DumpsAndUpgradesAnOldSceneInPlace)
{
    TempFolder folder;
    const std::vector<std::uint8_t> original = VersionFiveScene();
    const std::string path = Write(folder, "old.db", original);
    const std::string dumped = folder.Path() + "/dump.txt";

    ASSERT_EQ(std::system((Command("--dump", path) + " > " + dumped).c_str()), 0);
    EXPECT_EQ(ReadText(dumped), GoldenDump(5));

    ASSERT_EQ(std::system(Command("--upgrade", path).c_str()), 0);
    const std::string upgradedBytes = ReadText(path);
    const CDbScene upgraded = Loaded(std::vector<std::uint8_t>(upgradedBytes.begin(), upgradedBytes.end()));
    EXPECT_EQ(upgraded.version, 18u);
    const CDbMesh& mesh = upgraded.meshes.at("m");
    EXPECT_EQ(mesh.cornerRenderVertices.size(), 3u);
    EXPECT_EQ(mesh.facesPerMaterial, (std::vector<std::uint16_t>{1}));
    EXPECT_TRUE(mesh.cornerNormals.empty());
    const CDbAnimation& animation = upgraded.animations.at("arm");
    EXPECT_TRUE(animation.rotationKeys.empty());
    EXPECT_TRUE(animation.positionKeys.empty());
    EXPECT_EQ(animation.plainRotationKeys.size(), 2u);
    EXPECT_EQ(animation.plainPositionKeys.size(), 3u);

    // The plain keys' track poses as the spline track did linearly at the keys.
    const CDbScene old = Loaded(original);
    CSplineKeyTrack spline;
    CSplineKeyTrack::Build(old.animations.at("arm"), spline);
    CKeyTrack plain;
    CKeyTrack::Build(animation, plain, 0);
    for (float time : {0.0f, 10.0f, 20.0f}) {
        SCOPED_TRACE(time);
        CTransform fromSpline(CTransform::Root, {5, 5, 5}, CQuaternion(), 2.0f);
        CTransform fromPlain(CTransform::Root, {5, 5, 5}, CQuaternion(), 2.0f);
        CSplineKeyTrack::EvaluatePoseLinear(spline, time, fromSpline, 0);
        CKeyTrack::EvaluatePose(plain, time, fromPlain, CKeyTrack::PoseItems);
        EXPECT_EQ(fromPlain.GetPosition(fromPlain.GetParent()), fromSpline.GetPosition(fromSpline.GetParent()));
        EXPECT_EQ(fromPlain.GetRotation(fromPlain.GetParent()), fromSpline.GetRotation(fromSpline.GetParent()));
    }
    EXPECT_EQ(CKeyTrack::GetEventAt(plain, 16), "Pas");

    ASSERT_EQ(std::system((Command("--dump", path) + " > " + dumped).c_str()), 0);
    EXPECT_EQ(ReadText(dumped), GoldenDump(18));
}

TEST(DbTool, AnUpgradeThatFailsLeavesTheOldFile)
{
    TempFolder folder;
    const std::vector<std::uint8_t> original = VersionFiveScene();
    // The new file is made beside the old one under a longer name; at the longest name a
    // folder takes, there is no room for it, whoever runs the test.
    const std::string path = Write(folder, std::string(250, 'n') + ".db", original);
    EXPECT_NE(std::system((Command("--upgrade", path) + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(ReadText(path), std::string(original.begin(), original.end()));

    // A file the reader refuses is not upgraded.
    std::vector<std::uint8_t> newer = original;
    newer[4] = 19;
    const std::string refused = Write(folder, "newer.db", newer);
    EXPECT_NE(std::system((Command("--upgrade", refused) + " 2>/dev/null").c_str()), 0);
    EXPECT_EQ(ReadText(refused), std::string(newer.begin(), newer.end()));
    EXPECT_NE(std::system((Command("--dump", refused) + " >/dev/null 2>&1").c_str()), 0);
}
