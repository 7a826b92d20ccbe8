// C3DModel::Load of a room of 50 meshes (10,000 faces) and 8 TGA textures of 256 by 256 from
// compressed members of a manifest-mode archive, beside reading the same members with
// CFileManager::Read and decoding the textures with ReadTgaImage alone. C3DModel::RayCast
// of picking segments over the room's collision meshes, beside IntersectRayTriangle over
// all 10,000 faces in world space.

#include "support/ArchiveInstall.h"
#include "support/CoreLinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"

#include "bfpack/BigFileWriter.h"
#include "dbpack/DbDescription.h"
#include "pictures/TgaWriter.h"
#include "world3d/3DModel.h"

#include "display/image/ImageBuffer.h"
#include "display/image/Tga.h"
#include "foundation/BFLoader.h"
#include "geometry/GeometryResults.h"
#include "geometry/TriangleTests.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int Meshes = 50;
constexpr int Cells = 10; // a mesh is a grid of 10 by 10 squares: 200 faces
constexpr int Textures = 8;
constexpr std::uint16_t TextureSide = 256;

// Ten columns of five panels at z = 20, each panel 2 by 2 and facing the eye at the origin.
std::string Description()
{
    std::string text;
    for (int t = 0; t < Textures; ++t)
        text += "material M" + std::to_string(t) + " 0 FFFFFFFF 0 0 0 0 0 tex" + std::to_string(t) + ".tga\n";
    for (int m = 0; m < Meshes; ++m) {
        const std::string name = "Panel" + std::to_string(m);
        text += "mesh " + name + "\n";
        for (int v = 0; v <= Cells; ++v)
            for (int u = 0; u <= Cells; ++u)
                text += "vertex " + std::to_string(0.2f * float(u)) + " " + std::to_string(0.2f * float(v)) + " 0\n";
        const std::string material = " M" + std::to_string(m % Textures) + "\n";
        for (int v = 0; v < Cells; ++v) {
            for (int u = 0; u < Cells; ++u) {
                const int a = v * (Cells + 1) + u;
                const int b = a + 1;
                const int c = a + Cells + 2;
                const int d = a + Cells + 1;
                text += "face " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b) + material;
                text += "face " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + material;
            }
        }
        const int column = m % 10;
        const int row = m / 10;
        text += "node " + name + " \"\" " + name + " \"\" 0 " + std::to_string(2 * column - 10) + " " +
                std::to_string(2 * row - 5) + " 20 0 0 0 1 1\n";
    }
    return text;
}

std::string TexturePath(int t) { return "rooms\\hall\\tex" + std::to_string(t) + ".tga"; }

struct Setup {
    Setup()
    {
        InitializeDisplayOnce();
        CDbScene scene;
        std::string error;
        DbPack::ParseDescription(Description(), scene, error);
        CBigFileWriter writer;
        const std::vector<std::uint8_t> db = SaveDbFile(scene);
        writer.AddFile("rooms\\hall\\hall.db", db, CBigFileWriter::Storage::Compressed);
        members.push_back({"rooms\\hall\\hall.db", db.size()});
        std::mt19937 random(5);
        for (int t = 0; t < Textures; ++t) {
            CTgaPicture picture;
            picture.width = picture.height = TextureSide;
            picture.pixelDepth = 24;
            for (int i = 0; i < TextureSide * TextureSide; ++i)
                picture.pixels.push_back(0xFF000000u | (random() & 0xFFFFFFu));
            const std::vector<std::uint8_t> tga = WriteTgaFile(picture);
            writer.AddFile(TexturePath(t), tga, CBigFileWriter::Storage::Compressed);
            members.push_back({TexturePath(t), tga.size()});
        }
        std::vector<std::string> names;
        for (const Member& member : members)
            names.push_back(member.name);
        WriteArchiveInstall(folder, writer, names);
        OpenArchiveInstall(folder, link.files);
    }
    static Setup& Get()
    {
        static Setup setup;
        return setup;
    }

    struct Member {
        std::string name;
        std::size_t size = 0;
    };
    TempFolder folder;
    CoreLinkDouble link;
    std::vector<Member> members;
};

void LoadModelFromArchive(benchmark::State& state)
{
    Setup::Get();
    CBFLoader loader("rooms\\hall\\");
    std::size_t faces = 0;
    for (auto _ : state) {
        C3DModel model;
        model.Load("hall.db", &loader);
        faces = 0;
        for (const auto& [name, entry] : model.drawMeshes)
            faces += entry.mesh.faceCount;
        if (model.textures.size() != Textures)
            state.SkipWithError("the textures were not read");
    }
    if (faces != std::size_t(Meshes) * Cells * Cells * 2)
        state.SkipWithError("the meshes were not built");
}
BENCHMARK(LoadModelFromArchive)->Unit(benchmark::kMillisecond);

void ReadMembersAndDecodeTextures(benchmark::State& state)
{
    Setup& setup = Setup::Get();
    std::vector<std::uint8_t> buffer;
    for (auto _ : state) {
        for (const Setup::Member& member : setup.members) {
            buffer.resize(member.size);
            std::uint32_t id = 0;
            if (!setup.link.files.Open(id, member.name.c_str(), "rb"))
                state.SkipWithError("a member did not open");
            const std::int32_t got = setup.link.files.Read(id, buffer.data(), std::int32_t(buffer.size()));
            setup.link.files.Close(id);
            if (got != std::int32_t(buffer.size()))
                state.SkipWithError("a member was not read");
            if (member.name.ends_with(".tga")) {
                CImageBuffer image;
                CImageBuffer palette;
                if (!ReadTgaImage(buffer, image, palette))
                    state.SkipWithError("a texture was refused");
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
}
BENCHMARK(ReadMembersAndDecodeTextures)->Unit(benchmark::kMillisecond);

// Segments from the eye through random points of the panels' wall and beyond.
std::vector<C3DVector> PickTargets()
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> x(-11.0f, 11.0f);
    std::uniform_real_distribution<float> y(-6.0f, 6.0f);
    std::vector<C3DVector> targets;
    for (int i = 0; i < 256; ++i)
        targets.push_back(C3DVector(x(random), y(random), 20.0f) * 2.0f);
    return targets;
}

struct PickSetup {
    PickSetup()
    {
        Setup::Get();
        CBFLoader loader("rooms\\hall\\");
        model.Load("hall.db", &loader);
        model.BuildMeshes({});
        for (CModelNode& node : model.collisionTree.nodes) {
            const C3DVector at = node.transform.GetPosition(CTransform::Root);
            const CMesh& mesh = *node.mesh;
            for (std::size_t c = 0; c < mesh.faceIndices.size(); ++c)
                corners.push_back(mesh.positions[mesh.faceIndices[c]] + at);
        }
    }
    C3DModel model;
    std::vector<C3DVector> corners; // every face in world space
    std::vector<C3DVector> targets = PickTargets();
};

PickSetup& Picking()
{
    static PickSetup setup;
    return setup;
}

void RayCastOverCollisionMeshes(benchmark::State& state)
{
    PickSetup& setup = Picking();
    std::size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        CRayCastResult result;
        setup.model.RayCast(result, {}, setup.targets[i++ % setup.targets.size()], 0.0001f);
        hits += result.node != nullptr;
        benchmark::DoNotOptimize(result);
    }
    if (hits == 0)
        state.SkipWithError("nothing was hit");
}
BENCHMARK(RayCastOverCollisionMeshes);

void IntersectEveryFaceInWorldSpace(benchmark::State& state)
{
    PickSetup& setup = Picking();
    std::size_t i = 0;
    for (auto _ : state) {
        const C3DVector end = setup.targets[i++ % setup.targets.size()];
        float best = 3.4028235e38f;
        for (std::size_t c = 0; c + 2 < setup.corners.size(); c += 3) {
            const CPointHit hit = IntersectRayTriangle({}, end, setup.corners[c], setup.corners[c + 1],
                                                       setup.corners[c + 2], AcceptFront);
            if ((hit.flags & HIT_FRONT) != 0 && hit.point.LengthSquared() < best)
                best = hit.point.LengthSquared();
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(IntersectEveryFaceInWorldSpace);

} // namespace
