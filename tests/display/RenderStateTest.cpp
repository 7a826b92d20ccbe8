// The render-state stack: sharing, copy on write, dirty marks, multi-pass drawing and the
// limits it refuses.

#include "display/device/RenderState.h"

#include "foundation/DebugLog.h"
#include "support/CoreLinkDouble.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Blend source seen by each handler call, in call order. It outlives a single test, so SetUp
// empties it.
std::vector<std::uint32_t> g_drawnSources;

// What the display does when it draws: read the blend group and mark it sent.
void RecordDraw()
{
    // Recorded before the mark, while the level being drawn is still current.
    g_drawnSources.push_back(CRenderState::Blend().Current().source);
    CRenderState::Blend().MarkApplied();
}

// The render state is static and shared by all tests, so the fixture resets it before and after
// each one and puts the previous draw handler back.
class RenderStateTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_log.logEnabled = true;
        CRenderState::ResetAll();
        m_drawHandler = CRenderState::GetDrawHandler();
        CRenderState::SetDrawHandler(RecordDraw);
        // The test's name in the path gives each test of this fixture its own log file.
        m_path = testing::TempDir() + "render_state_" + testing::UnitTest::GetInstance()->current_test_info()->name() +
                 ".log";
        ClearLog();
        g_drawnSources.clear();
    }
    void TearDown() override
    {
        InitDebugLog(nullptr, true, true);
        std::remove(m_path.c_str());
        CRenderState::SetDrawHandler(m_drawHandler);
        CRenderState::ResetAll();
    }

    void ClearLog()
    {
        // Only this copy gets backslashes; m_path keeps its own separators for std::ifstream and
        // std::remove.
        std::string enginePath = m_path;
        for (char& c : enginePath)
            c = c == '/' ? '\\' : c;
        InitDebugLog(enginePath.c_str(), true, false);
    }

    // The lines logged since ClearLog, after the log's five-line header.
    std::vector<std::string> LogLines() const
    {
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        std::string line;
        for (int i = 0; std::getline(in, line); ++i) {
            // getline drops the line end, so it is put back to match the expected texts, which
            // include it.
            if (i >= 5)
                lines.push_back(line + "\n");
        }
        return lines;
    }

    CoreLinkDouble m_log;
    std::string m_path;
    CRenderState::DrawHandler m_drawHandler = nullptr;
};

} // namespace

// Count is the number of levels, Top the pool entry in use. A shared push raises Count from 1 to 2
// but leaves Top at 1, so there is nothing new to send.
TEST_F(RenderStateTest, SharedPushAndPopChangeNothing)
{
    CRenderState::Blend().MarkApplied();
    CRenderState::Push(false);
    EXPECT_EQ(CRenderState::Blend().Top(), 1);
    EXPECT_EQ(CRenderState::Blend().Count(), 2);
    EXPECT_FALSE(CRenderState::Blend().Changed());
    CRenderState::Pop();
    EXPECT_EQ(CRenderState::Blend().Top(), 1);
    EXPECT_EQ(CRenderState::Blend().Count(), 1);
    EXPECT_FALSE(CRenderState::Blend().Changed());
}

// Entry 1 holds source 7 and is marked as sent. The first change after the shared push moves to
// entry 2, the second writes there in place, and the pop returns to the untouched entry 1.
TEST_F(RenderStateTest, CopyOnWriteOnceAndThePopRestores)
{
    CRenderState::SetBlendFunc(7, 0, 9);
    CRenderState::Blend().MarkApplied();
    CRenderState::Push(false);
    CRenderState::SetBlendFunc(1, 0, 1);
    EXPECT_EQ(CRenderState::Blend().Top(), 2);
    CRenderState::SetBlendFunc(2, 0, 1); // same level: no second copy
    EXPECT_EQ(CRenderState::Blend().Top(), 2);
    EXPECT_TRUE(CRenderState::Blend().Changed());
    CRenderState::Pop();
    EXPECT_EQ(CRenderState::Blend().Current().source, 7u);
    EXPECT_FALSE(CRenderState::Blend().Changed()); // back on the entry last sent
}

TEST_F(RenderStateTest, FreshPushResetsAllButViewportBlendCountAndMatrices)
{
    CMatrix model;
    model.m[12] = 5;
    CRenderState::SetTransform(CRenderState::MatrixModel, model);
    CRenderState::SetViewport(CClipRect(1, 2, 30, 40));
    CRenderState::SetVertexBlendCount(3);
    // Cull mode 0 and index 3 on stage 3 differ from the defaults, 2 and 0, so the reset by the
    // fresh push can be seen.
    CRenderState::SetCullMode(0);
    CRenderState::ResetTexCoordIndices();
    EXPECT_EQ(CRenderState::Stage(3).Current().texCoordIndex, 3u);

    CRenderState::Push(true);
    EXPECT_EQ(CRenderState::Raster().Current().cull, 2u);
    EXPECT_EQ(CRenderState::Stage(3).Current().texCoordIndex, 0u);
    EXPECT_EQ(CRenderState::Viewport().Current().rect.right, 30);
    EXPECT_EQ(CRenderState::VertexBlend().Current().count, 3u);
    EXPECT_EQ(CRenderState::GetTransform(CRenderState::MatrixModel).m[12], 5.0f);

    CMatrix inner;
    inner.m[12] = 9;
    // Although the inner level starts with the outer matrix, setting it must not write through:
    // after the pop m[12] is 5 again, not 9.
    CRenderState::SetTransform(CRenderState::MatrixModel, inner);
    EXPECT_EQ(CRenderState::GetTransform(CRenderState::MatrixModel).m[12], 9.0f);
    CRenderState::Pop();
    EXPECT_EQ(CRenderState::GetTransform(CRenderState::MatrixModel).m[12], 5.0f);
    EXPECT_EQ(CRenderState::Raster().Current().cull, 0u);
}

// Entry 2 is sent with source 5, popped and taken again with default contents. Comparing only
// entry numbers would call it unchanged, and the device would keep the old blend state.
TEST_F(RenderStateTest, AReusedEntryIsSentAgain)
{
    CRenderState::Push(true);
    CRenderState::SetBlendFunc(5, 0, 6);
    CRenderState::Draw();
    CRenderState::Pop();
    CRenderState::Push(true); // reuses the entry that was last sent, now holding the default
    EXPECT_TRUE(CRenderState::Blend().Changed());
    CRenderState::Pop();
}

TEST_F(RenderStateTest, TextureOfAnInnerLevelLeavesTheOuterOne)
{
    // Made-up addresses that are only compared; nothing in this test may read through them.
    auto* outer = reinterpret_cast<CTexture*>(std::uintptr_t{0x100});
    auto* inner = reinterpret_cast<CTexture*>(std::uintptr_t{0x200});
    CRenderState::SetTexture(2, outer);
    CRenderState::Push(false);
    CRenderState::SetTexture(2, inner);
    EXPECT_EQ(CRenderState::Sampler(2).Current().texture, inner);
    CRenderState::Pop();
    EXPECT_EQ(CRenderState::Sampler(2).Current().texture, outer);
}

// One Draw calls the handler once for each pass level, oldest first. With a source of its own on
// each level, the recorded 1, 7, 2 shows both the order and that every pass used its own states.
TEST_F(RenderStateTest, PassesDrawEachWithTheStatesOfTheirLevel)
{
    CRenderState::Draw();
    EXPECT_EQ(g_drawnSources, std::vector<std::uint32_t>{0});

    g_drawnSources.clear();
    CRenderState::Push(true);
    CRenderState::SetBlendFunc(1, 0, 1);
    CRenderState::PushPass(true);
    CRenderState::SetBlendFunc(7, 0, 9);
    CRenderState::PushPass(false);
    CRenderState::SetBlendFunc(2, 0, 1);
    CRenderState::Draw();
    EXPECT_EQ(g_drawnSources, (std::vector<std::uint32_t>{1, 7, 2}));
    EXPECT_EQ(CRenderState::Blend().Current().source, 2u);

    // One pop removes the three pass levels together.
    CRenderState::Pop();
    EXPECT_EQ(CRenderState::Blend().Current().source, 0u);
    EXPECT_EQ(CRenderState::Streams().Current().passCount, 1u);
    // A refused push or pop would have left a line here.
    EXPECT_TRUE(LogLines().empty());
}

// Each refused call must log exactly one line and leave the stack alone. The -1 covers the lower
// end of an index range, and the last case pops the one level that ResetAll leaves, which has to
// stay.
TEST_F(RenderStateTest, LimitsAreRefusedWithALogLine)
{
    struct Case {
        void (*call)();
        const char* text;
    } cases[] = {
        {[] { CRenderState::EnableLight(8, true); }, "CRenderState::EnableLight : indice 8 hors limites\n"},
        {[] { CRenderState::SetTexCoordIndex(-1, 0); }, "CRenderState::SetTexCoordIndex : indice -1 hors limites\n"},
        {[] { CRenderState::SetTexture(16, nullptr); }, "CRenderState::SetTexture : indice 16 hors limites\n"},
        {[] { CRenderState::SetStreamSource(8, nullptr); }, "CRenderState::SetStreamSource : indice 8 hors limites\n"},
        {[] { CRenderState::SetTransform(275, CMatrix()); }, "CRenderState::SetTransform : indice 275 hors limites\n"},
        {[] { CRenderState::SetConstant(16, CVector4()); }, "CRenderState::SetConstant : indice 16 hors limites\n"},
        {[] { CRenderState::Pop(); }, "CRenderState::Pop : plus de niveau a retirer\n"},
    };
    for (const Case& c : cases) {
        // LogLines returns everything after the header, so the log is restarted to keep the
        // previous case's line out.
        ClearLog();
        c.call();
        EXPECT_EQ(LogLines(), std::vector<std::string>{c.text});
    }
    EXPECT_EQ(CRenderState::Blend().Top(), 1);
    EXPECT_EQ(CRenderState::Blend().Count(), 1);
}

// A fresh push needs a pool entry at once, a shared push only when something changes. A full pool
// therefore refuses the first in Push and the second in the setter.
TEST_F(RenderStateTest, AFullPoolRefusesTheFreshPushAndTheCopy)
{
    // Entry 1 is already in use, so 14 fresh pushes fill the pool up to entry 15.
    for (int i = 0; i < 14; ++i)
        CRenderState::Push(true);
    EXPECT_EQ(CRenderState::Blend().Top(), 15);
    EXPECT_TRUE(LogLines().empty());
    CRenderState::Push(true);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"CRenderState::Push : pile d'etats pleine\n"});
    EXPECT_EQ(CRenderState::Blend().Top(), 15);

    ClearLog();
    CRenderState::Push(false); // shares entry 15: a change would need a sixteenth
    CRenderState::SetBlendFunc(1, 0, 1);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"CRenderState::SetBlendFunc : pile d'etats pleine\n"});
    EXPECT_EQ(CRenderState::Blend().Current().source, 0u);
    // There are 16 levels: the first, 14 fresh and one shared. Had the refused push added a level,
    // 15 pops would stop one short and Top would not be 1.
    for (int i = 0; i < 15; ++i)
        CRenderState::Pop();
    EXPECT_EQ(CRenderState::Blend().Top(), 1);
}

TEST_F(RenderStateTest, ClearAppliedSendsEveryGroupAgain)
{
    // Marked first, so that Changed can only come from ClearApplied. One group and one bone matrix
    // stand for the rest.
    CRenderState::Blend().MarkApplied();
    CRenderState::Matrix(CRenderState::MatrixBone + 4).MarkApplied();
    CRenderState::ClearApplied();
    EXPECT_TRUE(CRenderState::Blend().Changed());
    EXPECT_TRUE(CRenderState::Matrix(CRenderState::MatrixBone + 4).Changed());
}

TEST(Vector4, PackingClampsEachComponent)
{
    struct Case {
        CVector4 color;
        std::uint32_t packed;
    } cases[] = {
        {{-0.5f, 1.0f, 0.5f, 2.0f}, 0xFF00FF7F},
        {{0.0f, 0.0f, 0.0f, 0.0f}, 0x00000000},
        {{1.0f, 0.2f, 0.0f, 1.0f}, 0xFFFF3300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.color.PackARGB(), c.packed);
    // Unpacking divides by 255, so 0x80 gives 128 / 255, slightly more than one half.
    EXPECT_EQ(CVector4::FromARGB(0x80FF0000), CVector4(1.0f, 0.0f, 0.0f, 128 / 255.0f));
}
