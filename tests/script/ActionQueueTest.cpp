/*
 * Checks the queue that carries action notifications from the engine and from scripts to a hook
 * and then to the addressed script. Posting only stores a notification; FlushNotifications
 * delivers the stored ones in order, including those posted while it runs, up to a bound. Two
 * generated scripts and the hook write to one recorded list, so the order of deliveries can be
 * compared as text. The recorded list and the log are taken with TakeRecorded and TakeLog.
 */
#include "script/ScriptHost.h"

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// A script whose ActionNotify records each delivery and posts what the global Then names.
std::string Poster(const std::string& table)
{
    // Poster("FIRST") called with Zone, SetCursor, 0, 9 records "FIRST Zone SetCursor 9"; the
    // third argument is not recorded. Then maps an action to the handle, name and action of the
    // next post, and an action without an entry posts nothing.
    return table +
           " = {}\n"
           "function " +
           table +
           ".ActionNotify(name, action, value, number)\n"
           "  Record('" +
           table +
           " ' .. name .. ' ' .. action .. ' ' .. number)\n"
           "  local next = Then and Then[action]\n"
           "  if next then Post(next[1], next[2], next[3], 0, 0) end\n"
           "end\n";
}

class ActionQueue : public ScriptHost {
protected:
    ActionQueue()
    {
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(host.Create(nullptr));
        first = Load("Scp\\First.scp", Poster("FIRST"));
        second = Load("Scp\\Second.scp", Poster("SECOND"));
        // The hook records through the same list as the scripts, so the order shows.
        core.onAction = [this](const ScriptLinkDouble::Action& action) {
            // The names are pasted into a quoted Lua string, so a test must not use names
            // containing a quote.
            host.ExecuteString(("Record('hook " + action.name + " " + action.action + "')").c_str());
        };
    }

    std::uint32_t first = 0;
    std::uint32_t second = 0;
};

TEST_F(ActionQueue, DeliversInPostingOrderToTheHookThenTheScript)
{
    // The second script is posted to first, so that delivery by posting order differs from the
    // order in which the scripts were loaded.
    host.PostActionNotify(second, "Button", "Clic", 7, 8);
    host.PostActionNotify(first, "Zone", "SetCursor", 0, 9);
    host.PostActionNotify(CActionNotification::NoScript, "dummy", "SetCursor", 0, 3);
    EXPECT_TRUE(TakeRecorded().empty());
    host.FlushNotifications();
    EXPECT_EQ(TakeRecorded(), (Strings{"hook Button Clic", "SECOND Button Clic 8", "hook Zone SetCursor",
                                       "FIRST Zone SetCursor 9", "hook dummy SetCursor"}));
    ASSERT_EQ(core.actions.size(), 3u);
    // The hook sees both values, 7 and 8, while the script's recorded number is the second one. A
    // notification for NoScript reaches the hook alone, which is why no script line follows "hook
    // dummy SetCursor".
    EXPECT_EQ(core.actions[0].handle, second);
    EXPECT_EQ(core.actions[0].valueA, 7u);
    EXPECT_EQ(core.actions[0].valueB, 8u);
    EXPECT_EQ(core.actions[2].handle, CActionNotification::NoScript);
    EXPECT_EQ(core.actions[2].valueB, 3u);
    EXPECT_EQ(host.GetPendingActionCount(), 0u);
    // A second flush finds nothing left and delivers nothing again.
    host.FlushNotifications();
    EXPECT_TRUE(TakeRecorded().empty());
}

TEST_F(ActionQueue, RecordsPostedDuringTheFlushArriveInIt)
{
    const std::string f = std::to_string(first);
    const std::string s = std::to_string(second);
    // Clic makes the first script post Answer to the second, which posts Done back to the first;
    // Done has no entry, so the chain ends there. New posts join the end of the queue, so Reply
    // comes after Other, which was already waiting.
    ASSERT_EQ(host.ExecuteString(
                  ("Then = { Clic = {" + s + ", 'Reply', 'Answer'}, Answer = {" + f + ", 'Last', 'Done'} }").c_str()),
              0);
    host.PostActionNotify(first, "Button", "Clic", 0, 1);
    host.PostActionNotify(second, "Other", "Focus", 0, 2);
    host.FlushNotifications();
    EXPECT_EQ(TakeRecorded(),
              (Strings{"hook Button Clic", "FIRST Button Clic 1", "hook Other Focus", "SECOND Other Focus 2",
                       "hook Reply Answer", "SECOND Reply Answer 0", "hook Last Done", "FIRST Last Done 0"}));
    EXPECT_EQ(host.GetPendingActionCount(), 0u);
}

TEST_F(ActionQueue, ADestroyedHandleIsLoggedAndTheFlushGoesOn)
{
    host.PostActionNotify(first, "Gone", "Clic", 0, 0);
    {
        // The poster's texts may go away at once.
        std::string name = "Kept";
        std::string action = "Focus";
        host.PostActionNotify(second, name.c_str(), action.c_str(), 0, 5);
    }
    // The handle dies while its notification is still queued. The hook gets the notification all
    // the same, only the script call is logged as failed, and the next one is delivered as usual.
    ASSERT_TRUE(host.DestroyScript(first));
    host.FlushNotifications();
    EXPECT_EQ(TakeRecorded(), (Strings{"hook Gone Clic", "hook Kept Focus", "SECOND Kept Focus 5"}));
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ ActionNotifyScript ) : Script introuvable !\n");
}

TEST_F(ActionQueue, AFlushDeliversAtMostItsBoundAndKeepsTheRest)
{
    // Without the hook the recorded list holds script lines only, so its size equals the number of
    // deliveries.
    core.onAction = nullptr;
    const std::string f = std::to_string(first);
    // Every delivery posts one more: without a bound the flush would never end.
    ASSERT_EQ(host.ExecuteString(("Then = { Again = {" + f + ", 'Loop', 'Again'} }").c_str()), 0);
    host.PostActionNotify(first, "Loop", "Again", 0, 0);
    host.FlushNotifications();
    EXPECT_EQ(TakeRecorded().size(), CScriptManager::FlushBound);
    EXPECT_EQ(core.actions.size(), CScriptManager::FlushBound);
    // The one left is the post made by the last delivery within the bound.
    EXPECT_EQ(host.GetPendingActionCount(), 1u);
    EXPECT_EQ(TakeLog(), "Erreur ( CScriptManager \\ FlushNotifications ) : plus de 10000 notifications dans une "
                         "image, les suivantes attendent l'image suivante !\n");
    // Breaks the chain, so the next flush delivers the one kept notification and posts no other.
    // That flush stays below the bound and logs nothing.
    ASSERT_EQ(host.ExecuteString("Then = nil"), 0);
    host.FlushNotifications();
    EXPECT_EQ(TakeRecorded(), (Strings{"FIRST Loop Again 0"}));
    EXPECT_EQ(host.GetPendingActionCount(), 0u);
    EXPECT_EQ(TakeLog(), "");
}

TEST_F(ActionQueue, TheHookMayPostAndFlushDuringTheFlush)
{
    // Replaces the fixture's hook, so no hook lines are recorded. It posts only for Clic; posting
    // for SetCursor as well would keep the queue from emptying.
    core.onAction = [this](const ScriptLinkDouble::Action& action) {
        if (action.action == "Clic")
            host.PostActionNotify(CActionNotification::NoScript, "dummy", "SetCursor", 0, 4);
        // A nested flush hands out nothing twice.
        host.FlushNotifications();
    };
    host.PostActionNotify(second, "Button", "Clic", 0, 0);
    host.FlushNotifications();
    // Exactly two, though the hook flushes again during each delivery: the one being delivered has
    // already left the queue.
    ASSERT_EQ(core.actions.size(), 2u);
    EXPECT_EQ(core.actions[1].action, "SetCursor");
    EXPECT_EQ(core.actions[1].valueB, 4u);
    EXPECT_EQ(TakeRecorded(), (Strings{"SECOND Button Clic 0"}));
    EXPECT_EQ(host.GetPendingActionCount(), 0u);
}

} // namespace
