// The texture-stage cascade: every operation and argument, the third argument and the
// temporary register, several stages, and the cascade's end at the first disabled stage.
// Expected colours follow Direct3D 9's formulas, evaluated here in floating point.

#include "D3D9PixelDraw.h"

using namespace PixelDraw;

namespace {

// The colours a stage can read at the pixel.
struct Inputs {
    // The tests initialise this by position, so the order of the members matters.
    Color texture, diffuse, specular, factor, current, temp;
};

// Resolves one argument as a stage does: the selector picks a register, then the modifier bits
// change the value. A selector outside the list leaves zero in all channels.
Color Argument(DWORD arg, const Inputs& in)
{
    Color v{};
    // The mask drops the modifier bits; without it, a complemented texture would match no case.
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
        v = in.diffuse;
        break;
    case D3DTA_CURRENT:
        v = in.current;
        break;
    case D3DTA_TEXTURE:
        v = in.texture;
        break;
    case D3DTA_TFACTOR:
        v = in.factor;
        break;
    case D3DTA_SPECULAR:
        v = in.specular;
        break;
    case D3DTA_TEMP:
        v = in.temp;
        break;
    }
    // Complement and replicate give the same result in either order: with both set, every channel
    // becomes 1 - a.
    if (arg & D3DTA_COMPLEMENT)
        v = {1 - v.r, 1 - v.g, 1 - v.b, 1 - v.a};
    if (arg & D3DTA_ALPHAREPLICATE)
        v = {v.a, v.a, v.a, v.a};
    return v;
}

float Saturate(float v) { return std::clamp(v, 0.0f, 1.0f); }

// One channel of an operation, as Direct3D 9 documents it.
float Operation(DWORD op, float a0, float a1, float a2, float alpha1, const Inputs& in)
{
    switch (op) {
    case D3DTOP_SELECTARG1:
    case D3DTOP_PREMODULATE:
        // Premodulation has no effect in its own stage; the product with the next stage's texture
        // belongs to the expectation of the cascade test.
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        // Inputs within 0..1 can't leave that range in a product or in a blend whose weights add
        // up to 1, so those cases don't saturate.
        return a1 * a2;
    case D3DTOP_MODULATE2X:
        return Saturate(2 * a1 * a2);
    case D3DTOP_MODULATE4X:
        return Saturate(4 * a1 * a2);
    case D3DTOP_ADD:
        return Saturate(a1 + a2);
    case D3DTOP_ADDSIGNED:
        return Saturate(a1 + a2 - 0.5f);
    case D3DTOP_ADDSIGNED2X:
        return Saturate(2 * (a1 + a2 - 0.5f));
    case D3DTOP_SUBTRACT:
        return Saturate(a1 - a2);
    case D3DTOP_ADDSMOOTH:
        // Equals 1 - (1 - a1) * (1 - a2), so two bright values approach 1 without passing it.
        return Saturate(a1 + a2 - a1 * a2);
    case D3DTOP_BLENDDIFFUSEALPHA:
        return a1 * in.diffuse.a + a2 * (1 - in.diffuse.a);
    case D3DTOP_BLENDTEXTUREALPHA:
        return a1 * in.texture.a + a2 * (1 - in.texture.a);
    case D3DTOP_BLENDFACTORALPHA:
        return a1 * in.factor.a + a2 * (1 - in.factor.a);
    case D3DTOP_BLENDCURRENTALPHA:
        return a1 * in.current.a + a2 * (1 - in.current.a);
    case D3DTOP_BLENDTEXTUREALPHAPM:
        // The first argument counts as already multiplied by its alpha and is added whole, so the
        // sum can pass 1 and needs the clamp.
        return Saturate(a1 + a2 * (1 - in.texture.a));
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        return Saturate(a1 + alpha1 * a2);
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return Saturate(a1 * a2 + alpha1);
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return Saturate((1 - alpha1) * a2 + a1);
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return Saturate((1 - a1) * a2 + alpha1);
    case D3DTOP_MULTIPLYADD:
        return Saturate(a0 + a1 * a2);
    case D3DTOP_LERP:
        // Argument 0 is the weight of argument 1: a0 = 1 gives a1 and a0 = 0 gives a2.
        return a0 * a1 + (1 - a0) * a2;
    }
    // Reached by operations without a formula here, such as D3DTOP_DISABLE and D3DTOP_BUMPENVMAP.
    // The dot product is handled in Evaluate, as it needs three channels at once.
    return 0;
}

// One stage's settings, written by position in the tables: six values that each table row gives,
// then three optional ones. Argument 0 matters only to the operations with three arguments, and
// result chooses between the current and the temporary register.
struct Stage {
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    DWORD colorArg0 = D3DTA_CURRENT, alphaArg0 = D3DTA_CURRENT, result = D3DTA_CURRENT;
};

// The stage's output: colour and alpha computed apart; the dot product fills all four.
Color Evaluate(const Stage& s, const Inputs& in)
{
    const Color c0 = Argument(s.colorArg0, in), c1 = Argument(s.colorArg1, in), c2 = Argument(s.colorArg2, in);
    // Each factor is taken from 0..1 to -1..1, and the 4 gathers the two doublings. For the test's
    // texel and factor the sum is about 0.076, so d is about 0.304. The alpha operation is ignored
    // here.
    if (s.colorOp == D3DTOP_DOTPRODUCT3) {
        const float d = Saturate(
            4 * ((c1.r - 0.5f) * (c2.r - 0.5f) + (c1.g - 0.5f) * (c2.g - 0.5f) + (c1.b - 0.5f) * (c2.b - 0.5f)));
        return {d, d, d, d};
    }
    // In the alpha channel the first argument's alpha is also the channel's own value, so a1 is
    // passed twice below.
    const float a1 = Argument(s.alphaArg1, in).a;
    return {Operation(s.colorOp, c0.r, c1.r, c2.r, c1.a, in), Operation(s.colorOp, c0.g, c1.g, c2.g, c1.a, in),
            Operation(s.colorOp, c0.b, c1.b, c2.b, c1.a, in),
            Operation(s.alphaOp, Argument(s.alphaArg0, in).a, a1, Argument(s.alphaArg2, in).a, a1, in)};
}

// The four alphas, 0x80, 0x40, 0x20 and 0xC0, all differ, so a blend that takes its weight from
// the wrong source gives another colour.
constexpr DWORD TexelColor = 0x80C86432;
constexpr DWORD DiffuseColor = 0x40336699;
constexpr DWORD SpecularColor = 0x20402010;
constexpr DWORD FactorColor = 0xC0808040;

class D3D9Stages : public PixelFixture {
protected:
    // Renders into an A8R8G8B8 target texture so that alpha can be read back.
    void SetUp() override
    {
        // The base runs first, since the lines below already use the device.
        PixelFixture::SetUp();
        // Direct3D 9 allows render targets only in the default pool.
        ASSERT_EQ(
            device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target_, nullptr),
            D3D_OK);
        ASSERT_EQ(target_->GetSurfaceLevel(0, &surface_), D3D_OK);
        // The texture and its level surface each carry a reference of their own, so both are
        // handed to the fixture.
        Keep(target_);
        Keep(surface_);
        ASSERT_EQ(device->SetRenderTarget(0, surface_), D3D_OK);
        // Set once for the whole test: the factor is a render state, not part of a stage.
        device->SetRenderState(D3DRS_TEXTUREFACTOR, FactorColor);
    }

    void TearDown() override
    {
        // The back buffer returns as the target before the base tears down, so that the device no
        // longer holds the test's surface by then. The release gives up the reference that
        // BackBuffer handed out.
        IDirect3DSurface9* back = BackBuffer();
        device->SetRenderTarget(0, back);
        back->Release();
        PixelFixture::TearDown();
    }

    // Writes all nine states, defaults included, so nothing of the case before survives; a result
    // left in temp, for instance, would hide the next case's output. The coordinate index is not
    // among them.
    void SetStage(DWORD i, const Stage& s)
    {
        device->SetTextureStageState(i, D3DTSS_COLOROP, s.colorOp);
        device->SetTextureStageState(i, D3DTSS_COLORARG1, s.colorArg1);
        device->SetTextureStageState(i, D3DTSS_COLORARG2, s.colorArg2);
        device->SetTextureStageState(i, D3DTSS_ALPHAOP, s.alphaOp);
        device->SetTextureStageState(i, D3DTSS_ALPHAARG1, s.alphaArg1);
        device->SetTextureStageState(i, D3DTSS_ALPHAARG2, s.alphaArg2);
        device->SetTextureStageState(i, D3DTSS_COLORARG0, s.colorArg0);
        device->SetTextureStageState(i, D3DTSS_ALPHAARG0, s.alphaArg0);
        device->SetTextureStageState(i, D3DTSS_RESULTARG, s.result);
    }

    // The pixel at (1, 1) of the target, with alpha.
    DWORD Result() { return Stored(surface_, 1, 1); }

    IDirect3DTexture9* target_ = nullptr;
    IDirect3DSurface9* surface_ = nullptr;
};

} // namespace

TEST_F(D3D9Stages, EveryOperationCombinesItsArgumentsAsDirect3DDefinesIt)
{
    constexpr DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, S = D3DTA_SPECULAR, F = D3DTA_TFACTOR;
    constexpr DWORD C = D3DTA_COMPLEMENT, R = D3DTA_ALPHAREPLICATE;
    // Alpha often has other arguments than colour, which shows that the two are computed apart.
    // Subtraction takes T - D in colour, where blue falls below zero and clamps to 0, but F - T in
    // alpha, which leaves 0xC0 - 0x80 = 0x40. The operations that mix colour with alpha exist for
    // colour only, so their rows select an argument for alpha.
    const Stage cases[] = {
        {D3DTOP_SELECTARG1, T, D, D3DTOP_SELECTARG1, T, D},
        {D3DTOP_SELECTARG2, T, D, D3DTOP_SELECTARG2, T, D},
        {D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D},
        {D3DTOP_MODULATE2X, T, D, D3DTOP_MODULATE2X, T, F},
        {D3DTOP_MODULATE4X, T, D, D3DTOP_MODULATE4X, T, D},
        {D3DTOP_ADD, T, D, D3DTOP_ADD, T, D},
        {D3DTOP_ADDSIGNED, T, D, D3DTOP_ADDSIGNED, T, F},
        {D3DTOP_ADDSIGNED2X, T, D, D3DTOP_ADDSIGNED2X, T, D},
        {D3DTOP_SUBTRACT, T, D, D3DTOP_SUBTRACT, F, T},
        {D3DTOP_ADDSMOOTH, T, D, D3DTOP_ADDSMOOTH, T, D},
        {D3DTOP_BLENDDIFFUSEALPHA, T, S, D3DTOP_BLENDDIFFUSEALPHA, T, F},
        {D3DTOP_BLENDTEXTUREALPHA, D, S, D3DTOP_BLENDTEXTUREALPHA, D, F},
        {D3DTOP_BLENDFACTORALPHA, T, D, D3DTOP_BLENDFACTORALPHA, T, D},
        {D3DTOP_BLENDTEXTUREALPHAPM, S, D, D3DTOP_BLENDTEXTUREALPHAPM, S, F},
        {D3DTOP_BLENDCURRENTALPHA, T, F, D3DTOP_BLENDCURRENTALPHA, T, F},
        {D3DTOP_MODULATEALPHA_ADDCOLOR, T, D, D3DTOP_SELECTARG1, D, T},
        {D3DTOP_MODULATECOLOR_ADDALPHA, T, D, D3DTOP_SELECTARG1, T, T},
        {D3DTOP_MODULATEINVALPHA_ADDCOLOR, T, D, D3DTOP_SELECTARG1, F, T},
        {D3DTOP_MODULATEINVCOLOR_ADDALPHA, T, D, D3DTOP_SELECTARG1, S, T},
        {D3DTOP_DOTPRODUCT3, T, F, D3DTOP_SELECTARG1, D, T},
        {D3DTOP_MULTIPLYADD, T, D, D3DTOP_MULTIPLYADD, T, D, S, S},
        {D3DTOP_LERP, T, D, D3DTOP_LERP, T, D, F, F},
        {D3DTOP_SELECTARG1, F | C, D, D3DTOP_SELECTARG1, T | C, D},
        {D3DTOP_SELECTARG1, T | R, D, D3DTOP_SELECTARG1, S | R, D},
        {D3DTOP_MODULATE, T | C | R, D, D3DTOP_MODULATE, D | C, T},
    };
    // With a single texel, every coordinate reads the same colour.
    device->SetTexture(0, Texture(1, 1, D3DFMT_A8R8G8B8, {TexelColor}));
    // In the first stage the current register holds the diffuse colour, and temp starts at zero.
    Inputs in{FromArgb(TexelColor),  FromArgb(DiffuseColor), FromArgb(SpecularColor),
              FromArgb(FactorColor), FromArgb(DiffuseColor), {}};
    for (const Stage& c : cases) {
        Reset();
        SetStage(0, c);
        Quad q;
        q.diffuse = DiffuseColor;
        q.specular = SpecularColor;
        Draw(q);
        // Evaluated in floating point, so the comparison below allows for rounding instead of
        // asking for equality.
        const DWORD expected = ToArgb(Evaluate(c, in));
        EXPECT_TRUE(Near(Result(), expected)) << "op " << c.colorOp << " args " << c.colorArg1 << "," << c.colorArg2
                                              << ": " << std::hex << Result() << " expected " << expected;
    }
}

TEST_F(D3D9Stages, StagesCascadeThroughCurrentAndTempAndStopAtTheFirstDisabledOne)
{
    constexpr DWORD T = D3DTA_TEXTURE, D = D3DTA_DIFFUSE, F = D3DTA_TFACTOR, CUR = D3DTA_CURRENT, TMP = D3DTA_TEMP;
    constexpr DWORD SecondTexel = 0xFF20C0E0;
    // Both operations are disabled; the arguments are there only to fill the six positions.
    const Stage off{D3DTOP_DISABLE, T, CUR, D3DTOP_DISABLE, T, CUR};
    struct Case {
        const char* name;
        Stage s0, s1, s2;
        // Receives the inputs of stages 0 and 1 and returns the colour after the whole cascade.
        std::function<Color(const Inputs& first, const Inputs& second)> expected;
    };
    const auto modulate = [](const Color& a, const Color& b) {
        return Color{a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
    };
    // Where a stage follows a disabled one, it selects the factor, so a cascade that ran on would
    // show that colour instead of the expected one.
    const Case cases[] = {
        {"texture by texture",
         {D3DTOP_SELECTARG1, T, CUR, D3DTOP_SELECTARG1, T, CUR},
         {D3DTOP_MODULATE, CUR, T, D3DTOP_MODULATE, CUR, T},
         off,
         [&](const Inputs& a, const Inputs& b) { return modulate(a.texture, b.texture); }},
        {"a disabled stage ends the cascade",
         {D3DTOP_MODULATE, T, D, D3DTOP_MODULATE, T, D},
         off,
         {D3DTOP_SELECTARG1, F, CUR, D3DTOP_SELECTARG1, F, CUR},
         [&](const Inputs& a, const Inputs&) { return modulate(a.texture, a.diffuse); }},
        {"the first stage disabled passes the diffuse colour",
         off,
         {D3DTOP_SELECTARG1, F, CUR, D3DTOP_SELECTARG1, F, CUR},
         off,
         [](const Inputs& a, const Inputs&) { return a.diffuse; }},
        {"a result kept in temp leaves current as it was",
         {D3DTOP_SELECTARG1, F, CUR, D3DTOP_SELECTARG1, F, CUR, CUR, CUR, TMP},
         {D3DTOP_ADD, TMP, CUR, D3DTOP_MODULATE, TMP, CUR},
         off,
         [](const Inputs& a, const Inputs&) {
             // Stage 0 puts the factor into temp, so current is still the diffuse colour when
             // stage 1 adds them: red is 0x80 + 0x33 = 0xB3. Alpha is their product, about 0x30.
             return Color{Saturate(a.factor.r + a.diffuse.r), Saturate(a.factor.g + a.diffuse.g),
                          Saturate(a.factor.b + a.diffuse.b), a.factor.a * a.diffuse.a};
         }},
        {"blend by the current alpha of the stage before",
         {D3DTOP_SELECTARG1, T, CUR, D3DTOP_SELECTARG1, T, CUR},
         {D3DTOP_BLENDCURRENTALPHA, T, D, D3DTOP_SELECTARG1, D, CUR},
         off,
         [](const Inputs& a, const Inputs& b) {
             // Stage 0 left the texel in current, so the weight is its alpha, 0x80 or about one
             // half, and not the diffuse alpha of a quarter.
             const float w = a.texture.a;
             const auto mix = [&](float x, float y) { return x * w + y * (1 - w); };
             return Color{mix(b.texture.r, a.diffuse.r), mix(b.texture.g, a.diffuse.g), mix(b.texture.b, a.diffuse.b),
                          a.diffuse.a};
         }},
        {"premodulate multiplies the next stage's current by its texture",
         {D3DTOP_PREMODULATE, D, CUR, D3DTOP_PREMODULATE, D, CUR},
         {D3DTOP_SELECTARG1, CUR, T, D3DTOP_SELECTARG1, CUR, T},
         off,
         [&](const Inputs& a, const Inputs& b) { return modulate(a.diffuse, b.texture); }},
        {"a bump-mapping stage passes the colour on and runs its alpha operation",
         {D3DTOP_BUMPENVMAP, T, CUR, D3DTOP_SELECTARG1, T, CUR},
         {D3DTOP_SELECTARG1, CUR, T, D3DTOP_SELECTARG1, CUR, T},
         off,
         [](const Inputs& a, const Inputs&) {
             // The bump operation hands on current, which is the diffuse colour at stage 0, while
             // alpha comes from the texel: 0x80336699.
             return Color{a.diffuse.r, a.diffuse.g, a.diffuse.b, a.texture.a};
         }},
    };
    device->SetTexture(0, Texture(1, 1, D3DFMT_A8R8G8B8, {TexelColor}));
    device->SetTexture(1, Texture(1, 1, D3DFMT_A8R8G8B8, {SecondTexel}));
    device->SetTexture(2, Texture(1, 1, D3DFMT_A8R8G8B8, {0xFFFFFFFF}));
    const Inputs first{FromArgb(TexelColor),  FromArgb(DiffuseColor), {},
                       FromArgb(FactorColor), FromArgb(DiffuseColor), {}};
    // Differs from first in its texture only. Its current isn't carried forward from stage 0, so
    // the expectations work out that value themselves and read nothing but the texture from it.
    Inputs second = first;
    second.texture = FromArgb(SecondTexel);
    for (const Case& c : cases) {
        Reset();
        SetStage(0, c.s0);
        SetStage(1, c.s1);
        SetStage(2, c.s2);
        Quad q;
        q.diffuse = DiffuseColor;
        Draw(q);
        const DWORD expected = ToArgb(c.expected(first, second));
        EXPECT_TRUE(Near(Result(), expected)) << c.name << ": " << std::hex << Result() << " expected " << expected;
    }
}

TEST_F(D3D9Stages, EachStageReadsTheCoordinatesOfItsOwnSet)
{
    // Two texels side by side: stage 0 reads the left one, stage 1 (from set 1) the right.
    IDirect3DTexture9* texture = Texture(2, 1, D3DFMT_A8R8G8B8, {0xFF0000FF, 0xFFFF0000});
    device->SetTexture(0, texture);
    device->SetTexture(1, texture);
    SetStage(0, {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT});
    // Adding blue and red gives magenta only if the stages read different texels; twice the same
    // one would saturate to that texel's colour. Alpha passes through from stage 0.
    SetStage(1, {D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT});
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    const Quad q;
    std::vector<Vertex> v = Corners(q);
    for (Vertex& corner : v) {
        // The centres of the two texels lie at 0.25 and 0.75, so neither read depends on how an
        // edge is rounded.
        corner.t0[0] = 0.25f;
        corner.t1[0] = 0.75f;
        corner.t0[1] = corner.t1[1] = 0.5f;
    }
    DrawTriangles(v, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(Result(), 0xFFFF00FFu);
}
