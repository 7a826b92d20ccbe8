// The cursor, sprite animation and behaviour family through the real host: the core's cursor
// table and its posted change, the guard's animations through the landing's own script, the
// current scene's characters and their behaviour mask, and the cursors' sprite widgets.

#include "GuardLevel.h"
#include "core/FrameInput.h"

#include "app/WidgetServices.h"
#include "core/CoreServices.h"
#include "display/input/Input.h"
#include "ui/widgets/SprItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// A Lua chunk and the exact text expected from RunLua. A raised error is compared by its message
// in the same way as a returned value.
struct Case {
    const char* body;
    const char* expected;
};

class CursorFunctions : public GuardLevel, public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(created) << TakeLog();
        RegisterWidgetServices(CCoreServices::Get());
        // These are the two cursor files that exist, each with three frames, so a name such as
        // absent.spr fails to load.
        for (int k : {8, 11})
            root.Write("Datas/CMN/CMN/Cur/c" + std::to_string(k) + ".spr", SquareSprite(3, 4));
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }
    void TearDown() override
    {
        // The sprite rate is static and would carry over into the next test if it were not put
        // back to 15.
        CSpwItem::SetSpwFPS(15);
        g_mouse = MouseBlock{};
        CFrameInput::Get().Sample();
    }

    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
    }

    // A script of its own without an owner, as ExecuteScript makes one.
    void MakeTool()
    {
        // The handle TOOL.this belongs to a script that no scene owns, which lets tests ask for
        // animations from outside the landing.
        root.Write("Datas/CMN/CMN/Scp/Tool.scp", "TOOL = {}\nfunction TOOL.Initialize() end\n");
        ASSERT_EQ(RunLua("return ExecuteScript('Scp\\\\Tool.scp')"), "0");
    }

    // The guard's animation and the sprite frame it shows.
    std::string Playing() const
    {
        const SpwAnimRecord* anim = guard->GetCurrentAnim();
        return anim ? guard->GetCurrentAnimName() + " " + std::to_string(anim->frame) : "none";
    }
};

//-- Cursors

TEST_F(CursorFunctions, SetCursorLoadsEachFileOnceIntoTheTable)
{
    // The second name differs from the first only in letter case and must find the widget already
    // loaded instead of loading it again.
    Check({{"return SetCursor(11, 'Cur\\\\c11.spr')", "0"},
           {"return SetCursor(12, 'cur\\\\C11.SPR')", "0"},
           {"return SetCursor(3, 'Cur\\\\absent.spr')", "-1"}});
    // Fatal, because the next comparison would also hold if both entries were null.
    ASSERT_NE(core->GetCursorEntry(11)->item, nullptr);
    EXPECT_EQ(core->GetCursorEntry(12)->item, core->GetCursorEntry(11)->item);
    EXPECT_EQ(core->GetCursorEntry(3)->item, nullptr);
    EXPECT_EQ(core->GetCoreItems().size(), 1u);
    // Drops what the failed load logged, so that only the two refusals below are compared.
    TakeLog();

    // The table's size is the first number refused.
    EXPECT_EQ(RunLua("return SetCursor(16, 'Cur\\\\c8.spr')"), "-1");
    EXPECT_EQ(RunLua("return SetCursor(-1, 'Cur\\\\c8.spr')"), "-1");
    EXPECT_EQ(TakeLog(), "Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n"
                         "Erreur( CCore \\ Cursor ) : Erreur handle curseur invalide !\n");
    EXPECT_EQ(RunLua("return SetCursor('Cur\\\\c8.spr')"), "error: error in function 'SetCursor'.");
}

// ChangeCursor only posts a notification. The core's cursor and the main script's ActionNotify
// both wait for FlushNotifications, so nothing may change between the two.
TEST_F(CursorFunctions, ChangeCursorReachesTheMainInterfaceAtTheNextDelivery)
{
    root.Write("Datas/CMN/CMN/Scp/Main.scp",
               "MAIN = {}\nfunction MAIN.Initialize() end\n"
               "function MAIN.ActionNotify(name, action, user, number) Note(name .. ' ' .. action .. ' ' .. number) "
               "end\n");
    // Creating the script comes first, because initialising it needs the handle that the interface
    // then has.
    ASSERT_TRUE(static_cast<CScriptObject*>(ui)->Create("Main", "Scp\\Main.scp", 1.0f));
    ASSERT_TRUE(Host().InitializeScript(ui->GetScriptHandle()));
    MakeTool();
    Check({{"return SetCursor(8, 'Cur\\\\c8.spr')", "0"}, {"return SetCursor(11, 'Cur\\\\c11.spr')", "0"}});
    // The test starts from cursor 8, so 11 is a real change and not a repeat of the current one.
    ASSERT_EQ(core->GetCurCursor(), 8);
    g_calls.clear();

    // Asked from another script, told to the main interface's, and only once delivered.
    EXPECT_EQ(RunLua("return ChangeCursor(11)"), "0");
    EXPECT_EQ(core->GetCurCursor(), 8);
    EXPECT_EQ(g_calls, Calls{});
    Host().FlushNotifications();
    EXPECT_EQ(core->GetCurCursor(), 11);
    EXPECT_EQ(g_calls, Calls{"dummy SetCursor 11"});

    // Without a current interface nothing is posted.
    core->SetCurInterface(nullptr);
    EXPECT_EQ(RunLua("return ChangeCursor(8)"), "-1");
    Host().FlushNotifications();
    EXPECT_EQ(core->GetCurCursor(), 11);
    // Puts the interface back, so that the fixture is taken down in the state in which it was set
    // up.
    core->SetCurInterface(ui);
}

TEST_F(CursorFunctions, ReleaseAndShowCursor)
{
    EXPECT_EQ(RunLua("ReleaseCursor() return 0"), "0");
    EXPECT_TRUE(core->IsCursorReleased());
    g_calls.clear();
    EXPECT_EQ(RunLua("return ShowCursor(0)"), "0");
    EXPECT_FALSE(core->GetCursorState().IsShown());
    EXPECT_EQ(RunLua("return ShowCursor(2)"), "0");
    EXPECT_TRUE(core->GetCursorState().IsShown());
    // Passed on to the current interface, which is the main one.
    Calls shows;
    for (const std::string& call : g_calls)
        if (call.starts_with("ShowCursor"))
            shows.push_back(call);
    // The 2 given by the script arrives as 1: any of the non-zero values tried here is passed on
    // as plain shown.
    EXPECT_EQ(shows, (Calls{"ShowCursor 0 main", "ShowCursor 1 main"}));
}

//-- Animations through the owning scene

TEST_F(CursorFunctions, PlayAnimSpriteCountsTheOffsetFromTheOnlySequence)
{
    EnterLanding();
    // The playing text is the guard's state after the call. Rows build on each other, so a refused
    // row expects the animation of the row before it.
    struct PlayCase {
        const char* body;
        const char* expected;
        const char* playing;
        const char* log;
    };
    // The offset is added to the start of the sequence, and the sum is used only if it lies
    // inside. Walk starts at 10, so 2 gives 12, while 40 gives 50 and falls back to 10. With two
    // sequences for Wave the start counts as -1: 0 gives -1 and falls back to 4, and 6 gives 5,
    // which lies inside.
    const PlayCase cases[] = {
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Walk', -1)", "0", "Walk 10", ""},
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Walk', 2)", "0", "Walk 12", ""},
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Walk', 40)", "0", "Walk 10", ""},
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Bow', 1)", "0", "Bow 22", ""},
        // Two sequences: the lookup's line, and the offset less one, inside the start or not.
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Wave', 0)", "0", "Wave 4",
         "Problème dans GetAnimStartIndex() anim : plusieurs sequence actives sur Wave\n"},
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Wave', 6)", "0", "Wave 5",
         "Problème dans GetAnimStartIndex() anim : plusieurs sequence actives sur Wave\n"},
        {"return PlayAnimSpriteNoTimeReset(LANDING.this, 'guard', 'Walk', 3)", "0", "Walk 13", ""},
        {"return PlayAnimSprite(LANDING.this, 'nobody', 'Walk', 2)", "-1", "Walk 13",
         "Erreur( CScene \\ PlayAnimSprite ):Erreur Animation introuvable (nobody Walk) !\n"},
        {"return PlayAnimSpriteNoTimeReset(LANDING.this, 'door', 'Walk', -1)", "-1", "Walk 13",
         "Erreur( CScene \\ PlayAnimSpriteNoTimeReset ):Erreur Animation introuvable (door Walk) !\n"},
        {"return PlayAnimSprite(nil, 'guard', 'Wave', 2)", "-1", "Walk 13", ""},
        {"return PlayAnimSprite(LANDING.this, nil, 'Wave', 2)", "-1", "Walk 13", ""},
        {"return PlayAnimSprite(LANDING.this, 'guard', nil, 2)", "-1", "Walk 13", ""},
        {"return PlayAnimSprite(LANDING.this, 'guard', 'Wave')", "error: error in function 'PlayAnimSprite'.",
         "Walk 13", ""},
    };
    for (const PlayCase& c : cases) {
        EXPECT_EQ(RunLua(c.body), c.expected) << c.body;
        EXPECT_EQ(Playing(), c.playing) << c.body;
        EXPECT_EQ(TakeLog(), c.log) << c.body;
    }
}

// Each call answers -1 for a script without a scene, but only PlayAnimSprite with an offset other
// than -1 logs a line here. The guard has to stay in the idle animation and unpaused.
TEST_F(CursorFunctions, AScriptWithoutSceneFindsNoCharacter)
{
    EnterLanding();
    MakeTool();
    TakeLog();
    struct OwnerCase {
        const char* body;
        const char* log;
    };
    const OwnerCase cases[] = {
        {"return PlayAnimSprite(TOOL.this, 'guard', 'Walk', 2)",
         "Erreur ( CScriptFunction \\ PlayAnimSprite ) :  scene est invalide !\n"},
        {"return PlayAnimSprite(TOOL.this, 'guard', 'Walk', -1)", ""},
        {"return PlayAnimSpriteNoTimeReset(TOOL.this, 'guard', 'Walk', 2)", ""},
        {"return PlayAnimLoop(TOOL.this, 'guard', 'Wave')", ""},
        {"return StopAnimSprite(TOOL.this, 'guard')", ""},
        {"return PauseAnimSprite(TOOL.this, 'guard', 1)", ""},
    };
    for (const OwnerCase& c : cases) {
        EXPECT_EQ(RunLua(c.body), "-1") << c.body;
        EXPECT_EQ(TakeLog(), c.log) << c.body;
    }
    EXPECT_EQ(Playing(), "Idle 0");
    EXPECT_FALSE(guard->IsPaused());
}

// Playing Wave as a loop leaves only the sequence starting at frame 7, so a later PlayAnimSprite
// with offset 1 shows frame 8 and logs nothing about several sequences.
TEST_F(CursorFunctions, ModePlaysKeepTheirSequenceForGood)
{
    EnterLanding();
    Check({{"return PlayAnimLoop(LANDING.this, 'guard', 'Wave')", "0"}});
    EXPECT_EQ(Playing(), "Wave 7");
    // Only the loop is left: the lookup finds it, without a line.
    Check({{"return PlayAnimSprite(LANDING.this, 'guard', 'Wave', 1)", "0"}});
    EXPECT_EQ(Playing(), "Wave 8");
    EXPECT_EQ(guard->GetCurrentAnim()->mode, SpwAnimRecord::ModeLoop);
    Check({{"return PlayAnimStart(LANDING.this, 'guard', 'Walk')", "0"}});
    EXPECT_EQ(guard->GetCurrentAnim()->mode, SpwAnimRecord::ModeStart);
    Check({{"return PlayAnimEnd(LANDING.this, 'guard', 'Bow')", "0"}});
    EXPECT_EQ(Playing(), "Bow 21");
    EXPECT_EQ(guard->GetCurrentAnim()->mode, SpwAnimRecord::ModeEnd);
    // An item that is no sprite character and a nil name are both refused in silence, as the empty
    // log below confirms.
    Check({{"return PlayAnimEnd(LANDING.this, 'door', 'Bow')", "-1"},
           {"return PlayAnimStart(LANDING.this, 'guard', nil)", "-1"}});
    EXPECT_EQ(TakeLog(), "");
}

// StopAnimSprite answers the offset within the animation, here 2, although the sprite shows frame
// 12. Once stopped, the guard has no current animation and the queries give "failed" and -1.
TEST_F(CursorFunctions, StopAndPauseAnswerForTheCharacter)
{
    EnterLanding();
    Check({{"return PlayAnimSprite(LANDING.this, 'guard', 'Walk', 2)", "0"},
           {"return PauseAnimSprite(LANDING.this, 'guard', 1)", "0"}});
    EXPECT_TRUE(guard->IsPaused());
    Check({{"return PauseAnimSprite(LANDING.this, 'guard', 0)", "0"}});
    EXPECT_FALSE(guard->IsPaused());
    Check({{"return StopAnimSprite(LANDING.this, 'guard')", "2"},
           {"return GetEntityCurrentAnim('guard')", "failed"},
           {"return GetEntityCurrentAnimFrame('guard')", "-1"}});
    TakeLog();
    // Item names are compared with their letter case, so 'Guard' does not find the guard.
    Check({{"return StopAnimSprite(LANDING.this, 'Guard')", "-1"},
           {"return PauseAnimSprite(LANDING.this, 'x', 1)", "-1"}});
    EXPECT_EQ(TakeLog(), "Erreur( CScene \\ StopAnimSprite ):Erreur Animation introuvable !\n"
                         "Erreur( CScene \\ PauseAnimSprite ):Erreur Animation introuvable !\n");
}

//-- The current scene's characters

TEST_F(CursorFunctions, WithoutACurrentSceneTheQueriesRefuse)
{
    // The refusals differ by function: a text, -1, or 0 for the transparency, while the two
    // setters do nothing. Only GetEntityCurrentAnim logs a line.
    Check({{"return GetEntityCurrentAnim('guard')", "failed"},
           {"return GetEntityCurrentAnimFrame('guard')", "-1"},
           {"return IsMouseCollision('guard')", "-1"},
           {"return IsSpwInScene('guard')", "-1"},
           {"return GetTransparence('guard')", "0"},
           {"SetAnimEvent('guard', 'Go') SetTransparence('guard', 3) return 0", "0"}});
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptFunction \\ GetEntityCurrentAnim ) : la scene est invalide !\n");
}

TEST_F(CursorFunctions, TheCurrentScenesCharacterAnswers)
{
    EnterLanding();
    g_mouse.x = 3;
    g_mouse.y = 5;
    CFrameInput::Get().Sample();
    // IsMouseCollision separates three cases: 1 for a hit, 0 for an item that is not hit or is no
    // character, and -1 for an unknown name. IsSpwInScene gives 0 for both of the latter. The nil
    // event at the end leaves "Go" in place.
    Check({{"return GetEntityCurrentAnim('guard')", "Idle"},
           {"return GetEntityCurrentAnim('door')", "failed"},
           {"return GetEntityCurrentAnim(nil)", "failed"},
           {"return GetEntityCurrentAnimFrame('pano')", "-1"},
           {"return IsMouseCollision('guard')", "1"},
           {"return IsMouseCollision('pano')", "0"},
           {"return IsMouseCollision('nobody')", "-1"},
           {"return IsSpwInScene('guard')", "1"},
           {"return IsSpwInScene('door')", "0"},
           {"return IsSpwInScene('nobody')", "0"},
           {"SetTransparence('guard', 12) return GetTransparence('guard')", "12"},
           {"SetTransparence('door', 5) return GetTransparence('door')", "0"},
           {"SetAnimEvent('guard', 'Go') return 0", "0"},
           {"SetAnimEvent('guard', nil) return 0", "0"}});
    EXPECT_EQ(guard->GetAnimEvent(), "Go");
    EXPECT_EQ(guard->GetTransparence(), 12);
    g_mouse.x = 300;
    CFrameInput::Get().Sample();
    // With the mouse moved off the guard the hit is gone. The frame given is the offset within
    // Walk, 4, and not the sprite's own frame number.
    Check({{"return IsMouseCollision('guard')", "0"},
           {"return IsMouseCollision('door')", "0"},
           {"PlayAnimSprite(LANDING.this, 'guard', 'Walk', 4) return GetEntityCurrentAnimFrame('guard')", "4"},
           {"return GetEntityCurrentAnim('guard')", "Walk"}});
}

// 276 is 256 + 20, so its low byte is 20. 200 becomes -56 as a signed byte and is refused like 0
// and -3. 127 is the largest rate that fits, and 20.7 loses its fraction.
TEST_F(CursorFunctions, SetSpwFPSTakesTheLowByteAsASignedRate)
{
    struct RateCase {
        const char* rate;
        std::int8_t fps;
    };
    // Each from 15: a rate whose low byte is 0 or negative keeps the previous one.
    const RateCase cases[] = {{"20", 20}, {"276", 20}, {"0", 15}, {"-3", 15}, {"200", 15}, {"127", 127}, {"20.7", 20}};
    for (const RateCase& c : cases) {
        // Each row starts from 15 again, since a refused rate shows only by the previous one
        // remaining.
        CSpwItem::SetSpwFPS(15);
        EXPECT_EQ(RunLua(std::string("SetSpwFPS(") + c.rate + ") return 0"), "0") << c.rate;
        EXPECT_EQ(CSpwItem::GetSpwFPS(), c.fps) << c.rate;
    }
    CSpwItem::SetSpwFPS(15);
    // The characters made afterwards take it; the guard made before keeps his period.
    EnterLanding();
    EXPECT_EQ(RunLua("SetSpwFPS(20) return 0"), "0");
    // Periods are whole milliseconds: 1000 / 15 gives 66 for the guard made earlier, and 1000 / 20
    // gives 50 for characters made from now on.
    EXPECT_EQ(guard->GetFramePeriodOfItem(), 66);
    EXPECT_EQ(CSpwItem::GetFramePeriod(), 50);
}

//-- Behaviours

TEST_F(CursorFunctions, BehavioursWriteTheCursorKind)
{
    // The guard starts with mask 9. SetExaminable replaces the whole mask with 2, and the
    // Behaviour calls then set or clear one bit each: 2 + 1 = 3, + 4 = 7, - 2 = 5, - 1 = 4, + 8 =
    // 12. The 7 given to ActionableBehaviour counts only as non-zero.
    EnterLanding(9);
    struct KindCase {
        const char* body;
        std::uint32_t kind;
    };
    const KindCase cases[] = {
        {"return SetExaminable('guard')", 2},          {"return TakableBehaviour('guard', 1)", 3},
        {"return ActionableBehaviour('guard', 7)", 7}, {"return ExaminableBehaviour('guard', 0)", 5},
        {"return TakableBehaviour('guard', 0)", 4},    {"return SetActionable('guard')", 4},
        {"return TalkableBehaviour('guard', 1)", 12},  {"return SetNoBehaviour('guard')", 0},
        {"return TalkableBehaviour('guard', 1)", 8},   {"return TalkableBehaviour('guard', 0)", 0},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(RunLua(c.body), "0") << c.body;
        EXPECT_EQ(guard->GetCursorKind(), c.kind) << c.body;
    }
    // A mask of two bits shows no cursor; any mask but 0 answers clicks.
    EXPECT_EQ(CSpwItem::CursorOfKind(3), -1);
    EXPECT_EQ(CSpwItem::CursorOfKind(2), 11);
    EXPECT_EQ(TakeLog(), "");
}

// Runs the same seven calls first without a scene and then with names that are no sprite
// character. The logs flag marks the two functions that refuse without writing a line.
TEST_F(CursorFunctions, BehavioursRefuseWithTheirLines)
{
    struct LineCase {
        const char* function;
        const char* call;
        bool logs;
    };
    const LineCase cases[] = {
        {"SetNoBehaviour", "SetNoBehaviour('%s')", true},
        {"SetExaminable", "SetExaminable('%s')", true},
        {"SetActionable", "SetActionable('%s')", true},
        {"TakableBehaviour", "TakableBehaviour('%s', 1)", true},
        {"ExaminableBehaviour", "ExaminableBehaviour('%s', 1)", false},
        {"ActionableBehaviour", "ActionableBehaviour('%s', 1)", false},
        {"TalkableBehaviour", "TalkableBehaviour('%s', 1)", true},
    };
    // Puts the item's name in place of the two characters %s. This is plain text replacement, with
    // no format function involved.
    auto call = [](const LineCase& c, const char* item) {
        std::string text = c.call;
        text.replace(text.find("%s"), 2, item);
        return "return " + text;
    };
    auto line = [](const LineCase& c, const char* what) {
        return c.logs ? std::string("Erreur ( CScriptFunction \\ ") + c.function + " ) : " + what + " !\n"
                      : std::string();
    };
    for (const LineCase& c : cases) {
        EXPECT_EQ(RunLua(call(c, "guard")), "-1") << c.function;
        EXPECT_EQ(TakeLog(), line(c, "la scene est invalide")) << c.function;
    }
    EnterLanding(8);
    for (const LineCase& c : cases) {
        // "door" is an item of another kind and "nobody" does not exist, yet both are answered
        // with the same line.
        for (const char* item : {"door", "nobody"}) {
            EXPECT_EQ(RunLua(call(c, item)), "-1") << c.function << " " << item;
            EXPECT_EQ(TakeLog(), line(c, "le sprite est invalide")) << c.function << " " << item;
        }
    }
    // The mask given on entering is still there, so no refused call reached the guard.
    EXPECT_EQ(guard->GetCursorKind(), 8u);
}

//-- Sprite widgets

TEST_F(CursorFunctions, SpriteWidgetsAnimateAndTakeAnImageBelowTheirCount)
{
    ASSERT_EQ(RunLua("return SetCursor(11, 'Cur\\\\c11.spr')"), "0");
    auto* widget = dynamic_cast<CSprItem*>(core->GetCursorEntry(11)->item);
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->IsAnimating());
    // The widget is found by its file name, whatever the letter case. Its three frames are 0 to 2,
    // so 3 and -1 still answer 0 but leave the position at 2.
    Check({{"return GetAnimNbFrames('cur\\\\c11.spr')", "3"},
           {"return AnimPos('Cur\\\\c11.spr', 2)", "0"},
           {"return GetAnimPos('Cur\\\\c11.spr')", "2"},
           {"return AnimPos('Cur\\\\c11.spr', 3)", "0"},
           {"return AnimPos('Cur\\\\c11.spr', -1)", "0"},
           {"return GetAnimPos('Cur\\\\c11.spr')", "2"},
           {"return AnimSprite('Cur\\\\c11.spr', 0)", "0"}});
    EXPECT_FALSE(widget->IsAnimating());
    Check({{"return AnimSprite('Cur\\\\c11.spr', 1)", "0"}});
    EXPECT_TRUE(widget->IsAnimating());

    // A name of no widget, among the core's items or the scene's, is not found.
    EnterLanding();
    for (const char* name : {"guard", "nobody"}) {
        // The closing bracket is left off so that a second argument can follow: "('guard'" becomes
        // "('guard', 1)" or "('guard')".
        const std::string quoted = std::string("('") + name + "'";
        // The strings behind c_str() are temporaries that live until the end of the full
        // expression, which includes the whole Check call. Storing the rows in a variable first
        // would leave their pointers dangling.
        Check({{("return AnimSprite" + quoted + ", 1)").c_str(), "-1"},
               {("return AnimPos" + quoted + ", 0)").c_str(), "-1"},
               {("return GetAnimPos" + quoted + ")").c_str(), "-1"},
               {("return GetAnimNbFrames" + quoted + ")").c_str(), "-1"}});
    }
    Check({{"return GetAnimNbFrames(nil)", "-1"}});
}

} // namespace
