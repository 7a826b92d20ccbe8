// The view sequence of a navigation zone over real levels: one state a frame, from the view
// the scene turns to, through the scene change and the video, to its end.

#include "FrameDoubles.h"

#include "core/world/Decor.h"
#include "core/world/Scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A scene whose view settles at the third question after it was told to turn.
class SettlingScene : public CScene {
public:
    bool View(const char* view, bool smooth) override
    {
        g_calls.push_back(std::string("View ") + view + (smooth ? " 1" : " 0"));
        m_asked = 0;
        return true;
    }
    bool IsViewSettled() override { return ++m_asked >= 3; }

private:
    int m_asked = 0;
};

class CoreViewSequenceTest : public testing::Test, public FrameFolder {
protected:
    void SetUp() override { ASSERT_TRUE(CreateFrameCore()) << Log(); }
    FrameCore& Core() { return *frameCore; }

    // The manor, with the settling scene "Turning" of the hall current.
    void EnterTurningScene()
    {
        EnterManor();
        CDecor* hall = Core().GetCurDecorPtr();
        ASSERT_NE(hall, nullptr);
        auto scene = std::make_unique<SettlingScene>();
        scene->Create(hall, "Turning", "", 1.0f);
        ASSERT_TRUE(hall->AddScene("Turning", std::move(scene)));
        Core().RequestCurScene("Hall", "Turning", "");
        Frame();
        ASSERT_STREQ(Core().GetCurSceneName(), "Turning");
        TakeCalls();
    }
};

TEST_F(CoreViewSequenceTest, TheSequenceRunsOneStateAFrameUntilItsVideoHasStopped)
{
    EnterTurningScene();
    Core().StartViewSequence("Attic", "Roof", "", "Tour.avi", "North");
    EXPECT_TRUE(Core().IsViewSequenceRunning());
    // 5 while the view settles; 10 through the frame that applies the scene change; 15
    // through the video's frames and its stop.
    const std::uint32_t states[] = {5, 5, 5, 7, 10, 10, 15, 15, 15, 15, 20, 0};
    for (std::size_t i = 0; i < std::size(states); ++i) {
        SCOPED_TRACE(i);
        Frame();
        EXPECT_EQ(Core().GetViewSequenceState(), states[i]);
        if (i == 5) {
            EXPECT_STREQ(Core().GetCurSceneName(), "Roof");
        }
    }
    EXPECT_FALSE(Core().IsViewSequenceRunning());
    EXPECT_EQ(Only(TakeCalls(), {"View", "Video::Create", "Video::Stop"}),
              (Strings{"View North 1", "Video::Create TOUR.AVI window TOUR.AVI -1 -1 640 480 1 1", "Video::Stop"}));
    EXPECT_STREQ(Core().GetCurDecorName(), "Attic");
}

// Without a current scene there is no view to wait for: the sequence ends where it is.
TEST_F(CoreViewSequenceTest, WithoutACurrentSceneTheSequenceEnds)
{
    Core().StartViewSequence("Attic", "Roof", "", "Tour.avi", "North");
    Frame();
    EXPECT_FALSE(Core().IsViewSequenceRunning());
    EXPECT_EQ(Core().GetViewSequenceState(), 0u);

    EnterTurningScene();
    Core().StartViewSequence("Attic", "Roof", "", "Tour.avi", "North");
    Frame();
    ASSERT_EQ(Core().GetViewSequenceState(), 5u);
    Core().PostDestroyAllLevel();
    Frame();
    EXPECT_FALSE(Core().IsViewSequenceRunning());
    EXPECT_EQ(Core().GetViewSequenceState(), 0u);
    EXPECT_EQ(Only(TakeCalls(), {"Video::Create"}), Strings{});
}

} // namespace
