// Whole frames through the software device at 1024 by 768, in frames per second and in
// the megapixels they draw, on one thread (argument 1) and on one thread a core (argument
// 0): a cube of six 512 by 512 bilinear faces seen from inside, as a panorama draws it (and
// of six 1024 by 1024 faces, the high data quality's), and a lit, textured, fogged mesh of
// 5,000 triangles with the depth test on, which fills the view (the set-up counts the pixels
// it draws, and refuses to run below 99 %). Ratios hold on a shared machine when both run
// interleaved: --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true.
// One frame of a fixed 3D view at 1024 by 768 (a room of about 2,000 triangles with a mirror
// and one shadow light, one 3D item of 1,000 triangles), on one thread and on one a core,
// beside the room's depth pass and the item drawn straight through a model renderer, and
// beside the whole of the layer's draws made straight from the benchmark (the mirror's
// stencil and the reflected item, the depth pass, the shadow map and its projection, the
// item) without the view's own bookkeeping.

#include "BenchDevice.h"

#include "core/ItemFolder.h"
#include "dbpack/DbDescription.h"
#include "display/device/Direct3DDevice.h"
#include "display/device/Direct3DTexture.h"
#include "display/device/Display.h"
#include "display/device/RenderState.h"
#include "display/device/RenderStateValues.h"
#include "items/FixedView3DItem.h"
#include "items/Item3D.h"
#include "support/BackBufferPixel.h"
#include "world3d/WorldFrame.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/ModelRenderer.h"
#include "world3d/render/RenderMatrices.h"

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/SoftDevice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ScreenWidth = BenchDevice::ScreenWidth, ScreenHeight = BenchDevice::ScreenHeight;

struct Device : BenchDevice {
    using BenchDevice::BenchDevice;

    // A size by size A8R8G8B8 texture of a pattern seeded by seed.
    IDirect3DTexture9* Texture(int size, std::uint32_t seed)
    {
        IDirect3DTexture9* texture = nullptr;
        device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
        D3DLOCKED_RECT locked{};
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < size; ++y) {
            auto* row = static_cast<std::uint8_t*>(locked.pBits) + static_cast<std::ptrdiff_t>(y) * locked.Pitch;
            for (int x = 0; x < size; ++x) {
                const std::uint32_t texel = 0xFF000000u | ((x ^ y) * 0x010203u + seed * 0x404040u);
                std::memcpy(row + x * 4, &texel, 4);
            }
        }
        texture->UnlockRect(0);
        textures.push_back(texture);
        return texture;
    }

    void Perspective(float yaw, float pitch)
    {
        const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
        // Yaw about y then pitch about x, as row vectors.
        const D3DMATRIX view = {{{cy, sy * sp, sy * cp, 0}, {0, cp, -sp, 0}, {-sy, cy * sp, cy * cp, 0}, {0, 0, 0, 1}}};
        const float zn = 0.05f, zf = 20.0f, h = 1.0f / std::tan(0.5f), w = h * ScreenHeight / ScreenWidth;
        const D3DMATRIX projection = {
            {{w, 0, 0, 0}, {0, h, 0, 0}, {0, 0, zf / (zf - zn), 1}, {0, 0, -zn * zf / (zf - zn), 0}}};
        const D3DMATRIX identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
    }

    void BilinearClamp()
    {
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    }
};

void Frames(benchmark::State& bench, double pixelsPerFrame)
{
    bench.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate);
    bench.counters["Mpixel/s"] =
        benchmark::Counter(pixelsPerFrame * static_cast<double>(bench.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

struct CubeVertex {
    float x, y, z, u, v;
};

void PanoramaCube(benchmark::State& bench, int faceSize)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    // The corners of each face, seen from inside, and their texture coordinates.
    const float faces[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    };
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    IDirect3DTexture9* textures[6];
    for (int f = 0; f < 6; ++f)
        textures[f] = d.Texture(faceSize, static_cast<std::uint32_t>(f));
    d.Perspective(0.6f, 0.25f);
    d.BilinearClamp();
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_TEX1);
    for (auto _ : bench) {
        device->BeginScene();
        for (int f = 0; f < 6; ++f) {
            CubeVertex quad[6];
            const int corners[6] = {0, 1, 2, 0, 2, 3};
            for (int i = 0; i < 6; ++i) {
                const int k = corners[i];
                quad[i] = {faces[f][k][0], faces[f][k][1], faces[f][k][2], uv[k][0], uv[k][1]};
            }
            device->SetTexture(0, textures[f]);
            device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, quad, sizeof(CubeVertex));
        }
        device->EndScene();
    }
    Frames(bench, static_cast<double>(ScreenWidth) * ScreenHeight);
}

void BM_PanoramaCube(benchmark::State& bench) { PanoramaCube(bench, 512); }
// The face size of the high data quality, beside the panorama item's frame of bench_panorama.
void BM_PanoramaCube1024(benchmark::State& bench) { PanoramaCube(bench, 1024); }

struct MeshVertex {
    float x, y, z, nx, ny, nz;
    std::uint32_t diffuse;
    float u, v;
};

void BM_LitFoggedMesh(benchmark::State& bench)
{
    Device d(static_cast<int>(bench.range(0)));
    IDirect3DDevice9* device = d.device;
    // A rippled sheet of 50 by 50 quads, 5,000 triangles, leaning away from the camera: 2
    // units off at the bottom of the view, 3.5 at the top, wider and taller than the view
    // at every depth, so that it covers all of it.
    constexpr int N = 50;
    std::vector<MeshVertex> vertices;
    for (int j = 0; j <= N; ++j) {
        for (int i = 0; i <= N; ++i) {
            const float x = (static_cast<float>(i) / N - 0.5f) * 6.0f, y = (static_cast<float>(j) / N - 0.5f) * 4.6f;
            const float z = 2.75f + y / 4.6f * 1.5f + 0.1f * std::sin(x * 4.0f) * std::cos(y * 3.0f);
            vertices.push_back({x, y, z, 0, 0, -1, 0xFFFFFFFF, static_cast<float>(i) / 8, static_cast<float>(j) / 8});
        }
    }
    std::vector<std::uint16_t> indices;
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
            const auto k = static_cast<std::uint16_t>(j * (N + 1) + i);
            const auto below = static_cast<std::uint16_t>(k + N + 1);
            indices.insert(indices.end(),
                           {k, below, static_cast<std::uint16_t>(k + 1), static_cast<std::uint16_t>(k + 1), below,
                            static_cast<std::uint16_t>(below + 1)});
        }
    }
    d.Perspective(0.0f, 0.0f);
    d.BilinearClamp();
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    device->SetTexture(0, d.Texture(256, 7));
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 0.9f, 0.8f, 1.0f};
    light.Direction = {0.3f, -0.4f, 1.0f};
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = {1, 1, 1, 1};
    material.Ambient = {1, 1, 1, 1};
    device->SetMaterial(&material);
    device->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFF8090A0);
    const float fogStart = 2.0f, fogEnd = 6.0f;
    DWORD bits = 0;
    std::memcpy(&bits, &fogStart, 4);
    device->SetRenderState(D3DRS_FOGSTART, bits);
    std::memcpy(&bits, &fogEnd, 4);
    device->SetRenderState(D3DRS_FOGEND, bits);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    const auto frame = [&](std::uint32_t clear) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        device->BeginScene();
        device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                       static_cast<UINT>(indices.size() / 3), indices.data(), D3DFMT_INDEX16,
                                       vertices.data(), sizeof(MeshVertex));
        device->EndScene();
    };
    // No lit, fogged texel of the sheet is black: the pixels left black are those it misses.
    frame(0xFF000000);
    const double drawn = d.PixelsOtherThan(0xFF000000);
    if (drawn < 0.99 * ScreenWidth * ScreenHeight) {
        bench.SkipWithError("the mesh does not fill the view");
        return;
    }
    for (auto _ : bench)
        frame(0xFF8090A0);
    Frames(bench, drawn);
    bench.counters["Mtriangle/s"] =
        benchmark::Counter(5000.0 * static_cast<double>(bench.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A grid of cells by rows squares over the rectangle from (x0, y0) to (x1, y1) at depth z, as
// the scene description's vertices and faces, both windings when twoSided.
std::string Grid(const char* mesh, int cells, int rows, float x0, float y0, float x1, float y1, float z, bool twoSided,
                 const char* material)
{
    std::string text = std::string("mesh ") + mesh + "\n";
    for (int v = 0; v <= rows; ++v)
        for (int u = 0; u <= cells; ++u)
            text += "vertex " + std::to_string(x0 + (x1 - x0) * float(u) / float(cells)) + " " +
                    std::to_string(y0 + (y1 - y0) * float(v) / float(rows)) + " " + std::to_string(z) + "\n";
    const auto face = [&](int a, int b, int c) {
        text += "face " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " + material + "\n";
    };
    for (int v = 0; v < rows; ++v)
        for (int u = 0; u < cells; ++u) {
            const int a = v * (cells + 1) + u;
            const int b = a + 1, c = a + cells + 2, d = a + cells + 1;
            face(a, b, c);
            face(a, c, d);
            if (twoSided) {
                face(a, c, b);
                face(a, d, c);
            }
        }
    return text;
}

std::string DbBytes(const std::string& description)
{
    CDbScene scene;
    std::string error;
    if (!DbPack::ParseDescription(description, scene, error))
        return {};
    const std::vector<std::uint8_t> bytes = SaveDbFile(scene);
    return std::string(bytes.begin(), bytes.end());
}

// The room: a floor of 22 by 22 squares facing both ways (1,936 triangles), its ground for the
// shadows (32) and the mirror's glass (4), seen by "Eye" from 10 in front; a point light 8 in
// front of the floor casts shadows. The item: a square of 25 by 10 cells facing both ways
// (1,000 triangles) between the light and the floor.
class FixedViewScene {
public:
    static constexpr DWORD Background = 0x3060A0;

    // threads: the display's rasteriser threads (0: one a core).
    explicit FixedViewScene(int threads)
    {
        static_cast<SoftDevice*>(CDisplay::GetD3DDevice())->SetRasterThreads(threads);
        m_folder.itemCore->screenWidth = ScreenWidth;
        m_folder.itemCore->screenHeight = ScreenHeight;
        m_folder.itemCore->developerMode = false;
        CRenderState::ResetAll();
        CRenderState::SetViewport(CClipRect{0, 0, ScreenWidth - 1, ScreenHeight - 1});
        m_folder.Store("room/room.db", DbBytes(Grid("Floor", 22, 22, -5, -5, 5, 5, 0, true, "Stone") +
                                               Grid("#Ground", 4, 4, -5, -5, 5, 5, 0, false, "Stone") +
                                               Grid("Glass", 1, 1, -50, -50, 0, 50, 0, true, "Stone") +
                                               "material Stone 0 FFFFFFFF 0 0 0 0 0 \"\"\n"
                                               "node Floor \"\" Floor \"\" 0 0 0 0 0 0 0 1 1\n"
                                               "node #Ground \"\" #Ground \"\" 0 0 0 0 0 0 0 1 1\n"
                                               "node _Mirror \"\" Glass \"\" 0 0 0 5 0 1 0 0 1\n"
                                               "camera Eye 0 0 -10 0 0 0 1 1.0 1 1000\n"
                                               "light Lamp#Shadow# 3 2 -8 0 0 0 1 0 0 FFFFFFFF 0 100 200 0 0 1\n"));
        m_folder.Store("props/square.db", DbBytes(Grid("Square", 25, 10, -1, -1, 1, 1, 0, true, "Red") +
                                                  "material Red 0 FFFF0000 FFFF0000 0 0 0 0 \"\"\n"
                                                  "node Square \"\" Square \"\" 0 3 0 -2 0 0 0 1 1\n"));
        m_ready = view.Create("view", "", "room/room.db", 0, 0, ScreenWidth, ScreenHeight) &&
                  item.Create("Square", "props/square.db");
        item.SetView(&view);
        eye = view.FindCamera("Eye");
        m_ready = m_ready && eye;
    }
    ~FixedViewScene() { CRenderState::ResetAll(); }
    FixedViewScene(const FixedViewScene&) = delete;
    FixedViewScene& operator=(const FixedViewScene&) = delete;

    bool Ready() const { return m_ready; }
    // The item covers a fifth of the middle row, right of the centre: the
    // floor's pass writes only depth, so nothing else leaves the clear colour there.
    static bool ItemShows()
    {
        int covered = 0;
        for (int x = 0; x < ScreenWidth; ++x)
            covered += (BackBufferPixel(x, ScreenHeight / 2) & 0xFFFFFF) != Background;
        return covered > ScreenWidth / 5;
    }

private:
    // The display comes first, then the core: the view and the item need both.
    struct Screen {
        Screen()
        {
            // Once a process: the display cannot be made twice.
            if (CDisplay::GetD3DDevice() != nullptr)
                return;
            CDisplayMode mode;
            mode.width = ScreenWidth;
            mode.height = ScreenHeight;
            mode.displayFormat = PF_X8R8G8B8;
            mode.depthFormat = PF_D24S8;
            CDisplay::Initialize(mode);
        }
    };
    Screen m_screen;
    ItemFolder m_folder;
    bool m_ready = false;

public:
    CFixedView3DItem view;
    C3DItem item;
    CCamera* eye = nullptr;
};

// Draws one frame to see the item on the screen, then one an iteration.
template <typename Frame>
void TimeFrames(benchmark::State& bench, const Frame& frame)
{
    frame();
    if (!FixedViewScene::ItemShows()) {
        bench.SkipWithError("the item is not on the screen");
        return;
    }
    for (auto _ : bench)
        frame();
    Frames(bench, static_cast<double>(ScreenWidth) * ScreenHeight);
}

void BM_FixedView3DFrame(benchmark::State& bench)
{
    FixedViewScene scene(static_cast<int>(bench.range(0)));
    if (!scene.Ready()) {
        bench.SkipWithError("no view");
        return;
    }
    // The view's layer, then the item as its paint draws it, with a renderer of its own.
    const auto frame = [&] {
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000u | FixedViewScene::Background), 1.0f, 0);
        scene.view.DrawLayer(scene.eye, {&scene.item});
        CModelRenderer renderer;
        scene.item.Draw(renderer, *scene.eye);
        CDisplay::EndScene();
    };
    TimeFrames(bench, frame);
}

// The room written into depth only, as the view's depth pass writes it; colour writes back on
// and depth writes off after it.
void DepthPass(CModelRenderer& renderer, FixedViewScene& scene)
{
    renderer.SetCamera(scene.eye);
    CRenderState::SetColorMask(false, false, false, false);
    renderer.DrawNodes(*scene.view.GetModel()->GetActiveNodes(), true);
    CRenderState::SetColorMask(true, true, true, true);
    CRenderState::SetDepthWrite(false);
}

// The partial yardstick: the room's depth pass and the item drawn straight through a model
// renderer, without the reflection nor the shadow map and its projection.
void BM_FixedView3DDepthAndItem(benchmark::State& bench)
{
    FixedViewScene scene(static_cast<int>(bench.range(0)));
    if (!scene.Ready()) {
        bench.SkipWithError("no view");
        return;
    }
    CModelRenderer renderer;
    renderer.CreateVertexBuffer();
    for (auto _ : bench) {
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000u | FixedViewScene::Background), 1.0f, 0);
        CRenderState::Push(false);
        DepthPass(renderer, scene);
        scene.item.Draw(renderer, *scene.eye);
        CRenderState::Pop();
        CDisplay::EndScene();
    }
    if (!scene.ItemShows())
        bench.SkipWithError("the item is not on the screen");
    Frames(bench, static_cast<double>(ScreenWidth) * ScreenHeight);
}

// The cameras the layer's passes see through, made once: the eye reflected in the mirror, and
// the shadow light's 256 by 256 camera aimed at the item and just wide enough for it.
struct PassCameras {
    explicit PassCameras(FixedViewScene& scene) : reflected(*scene.eye)
    {
        const WorldFrame glass(scene.view.GetMirrorNode()->transform);
        const C3DVector n = RotateVector(glass.rotation, C3DVector(0.0f, 0.0f, 1.0f));
        mirrorPlane = CVector4(n.x, n.y, n.z, -Dot(n, glass.position));
        ReflectCameraTransform(mirrorPlane, reflected.GetTransform());
        reflected.SetMirror(true);
        constexpr int Side = 256;
        shadow.SetProjection(3.1415927f / 3.0f, Side, Side, Side, Side);
        shadow.SetScreenCenter(Side * 0.5f, Side * 0.5f);
        shadow.SetClipRect(0, Side - 1, Side - 1, 0);
        shadow.SetFar(1000000.0f);
        CLight lamp = scene.view.GetShadowLights().front();
        const C3DVector light = WorldFrame(lamp.transform).position;
        const CBoundingSphere sphere = scene.item.GetBoundingSphere();
        shadow.GetTransform().SetPosition(CTransform::Root, light);
        CQuaternion aim(sphere.centre - light, C3DVector(0.0f, -1.0f, 0.0f));
        const float length = std::sqrt(Dot(aim, aim));
        aim = CQuaternion(aim.x / length, aim.y / length, aim.z / length, aim.w / length);
        shadow.GetTransform().SetRotation(CTransform::Root, aim);
        shadow.SetProjection(ComputeViewAngle(shadow, sphere.centre, sphere.radius * 1.1f), -1, 0, 0, 0);
        shadow.SetNear((sphere.centre - light).Length());
    }

    CVector4 mirrorPlane;
    CCamera reflected;
    CCamera shadow;
};

void BM_FixedView3DDrawsYardstick(benchmark::State& bench)
{
    using namespace RenderStateValues;
    FixedViewScene scene(static_cast<int>(bench.range(0)));
    CModelNode* mirror = scene.Ready() ? scene.view.GetMirrorNode() : nullptr;
    CDirect3D2DTexture* shadowTexture = scene.view.GetShadowTexture();
    if (!mirror || !mirror->mesh || !shadowTexture || scene.view.GetShadowLights().empty()) {
        bench.SkipWithError("no view with its mirror and shadow light");
        return;
    }
    PassCameras cameras(scene);
    CCamera& eye = *scene.eye;
    CModelRenderer renderer;
    renderer.CreateVertexBuffer();
    CRenderTargetDesc shadowTarget;
    shadowTarget.entries[0].texture = shadowTexture;
    const CRenderTargetDesc screenTarget;
    const CMatrix toShadow = ProjectionToTexture(eye, cameras.shadow);
    const auto frame = [&] {
        CDisplay::BeginScene();
        CDisplay::Clear(3, CColor(0xFF000000u | FixedViewScene::Background), 1.0f, 0);
        CDisplay::Clear(0x2 | 0x4, CColor(0u), 1.0f, 0);
        CRenderState::Push(false);
        // The mirror's stencil, then the item reflected within it.
        CRenderState::SetStencilMode(1);
        CRenderState::SetStencilRef(1, 0xFFFFFFFFu, 0xFFFFFFFFu);
        CRenderState::SetStencilFunc(7);
        CRenderState::SetStencilOps(0, 0, 2);
        CRenderState::SetDepthWrite(false);
        CRenderState::SetColorMask(false, false, false, false);
        renderer.SetCamera(&eye);
        renderer.materialsOn = false;
        renderer.DrawNodeMesh(mirror->transform, MaterialMeshEntryOf(mirror->mesh), nullptr);
        CRenderState::SetStencilFunc(5);
        CRenderState::SetDepthWrite(true);
        CRenderState::SetColorMask(true, true, true, true);
        renderer.materialsOn = true;
        CRenderState::SetCullMode(1);
        scene.item.Draw(renderer, cameras.reflected);
        CRenderState::SetCullMode(2);
        CRenderState::SetStencilMode(0);
        DepthPass(renderer, scene);
        // The silhouette into the shadow texture.
        CRenderState::Push(false);
        CRenderState::SetViewport(CClipRect{0, 0, 255, 255});
        CDisplay::SetRenderTarget(shadowTarget);
        CDisplay::Clear(1, CColor(0u), 1.0f, 0);
        CRenderState::SetDepthTest(DepthOff);
        CRenderState::EnableColor(true);
        CRenderState::SetColor({1.0f, 1.0f, 1.0f, 1.0f});
        CRenderState::SetTextureCombine(0, ArgCurrent, OpSelectArg1, ArgCurrent, ArgCurrent, OpSelectArg1, ArgCurrent);
        renderer.materialsOn = false;
        renderer.SetCamera(&cameras.shadow);
        scene.item.AddToDrawList(renderer);
        CDisplay::SetRenderTarget(screenTarget);
        CRenderState::Pop();
        // The shadow texture laid over the room's meshes from the light.
        CRenderState::Push(false);
        CRenderState::SetTexture(0, shadowTexture);
        CRenderState::SetTexCoordGen(0, 5);
        CRenderState::SetTransform(CRenderState::MatrixTexture, toShadow);
        CRenderState::SetTextureTransformFlags(0, 0x18);
        CRenderState::SetTextureWrap(0, WrapClamp, WrapClamp, WrapClamp);
        CRenderState::SetTextureCombine(0, ArgTexture, OpModulate, ArgCurrent, ArgTexture, OpModulate, ArgCurrent);
        CRenderState::EnableLighting(false);
        CRenderState::EnableBlending(true);
        CRenderState::SetBlendFunc(0, BlendAdd, BlendInverseSourceAlpha);
        renderer.SetCamera(&eye);
        renderer.DrawNodes(scene.view.GetModel()->collisionTree, false);
        renderer.materialsOn = true;
        CRenderState::Pop();
        // The item.
        scene.item.Draw(renderer, eye);
        CRenderState::Pop();
        CDisplay::EndScene();
    };
    TimeFrames(bench, frame);
}

} // namespace

BENCHMARK(BM_PanoramaCube)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PanoramaCube1024)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LitFoggedMesh)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedView3DFrame)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedView3DDepthAndItem)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixedView3DDrawsYardstick)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
