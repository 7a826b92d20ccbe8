// Numbers that no function can use, from every family that takes numbers: a NaN, an infinity,
// a quaternion of no length or of a length beyond the floats. Each call gives its refusal
// result and its line, and what it would have set stays as it was.

#include "VectorScriptTest.h"

#include "items/Item3D.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test uses NaN and Huge beside the vector helpers.
class NumberRefusals : public VectorScriptTest {
protected:
    // The base set-up runs first, because the chunk below needs the script host to be ready. A
    // failed ASSERT in SetUp keeps the test body from running, so no snippet is tried with NaN or
    // Huge left nil.
    void SetUp() override
    {
        VectorScriptTest::SetUp();
        // Lua divides in floating point, so 0 / 0 gives a NaN and 1 / 0 a positive infinity
        // without raising an error. They are globals because each snippet runs as a chunk of its
        // own; -Huge gives the negative infinity.
        ASSERT_EQ(Host().ExecuteString("NaN, Huge = 0 / 0, 1 / 0"), 0);
    }
};

} // namespace

// Runs a table of snippets on one item. A snippet makes a call with an unusable number, then
// returns the call's own result, the value read back, or 'done'. The rows share the item and the
// core, so a value wrongly changed by one row can also fail the later rows that read it.
TEST_F(NumberRefusals, EveryFamilyRefusesNumbersItCannotUseBeforeItChangesAnything)
{
    // The reference is kept so that the item's C++ state can be looked at after all the rows have
    // run.
    C3DItem& hero = CoreItem<C3DItem>("Hero");
    // Gives the position and the mouse velocity values other than zero, so that a value kept by a
    // refusal differs from one reset to zero. The 'done' shows that the chunk ran to its end.
    ASSERT_EQ(RunLua("SetPosition3D('Hero', V(1, 2, 3)) SetMouseVelocity(2) return 'done'"), "done");
    const struct {
        const char* call;
        // The snippet's result as text. A row expecting "done" shows only that the refused call
        // raised no script error; the kept state is not read there.
        const char* result;
        // Part of the expected log line, from the logged function name on. That name can differ
        // from the script's: SetPosition3D logs Set3DPosition. A component that is NaN or infinite
        // gives "nombre invalide"; finite components with an unusable length give "rotation
        // invalide". For Q(1e20, 0, 0, 1) each component fits a float, but the squared length,
        // about 1e40, passes the float limit of about 3.4e38.
        const char* line;
    } cases[] = {
        // The 3D items.
        {"SetPosition3D('Hero', V(NaN, 0, 0)) return Text(GetPosition3D('Hero'))", "1 2 3",
         "Set3DPosition ) : nombre invalide"},
        {"SetPosition3D('Hero', V(0, -Huge, 0)) return Text(GetPosition3D('Hero'))", "1 2 3",
         "Set3DPosition ) : nombre invalide"},
        {"SteerTowardsPosition3D('Hero', V(5, 0, 0), NaN) return Text(GetPosition3D('Hero'))", "1 2 3",
         "SteerTowardsPosition3D ) : nombre invalide"},
        {"SteerTowardsPosition3D('Hero', V(NaN, 0, 0), 1) return Text(GetPosition3D('Hero'))", "1 2 3",
         "SteerTowardsPosition3D ) : nombre invalide"},
        {"SetRotation3D('Hero', Q(0, 0, 0, 0)) return GetRotation3D('Hero').w", "1",
         "SetRotation3D ) : rotation invalide"},
        {"SetRotation3D('Hero', Q(1e20, 0, 0, 1)) return GetRotation3D('Hero').w", "1",
         "SetRotation3D ) : rotation invalide"},
        {"SetRotation3D('Hero', Q(NaN, 0, 0, 1)) return GetRotation3D('Hero').w", "1",
         "SetRotation3D ) : nombre invalide"},
        {"SetOrientation3D('Hero', Q(0, 0, 0, 0)) return GetRotation3D('Hero').w", "1",
         "SetOrientation3D ) : rotation invalide"},
        {"SetOrientation3D('Hero', V(NaN, 0, 1)) return GetRotation3D('Hero').w", "1",
         "SetOrientation3D ) : nombre invalide"},
        {"GotoPosition3D('Hero', V(Huge, 0, 0), '', 'walking', '') return GetAnimBehavior3D('Hero')", "",
         "GotoPosition3D ) : nombre invalide"},
        {"GotoPosition3D('Hero', V(1, 0, 0), Q(0, 0, 0, 0), '', 'turning', '') return GetAnimBehavior3D('Hero')", "",
         "GotoPosition3D ) : rotation invalide"},
        {"SetAnimSpeed3D('Hero', NaN) return GetAnimSpeed3D('Hero')", "30", "SetAnim3DItemSpeed ) : nombre invalide"},
        {"AddAnim3D('Hero', 'walk', Huge) return 'done'", "done", "AddAnim3D ) : nombre invalide"},
        {"return FinalizeInterpolation3D('Hero', NaN, 1)", "nil", "FinalizeInterpolation3D ) : nombre invalide"},
        {"return ComputePathNextPosition3D('Hero', Huge)", "nil", "ComputeNextPathPosition3D ) : nombre invalide"},
        {"return GetAngle3D('Hero', V(NaN, 0, 0))", "0", "GetAngle3D ) : nombre invalide"},
        // The vector maths.
        {"return Distance(V(NaN, 0, 0), V(1, 1, 1))", "0", "Distance ) : nombre invalide"},
        {"return SignedAngle(V(1, 0, 0), V(0, Huge, 0), V(0, 0, 1))", "0", "SignedAngle ) : nombre invalide"},
        {"return Text(Transform(Q(0, 0, 0, 0), V(1, 0, 0)))", "0 0 0", "Transform ) : rotation invalide"},
        {"return Text(CrossProduct(V(1, 0, 0), V(0, NaN, 0)))", "0 0 0", "CrossProduct ) : nombre invalide"},
        // The panorama and the cameras.
        {"SetMouseVelocity(NaN) return GetMouseVelocity()", "2", "SetMouseVelocity ) : nombre invalide"},
        {"SetPosPlayer(NaN, 0) return 'done'", "done", "SetPosPlayer ) : nombre invalide"},
        {"SetSpeed(Huge) return 'done'", "done", "SetSpeed ) : nombre invalide"},
        {"SetFocale(NaN) return 'done'", "done", "SetFocale ) : nombre invalide"},
        {"SetCameraScreen(0, 0, NaN, 1) return 'done'", "done", "SetCameraScreen ) : nombre invalide"},
        {"SetCameraDeadScreen(0, 0, 1, Huge) return 'done'", "done", "SetCameraDeadScreen ) : nombre invalide"},
        {"StartShake(1, NaN) return 'done'", "done", "StartShake ) : nombre invalide"},
        {"StartRool(Huge, 1) return 'done'", "done", "StartRool ) : nombre invalide"},
        {"return SaveWarpState('l', 'v', 'd', 's', Q(0, 0, 0, 0), V(), 1)", "-1",
         "SaveWarpState ) : rotation invalide"},
        {"return SaveWarpState('l', 'v', 'd', 's', nil, nil, NaN)", "-1", "SaveWarpState ) : nombre invalide"},
        // The sounds.
        {"SubTitleBaseTime(NaN) return 'done'", "done", "SubTitleBaseTime ) : nombre invalide"},
        // The widgets.
        {"return CreateSaveItem('Slot', NaN, 0)", "nil", "CreateSaveItem ) : nombre invalide"},
        {"return CreateJpegItem('Picture', 'Pic\\\\none.jpg', 0, 0, Huge, 1)", "nil",
         "CreateJpegItem ) : nombre invalide"},
        {"return CreateTgaItem('Mark', 'Pic\\\\none.tga', 0, NaN, 1, 2, 3)", "nil",
         "CreateTgaItem ) : nombre invalide"},
        {"return CreateSprItem('Sprite', 'Spr\\\\none.spr', 1, NaN, 0, 0)", "nil", "CreateSprItem ) : nombre invalide"},
        {"return CreateVerticalSliderItem('Slider', 'Spr\\\\none.spr', 0, 0, 1, NaN)", "nil",
         "CreateVerticalSliderItem ) : nombre invalide"},
        {"return CreateLinkTextItem('Links', 'text', 0, Huge, 0, 1, 1)", "nil",
         "CreateLinkTextItem ) : nombre invalide"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        // Empties the log before the call. Neighbouring rows can expect the same line, as the
        // first two do, so a line left over from one row would satisfy the next.
        TakeLog();
        EXPECT_EQ(RunLua(c.call), c.result);
        EXPECT_NE(TakeLog().find(c.line), std::string::npos);
    }
    // Covers what the GotoPosition3D rows cannot read back from a script. One of them pairs a
    // usable position with a zero quaternion: had the path been set before the rotation was
    // checked, it would remain here.
    EXPECT_FALSE(hero.IsTurning());
    EXPECT_TRUE(hero.GetPath().empty());
}

// A finite speed that is too large is limited, not refused. The usual speed is 30, so the bounds
// are 3000 and -3000: 1e30 still fits a float and comes back as 3000, while -12.5 lies inside the
// range and is kept, sign included.
TEST_F(NumberRefusals, AnAnimationSpeedIsKeptWithinAHundredTimesTheUsual)
{
    CoreItem<C3DItem>("Hero");
    CheckSnippets({
        {"SetAnimSpeed3D('Hero', 1e30) return GetAnimSpeed3D('Hero')", "3000"},
        {"SetAnimSpeed3D('Hero', -1e30) return GetAnimSpeed3D('Hero')", "-3000"},
        {"SetAnimSpeed3D('Hero', -12.5) return GetAnimSpeed3D('Hero')", "-12.5"},
    });
}
