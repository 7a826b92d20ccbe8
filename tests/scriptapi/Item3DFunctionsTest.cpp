// The 3D family through the real host: the vector maths, the item functions on a 3D item of
// the core, what a name that is no 3D item gives, the answers without a current fixed 3D
// view, nil vectors, and the overloads' fallback and error.

#include "VectorScriptTest.h"

#include "items/Item3D.h"
#include "items/FixedView3DItem.h"
#include "ui/widgets/VerticalSliderItem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Item3DFunctions = VectorScriptTest;

} // namespace

TEST_F(Item3DFunctions, TheVectorMaths)
{
    CheckSnippets({
        {"return Distance(V(1, 2, 3), V(4, 6, 3))", "5"},
        {"return Text(CrossProduct(V(1, 0, 0), V(0, 1, 0)))", "0 0 1"},
        {"return SignedAngle(V(1, 0, 0), V(0, 0, 1), V(0, 1, 0))", "1.5707963705063"},
        {"return SignedAngle(V(1, 0, 0), V(0, 0, 1), V(0, -1, 0))", "-1.5707963705063"},
        {"return SignedAngle(V(0, 0, 0), V(0, 0, 1), V(0, 1, 0))", "0"},
        {"return Text(Transform(Q(), V(1, 2, 3)))", "1 2 3"},
        {"return Text(Transform(Q(0, 0.70710677, 0, 0.70710677), V(1, 0, 0)))", "0 0 -1"},
        // The results are collected values, new at every call.
        {"return tolua.type(CrossProduct(V(1, 0, 0), V(0, 1, 0)))", "Vector3D"},
        // A nil vector gives the neutral result.
        {"return Distance(nil, V(1, 1, 1))", "0"},
        {"return Text(CrossProduct(V(1, 0, 0), nil))", "0 0 0"},
        {"return Distance(V(1, 2, 3))", "error: error in function 'Distance'."},
    });
    EXPECT_NE(TakeLog().find("Erreur ( CScriptFunction \\ Distance ) : argument nil"), std::string::npos);
}

TEST_F(Item3DFunctions, TheItemFunctionsActOnA3DItemOfTheCore)
{
    C3DItem& hero = CoreItem<C3DItem>("Hero");
    CheckSnippets({
        {"return GetAnimSpeed3D('Hero')", "30"},
        {"SetAnimSpeed3D('Hero', 12.5) return GetAnimSpeed3D('Hero')", "12.5"},
        {"PlayAnim3D('Hero', 'walk', 7) return GetAnim3D('Hero')", ""},
        {"SetAnimBehavior3D('Hero', 'wander') return GetAnimBehavior3D('Hero')", "wander"},
        {"SetPosition3D('Hero', V(3, 0, 4)) return Text(GetPosition3D('Hero'))", "3 0 4"},
        {"return Text(GetPathEndPosition3D('Hero'))", "0 0 0"},
        {"return GetAngle3D('Hero', V(-2, 0, 4))", "1.5707963705063"},
        {"SetRotation3D('Hero', Q(0, 0.70710677, 0, 0.70710677)) return GetRotation3D('Hero').y", "0.70710676908493"},
        // The overloads: a direction, then a rotation through the first registration.
        {"SetOrientation3D('Hero', V(0, 0, 5)) return Text(Transform(GetRotation3D('Hero'), V(0, 0, 1)))", "0 0 1"},
        {"SetOrientation3D('Hero', Q()) return 'done'", "done"},
        {"SetOrientation3D('Hero', 5)", "error: error in function 'SetOrientation3D'."},
        {"GotoPosition3D('Hero', V(1, 0, 0), 'floor')", "error: error in function 'GotoPosition3D'."},
        // Without a view there is no ground: an empty path, behaviour and text still set.
        {"GotoPosition3D('Hero', V(1, 0, 0), 'nowhere', 'walking', 'arrived') return GetAnimBehavior3D('Hero')",
         "walking"},
        {"GotoPosition3D('Hero', V(1, 0, 0), Q(), '#Ground', 'turning', '') return GetAnimBehavior3D('Hero')",
         "turning"},
    });
    EXPECT_TRUE(hero.GetPath().empty());
    EXPECT_TRUE(hero.IsTurning());
    EXPECT_EQ(hero.GetPathEnd().x, 3.0f);
    // The path end set by SetPosition3D is where FinalizeInterpolation3D goes.
    hero.SetPath(CFixedViewPath{{{9, 0, 0}}, 1});
    CheckSnippets({
        {"SetPosition3D('Hero', V(0, 0, 0)) return FinalizeInterpolation3D('Hero', 0.5, 1)", "1"},
    });
    const struct {
        const char* value;
        bool playing;
    } pauses[] = {{"1", true}, {"0", false}, {"nil", false}};
    for (const auto& pause : pauses) {
        EXPECT_EQ(RunLua(std::string("PauseAnim3D('Hero', ") + pause.value + ") return 'done'"), "done");
        EXPECT_EQ(hero.IsPlaying(), pause.playing) << pause.value;
    }
    EXPECT_EQ(RunLua("PauseAnim3D('Hero', 'yes')"), "error: error in function 'PauseAnim3D'.");
}

TEST_F(Item3DFunctions, ANameThatIsNo3DItemGivesItsLineAndTheNeutralResult)
{
    CoreItem<C3DItem>("Hero");
    const struct {
        const char* call;
        const char* result;
        const char* line;
    } cases[] = {
        {"return GetAnimSpeed3D('Ghost')", "0", "GetAnimSpeed3D ) : l'item Ghost est introuvable"},
        {"return GetAnim3D('Ghost')", "", "GetAnim3D ) : l'item Ghost est introuvable"},
        {"return GetAnimBehavior3D('Ghost')", "", "SetAnimBahavior3D ) : l'item Ghost est introuvable"},
        {"return FinalizeInterpolation3D('Ghost', 1, 1)", "nil", "FinalizeInterpolation3D ) : l'item Ghost"},
        {"return ComputePathNextPosition3D('Ghost', 1)", "nil", "ComputeNextPathPosition3D ) : l'item Ghost"},
        {"return Text(GetPathNextPosition3D('Ghost'))", "0 0 0", "NextPathPosition3D ) : l'item Ghost"},
        {"return Text(GetPosition3D('Ghost'))", "0 0 0", "GetPosition3D ) : Ghost est introuvable"},
        {"return GetRotation3D('Ghost').w", "1", "GetDummyPosition3D ) : Ghost est introuvable"},
        {"return GetAngle3D('Ghost', V(1, 0, 0))", "0", "GetAngle3D ) : l'item Ghost est introuvable"},
        {"SetPosition3D('Ghost', V()) return 'done'", "done", "Set3DPosition ) : l'item Ghost"},
        {"SetOrientation3D('Ghost', V(1, 0, 0)) return 'done'", "done", "SetRotation3D ) : l'item Ghost"},
        {"AddAnim3D('Ghost', 'walk', 2) return 'done'", "done", "PlayAnim3DItem ) : l'item Ghost"},
        {"SetAnimEvent3D('Ghost', 'walk') return 'done'", "done", "PlayEvent3DItem ) : l'item Ghost"},
        // A nil vector on a found item.
        {"SetPosition3D('Hero', nil) return 'done'", "done", "Set3DPosition ) : argument nil"},
        {"SteerTowardsPosition3D('Hero', nil, 1) return 'done'", "done", "SteerTowardsPosition3D ) : argument nil"},
        // Without a current fixed 3D view.
        {"return Text(GetClic3D())", "0 0 0", ""},
        {"return Text(GetRay3D())", "0 0 0", ""},
        {"return GetUserInfo3D('Floor')", "", ""},
        {"return FrameExists('Floor')", "0", ""},
        {"return MoveCharacter('Hero', 'Door')", "nil", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        TakeLog();
        EXPECT_EQ(RunLua(c.call), c.result);
        const std::string log = TakeLog();
        if (*c.line)
            EXPECT_NE(log.find(c.line), std::string::npos) << log;
        else
            EXPECT_EQ(log.find("Erreur"), std::string::npos) << log;
    }
    // An item of another kind counts as not found.
    CoreItem<CVerticalSliderItem>("Door");
    TakeLog();
    EXPECT_EQ(RunLua("return GetAnimSpeed3D('Door')"), "0");
    EXPECT_NE(TakeLog().find("GetAnimSpeed3D ) : l'item Door est introuvable"), std::string::npos);
}
