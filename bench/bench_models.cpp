// C3DModel::Load of a room of 50 meshes (10,000 faces) and 8 TGA textures of 256 by 256 from
// compressed members of a manifest-mode archive, beside reading the same members with
// CFileManager::Read and decoding the textures with ReadTgaImage alone. C3DModel::RayCast
// of picking segments over the room's collision meshes, beside IntersectRayTriangle over
// all 10,000 faces in world space. CModelRenderer::DrawNodes of a 3D layer of 300 nodes,
// 600 batches and 20,400 triangles and DrawSkinnedNodes of a 40-bone character of 3,200
// triangles into the display's small target, each beside a plain loop that makes the same
// render-state calls and draws for the same batches. A lit, fogged, textured sheet of 5,000
// triangles filling a 1024 by 768 target on one core, drawn with DrawNodes under an
// alpha-tested material, to set beside bench_scenes' BM_LitFoggedMesh. A world frame's
// BeginFrame and EndFrame on the software road at 1024 by 768 "x8r8g8b8" with no item,
// beside BlitRows32To565Dither and BlitRows16To32 of the same frame alone; C3DWorld::Load of
// the room with its textures from the same kind of archive.

#include "support/ArchiveInstall.h"
#include "support/BackBufferPixel.h"
#include "support/CoreLinkDouble.h"
#include "support/LinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"

#include "bfpack/BigFileWriter.h"
#include "dbpack/DbDescription.h"
#include "pictures/TgaWriter.h"
#include "world3d/3DWorld.h"
#include "world3d/model/3DModel.h"
#include "world3d/model/ModelRenderer.h"

#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/image/ImageBuffer.h"
#include "display/image/Tga.h"
#include "display/surface/BlitRows.h"
#include "display/surface/MemorySurface.h"
#include "display/surface/PixelFormat.h"
#include "foundation/BFLoader.h"
#include "geometry/GeometryResults.h"
#include "geometry/TriangleTests.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <random>
#include <string>
#include <tuple>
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
        // A panel has 11 by 11 vertices written row by row, so the vertex at column u of row v has
        // index v * 11 + u.
        for (int v = 0; v <= Cells; ++v)
            for (int u = 0; u <= Cells; ++u)
                text += "vertex " + std::to_string(0.2f * float(u)) + " " + std::to_string(0.2f * float(v)) + " 0\n";
        // Materials are dealt out in turn, so mesh 8 takes M0 again and each of the eight textures
        // is used by some panel.
        const std::string material = " M" + std::to_string(m % Textures) + "\n";
        for (int v = 0; v < Cells; ++v) {
            for (int u = 0; u < Cells; ++u) {
                // The corners of one square, with a and b on its lower edge and d and c above
                // them. For u = 3 and v = 2 they are a = 25, b = 26, c = 37 and d = 36. Both
                // triangles, 25 37 26 and 25 36 37, wind the same way, so the whole panel faces
                // the eye.
                const int a = v * (Cells + 1) + u;
                const int b = a + 1;
                const int c = a + Cells + 2;
                const int d = a + Cells + 1;
                text += "face " + std::to_string(a) + " " + std::to_string(c) + " " + std::to_string(b) + material;
                text += "face " + std::to_string(a) + " " + std::to_string(d) + " " + std::to_string(c) + material;
            }
        }
        // Mesh 27 falls in column 7 and row 2, which places its corner at x = 4, y = -1. Together
        // the panels cover x from -10 to 10 and y from -5 to 5 without gaps.
        const int column = m % 10;
        const int row = m / 10;
        text += "node " + name + " \"\" " + name + " \"\" 0 " + std::to_string(2 * column - 10) + " " +
                std::to_string(2 * row - 5) + " 20 0 0 0 1 1\n";
    }
    return text;
}

// A TGA of TextureSide by TextureSide random opaque pixels.
std::vector<std::uint8_t> RandomTexture(std::mt19937& random)
{
    CTgaPicture picture;
    picture.width = picture.height = TextureSide;
    picture.pixelDepth = 24;
    for (int i = 0; i < TextureSide * TextureSide; ++i)
        picture.pixels.push_back(0xFF000000u | (random() & 0xFFFFFFu));
    return WriteTgaFile(picture);
}

// The folder part must equal the base path given to CBFLoader, and the file name must equal the
// one Description() writes in the materials.
std::string TexturePath(int t) { return "rooms\\hall\\tex" + std::to_string(t) + ".tga"; }

// The archive shared by the model and picking rows. Members are destroyed in reverse order, so the
// link with its open files goes before the folder that holds them.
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
        // The uncompressed size is kept because the plain reading row sizes its buffer with it and
        // compares it with the count read.
        members.push_back({"rooms\\hall\\hall.db", db.size()});
        // The fixed seed gives the same pictures in each run. WorldSetup uses the same seed and
        // order, so both archives hold identical textures.
        std::mt19937 random(5);
        for (int t = 0; t < Textures; ++t) {
            const std::vector<std::uint8_t> tga = RandomTexture(random);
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
        // Built on the first call and then shared. The benchmarks call Get() ahead of their loops,
        // which keeps building the archive out of the measured time.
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
    // Called for its effect, not its result: the archive has to be open before the loader asks for
    // hall.db.
    Setup::Get();
    CBFLoader loader("rooms\\hall\\");
    std::size_t faces = 0;
    for (auto _ : state) {
        // The model lives inside the loop, so each pass loads into an empty one, and its
        // destruction is part of the time as well.
        C3DModel model;
        model.Load("hall.db", &loader);
        // Reset per pass, so that the check after the loop compares the count of a single load
        // with 50 * 10 * 10 * 2 = 10,000.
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
            // The buffer is shared by all members, so once it has grown to the largest one,
            // resizing no longer allocates.
            buffer.resize(member.size);
            std::uint32_t id = 0;
            if (!setup.link.files.Open(id, member.name.c_str(), "rb"))
                state.SkipWithError("a member did not open");
            const std::int32_t got = setup.link.files.Read(id, buffer.data(), std::int32_t(buffer.size()));
            setup.link.files.Close(id);
            if (got != std::int32_t(buffer.size()))
                state.SkipWithError("a member was not read");
            // The scene file is read but not parsed. Only the pictures get a further step, so the
            // difference from the model row includes the work of building the scene.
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
    // Each random point lies in the wall's plane at z = 20 and is then doubled, so the segment
    // crosses the wall at its midpoint and ends at z = 40. The range of 22 by 12 is wider than the
    // wall's 20 by 10, so about a quarter of the segments should pass beside it.
    for (int i = 0; i < 256; ++i)
        targets.push_back(C3DVector(x(random), y(random), 20.0f) * 2.0f);
    return targets;
}

struct PickSetup {
    PickSetup()
    {
        // The archive must be open before the model is loaded through the loader below.
        Setup::Get();
        CBFLoader loader("rooms\\hall\\");
        model.Load("hall.db", &loader);
        model.BuildMeshes({});
        for (CModelNode& node : model.collisionTree.nodes) {
            // Adding the position is enough to reach world space because Description() gives the
            // nodes no rotation and a scale of 1. Nodes that turn or scale would need their full
            // transform here.
            const C3DVector at = node.transform.GetPosition(CTransform::Root);
            const CMesh& mesh = *node.mesh;
            // Corners are appended in index order, so three consecutive entries form one face.
            // IntersectEveryFaceInWorldSpace depends on that when it steps by three.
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
        // The index runs on across iterations and wraps at 256, so successive casts take different
        // segments, in the same order as the brute-force row.
        setup.model.RayCast(result, {}, setup.targets[i++ % setup.targets.size()], 0.0001f);
        // The comparison adds 1 for a hit and 0 for a miss. The total guards against timing casts
        // that find nothing at all.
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
        // The search starts from the largest finite float, so the first accepted hit replaces it.
        // Segments begin at the origin, which makes the squared length of the hit point its
        // squared distance from the start.
        float best = 3.4028235e38f;
        // Testing c + 2 against the size keeps the last read inside the vector and also ends the
        // loop at once when there are no corners.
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

// Files by name in memory.
class MemoryLoader : public CLoader {
public:
    // Returns null for a name not in the map, which must match exactly. The stream works on its
    // own copy of the bytes, so opening a name twice gives two independent read positions. The
    // mode is ignored.
    std::istream* Open(const char* name, std::ios::openmode) override
    {
        const auto found = files.find(name);
        if (found == files.end())
            return nullptr;
        streams.push_back(std::make_unique<std::istringstream>(found->second));
        return streams.back().get();
    }
    // Nothing is released here: the loader owns the streams and keeps them until it is destroyed,
    // so a returned pointer stays valid that long.
    void Close(std::istream*) override {}

    std::map<std::string, std::string> files;
    std::vector<std::unique_ptr<std::istringstream>> streams;
};

// Copying by iterator range keeps zero bytes, at which a C string would end.
std::string Bytes(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

constexpr int LayerNodes = 300;
constexpr int QuadsPerBatch = 17; // two batches of 34 triangles a node
constexpr int Bones = 40;
constexpr int QuadsPerBone = 40; // 80 triangles a bone

// A row of quads along x from x0, each of width w, from y0 to y1 at depth z.
void QuadRow(std::string& text, int quads, float x0, float w, float y0, float y1, float z, const std::string& material,
             int& vertex)
{
    // vertex is the caller's running index within the current mesh. It advances by four per quad,
    // since neighbouring quads share no vertices, and must start at 0 for a new mesh.
    for (int q = 0; q < quads; ++q) {
        const float a = x0 + w * float(q);
        const float b = a + w;
        // Corners go round the quad: 0 at lower left, 1 at lower right, 2 at upper right, 3 at
        // upper left. The faces 0 2 1 and 0 3 2 below rely on this order.
        for (const auto& [x, y] : {std::pair{a, y0}, {b, y0}, {b, y1}, {a, y1}})
            text += "vertex " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        const std::string v = std::to_string(vertex);
        const auto corner = [&](int k) { return std::to_string(vertex + k); };
        // The nine trailing numbers are one normal per corner, all pointing along -z towards the
        // eye. The uv line that follows lists its pairs in the face's corner order, so corner 2
        // gets 1 1 and corner 1 gets 1 0.
        text += "face " + v + " " + corner(2) + " " + corner(1) + " " + material + " 0 0 -1 0 0 -1 0 0 -1\n";
        text += "uv 0 0 1 1 1 0\n";
        text += "face " + v + " " + corner(3) + " " + corner(2) + " " + material + " 0 0 -1 0 0 -1 0 0 -1\n";
        text += "uv 0 0 0 1 1 1\n";
        vertex += 4;
    }
}

std::string LayerDescription()
{
    std::string text;
    // The last number of the material line is 1 for M3 alone, the one whose texture RenderSetup
    // writes with an alpha channel.
    for (int t = 0; t < 4; ++t)
        text += "material M" + std::to_string(t) + " 0 FFFFFFFF 0 0 0 0 " + (t == 3 ? "1" : "0") + " layer" +
                std::to_string(t) + ".tga\n";
    for (int m = 0; m < LayerNodes; ++m) {
        const std::string name = "Piece" + std::to_string(m);
        text += "mesh " + name + "\n";
        int vertex = 0;
        // The lower and upper rows take neighbouring materials, which splits each mesh into two
        // batches. Piece 5, for example, uses M1 below and M2 above.
        QuadRow(text, QuadsPerBatch, 0.0f, 0.1f, 0.0f, 0.5f, 0.0f, "M" + std::to_string(m % 4), vertex);
        QuadRow(text, QuadsPerBatch, 0.0f, 0.1f, 0.5f, 1.0f, 0.0f, "M" + std::to_string((m + 1) % 4), vertex);
        // Twenty pieces to a row: piece 47 stands at x = -3, y = -5.5. A piece is 1.7 wide but the
        // columns are 1 apart, so neighbours in a row overlap at equal depth.
        text += "node " + name + " \"\" " + name + " \"\" 0 " + std::to_string(float(m % 20) - 10.0f) + " " +
                std::to_string(float(m / 20) - 7.5f) + " 30 0 0 0 1 1\n";
    }
    return text;
}

// A chain of 40 bones along x at z = 20, one run of quads bound to each; the skin is given
// in world space.
std::string CharacterDescription()
{
    std::string text = "material Skin 0 FFFFFFFF 0 0 0 0 0 skin.tga\nmesh Body\n";
    int vertex = 0;
    // Each bone gets a stretch of 0.5 along x, cut into 40 quads of 0.0125, so the body reaches
    // from x = -10 to 10 in one straight band.
    for (int b = 0; b < Bones; ++b)
        QuadRow(text, QuadsPerBone, -10.0f + 0.5f * float(b), 0.5f / QuadsPerBone, -1.0f, 1.0f, 20.0f, "Skin", vertex);
    std::string bones;
    for (int b = 0; b < Bones; ++b)
        bones += " B" + std::to_string(b);
    text += "bones" + bones + "\nskin" + bones + "\n";
    // A bone owns 4 * 40 = 160 consecutive vertices, so vertex 325 goes to bone 2. Each vertex has
    // a single weight of 1.
    for (int v = 0; v < vertex; ++v)
        text += "weight " + std::to_string(v) + " " + std::to_string(v / (4 * QuadsPerBone)) + " 1\n";
    text += "node Body \"\" Body \"\" 0 0 0 0 0 0 0 1 1\n";
    // Each bone hangs from the one before it, 0.5 further along x. The quaternion is a turn of 1
    // degree about z, which adds up along the chain to 40 degrees at the last bone, so the skinned
    // body bends away from its straight rest shape.
    for (int b = 0; b < Bones; ++b)
        text += "node B" + std::to_string(b) + " " + (b == 0 ? std::string("\"\"") : "B" + std::to_string(b - 1)) +
                " \"\" skeleton 0 " + (b == 0 ? "-10 0 20" : "0.5 0 0") + " 0 0 0.0087265 0.9999619 1\n";
    return text;
}

struct RenderSetup {
    RenderSetup()
    {
        InitializeDisplayOnce();
        std::mt19937 random(9);
        // The names must match those in the material lines, because MemoryLoader finds files by
        // exact name.
        for (const char* name : {"layer0.tga", "layer1.tga", "layer2.tga", "layer3.tga", "skin.tga"}) {
            CTgaPicture picture;
            picture.width = picture.height = 64;
            picture.pixelDepth = std::string(name) == "layer3.tga" ? 32 : 24;
            // The 24-bit pictures are made fully opaque, while layer3.tga keeps its random alpha,
            // so that M3's alpha test meets both high and low values.
            for (int i = 0; i < 64 * 64; ++i)
                picture.pixels.push_back(std::uint32_t(random()) | (picture.pixelDepth == 24 ? 0xFF000000u : 0u));
            loader.files[name] = Bytes(WriteTgaFile(picture));
        }
        for (auto& [name, description] :
             {std::pair{"layer.db", LayerDescription()}, {"body.db", CharacterDescription()}}) {
            CDbScene scene;
            std::string error;
            DbPack::ParseDescription(description, scene, error);
            loader.files[name] = Bytes(SaveDbFile(scene));
        }
        // Loading has to wait until both the pictures and the scene files are in the loader's map.
        layer.Load("layer.db", &loader);
        character.Load("body.db", &loader);
        // A right angle of view on a 64 by 48 target. The centre and the clip rectangle below
        // follow from that size, the rectangle with inclusive edges of 63 and 47.
        camera.SetProjection(1.5707964f, 64, 48, 4, 3);
        camera.SetScreenCenter(32.0f, 24.0f);
        camera.SetClipRect(0, 47, 63, 0);
        light.flags = CLight::Directional;
        light.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        renderer.CreateVertexBuffer();
    }
    static RenderSetup& Get()
    {
        static RenderSetup setup;
        return setup;
    }

    MemoryLoader loader;
    C3DModel layer;
    C3DModel character;
    CCamera camera;
    CLight light;
    CModelRenderer renderer;
};

std::size_t Triangles(C3DModel& model)
{
    // Counts the faces of each draw mesh once, however many nodes use it. In these scenes a mesh
    // has one node, so the sum is also the number of triangles in a frame: 300 * 68 = 20,400 for
    // the layer.
    std::size_t faces = 0;
    for (const auto& [name, entry] : model.drawMeshes)
        faces += entry.mesh.faceCount;
    return faces;
}

// The frame both sides of a comparison share, so that their times differ by the draw callback
// alone. The target is cleared to black, which is what lets a row detect missing output by reading
// one pixel, and the state set while drawing is undone by the Pop.
template <typename Draw>
void Frame(Draw draw)
{
    CDisplay::BeginScene();
    CDisplay::Clear(3, CColor(0xFF000000), 1.0f, 0);
    CRenderState::Push(false);
    draw();
    CRenderState::Pop();
    CDisplay::EndScene();
}

// The renderer's share of a frame around its draws: the camera and the one light set, the draw
// list emptied before and drawn after.
void RenderWith(CModelRenderer& renderer, auto& camera, auto& light, auto draw)
{
    renderer.SetCamera(&camera);
    renderer.AddLight(&light);
    draw();
    // Without this the next frame would add the same light to a list that still holds it.
    renderer.ClearLights();
}

CMatrix WorldOf(CTransform& t)
{
    // The world values are brought up to date before they are read and composed into one matrix.
    t.UpdateWorld();
    return CMatrix(CMatrix3(t.GetRotation(CTransform::Root)), t.GetPosition(CTransform::Root),
                   t.GetScale(CTransform::Root));
}

// What the renderer asks of the stack for one batch of a textured material.
void PlainBatch(const CMaterial& m, CMesh& mesh, std::uint32_t b)
{
    // Each batch works on its own pushed state, so the alpha test and blending of one material do
    // not carry over to the next.
    CRenderState::Push(false);
    CRenderState::EnableColor(false);
    CRenderState::SetColor(m.diffuse);
    CRenderState::Color(CColor(0xFFFFFFFF));
    CRenderState::SetMaterial(m.ambient, m.diffuse, m.specular, m.emissive, m.power);
    CRenderState::SetTextureCombine(0, 3, 2, 0, 3, 2, 0);
    if ((m.flags & CMaterial::AlphaTest) != 0) {
        CRenderState::EnableAlphaTest(true);
        CRenderState::SetAlphaFunc(4, 0.5f);
        CRenderState::EnableBlending(true);
        CRenderState::SetBlendFunc(7, 0, 9);
    }
    // Combine and material are set a second time on purpose. The loop stands in for the renderer's
    // sequence of calls, and leaving out the repeats would make the comparison uneven.
    CRenderState::SetTextureCombine(0, 3, 3, 0, 3, 3, 0);
    CRenderState::SetTexture(0, m.texture->surface.GetTexture());
    CRenderState::SetMaterial(m.ambient, m.diffuse, m.specular, m.emissive, m.power);
    CRenderState::SetStreamSource(0, mesh.vertexBuffer.Get());
    CRenderState::SetIndices(mesh.indexBuffers[b].Get(), 0);
    // Three indices per face, so a layer batch of 34 triangles passes 102.
    CRenderState::SetPrimitive(5, 3u * mesh.batchFaceCounts[b]);
    CRenderState::Draw();
    CRenderState::Pop();
}

void PlainLights(CLight& light)
{
    CRenderState::EnableLight(0, true);
    CRenderState::SetLight(0, 2, CVector4(0, 0, 0, 1), CVector4(1, 1, 1, 1), CVector4(0, 0, 0, 1), light.a0, light.a1,
                           light.a2, 10000000.0f, 0, 0, 0);
    CRenderState::SetLightPosition(0, C3DVector());
    // The light shines along +z, straight onto surfaces whose normals are -z.
    CRenderState::SetLightDirection(0, C3DVector(0, 0, 1));
    // The other seven slots are switched off explicitly, so no light set earlier can add to the
    // picture or the cost.
    for (int j = 1; j < 8; ++j)
        CRenderState::EnableLight(j, false);
    CRenderState::EnableLighting(true);
}

void DrawLayerWithTheRenderer(benchmark::State& state)
{
    RenderSetup& s = RenderSetup::Get();
    for (auto _ : state)
        Frame([&] {
            RenderWith(s.renderer, s.camera, s.light, [&] { s.renderer.DrawNodes(s.layer.visibleTree, true); });
        });
    // The mask drops the alpha byte, which the clear colour sets, so a centre pixel still black
    // means the layer did not reach it.
    if ((BackBufferPixel(32, 24) & 0xFFFFFF) == 0)
        state.SkipWithError("the layer was not drawn");
    state.counters["triangles"] = double(Triangles(s.layer));
}
BENCHMARK(DrawLayerWithTheRenderer)->Unit(benchmark::kMillisecond);

void DrawLayerWithAPlainLoop(benchmark::State& state)
{
    RenderSetup& s = RenderSetup::Get();
    struct Item {
        CMatrix world;
        CMaterialMeshEntry* entry;
    };
    // World matrices and mesh entries are collected before timing starts, which leaves state calls
    // and draws as the loop's work.
    std::vector<Item> items;
    for (CModelNode& node : s.layer.visibleTree.nodes)
        items.push_back({WorldOf(node.transform), MaterialMeshEntryOf(node.mesh)});
    // The view matrix is the inverse of the camera's world matrix. It is computed once because the
    // camera does not move.
    const CMatrix view = WorldOf(s.camera.GetTransform()).GetInverse();
    for (auto _ : state)
        Frame([&] {
            CRenderState::SetTransform(CRenderState::MatrixView, view);
            CRenderState::SetTransform(CRenderState::MatrixProjection, s.camera.GetProjectionMatrix());
            CRenderState::Push(false);
            PlainLights(s.light);
            for (Item& item : items) {
                CRenderState::SetTransform(CRenderState::MatrixModel, item.world);
                // Materials, index buffers and face counts are parallel arrays, so one batch index
                // selects from all of them.
                for (std::uint32_t b = 0; b < item.entry->mesh.batchCount; ++b)
                    PlainBatch(*item.entry->materials[b], item.entry->mesh, b);
            }
            CRenderState::Pop();
        });
    state.counters["triangles"] = double(Triangles(s.layer));
}
BENCHMARK(DrawLayerWithAPlainLoop)->Unit(benchmark::kMillisecond);

void DrawCharacterWithTheRenderer(benchmark::State& state)
{
    RenderSetup& s = RenderSetup::Get();
    for (auto _ : state)
        Frame([&] {
            RenderWith(s.renderer, s.camera, s.light,
                       [&] { s.renderer.DrawSkinnedNodes(&s.character.skeletonTree, s.character.visibleTree); });
        });
    if ((BackBufferPixel(32, 24) & 0xFFFFFF) == 0)
        state.SkipWithError("the character was not drawn");
    state.counters["triangles"] = double(Triangles(s.character));
}
BENCHMARK(DrawCharacterWithTheRenderer)->Unit(benchmark::kMillisecond);

void DrawCharacterWithAPlainLoop(benchmark::State& state)
{
    RenderSetup& s = RenderSetup::Get();
    CModelNode& body = s.character.visibleTree.nodes.front();
    CMaterialMeshEntry* entry = MaterialMeshEntryOf(body.mesh);
    const CMatrix world = WorldOf(body.transform);
    const CMatrix view = WorldOf(s.camera.GetTransform()).GetInverse();
    // The pointers refer to nodes inside the skeleton tree and hold as long as that list is not
    // changed.
    std::vector<CTransform*> bones;
    for (CModelNode& node : s.character.skeletonTree.nodes)
        bones.push_back(&node.transform);
    for (auto _ : state)
        Frame([&] {
            CRenderState::SetTransform(CRenderState::MatrixView, view);
            CRenderState::SetTransform(CRenderState::MatrixProjection, s.camera.GetProjectionMatrix());
            CRenderState::Push(false);
            PlainLights(s.light);
            CRenderState::SetVertexBlendCount(std::uint32_t(entry->mesh.boneMatrices.size()));
            // Node k of the skeleton is paired with bone matrix k. That fits because
            // CharacterDescription() lists the bones and their nodes in the same order, B0 to B39.
            // The bones' world matrices are rebuilt in each frame, so their cost is part of the
            // time.
            for (std::size_t k = 0; k < bones.size() && k < entry->mesh.boneMatrices.size(); ++k)
                CRenderState::SetTransform(CRenderState::MatrixBone + int(k),
                                           WorldOf(*bones[k]) * entry->mesh.boneMatrices[k]);
            CRenderState::SetTransform(CRenderState::MatrixModel, world);
            for (std::uint32_t b = 0; b < entry->mesh.batchCount; ++b)
                PlainBatch(*entry->materials[b], entry->mesh, b);
            CRenderState::Pop();
        });
    state.counters["triangles"] = double(Triangles(s.character));
}
BENCHMARK(DrawCharacterWithAPlainLoop)->Unit(benchmark::kMillisecond);

// BM_LitFoggedMesh's rippled sheet of 50 by 50 quads, leaning away from the eye and covering
// the whole view, under one alpha-tested material of a 256 by 256 texture with alpha.
std::string SheetDescription()
{
    constexpr int N = 50;
    std::string text = "material Sheet 0 FFFFFFFF 0 0 0 0 1 sheet.tga\nmesh Sheet\n";
    for (int j = 0; j <= N; ++j)
        for (int i = 0; i <= N; ++i) {
            const float x = (float(i) / N - 0.5f) * 6.0f;
            const float y = (float(j) / N - 0.5f) * 4.6f;
            // Depth grows with height, from 2.0 at the bottom edge to 3.5 at the top, and the
            // ripple adds at most 0.1 either way. The sheet thus stays between the near and far
            // planes of 1 and 20 that the benchmark sets.
            const float z = 2.75f + y / 4.6f * 1.5f + 0.1f * std::sin(x * 4.0f) * std::cos(y * 3.0f);
            text += "vertex " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
        }
    // Recovers column and row from the vertex index: k = 52 is column 1 of row 1 and gives 0.125
    // 0.125. Across the 50 squares the coordinate reaches 6.25, so the texture has to repeat.
    const auto uv = [](int k) {
        return std::to_string(float(k % (N + 1)) / 8) + " " + std::to_string(float(k / (N + 1)) / 8);
    };
    for (int j = 0; j < N; ++j)
        for (int i = 0; i < N; ++i) {
            const int k = j * (N + 1) + i;
            const int below = k + N + 1;
            // For k = 0 the square becomes the triangles 0 51 1 and 1 51 52, which wind the same
            // way. The 2,500 squares make the 5,000 triangles used in the rate below.
            for (const auto& [a, b, c] : {std::tuple{k, below, k + 1}, {k + 1, below, below + 1}}) {
                text += "face " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) +
                        " Sheet 0 0 -1 0 0 -1 0 0 -1\n";
                text += "uv " + uv(a) + " " + uv(b) + " " + uv(c) + "\n";
            }
        }
    return text + "node Sheet \"\" Sheet \"\" 0 0 0 0 0 0 0 1 1\n";
}

// Both resets go through here, so the large and the small mode differ in size alone and share
// their colour and depth formats.
CDisplayMode ModeOf(DWORD width, DWORD height)
{
    CDisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.displayFormat = PF_X8R8G8B8;
    mode.depthFormat = PF_D24S8;
    return mode;
}

// Runs last: the display takes the large mode for it and the small one back after.
void DrawLitFoggedSheetWithTheRenderer(benchmark::State& state)
{
    // Makes sure the display exists before it is reset, also when this row is run alone.
    RenderSetup::Get();
    CDisplay::Reset(ModeOf(1024, 768));
    // The cast requires the display's device to be a SoftDevice. One raster thread makes the
    // result a single-core figure.
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(1);
    {
        // The inner block destroys the model, the renderer and their resources before the display
        // is reset to the small mode.
        MemoryLoader loader;
        CTgaPicture picture;
        picture.width = picture.height = 256;
        picture.pixelDepth = 32;
        for (std::uint32_t y = 0; y < 256; ++y)
            for (std::uint32_t x = 0; x < 256; ++x)
                picture.pixels.push_back(0xFF000000u | ((x ^ y) * 0x010203u + 7 * 0x404040u));
        loader.files["sheet.tga"] = Bytes(WriteTgaFile(picture));
        CDbScene scene;
        std::string error;
        DbPack::ParseDescription(SheetDescription(), scene, error);
        loader.files["sheet.db"] = Bytes(SaveDbFile(scene));
        C3DModel sheet;
        sheet.Load("sheet.db", &loader);
        CCamera camera;
        camera.SetProjection(1.2600466f, 1024, 768, 4, 3);
        camera.SetScreenCenter(512.0f, 384.0f);
        camera.SetClipRect(0, 767, 1023, 0);
        camera.SetNear(1.0f);
        camera.SetFar(20.0f);
        CLight light;
        light.flags = CLight::Directional;
        light.diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
        CModelRenderer renderer;
        // A colour neither the texture nor the fog gives.
        constexpr DWORD Unreached = 0x123456;
        const auto frame = [&] {
            CDisplay::BeginScene();
            CDisplay::Clear(3, CColor(0xFF000000 | Unreached), 1.0f, 0);
            CRenderState::Push(false);
            // The viewport is set inside the pushed state to the full large target, with inclusive
            // edges, and goes away with the Pop.
            CRenderState::SetViewport(CClipRect{0, 0, 1023, 767});
            CRenderState::SetCullMode(0);
            CRenderState::EnableFog(true);
            CRenderState::SetFogColor(CVector4(0.5f, 0.56f, 0.63f, 1.0f));
            CRenderState::SetFog(2, 2.0f, 6.0f, 0.66f);
            RenderWith(renderer, camera, light, [&] { renderer.DrawNodes(sheet.visibleTree, true); });
            CRenderState::Pop();
            CDisplay::EndScene();
        };
        // One frame is drawn untimed so that its pixels can be checked: a corner or centre still
        // in the clear colour means the sheet does not cover the view.
        frame();
        for (const auto& [x, y] : {std::pair{0, 0}, {1023, 0}, {0, 767}, {1023, 767}, {512, 384}})
            if ((BackBufferPixel(x, y) & 0xFFFFFF) == Unreached)
                state.SkipWithError("the sheet does not fill the view");
        // Samples one pixel in each 8 by 8 block, 128 * 96 = 12,288 in all, so the counter reads 1
        // when the sheet reached each sample.
        double covered = 0;
        for (int y = 0; y < 768; y += 8)
            for (int x = 0; x < 1024; x += 8)
                covered += (BackBufferPixel(x, y) & 0xFFFFFF) != Unreached ? 1.0 : 0.0;
        state.counters["covered"] = covered / (128.0 * 96.0);
        for (auto _ : state)
            frame();
        // The rate counter is divided by wall time, because the benchmark is registered with
        // UseRealTime.
        state.counters["Mtriangle/s"] =
            benchmark::Counter(5000.0 * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    }
    // The library may call this function several times while it settles on an iteration count, so
    // each call puts back the thread setting, the mode and the viewport. The layer and character
    // rows rely on the 64 by 48 target.
    static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(0);
    CDisplay::Reset(ModeOf(64, 48));
    CRenderState::SetViewport(CClipRect{0, 0, 63, 47});
}
BENCHMARK(DrawLitFoggedSheetWithTheRenderer)->UseRealTime()->Unit(benchmark::kMillisecond);

// The world over a 1024 by 768 "x8r8g8b8" frame surface in memory, on the software road, its
// files an archive of the room and its textures under "tga\\". Made after the model rows,
// whose link it then replaces.
struct WorldSetup {
    static constexpr DWORD Width = 1024;
    static constexpr DWORD Height = 768;

    WorldSetup() : frame(Width, Height, PF_X8R8G8B8)
    {
        InitializeDisplayOnce();
        CDbScene scene;
        std::string error;
        DbPack::ParseDescription(Description(), scene, error);
        CBigFileWriter writer;
        // The scene's path is the one LoadWorldSceneFromArchive asks for, and names must list each
        // added member, since the install is written from it.
        std::vector<std::string> names = {"rooms\\hall.db"};
        writer.AddFile(names[0], SaveDbFile(scene), CBigFileWriter::Storage::Compressed);
        std::mt19937 random(5);
        for (int t = 0; t < Textures; ++t) {
            names.push_back("tga\\tex" + std::to_string(t) + ".tga");
            writer.AddFile(names.back(), RandomTexture(random), CBigFileWriter::Storage::Compressed);
        }
        WriteArchiveInstall(folder, writer, names);
        OpenArchiveInstall(folder, link.files);
        // The link's rendering road and frame surface are in place before world.Initialize() runs
        // below.
        link.hardwareRendering = false;
        link.screenSurface = &frame;
        auto* pixels = static_cast<std::uint32_t*>(frame.bits);
        // Multiplying by a large odd constant scatters neighbouring indices over the colour range,
        // so the frame has no flat areas. Pixel 1 becomes 0x3779B1 once the top byte is cleared.
        for (std::size_t i = 0; i < std::size_t(Width) * Height; ++i)
            pixels[i] = std::uint32_t(i * 2654435761u) & 0xFFFFFFu;
        world.Initialize();
    }
    static WorldSetup& Get()
    {
        static WorldSetup setup;
        return setup;
    }

    TempFolder folder;
    LinkDouble link;
    CMemorySurface frame;
    // Declared last and so destroyed first, while the link, the frame and the folder still exist.
    C3DWorld world;
};

void WorldFrameOnTheSoftwareRoad(benchmark::State& state)
{
    C3DWorld& world = WorldSetup::Get().world;
    for (auto _ : state) {
        world.BeginFrame();
        world.EndFrame();
    }
    benchmark::DoNotOptimize(WorldSetup::Get().frame.bits);
}
BENCHMARK(WorldFrameOnTheSoftwareRoad)->Unit(benchmark::kMillisecond);

void FrameCopyConvertersAlone(benchmark::State& state)
{
    WorldSetup& setup = WorldSetup::Get();
    // The 16-bit copy of the frame is allocated outside the loop, so the time covers the two
    // conversions alone.
    std::vector<std::uint16_t> colour(std::size_t(WorldSetup::Width) * WorldSetup::Height);
    for (auto _ : state) {
        // The frame is converted to 16 bits and written back over itself, so later passes start
        // from colours that have already been through the 565 format.
        BlitRows32To565Dither(setup.frame.bits, colour.data(), WorldSetup::Width, WorldSetup::Height,
                              LONG(WorldSetup::Width));
        BlitRows16To32(colour.data(), setup.frame.bits, WorldSetup::Width, WorldSetup::Height, LONG(WorldSetup::Width));
    }
    benchmark::DoNotOptimize(colour.data());
}
BENCHMARK(FrameCopyConvertersAlone)->Unit(benchmark::kMillisecond);

void LoadWorldSceneFromArchive(benchmark::State& state)
{
    // Puts the archive and the link in place. The worlds loaded below are separate objects from
    // the one the setup holds.
    WorldSetup::Get();
    for (auto _ : state) {
        // Construction, checks and destruction are kept out of the time, which leaves Load alone.
        // LoadModelFromArchive, by contrast, includes the model's construction and destruction.
        state.PauseTiming();
        auto world = std::make_unique<C3DWorld>();
        state.ResumeTiming();
        if (!world->Load("hall", "rooms\\hall.db"))
            state.SkipWithError("the scene was not read");
        state.PauseTiming();
        // The order of the tests matters: begin() is reached only when the texture count has
        // already matched, so it is not read from an empty container.
        if (world->GetTextures().size() != Textures || world->GetRenderMeshes().size() != Meshes ||
            world->GetTextures().begin()->second.surface.width != TextureSide)
            state.SkipWithError("the textures or meshes were not built");
        // The world is torn down while the timer is still paused, and before the next pass creates
        // its successor.
        world->Destroy();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LoadWorldSceneFromArchive)->Unit(benchmark::kMillisecond);

} // namespace
