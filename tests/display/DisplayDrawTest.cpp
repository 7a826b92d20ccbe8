/*
 * Checks which Direct3D 9 calls the CRenderState stack makes, using a device that logs them. A
 * test sets engine-side state, empties the log with TakeCalls, calls CRenderState::Draw and
 * compares the new log entries, turned into text, with the calls it expects. The stack and the
 * display are shared by the whole test program, so the fixture's TearDown puts the start-up state
 * back for the next test. The last test leaves the log aside and reads blended pixels from the
 * back buffer.
 */
#include "display/device/Direct3DTexture.h"
#include "display/device/Direct3DIndexBuffer.h"
#include "display/device/Direct3DVertexBuffer.h"
#include "display/device/VertexBuffer.h"
#include "display/device/Display.h"
#include "support/BackBufferPixel.h"
#include "support/DisplayModule.h"
#include "display/device/Direct3DEffect.h"
#include "display/surface/PixelFormat.h"
#include "display/device/RenderState.h"
#include "platform/d3d9/SoftDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The size InitializeDisplayOnce gives.
constexpr DWORD Width = 64;
constexpr DWORD Height = 48;

// Position and diffuse colour without texture coordinates. The diffuse part decides the colour
// path: an unlit draw with it needs no texture factor.
constexpr VertexFormat Colored{VfPosition | VfDiffuse, 0};
// Without VfDiffuse, so an unlit draw with this format has no vertex colour and takes the constant
// colour through the texture factor.
constexpr VertexFormat Textured{VfPosition, 2};
// The vertex format code expected for Colored, built from Direct3D's own flags so that the
// engine's translation is checked against an independent value.
constexpr DWORD ColoredFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Depth is fixed at 0.5, the middle of the 0 to 1 range. The defaults let tests that look at the
// log alone give just a position.
CVertex MakeVertex(float x, float y, DWORD diffuse = 0, float u = 0, float v = 0)
{
    CVertex vertex;
    vertex.position[0] = x;
    vertex.position[1] = y;
    vertex.position[2] = 0.5f;
    vertex.diffuse = diffuse;
    vertex.texture[0][0] = u;
    vertex.texture[0][1] = v;
    return vertex;
}

// Gives the method name, a space and the arguments joined by commas, as in "DrawPrimitive 4,0,1".
// A call without arguments is the bare name, a form that Only and Methods also accept.
std::string Text(const D3D9Call& call)
{
    std::string text = call.method;
    for (std::size_t i = 0; i < call.args.size(); ++i)
        text += (i == 0 ? " " : ",") + std::to_string(call.args[i]);
    return text;
}

// The log holds arguments as integers, so a float appears as its bit pattern: 1.0f is 0x3F800000,
// printed as 1065353216. The result is 64 bits wide to match the value parameter of RenderState.
std::uint64_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }

// Must produce the same layout as Text, since the tests compare whole strings: D3DRS_LIGHTING
// switched on becomes "SetRenderState 137,1".
std::string RenderState(DWORD state, std::uint64_t value)
{
    return "SetRenderState " + std::to_string(state) + "," + std::to_string(value);
}

// The three-argument counterpart of RenderState, again in the layout of Text: disabling the colour
// operation of stage 1 is "SetTextureStageState 1,1,1".
std::string StageState(DWORD stage, DWORD type, DWORD value)
{
    return "SetTextureStageState " + std::to_string(stage) + "," + std::to_string(type) + "," + std::to_string(value);
}

// Each test runs inside an open scene with recording on. State that a test sets without a Push
// stays on the shared stack until TearDown resets it.
class DisplayDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The display is shared between tests. The size check below guards the literals that
        // depend on it, such as the 64,48 in the expected viewport.
        InitializeDisplayOnce();
        ASSERT_EQ(CDisplay::GetMode().width, Width);
        ASSERT_NE(CDisplay::GetD3DDevice(), nullptr);
        // Recording starts before the scene opens and stays on while a test creates and fills its
        // buffers, so a test calls TakeCalls just before the draw it measures.
        Log().SetRecording(true);
        CDisplay::BeginScene();
    }
    void TearDown() override
    {
        // The scene is closed while the device still records, then recording stops and the log is
        // emptied, so no entry of this test reaches the next one.
        CDisplay::EndScene();
        Log().SetRecording(false);
        Log().Clear();
        // What the display's start-up leaves, for the next test.
        CRenderState::ResetAll();
        // These two follow ResetAll because they set what start-up adds: stage s reads coordinate
        // set s, and the viewport covers the whole back buffer. The rectangle's right and bottom
        // are inclusive, hence the - 1.
        CRenderState::ResetTexCoordIndices();
        CRenderState::SetViewport(CClipRect{0, 0, Width - 1, Height - 1});
    }

    // Fetches the device anew on each call instead of keeping a pointer, so it stays correct in
    // the test that resets the display.
    static CallLog& Log() { return AsSoftDevice(CDisplay::GetD3DDevice())->Log(); }

    // The calls recorded since the last look, as text; the log is emptied.
    static std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> calls;
        for (const D3D9Call& call : Log().Calls())
            calls.push_back(Text(call));
        // Emptying the log is what makes two successive looks independent. Without it, a check
        // that a second draw sends nothing would still see the first draw's calls.
        Log().Clear();
        return calls;
    }
    // The space after the name keeps "SetTexture" from matching "SetTextureStageState". The
    // equality test covers calls without arguments and also lets a caller pass a complete call
    // text, as the checks with RenderState do.
    static std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& method)
    {
        std::vector<std::string> result;
        for (const std::string& call : calls)
            if (call.rfind(method + " ", 0) == 0 || call == method)
                result.push_back(call);
        return result;
    }
    // The calls of one method cut after their first argument.
    static std::vector<std::string> Heads(const std::vector<std::string>& calls, const std::string& method)
    {
        // Useful where the remaining arguments are a matrix: what is left is, for example,
        // "SetTransform 256". A text without a comma stays whole, because find then gives npos and
        // substr takes everything.
        std::vector<std::string> result = Only(calls, method);
        for (std::string& call : result)
            call = call.substr(0, call.find(','));
        return result;
    }
    // The methods in order, repeats of one method in a row counted once.
    static std::vector<std::string> Methods(const std::vector<std::string>& calls)
    {
        std::vector<std::string> result;
        for (const std::string& call : calls) {
            // For a call without arguments find gives npos, and the whole text is the name.
            const std::string method = call.substr(0, call.find(' '));
            // Only neighbours are merged, so a method that comes back after another one is listed
            // again. That is how the order check can see several separate runs of SetRenderState.
            if (result.empty() || result.back() != method)
                result.push_back(method);
        }
        return result;
    }

    // A static buffer of triangles in stream 0, drawn as a list.
    CVertexBuffer& Triangles(const std::vector<CVertex>& vertices, const VertexFormat& format = Colored)
    {
        // The fixture keeps the buffer because the stack is given a plain pointer to it, which
        // must stay valid through the draws of the test and the reset in TearDown.
        m_buffers.emplace_back(CDisplay::CreateVertexBuffer(static_cast<DWORD>(vertices.size()), format, 0));
        CVertexBuffer& buffer = *m_buffers.back();
        buffer.SetVertices(vertices.data(), static_cast<DWORD>(vertices.size()), 0);
        // Changes the current stack level. Called after a Push, as in the texture factor test, the
        // binding is undone by the matching Pop.
        CRenderState::SetStreamSource(0, &buffer);
        // Engine type 5 is the triangle list and the count is in vertices, not triangles: three
        // vertices are drawn as "DrawPrimitive 4,0,1".
        CRenderState::SetPrimitive(5, static_cast<std::uint32_t>(vertices.size()));
        return buffer;
    }

    // Its users examine the calls and not the pixels, so the positions have no bearing on the
    // results and the diffuse colour can stay 0.
    std::vector<CVertex> OneTriangle() { return {MakeVertex(0, 0), MakeVertex(8, 0), MakeVertex(0, 8)}; }

    // Destroyed with the fixture object, after TearDown has run. Growth of the vector moves the
    // pointers and not the buffers, so references returned by Triangles stay valid.
    std::vector<std::unique_ptr<CVertexBuffer>> m_buffers;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Order and translation of the groups
// ---------------------------------------------------------------------------------------------

TEST_F(DisplayDrawTest, StartUpGivesEachStageItsCoordinateSetAndTheWholeBackBuffer)
{
    // Apart from checking start-up, this fails if the TearDown of an earlier test does not restore
    // the same indices and viewport.
    for (int s = 0; s < CRenderState::TextureStages; ++s)
        EXPECT_EQ(CRenderState::Stage(s).Current().texCoordIndex, static_cast<std::uint32_t>(s));
    EXPECT_EQ(CRenderState::Viewport().Current().rect, (CClipRect{0, 0, Width - 1, Height - 1}));
}

// Sets engine numbers that mostly differ from the defaults and expects Direct3D constants in one
// fixed order. States not set here, such as shade mode, depth bias and colour write mask, are
// expected at the values the stack supplies by itself.
TEST_F(DisplayDrawTest, FirstDrawSendsEveryGroupInOrderWithTheDirect3DValues)
{
    CRenderState::Push(true);
    CRenderState::SetCullMode(1);
    CRenderState::SetFillMode(1);
    CRenderState::SetDepthTest(3);
    // Comparison numbers are the engine's own: 3 is GREATER here, and below 4 is GREATEREQUAL, 5
    // EQUAL and 6 NOTEQUAL. Passed through untranslated, the 5 would mean GREATER to Direct3D,
    // whose EQUAL is 3.
    CRenderState::SetDepthFunc(3);
    CRenderState::SetDepthWrite(false);
    // Mode 2 is expected to switch on both the stencil test and two-sided stencil, which is why
    // the back-face values set below appear as the D3DRS_CCW states.
    CRenderState::SetStencilMode(2);
    // Reference, read mask and write mask. The two masks differ so that swapping them would show.
    CRenderState::SetStencilRef(5, 0xF0, 0x0F);
    CRenderState::SetStencilFunc(5);
    // The order is fail, depth fail, pass. With 1, 2, 3 here and 4, 5, 0 for the back faces, six
    // different operations are translated: ZERO, REPLACE, INCR, then DECR, INVERT, KEEP.
    CRenderState::SetStencilOps(1, 2, 3);
    CRenderState::SetStencilFuncBack(6);
    CRenderState::SetStencilOpsBack(4, 5, 0);
    CRenderState::EnableAlphaTest(true);
    // The reference is scaled to a byte and truncated: 0.5 * 255 = 127.5, sent as 127.
    CRenderState::SetAlphaFunc(4, 0.5f);
    CRenderState::EnableFog(true);
    CRenderState::SetFog(2, 1.0f, 2.0f, 0.5f);
    // Packs as alpha, red, green, blue: 1.0 gives FF, 0.5 gives 7F and -0.5 is held at 00, so the
    // value sent is 0xFFFF7F00.
    CRenderState::SetFogColor(CVector4(1.0f, 0.5f, -0.5f, 1.0f));
    CRenderState::EnableBlending(true);
    // The middle argument is the blend operation. The source factor 11 leaves as ZERO, operation 2
    // as REVSUBTRACT and the destination factor 10 as SRCALPHASAT.
    CRenderState::SetBlendFunc(11, 2, 10);
    Triangles(OneTriangle());
    // Forgets what the device has already been given, so that the next draw sends unchanged groups
    // too. Otherwise the complete list below would depend on earlier draws. The TakeCalls after it
    // drops the calls made by filling the buffer.
    CRenderState::ClearApplied();
    TakeCalls();
    CRenderState::Draw();
    const std::vector<std::string> calls = TakeCalls();
    CRenderState::Pop();

    const std::vector<std::string> expected = {
        RenderState(D3DRS_CULLMODE, D3DCULL_CCW), RenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME),
        RenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD), RenderState(D3DRS_ZFUNC, D3DCMP_GREATER),
        RenderState(D3DRS_ZENABLE, D3DZB_USEW), RenderState(D3DRS_ZWRITEENABLE, 0), RenderState(D3DRS_DEPTHBIAS, 0),
        RenderState(D3DRS_STENCILENABLE, 1), RenderState(D3DRS_TWOSIDEDSTENCILMODE, 1),
        RenderState(D3DRS_STENCILREF, 5), RenderState(D3DRS_STENCILMASK, 0xF0),
        RenderState(D3DRS_STENCILWRITEMASK, 0x0F), RenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL),
        RenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_ZERO), RenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_REPLACE),
        RenderState(D3DRS_STENCILPASS, D3DSTENCILOP_INCR), RenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_NOTEQUAL),
        RenderState(D3DRS_CCW_STENCILFAIL, D3DSTENCILOP_DECR), RenderState(D3DRS_CCW_STENCILZFAIL, D3DSTENCILOP_INVERT),
        RenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_KEEP), RenderState(D3DRS_ALPHATESTENABLE, 1),
        RenderState(D3DRS_ALPHAREF, 127), RenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
        RenderState(D3DRS_FOGENABLE, 1), RenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR),
        RenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE), RenderState(D3DRS_FOGSTART, Bits(1.0f)),
        RenderState(D3DRS_FOGEND, Bits(2.0f)), RenderState(D3DRS_FOGDENSITY, Bits(0.5f)),
        RenderState(D3DRS_RANGEFOGENABLE, 0),
        // A component below 0 packs as 0.
        RenderState(D3DRS_FOGCOLOR, 0xFFFF7F00), RenderState(D3DRS_ALPHABLENDENABLE, 1),
        RenderState(D3DRS_BLENDOP, D3DBLENDOP_REVSUBTRACT), RenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO),
        RenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHASAT), RenderState(D3DRS_LIGHTING, 0),
        RenderState(D3DRS_CLIPPLANEENABLE, 0), RenderState(D3DRS_COLORWRITEENABLE, 0xF)};
    EXPECT_EQ(Only(calls, "SetRenderState"), expected);

    // The list above fixes the order among the render states, and this one shows where other calls
    // come between them: SetRenderState runs before the viewport, between viewport and lights, and
    // once more right before the draw.
    const std::vector<std::string> order = {"SetRenderState",  "SetViewport",  "SetRenderState", "LightEnable",
                                            "SetMaterial",     "SetTransform", "SetTexture",     "SetTextureStageState",
                                            "SetStreamSource", "SetFVF",       "SetRenderState", "DrawPrimitive"};
    EXPECT_EQ(Methods(calls), order);
    // The inclusive rectangle 0..63 by 0..47 becomes a width of 64 and a height of 48. The last
    // two values are the depth range 0 to 1 as float bits.
    EXPECT_EQ(Only(calls, "SetViewport"),
              std::vector<std::string>{"SetViewport 0,0,64,48," + std::to_string(Bits(0.0f)) + "," +
                                       std::to_string(Bits(1.0f))});
    // Projection, view, then world matrix 0; no texture matrix while the stages have no flags.
    EXPECT_EQ(Heads(calls, "SetTransform"),
              (std::vector<std::string>{"SetTransform 3", "SetTransform 2", "SetTransform 256"}));
    EXPECT_EQ(Only(calls, "SetFVF"), std::vector<std::string>{"SetFVF " + std::to_string(ColoredFvf)});
    EXPECT_EQ(Only(calls, "DrawPrimitive"), std::vector<std::string>{"DrawPrimitive 4,0,1"});
}

TEST_F(DisplayDrawTest, UnchangedGroupsAreNotSentAgainAndAResetSendsEverything)
{
    // This first draw serves as the reference for the one after the reset, so the final comparison
    // relies on it being a complete send.
    Triangles(OneTriangle());
    CRenderState::EnableLighting(true);
    CRenderState::Draw();
    const std::vector<std::string> first = TakeCalls();

    // Nothing changed: only the lighting switch and the draw.
    CRenderState::Draw();
    // The lighting switch and, with lighting on, the normalizing of normals go with each draw,
    // changed or not. These two and the draw itself are the 3 calls counted again below.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{RenderState(D3DRS_LIGHTING, 1),
                                                     RenderState(D3DRS_NORMALIZENORMALS, 1), "DrawPrimitive 4,0,1"}));

    // A shared push and pop change nothing either.
    CRenderState::Push(false);
    CRenderState::Pop();
    CRenderState::Draw();
    EXPECT_EQ(TakeCalls().size(), 3u);

    // After a reset the device holds its own defaults: the same states go again.
    CDisplay::EndScene();
    // The scene opened by SetUp is closed around the reset and opened again, so that the EndScene
    // in TearDown still has its partner. The mode is passed as a copy, not as the display's own
    // object.
    CDisplay::Reset(CDisplayMode(CDisplay::GetMode()));
    CDisplay::BeginScene();
    TakeCalls();
    CRenderState::Draw();
    const std::vector<std::string> again = TakeCalls();
    EXPECT_EQ(Only(again, "SetViewport").size(), 1u);
    // These methods are compared with all their arguments. For SetViewport and SetStreamSource the
    // number of calls is enough.
    for (const char* method : {"SetRenderState", "LightEnable", "SetMaterial", "SetTransform", "SetTexture",
                               "SetTextureStageState", "SetFVF", "DrawPrimitive"})
        EXPECT_EQ(Only(again, method), Only(first, method)) << method;
    EXPECT_EQ(Only(again, "SetStreamSource").size(), 1u);
}

TEST_F(DisplayDrawTest, ConstantColourAndUncolouredUnlitVerticesGoThroughTheTextureFactor)
{
    // The last field follows from the others: the factor is used when the constant colour is on,
    // or when lighting is off and the vertices have no diffuse colour. Lit vertices without a
    // colour do not need it, as the fourth case shows.
    struct Case {
        bool constant;
        bool lighting;
        VertexFormat format;
        bool factor;
    } cases[] = {{false, false, Colored, false},
                 {true, false, Colored, true},
                 {false, false, Textured, true},
                 {false, true, Textured, false},
                 {true, true, Colored, true}};
    for (const Case& c : cases) {
        CRenderState::Push(true);
        CRenderState::EnableColor(c.constant);
        CRenderState::EnableLighting(c.lighting);
        // -0.5 packs as 0, 1.0 and above as 255, 0.5 as 127.
        CRenderState::SetColor(CVector4(-0.5f, 1.0f, 0.5f, 2.0f));
        Triangles(OneTriangle(), c.format);
        TakeCalls();
        CRenderState::Draw();
        const std::vector<std::string> calls = TakeCalls();
        CRenderState::Pop();
        // The colour packs as alpha FF, red 00, green FF, blue 7F. Stage 0 then reads the factor
        // as its second colour and alpha argument.
        const std::vector<std::string> factor =
            c.factor ? std::vector<std::string>{RenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF7F),
                                                StageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR),
                                                StageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR)}
                     : std::vector<std::string>{};
        // Takes the calls directly before the draw, which is the last entry. With three factor
        // calls the range runs from end - 4 to end - 1. With none it is empty and matches
        // trivially, so the count below is what proves that no factor was sent.
        std::vector<std::string> tail(calls.end() - static_cast<std::ptrdiff_t>(factor.size()) - 1, calls.end() - 1);
        EXPECT_EQ(tail, factor) << c.constant << c.lighting;
        EXPECT_EQ(Only(calls, RenderState(D3DRS_TEXTUREFACTOR, 0xFF00FF7F)).size(), c.factor ? 1u : 0u);
    }
}

TEST_F(DisplayDrawTest, TexturedStagesSendTheirEnvironmentAndUntexturedOnesDisable)
{
    // The owner lives to the end of the test, while the stack is handed the plain pointer. Each
    // level that binds it is popped before that.
    std::unique_ptr<CDirect3D2DTexture> owned(CDisplay::Create2DTexture(4, 4, PF_A8R8G8B8, 1, 0, nullptr));
    ASSERT_NE(owned, nullptr);
    CDirect3D2DTexture* texture = owned.get();

    // Each mode is tried on stage 1 with a texture bound. Mode 1 disables the stage in spite of
    // the texture, mode 5 sends no operation at all, and 9 makes both operations pass the second
    // argument through.
    struct Case {
        std::uint32_t mode;
        std::vector<std::string> expected; // after TEXCOORDINDEX and TEXTURETRANSFORMFLAGS
    } cases[] = {
        {1, {StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}},
        {2,
         {StageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT), StageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
          StageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE), StageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT)}},
        {3,
         {StageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1), StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          StageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1), StageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE)}},
        {4,
         {StageState(1, D3DTSS_COLOROP, D3DTOP_BLENDTEXTUREALPHA), StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT), StageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
          StageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT)}},
        {5, {}},
        {6,
         {StageState(1, D3DTSS_COLOROP, D3DTOP_ADD), StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE),
          StageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT), StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}},
        {9, {StageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG2), StageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2)}},
    };
    // Brings the device up to date first, so that the draws in the loop send the changes to stage
    // 1 and not the states of the other stages.
    Triangles(OneTriangle());
    CRenderState::Draw();
    for (const Case& c : cases) {
        // The shared push inherits everything that was just sent, and the Pop at the end of the
        // pass takes the texture and mode off again before the next case.
        CRenderState::Push(false);
        CRenderState::SetTexture(1, texture);
        CRenderState::SetTextureEnvMode(1, c.mode);
        TakeCalls();
        CRenderState::Draw();
        // Coordinate index and transform flags come first for each stage, whatever the mode. The
        // states of the mode are appended to them.
        std::vector<std::string> expected = {StageState(1, D3DTSS_TEXCOORDINDEX, 1),
                                             StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE)};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(Only(TakeCalls(), "SetTextureStageState"), expected) << c.mode;
        CRenderState::Pop();
    }

    // Mode 0: the stage's own operations and arguments, translated, in their fixed order.
    CRenderState::Push(false);
    CRenderState::SetTexture(1, texture);
    // A colour dot product and an alpha modulate whose four arguments all differ, including the
    // complement and alpha-replicate modifiers, so that exchanged arguments would show.
    CRenderState::SetTextureCombine(1, 5, 23, 6, 4, 3, 2);
    // 0x14 carries two things, the coordinate count and the projection: it is expected as
    // D3DTTFF_COUNT3 combined with D3DTTFF_PROJECTED.
    CRenderState::SetTextureTransformFlags(1, 0x14);
    TakeCalls();
    CRenderState::Draw();
    EXPECT_EQ(Only(TakeCalls(), "SetTextureStageState"),
              (std::vector<std::string>{StageState(1, D3DTSS_TEXCOORDINDEX, 1),
                                        StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED),
                                        StageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE),
                                        StageState(1, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3),
                                        StageState(1, D3DTSS_COLORARG2, D3DTA_TEXTURE | D3DTA_COMPLEMENT),
                                        StageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE),
                                        StageState(1, D3DTSS_ALPHAARG1, D3DTA_TEMP),
                                        StageState(1, D3DTSS_ALPHAARG2, D3DTA_SPECULAR)}));
    CRenderState::Pop();

    // Without textures: stage 0 keeps its operations, stage 1 is disabled.
    CRenderState::Push(false);
    // Both stages ask for modulate, yet neither has a texture. Stage 1 gets the two disabling
    // states, while no operation is sent for stage 0, the stage whose arguments also carry the
    // constant colour.
    CRenderState::SetTextureEnvMode(0, 2);
    CRenderState::SetTextureEnvMode(1, 2);
    TakeCalls();
    CRenderState::Draw();
    EXPECT_EQ(Only(TakeCalls(), "SetTextureStageState"),
              (std::vector<std::string>{
                  StageState(0, D3DTSS_TEXCOORDINDEX, 0), StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
                  StageState(1, D3DTSS_TEXCOORDINDEX, 1), StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE),
                  StageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE), StageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE)}));
    CRenderState::Pop();
}

TEST_F(DisplayDrawTest, SamplersTranslateFiltersAndAddressModesAndTextureMatricesWaitForFlags)
{
    // One level against three, because the mip filter sent depends on whether the texture has
    // further levels.
    std::unique_ptr<CDirect3D2DTexture> ownedSingle(CDisplay::Create2DTexture(4, 4, PF_A8R8G8B8, 1, 0, nullptr));
    std::unique_ptr<CDirect3D2DTexture> ownedMipped(CDisplay::Create2DTexture(4, 4, PF_A8R8G8B8, 3, 0, nullptr));
    ASSERT_NE(ownedSingle, nullptr);
    ASSERT_NE(ownedMipped, nullptr);
    CDirect3D2DTexture* single = ownedSingle.get();
    CDirect3D2DTexture* mipped = ownedMipped.get();
    Triangles(OneTriangle());
    CRenderState::Draw();

    CRenderState::Push(false);
    CRenderState::SetTexture(0, single);
    // Minification, magnification and mip filter, in that order. The 5 for mip is replaced by
    // NONE, since this texture has a single level, while the 2 given to unit 2 goes out as LINEAR.
    CRenderState::SetTextureFilter(0, 3, 4, 5);
    // The third address mode does not appear in the expected calls: just the U and V modes are
    // sent for these 2D textures.
    CRenderState::SetTextureWrap(0, 5, 6, 1);
    CRenderState::SetTexture(2, mipped);
    CRenderState::SetTextureFilter(2, 1, 0, 2);
    CRenderState::SetTextureWrap(2, 1, 4, 2);
    // Set while stage 0 still has no transform flags. The matrix is held back in this draw and
    // must go out later without being set again.
    CRenderState::SetTransform(CRenderState::MatrixTexture + 0, CMatrix(2.0f));
    TakeCalls();
    CRenderState::Draw();
    const std::vector<std::string> calls = TakeCalls();
    auto sampler = [](DWORD unit, DWORD type, DWORD value) {
        return "SetSamplerState " + std::to_string(unit) + "," + std::to_string(type) + "," + std::to_string(value);
    };
    // One level: no mip filter whatever the group says; address modes 5 and 6 are wrap and clamp.
    EXPECT_EQ(
        Only(calls, "SetSamplerState"),
        (std::vector<std::string>{
            sampler(0, D3DSAMP_MINFILTER, D3DTEXF_ANISOTROPIC), sampler(0, D3DSAMP_MAGFILTER, D3DTEXF_PYRAMIDALQUAD),
            sampler(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE), sampler(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP),
            sampler(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP), sampler(2, D3DSAMP_MINFILTER, D3DTEXF_POINT),
            sampler(2, D3DSAMP_MAGFILTER, D3DTEXF_NONE), sampler(2, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR),
            sampler(2, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR), sampler(2, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRRORONCE)}));
    EXPECT_EQ(Only(calls, "SetTexture").size(), 2u);
    EXPECT_TRUE(Only(calls, "SetTransform").empty());

    // The texture matrix goes once its stage has transform flags.
    CRenderState::SetTextureTransformFlags(0, 0x2);
    TakeCalls();
    CRenderState::Draw();
    EXPECT_EQ(Heads(TakeCalls(), "SetTransform"), std::vector<std::string>{"SetTransform 16"});
    // Heads has cut off the matrix values, so they are read back from the device.
    D3DMATRIX sent{};
    CDisplay::GetD3DDevice()->GetTransform(D3DTS_TEXTURE0, &sent);
    EXPECT_EQ(sent.m[0][0], 2.0f);
    CRenderState::Pop();

    // Generation mode 6: three coordinates from the reflection vector; the texture transform stays.
    CRenderState::Push(false);
    CRenderState::SetTexture(0, single);
    CRenderState::SetTexCoordGen(0, 6);
    TakeCalls();
    CRenderState::Draw();
    const std::vector<std::string> generated = TakeCalls();
    EXPECT_TRUE(Only(generated, "SetTransform").empty());
    const std::vector<std::string> stage = Only(generated, "SetTextureStageState");
    // Entries 0 and 1 are the usual index and flags of stage 0. The generation mode sends its own
    // pair after them, in the reverse order, and those later values are the ones that take effect.
    // The assertion protects the indexing.
    ASSERT_GE(stage.size(), 4u);
    EXPECT_EQ(stage[2], StageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3));
    EXPECT_EQ(stage[3], StageState(0, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR));
    CRenderState::Pop();
}

TEST_F(DisplayDrawTest, CoordinateGenerationModesOneToFourSendTheirMatrixFlagsAndSource)
{
    std::unique_ptr<CDirect3D2DTexture> texture(CDisplay::Create2DTexture(4, 4, PF_A8R8G8B8, 1, 0, nullptr));
    ASSERT_NE(texture, nullptr);
    // Rows of a row-vector transform, written out by hand: world moves by (1, 2, 3), view
    // scales by 2, the stage's texture matrix moves by (0.25, 0.5, 0).
    auto matrix = [](std::array<float, 16> rows) {
        // Copies sixteen floats row by row into the matrix. The translation stands in the last
        // four values, as Direct3D's row vectors require.
        CMatrix m;
        std::copy(rows.begin(), rows.end(), m.m);
        return m;
    };
    const CMatrix world = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
    const CMatrix view = matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    const CMatrix stageMatrix = matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1});
    struct Case {
        std::uint32_t mode;
        std::array<float, 16> sent;          // the transform of stage 1
        std::vector<std::string> generation; // the stage states after index and flags
    };
    // Worked example for mode 3: a camera-space x is 2 * (x + 1) of the object's x. Halving and
    // subtracting 1 gives x back, and the stage's matrix adds 0.25, which makes -0.75. For y it is
    // -2 + 0.5 = -1.5, and for z -3. Mode 4 undoes just the view, so 0.25 and 0.5 remain as they
    // are.
    const Case cases[] = {
        // Camera-space normals from -1..1 to 0..1.
        {1,
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1},
         {StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
          StageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACENORMAL)}},
        // The stage's own matrix over camera-space positions.
        {2,
         {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.25f, 0.5f, 0, 1},
         {StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
          StageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION)}},
        // Back to object space (halve, then move by -(1, 2, 3)), then the stage's matrix.
        {3,
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, -0.75f, -1.5f, -3, 1},
         {StageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2),
          StageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION)}},
        // Back to world space (halve), then the stage's matrix; the flags stay as they were.
        {4,
         {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.25f, 0.5f, 0, 1},
         {StageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION)}},
    };
    Triangles(OneTriangle());
    // Sends the common state once, so that each case below starts from a device that is up to
    // date.
    CRenderState::Draw();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CRenderState::Push(false);
        CRenderState::SetTransform(CRenderState::MatrixModel, world);
        CRenderState::SetTransform(CRenderState::MatrixView, view);
        CRenderState::SetTransform(CRenderState::MatrixTexture + 1, stageMatrix);
        CRenderState::SetTexture(1, texture.get());
        CRenderState::SetTexCoordGen(1, c.mode);
        TakeCalls();
        CRenderState::Draw();
        const std::vector<std::string> calls = TakeCalls();
        // Transform 17 is D3DTS_TEXTURE1. Heads shortens the calls first, and Only then matches
        // the whole shortened text. Exactly one send is expected, so the stage's own matrix must
        // not go out separately.
        EXPECT_EQ(Only(Heads(calls, "SetTransform"), "SetTransform 17").size(), 1u);
        D3DMATRIX sent{};
        CDisplay::GetD3DDevice()->GetTransform(D3DTS_TEXTURE1, &sent);
        // Compared with a tolerance, because modes 3 and 4 have to undo other transforms in
        // floating point.
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(sent.m[i / 4][i % 4], c.sent[i], 1e-6f) << "element " << i;
        const std::vector<std::string> stage = Only(calls, "SetTextureStageState");
        ASSERT_GE(stage.size(), 2 + c.generation.size());
        // Skips the index and flags sent for every stage and compares as many states as the case
        // lists. For mode 4 that is the index alone, since it leaves the flags unchanged.
        EXPECT_EQ(std::vector<std::string>(stage.begin() + 2, stage.begin() + 2 + c.generation.size()), c.generation);
        CRenderState::Pop();
    }
}

TEST_F(DisplayDrawTest, ShadersTakeOverTransformsVertexFormatsAndStages)
{
    std::unique_ptr<CDirect3DVertexShader> vertexShader(CDisplay::CreateVertexShader({}));
    std::unique_ptr<CDirect3DPixelShader> pixelShader(CDisplay::CreatePixelShader());
    ASSERT_NE(vertexShader, nullptr);
    ASSERT_NE(pixelShader, nullptr);
    Triangles(OneTriangle());
    CRenderState::SetVertexShader(vertexShader.get());
    CRenderState::SetPixelShader(pixelShader.get());
    // Without shaders this would add states for stage 1. Here it must leave no trace, as the pixel
    // shader replaces the stage operations.
    CRenderState::SetTextureEnvMode(1, 2);
    TakeCalls();
    CRenderState::Draw();
    std::vector<std::string> stages;
    // What remains of the stages is one coordinate index each. Any further stage state would break
    // the exact comparison below.
    for (int s = 0; s < CRenderState::TextureStages; ++s)
        stages.push_back(StageState(s, D3DTSS_TEXCOORDINDEX, s));
    std::vector<std::string> calls = TakeCalls();
    EXPECT_TRUE(Only(calls, "SetTransform").empty());
    EXPECT_TRUE(Only(calls, "SetFVF").empty());
    EXPECT_EQ(Only(calls, "SetStreamSource").size(), 1u);
    EXPECT_EQ(Only(calls, "SetTextureStageState"), stages);
    // The stages' coordinate indices go on every draw.
    CRenderState::Draw();
    EXPECT_EQ(Only(TakeCalls(), "SetTextureStageState"), stages);
}

TEST_F(DisplayDrawTest, LightsAndMaterialReachTheDevice)
{
    Triangles(OneTriangle());
    CRenderState::EnableLighting(true);
    CRenderState::EnableLight(2, true);
    // The flags 0x14 ask for a spot light that uses its own attenuation 2, 3, 4. Light 3 gets the
    // same three numbers without bit 0x10, so finding 1, 0, 0 there shows that they were ignored.
    CRenderState::SetLight(2, 0x14, CVector4(0.1f, 0.2f, 0.3f, 1), CVector4(1, 0, 0, 1), CVector4(0, 1, 0, 1), 2.0f,
                           3.0f, 4.0f, 50.0f, 1.5f, 0.25f, 0.75f);
    CRenderState::SetLightPosition(2, C3DVector(1, 2, 3));
    CRenderState::EnableLight(3, true);
    CRenderState::SetLight(3, 0x04, CVector4(), CVector4(), CVector4(), 2.0f, 3.0f, 4.0f, 0, 0, 0, 0);
    CRenderState::EnableLight(4, true);
    CRenderState::SetLight(4, 0x01, CVector4(), CVector4(), CVector4(), 1, 0, 0, 0, 0, 0, 0);
    CRenderState::SetMaterial(CVector4(0.5f, 0.5f, 0.5f, 1), CVector4(1, 1, 1, 1), CVector4(), CVector4(), 30.0f);
    CRenderState::Draw();
    IDirect3DDevice9* device = CDisplay::GetD3DDevice();

    D3DLIGHT9 spot{};
    ASSERT_EQ(device->GetLight(2, &spot), D3D_OK);
    EXPECT_EQ(spot.Type, D3DLIGHT_SPOT);
    EXPECT_EQ(spot.Ambient.g, 0.2f);
    EXPECT_EQ(spot.Diffuse.r, 1.0f);
    EXPECT_EQ(spot.Specular.g, 1.0f);
    EXPECT_EQ(spot.Position.z, 3.0f);
    // The test sets no direction, so this is the one a light has from the start.
    EXPECT_EQ(spot.Direction.z, 1.0f);
    EXPECT_EQ(spot.Range, 50.0f);
    EXPECT_EQ(spot.Falloff, 1.5f);
    EXPECT_EQ(spot.Attenuation0, 2.0f); // bit 0x10: the light's own attenuation
    EXPECT_EQ(spot.Attenuation2, 4.0f);
    EXPECT_EQ(spot.Theta, 0.25f);
    EXPECT_EQ(spot.Phi, 0.75f);
    D3DLIGHT9 plain{};
    ASSERT_EQ(device->GetLight(3, &plain), D3D_OK);
    EXPECT_EQ(plain.Type, D3DLIGHT_SPOT);
    EXPECT_EQ(plain.Attenuation0, 1.0f); // without 0x10: 1, 0, 0
    EXPECT_EQ(plain.Attenuation1, 0.0f);
    D3DLIGHT9 point{};
    ASSERT_EQ(device->GetLight(4, &point), D3D_OK);
    EXPECT_EQ(point.Type, D3DLIGHT_POINT);
    // Starts as TRUE, so that the check passes only if the device really reports light 0 as off.
    BOOL enabled = TRUE;
    device->GetLightEnable(0, &enabled);
    EXPECT_FALSE(enabled);

    D3DMATERIAL9 material{};
    device->GetMaterial(&material);
    EXPECT_EQ(material.Ambient.r, 0.5f);
    EXPECT_EQ(material.Diffuse.g, 1.0f);
    // The power given to SetMaterial is not passed through: 30 goes in and the device is expected
    // to hold 8.
    EXPECT_EQ(material.Power, 8.0f);
}

// ---------------------------------------------------------------------------------------------
// Draw calls
// ---------------------------------------------------------------------------------------------

TEST_F(DisplayDrawTest, PrimitiveCountsFollowTheTypeAndEmptyBatchesDrawNothing)
{
    // Nine vertices are more than the largest count used below, so each draw stays inside the
    // buffer.
    std::vector<CVertex> vertices;
    for (int i = 0; i < 9; ++i)
        vertices.push_back(MakeVertex(static_cast<float>(i % 3) * 4, static_cast<float>(i / 3) * 4));
    Triangles(vertices);
    CRenderState::Draw();
    // Counts n are in vertices: points give n, line lists n / 2, strips n - 1, triangle lists n /
    // 3, triangle strips and fans n - 2. Incomplete primitives are dropped, so 7 vertices make 2
    // listed triangles. Types 3 and 4 both go out as line strips, and 0 and 8 draw nothing.
    struct Case {
        std::uint32_t type;
        std::uint32_t count;
        std::vector<std::string> expected;
    } cases[] = {
        {1, 5, {"DrawPrimitive 1,0,5"}},
        {2, 5, {"DrawPrimitive 2,0,2"}},
        {3, 5, {"DrawPrimitive 3,0,4"}},
        {4, 5, {"DrawPrimitive 3,0,4"}},
        {5, 7, {"DrawPrimitive 4,0,2"}},
        {6, 5, {"DrawPrimitive 5,0,3"}},
        {7, 5, {"DrawPrimitive 6,0,3"}},
        {6, 2, {}},
        {5, 2, {}},
        {0, 5, {}},
        {8, 5, {}},
    };
    for (const Case& c : cases) {
        CRenderState::SetPrimitive(c.type, c.count);
        TakeCalls();
        CRenderState::Draw();
        EXPECT_EQ(Only(TakeCalls(), "DrawPrimitive"), c.expected) << c.type << " " << c.count;
    }

    // A vertex count of 0 sends nothing at all, not even the lighting switch.
    CRenderState::SetPrimitive(5, 0);
    // Gives the draw a state to send, so that the empty log shows an early exit and not just a
    // lack of changes.
    CRenderState::SetCullMode(0);
    TakeCalls();
    CRenderState::Draw();
    EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(DisplayDrawTest, IndexedBatchesDrawFromTheBaseIndexOverTheWholeBuffer)
{
    std::unique_ptr<CDirect3DIndexBuffer> indices(CDisplay::CreateIndexBuffer(6, 0));
    ASSERT_NE(indices, nullptr);
    const WORD values[] = {0, 1, 2, 2, 1, 3};
    indices->SetIndices(values, 6);
    Triangles({MakeVertex(0, 0), MakeVertex(8, 0), MakeVertex(0, 8), MakeVertex(8, 8)});
    // The second argument is the first index to read. Starting at 3, the triangle uses the indices
    // 2, 1, 3.
    CRenderState::SetIndices(indices.get(), 3);
    // Replaces the count of 4 set by Triangles. In an indexed draw the count is in indices, so 3
    // make one triangle.
    CRenderState::SetPrimitive(5, 3);
    TakeCalls();
    CRenderState::Draw();
    const std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(Only(calls, "SetIndices").size(), 1u);
    // Four vertices in stream 0's buffer; one triangle from index 3 on.
    EXPECT_EQ(Only(calls, "DrawIndexedPrimitive"), std::vector<std::string>{"DrawIndexedPrimitive 4,0,0,4,3,1"});
    EXPECT_TRUE(Only(calls, "DrawPrimitive").empty());
}

TEST_F(DisplayDrawTest, SkinnedBatchesBlendWithTheBoneMatricesInSoftwareProcessing)
{
    // Blend count 3: two weights and the packed indices.
    const VertexFormat skinned{VfPosition | (3u << VfBlendShift), 0};
    Triangles(OneTriangle(), skinned);
    // The number of bone matrices to send, separate from the weights in the vertex format: four
    // matrices go out, while the blend state says two weights.
    CRenderState::SetVertexBlendCount(4);
    // Bone k is a matrix built from k + 2, so each one can be told apart. Bone 3 is built from 5,
    // the value read back at the end.
    for (int k = 0; k < 4; ++k)
        CRenderState::SetTransform(CRenderState::MatrixBone + k, CMatrix(static_cast<float>(k + 2)));
    TakeCalls();
    CRenderState::Draw();
    const std::vector<std::string> calls = TakeCalls();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[0], "SetSoftwareVertexProcessing 1");
    EXPECT_EQ(calls[1], RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 1));
    EXPECT_EQ(calls[2], RenderState(D3DRS_VERTEXBLEND, D3DVBF_2WEIGHTS));
    // The end of the draw: four bone matrices, the draw itself, then three calls that return the
    // device to hardware processing without blending, so that the next draw is not skinned.
    std::vector<std::string> tail(calls.end() - 8, calls.end());
    // Cuts the matrix values off the SetTransform texts. The other texts contain no line break, so
    // they are searched in vain and stay whole.
    for (std::string& call : tail)
        call = call.substr(0, call.find(call.rfind("SetTransform", 0) == 0 ? ',' : '\n'));
    EXPECT_EQ(tail,
              (std::vector<std::string>{"SetTransform 256", "SetTransform 257", "SetTransform 258", "SetTransform 259",
                                        "DrawPrimitive 4,0,1", "SetSoftwareVertexProcessing 0",
                                        RenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE),
                                        RenderState(D3DRS_INDEXEDVERTEXBLENDENABLE, 0)}));
    D3DMATRIX bone{};
    CDisplay::GetD3DDevice()->GetTransform(D3DTS_WORLDMATRIX(3), &bone);
    EXPECT_EQ(bone.m[0][0], 5.0f);
}

namespace {

// An effect interface that records the calls of a draw and gives two passes.
class RecordingEffect final : public ID3DXEffect {
public:
    // Holds the effect's calls, apart from the device log, so the test can check the two sequences
    // separately.
    std::vector<std::string> calls;

    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++m_references; }
    // Only counts and never deletes, because the object lives on the test's stack.
    ULONG Release() override { return --m_references; }
    HRESULT GetDesc(D3DXEFFECT_DESC* desc) override
    {
        *desc = {};
        return D3D_OK;
    }
    // Together with the empty description and the null handle below, this presents an effect
    // without any parameters. The setters still note their calls, so a parameter write would show
    // up in the comparison.
    HRESULT GetParameterDesc(D3DXHANDLE, D3DXPARAMETER_DESC*) override { return E_FAIL; }
    D3DXHANDLE GetParameter(D3DXHANDLE, UINT) override { return nullptr; }
    HRESULT SetMatrix(D3DXHANDLE, const D3DXMATRIX*) override { return Note("SetMatrix"); }
    HRESULT SetMatrixPointerArray(D3DXHANDLE, const D3DXMATRIX**, UINT) override
    {
        return Note("SetMatrixPointerArray");
    }
    HRESULT SetVector(D3DXHANDLE, const D3DXVECTOR4*) override { return Note("SetVector"); }
    HRESULT SetFloat(D3DXHANDLE, float) override { return Note("SetFloat"); }
    HRESULT SetTexture(D3DXHANDLE, IDirect3DBaseTexture9*) override { return Note("SetTexture"); }
    HRESULT FindNextValidTechnique(D3DXHANDLE, D3DXHANDLE* next) override
    {
        *next = nullptr;
        return D3D_OK;
    }
    HRESULT SetTechnique(D3DXHANDLE) override { return D3D_OK; }
    // Asking for two passes lets the test tell one draw per pass from one draw per effect. The
    // flags go into the noted text.
    HRESULT Begin(UINT* passes, DWORD flags) override
    {
        *passes = 2;
        return Note("Begin " + std::to_string(flags));
    }
    HRESULT BeginPass(UINT pass) override { return Note("BeginPass " + std::to_string(pass)); }
    HRESULT CommitChanges() override { return Note("CommitChanges"); }
    HRESULT EndPass() override { return Note("EndPass"); }
    HRESULT End() override { return Note("End"); }
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    HRESULT Note(const std::string& call)
    {
        calls.push_back(call);
        return D3D_OK;
    }
    // Starting at 2 keeps the count above zero when the effect object gives up its reference.
    ULONG m_references = 2; // the effect object's and the test's
};

} // namespace

TEST_F(DisplayDrawTest, EffectsDrawOncePerPassAndWithoutAnInterfaceDrawNothing)
{
    Triangles(OneTriangle());
    // This effect has no D3DX interface. The draw must then stop before it sends any state, not
    // just leave out the primitive.
    std::unique_ptr<CDirect3DEffect> inert(CDisplay::CreateEffect());
    ASSERT_NE(inert, nullptr);
    CRenderState::SetEffect(inert.get());
    TakeCalls();
    CRenderState::Draw();
    EXPECT_TRUE(TakeCalls().empty());

    // Declared before the effect that uses it, so it is destroyed after it.
    RecordingEffect recorder;
    CDirect3DEffect effect(CDisplay::GetDevice(), &recorder);
    CRenderState::SetEffect(&effect);
    CRenderState::SetCullMode(0);
    CRenderState::Draw();
    const std::vector<std::string> calls = TakeCalls();
    // The changed state goes to the device once, although the primitive is drawn twice: states
    // belong to the draw, not to the pass.
    EXPECT_EQ(Only(calls, RenderState(D3DRS_CULLMODE, D3DCULL_NONE)).size(), 1u);
    EXPECT_EQ(Only(calls, "DrawPrimitive"), (std::vector<std::string>{"DrawPrimitive 4,0,1", "DrawPrimitive 4,0,1"}));
    // CommitChanges comes inside each pass, before its primitive, because D3DX does not pass on
    // parameter changes made within a pass until then.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"Begin 0", "BeginPass 0", "CommitChanges", "EndPass",
                                                        "BeginPass 1", "CommitChanges", "EndPass", "End"}));
    // The stack outlives both local effects, so the pointer is removed before they are destroyed.
    CRenderState::SetEffect(nullptr);
}

TEST_F(DisplayDrawTest, ClearAppliesTheStackViewportFirst)
{
    // The corners are inclusive: 2 to 9 gives a width of 8 and 3 to 7 a height of 5.
    CRenderState::SetViewport(CClipRect{2, 3, 9, 7});
    TakeCalls();
    // Direct3D limits a clear to the current viewport, so a viewport that is still pending has to
    // go first. Exactly two calls are expected, which shows that no other group is sent along.
    CDisplay::Clear(1, CColor(0xFF00FF00), 1.0f, 0);
    const std::vector<std::string> calls = TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetViewport 2,3,8,5," + std::to_string(Bits(0.0f)) + "," + std::to_string(Bits(1.0f)));
    EXPECT_EQ(Methods(calls).back(), "Clear");
    // Unchanged, the viewport is not sent again.
    CDisplay::Clear(1, CColor(0xFF00FF00), 1.0f, 0);
    EXPECT_EQ(Methods(TakeCalls()), std::vector<std::string>{"Clear"});
}

// The scissor goes with the viewport, before a draw and before a clear, and a pop takes it off
// the device again.
TEST_F(DisplayDrawTest, TheScissorReachesTheDeviceWithTheViewportAndAPopRemovesIt)
{
    Triangles(OneTriangle());
    CRenderState::Draw();
    TakeCalls();
    CRenderState::Push(false);
    // The inclusive corners 9 and 7 become 10 and 8, because the right and bottom of a Direct3D
    // rectangle are exclusive.
    CRenderState::SetScissor(true, CClipRect{2, 3, 9, 7});
    CRenderState::Draw();
    std::vector<std::string> calls = TakeCalls();
    EXPECT_EQ(Only(calls, RenderState(D3DRS_SCISSORTESTENABLE, 1)).size(), 1u);
    EXPECT_EQ(Only(calls, "SetScissorRect"), std::vector<std::string>{"SetScissorRect 2,3,10,8"});
    CRenderState::Pop();
    // No draw has followed the pop, so the device still has the scissor on. It would restrict the
    // clear as well, hence the clear itself must switch it off first.
    CDisplay::Clear(1, CColor(0xFF00FF00), 1.0f, 0);
    calls = TakeCalls();
    EXPECT_EQ(Only(calls, RenderState(D3DRS_SCISSORTESTENABLE, 0)).size(), 1u);
    EXPECT_EQ(Methods(calls).back(), "Clear");
    CRenderState::Draw();
    EXPECT_TRUE(Only(TakeCalls(), RenderState(D3DRS_SCISSORTESTENABLE, 0)).empty()) << "off already";
}

// ---------------------------------------------------------------------------------------------
// End to end: through the stack into the back buffer
// ---------------------------------------------------------------------------------------------

namespace {

// Two triangles in immediate mode covering the pixels x0..x1 - 1 and y0..y1 - 1: the corners
// sit half a pixel up and left, where the pixel centres' edges are.
void Quad(float x0, float y0, float x1, float y1)
{
    // Direct3D 9 puts pixel centres at whole coordinates. A quad from 20 to 24 becomes 19.5 to
    // 23.5 and covers the centres 20 to 23. With a texture two texels wide, u there is 0.125,
    // 0.375, 0.625 and 0.875, so each texel fills two pixels without lying on an edge.
    x0 -= 0.5f, y0 -= 0.5f, x1 -= 0.5f, y1 -= 0.5f;
    struct Corner {
        float x, y, u, v;
    } corners[] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    // Type 5 again, so the six corners form two separate triangles. The coordinate is given before
    // each vertex it belongs to.
    CRenderState::Begin(5);
    for (const Corner& c : corners) {
        CRenderState::TexCoord2(0, c.u, c.v);
        CRenderState::Vertex2(c.x, c.y);
    }
    CRenderState::End();
}

void FillTexture(CDirect3D2DTexture& texture, const DWORD (&texels)[2][2])
{
    D3DLOCKED_RECT locked{};
    // A failed assertion leaves just this helper and not the calling test, which is marked as
    // failed but continues.
    ASSERT_EQ(texture.GetTexture()->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Copies row by row because the pitch of a locked texture can be larger than the 8 bytes of
    // two texels.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, texels[y], sizeof texels[y]);
    texture.GetTexture()->UnlockRect(0);
}

// What every 2D level of the test sets: pixel coordinates, no culling, source-alpha blending.
void PushPixelLevel()
{
    // The caller must pop this level after drawing. Two draws that each use it share neither
    // texture nor constant colour.
    CRenderState::Push(true);
    CRenderState::SetTransform(CRenderState::MatrixProjection, PixelProjection());
    CRenderState::SetCullMode(0);
    CRenderState::EnableBlending(true);
    CRenderState::SetBlendFunc(7, 0, 9);
}

} // namespace

TEST_F(DisplayDrawTest, TexturedQuadAndColouredTriangleBlendIntoTheBackBuffer)
{
    std::unique_ptr<CDirect3D2DTexture> texture(CDisplay::Create2DTexture(2, 2, PF_A8R8G8B8, 1, 0, nullptr));
    ASSERT_NE(texture, nullptr);
    // Opaque green, transparent white; opaque white, half-transparent red.
    FillTexture(*texture, {{0xFF00FF00, 0x00FFFFFF}, {0xFFFFFFFF, 0x80FF0000}});
    // Clears colour and depth together. The opaque blue is the background that the blended results
    // below are calculated from.
    CDisplay::Clear(3, CColor(0xFF0000FF), 1.0f, 0);

    // The quad over pixels 20..23 x 4..7: the texture, point-sampled, times the constant colour.
    PushPixelLevel();
    CRenderState::SetTexture(0, texture.get());
    CRenderState::SetTextureFilter(0, 1, 1, 0);
    CRenderState::SetTextureWrap(0, 2, 2, 2);
    // Mode 2 multiplies the texture by the incoming colour, which here is the constant colour set
    // next.
    CRenderState::SetTextureEnvMode(0, 2);
    CRenderState::EnableColor(true);
    CRenderState::SetColor(CVector4(1.0f, 0.5f, 1.0f, 1.0f));
    Quad(20, 4, 24, 8);
    CRenderState::Pop();

    // The triangle (0, 0), (16, 0), (0, 16) in half-transparent red.
    PushPixelLevel();
    CRenderState::EnableColor(true);
    CRenderState::SetColor(CVector4(1.0f, 0.0f, 0.0f, 0.5f));
    // With pixel centres at whole numbers, the slanted edge runs along x + y = 15. Pixel (14, 0)
    // is inside, (10, 10) and (16, 0) are outside, and the quad is not touched.
    CRenderState::Begin(5);
    CRenderState::Vertex2(-0.5f, -0.5f);
    CRenderState::Vertex2(15.5f, -0.5f);
    CRenderState::Vertex2(-0.5f, 15.5f);
    CRenderState::End();
    CRenderState::Pop();

    // White at (20, 6) keeps red and blue, and its green becomes 127, giving FF7FFF. In the
    // triangle, red is 127 and the blue left over is 255 * 128 / 255 = 128, giving 7F0080.
    struct Case {
        int x, y;
        DWORD rgb;
    } cases[] = {
        // Green times (1, 0.5, 1): green 127.
        {20, 4, 0x007F00},
        {21, 5, 0x007F00},
        // A transparent texel leaves the blue background.
        {22, 4, 0x0000FF},
        {23, 5, 0x0000FF},
        {20, 6, 0xFF7FFF},
        // Red at alpha 128 over blue: 255 * 128 / 255 and 255 * 127 / 255.
        {22, 6, 0x80007F},
        {23, 7, 0x80007F},
        // Outside the quad.
        {24, 4, 0x0000FF},
        {20, 8, 0x0000FF},
        {19, 6, 0x0000FF},
        // The triangle: red at alpha 127 (0.5 truncated) over blue.
        {0, 0, 0x7F0080},
        {2, 2, 0x7F0080},
        {14, 0, 0x7F0080},
        {10, 10, 0x0000FF},
        {16, 0, 0x0000FF},
    };
    // The mask drops the top byte, so the comparison covers red, green and blue.
    for (const Case& c : cases)
        EXPECT_EQ(BackBufferPixel(c.x, c.y) & 0xFFFFFF, c.rgb) << c.x << "," << c.y;
}
