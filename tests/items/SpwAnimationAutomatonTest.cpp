/*
 * Parses short automaton texts from memory and checks what the load leaves behind: the level's
 * records and default name in the parameter block, the states, event ids and weights in the
 * automaton, and the lines in the debug log. Loaded does the whole load in its constructor, so a
 * test builds one and then inspects its members and g_log. The later tests go on to use a loaded
 * automaton, first choosing weighted transitions against a reseeded random generator, then
 * stepping a running state through events. Those draws depend on the generator's shared seed, so
 * the order of srand and rand calls matters there.
 */
#include "items/SpwAnimationAutomataState.h"
#include "items/SpwAnimationAutomaton.h"

#include "foundation/DebugLog.h"
#include "platform/win32/Random.h"

#include "StringLoader.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"
#include "core/RecordingSoundSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Replaced by each Loaded that is built, so it describes the latest load and must be checked
// before the next one.
std::vector<std::string> g_log;

// The reader's lines of the debug log written while fill runs.
std::vector<std::string> LogOf(const std::function<void()>& fill)
{
    // The folder has to live until the log has been read back, because the lines are taken from a
    // file inside it.
    TempFolder folder;
    std::string path = folder.Path() + "/aut.log";
    // Only the path given to the log gets backslashes; the file is read back by its bare name.
    for (char& c : path)
        if (c == '/')
            c = '\\';
    InitDebugLog(path.c_str(), true, false);
    fill();
    // The log is turned away from the file before the file is read and before the folder goes.
    InitDebugLog(nullptr, true, true);
    std::istringstream text(folder.Read("aut.log"));
    std::vector<std::string> lines;
    // Lines of other classes are dropped, so a test can expect an exact number of lines from the
    // reader.
    for (std::string line; std::getline(text, line);)
        if (line.find("CSpwAnimationAutomaton") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// An ".aut" text read into a fresh parameter block through a memory loader.
struct Loaded {
    // The starting block is moved into params before the body runs, so the load works on a level
    // that may already hold records, a default name and sounds.
    explicit Loaded(const std::string& text, SpwItemParams start = {}) : params(std::move(start)), loader(text)
    {
        // Set before the load, since the tests of cut texts count the lines written during it.
        core.logEnabled = true;
        g_log = LogOf([this] { loaded = automaton.Load("spw\\guard.aut", params, &loader); });
    }

    // A missing name makes at() throw, which fails the test instead of quietly adding an empty
    // record.
    const SpwAnimRecord& Anim(const std::string& name) const { return params.anims.at(name); }
    // Pairs come in ascending event id and, within one id, in the order of the text, as the two
    // "default" targets of walk show.
    std::vector<std::pair<std::int32_t, std::string>> Transitions(const std::string& state) const
    {
        const auto& map = automaton.GetStates().at(state).transitions;
        return {map.begin(), map.end()};
    }

    // Declared first so that it is built before the automaton and destroyed after it.
    CoreLinkDouble core;
    SpwItemParams params;
    StringLoader loader;
    CSpwAnimationAutomaton automaton;
    bool loaded = false;
};

// Covers a repeated event, a target with and without a weight, options with and without a count,
// an empty transition block, and a state after "end" that must not be read.
const char* const Guard = "walk \"0 9\" loop default notifyloop {\n"
                          "  default \"turn 30\"\n"
                          "  default run\n"
                          "  hit turn\n"
                          "}\n"
                          "turn \"10 14\" break notifyend {\n"
                          "  default walk\n"
                          "  hit run\n"
                          "}\n"
                          "run \"15 20\" \"loop 3\" notifystart {\n"
                          "}\n"
                          "end\n"
                          "ignored \"1 2\" { }\n";

} // namespace

TEST(SpwAnimationAutomatonTest, ReadsStatesRecordsEventsAndWeights)
{
    const Loaded file(Guard);
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(file.loader.opened, "spw\\guard.aut");
    EXPECT_EQ(file.loader.closed, 1);
    EXPECT_TRUE(g_log.empty());

    EXPECT_EQ(file.params.anims.size(), 3u); // nothing after "end"
    EXPECT_EQ(file.params.defaultName, "walk");
    EXPECT_EQ(file.automaton.GetDefaultName(), "walk");
    ASSERT_NE(file.automaton.GetDefaultState(), nullptr);
    EXPECT_EQ(file.automaton.GetDefaultState()->first, "walk");

    const SpwAnimRecord& walk = file.Anim("walk");
    // The "loop" option decides where the quoted frames go: walk has it and fills loopFirst and
    // loopLast, while turn lacks it and fills endFirst and endLast.
    EXPECT_TRUE(walk.isDefault && walk.hasLoop && walk.notifyLoop);
    EXPECT_FALSE(walk.hasStart || walk.hasEnd || walk.notifyEnd || walk.notifyStart);
    EXPECT_EQ(std::make_pair(walk.loopFirst, walk.loopLast), std::make_pair(0, 9));
    EXPECT_EQ(walk.loopCount, 1); // "loop" without a count
    const SpwAnimRecord& turn = file.Anim("turn");
    EXPECT_TRUE(turn.hasEnd && turn.notifyEnd && !turn.hasLoop && !turn.isDefault);
    EXPECT_EQ(std::make_pair(turn.endFirst, turn.endLast), std::make_pair(10, 14));
    EXPECT_EQ(turn.loopCount, -1);
    const SpwAnimRecord& run = file.Anim("run");
    EXPECT_TRUE(run.hasLoop && run.notifyStart && !run.hasEnd);
    EXPECT_EQ(run.loopCount, 3);

    EXPECT_FALSE(file.automaton.GetStates().at("walk").breakable);
    EXPECT_TRUE(file.automaton.GetStates().at("turn").breakable);
    EXPECT_EQ(file.automaton.GetEventId("default"), 0);
    EXPECT_EQ(file.automaton.GetEventId("hit"), 1);
    // An unknown event answers 0, the same id as "default", so callers cannot tell the two apart.
    EXPECT_EQ(file.automaton.GetEventId("never"), 0);
    EXPECT_EQ(file.Transitions("walk"),
              (std::vector<std::pair<std::int32_t, std::string>>{{0, "turn"}, {0, "run"}, {1, "turn"}}));
    EXPECT_EQ(file.Transitions("run").size(), 0u);
    // A weight belongs to the pair of states and not to the event: "turn 30" under default and the
    // plain "turn" under hit share one entry, and a target without a number writes 100. A pair
    // with no transition, such as run to walk, gives 0.
    EXPECT_EQ(file.automaton.GetWeight("walk", "turn"), 100); // the later line overwrites 30
    EXPECT_EQ(file.automaton.GetWeight("walk", "run"), 100);
    EXPECT_EQ(file.automaton.GetWeight("run", "walk"), 0);
}

TEST(SpwAnimationAutomatonTest, EdgeCasesOfTheText)
{
    struct Case {
        const char* name;
        const char* text;
        // Expected in sorted order, which is how the block's records are walked below.
        std::vector<std::string> anims;
        const char* defaultName; // of the block and the automaton
        bool truncated;
    } cases[] = {
        {"end first", "end\nwalk \"0 1\" { }", {"idle"}, "", false},
        {"no default", "walk \"0 1\" loop { }\n", {"idle", "walk"}, "", false},
        {"default twice", "a \"0 1\" default { }\nb \"2 3\" default { }", {"a", "b", "idle"}, "b", false},
        {"empty", "", {"idle"}, "", false},
        {"cut in the frames", "walk", {"idle", "walk"}, "", true},
        {"cut in the options", "walk \"0 1\" default loop", {"idle", "walk"}, "walk", true},
        {"cut in the transitions", "walk \"0 1\" default {\n default", {"idle", "walk"}, "walk", true},
        {"unknown options", "walk \"0 1\" sideways 12 \"loop\" { }", {"idle", "walk"}, "", false},
    };
    for (const Case& c : cases) {
        // The level starts with a default of its own, so an empty expected name proves that Load
        // clears it even when the text holds no state. The idle record itself stays.
        SpwItemParams start;
        start.anims["idle"].isDefault = true;
        start.defaultName = "idle";
        const Loaded file(c.text, std::move(start));
        // Even an empty or cut text counts as loaded; a cut shows up in the log instead.
        EXPECT_TRUE(file.loaded) << c.name;
        std::vector<std::string> names;
        for (const auto& [name, anim] : file.params.anims)
            names.push_back(name);
        EXPECT_EQ(names, c.anims) << c.name;
        EXPECT_EQ(file.params.defaultName, c.defaultName) << c.name;
        EXPECT_EQ(file.automaton.GetDefaultName(), c.defaultName) << c.name;
        EXPECT_EQ(file.automaton.GetDefaultState() != nullptr, *c.defaultName != '\0') << c.name;
        EXPECT_EQ(file.loader.closed, 1) << c.name;
        // Must stop the test on a mismatch, because the first line is indexed next.
        ASSERT_EQ(g_log.size(), c.truncated ? 1u : 0u) << c.name;
        if (c.truncated) {
            EXPECT_NE(g_log[0].find("spw\\guard.aut"), std::string::npos) << g_log[0];
        }
    }
}

// A file that ends after a state's name keeps that state as one cut a token later does: the
// level's record of that name is reset to an end sequence of the frames read (0 and 0 when
// none were) and the automaton has the state.
TEST(SpwAnimationAutomatonTest, AFileCutAfterAStateNameKeepsTheState)
{
    struct Case {
        const char* text;
        std::int32_t first;
        std::int32_t last;
    } cases[] = {{"a", 0, 0}, {"a \"3 4\"", 3, 4}, {"a \"3 4\" notifyend", 3, 4}};
    for (const Case& c : cases) {
        SpwItemParams start;
        // The record starts as a default loop over 5 to 9, so every value checked below differs
        // from what the level had. The reference points into start and is not used after the move.
        SpwAnimRecord& level = start.anims["a"];
        level.hasLoop = level.isDefault = true;
        level.loopFirst = 5;
        level.loopLast = 9;
        const Loaded file(c.text, std::move(start));
        const SpwAnimRecord& a = file.Anim("a");
        EXPECT_TRUE(a.hasEnd && !a.hasLoop && !a.isDefault) << c.text;
        EXPECT_EQ(std::make_pair(a.endFirst, a.endLast), std::make_pair(c.first, c.last)) << c.text;
        EXPECT_EQ(file.automaton.GetStates().count("a"), 1u) << c.text;
        EXPECT_EQ(g_log.size(), 1u) << c.text;
    }
}

// The second "walk" replaces the sequence flags and frames, but adds to the transitions and leaves
// the sound set and the break flag alone.
TEST(SpwAnimationAutomatonTest, AStateNamedTwiceIsResetAndKeepsItsSoundsBreakAndTransitions)
{
    // Declared before the block that owns the recorder, so the list outlives it.
    std::vector<std::string> calls;
    SpwItemParams start;
    start.anims["walk"].sounds = std::make_unique<RecordingSoundSet>("walk", calls);
    start.anims["walk"].hasStart = true;
    // Taken before the block is moved, so the later comparison shows that the very same object
    // survived the load.
    const CItemSoundSet* sounds = start.anims["walk"].sounds.get();
    const Loaded file("walk \"0 9\" break notifyend { hit run }\n"
                      "run \"1\" { }\n"
                      "walk \"20 29\" \"loop 2\" { default run }\n",
                      std::move(start));
    const SpwAnimRecord& walk = file.Anim("walk");
    EXPECT_EQ(walk.sounds.get(), sounds);
    EXPECT_FALSE(walk.hasStart || walk.hasEnd || walk.notifyEnd);
    EXPECT_TRUE(walk.hasLoop);
    EXPECT_EQ(std::make_tuple(walk.loopFirst, walk.loopLast, walk.loopCount), std::make_tuple(20, 29, 2));
    // Still set from the first block, although the second has no "break".
    EXPECT_TRUE(file.automaton.GetStates().at("walk").breakable);
    // "hit" is met first in the text and still gets 1, because 0 is kept for "default". The pair
    // from the second block therefore sorts ahead of the one from the first.
    EXPECT_EQ(file.Transitions("walk"), (std::vector<std::pair<std::int32_t, std::string>>{{0, "run"}, {1, "run"}}));
    // One number: the last frame is the first.
    EXPECT_EQ(std::make_pair(file.Anim("run").endFirst, file.Anim("run").endLast), std::make_pair(1, 1));
    // A record the load creates gets a sound set, whereas walk kept the one it came with.
    EXPECT_NE(file.Anim("run").sounds, nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST(SpwAnimationAutomatonTest, NothingToOpenIsTheOnlyFailure)
{
    // Stands for a loader that finds nothing, so Load has to cope with a null stream.
    struct NoFiles : CLoader {
        std::istream* Open(const char*, std::ios::openmode) override { return nullptr; }
        void Close(std::istream*) override {}
    } none;
    CSpwAnimationAutomaton automaton;
    SpwItemParams params;
    params.defaultName = "idle";
    EXPECT_FALSE(automaton.Load("x.aut", params, &none));
    EXPECT_FALSE(automaton.Load("/nonexistent/x.aut", params, nullptr));
    // A failed open leaves the old default name, so the block is not cleared before there is
    // something to read.
    EXPECT_EQ(params.defaultName, "idle");
}

//-- Transitions

namespace {

// Scales a random number to a percentage and cuts the fraction: 16384 gives 50. The float quotient
// rounds slightly below 1/32767, so even 32767 gives 99 and not 100.
int Draw() { return static_cast<int>(static_cast<double>(Crt::rand()) * static_cast<double>(1.0f / 32767.0f) * 100.0); }

} // namespace

TEST(SpwAnimationAutomatonTest, WeightedDrawsFollowTheGenerator)
{
    // No state is called x or ghost, so both targets of "lost" lead nowhere. The targets of "same"
    // have no number and weigh 100.
    const Loaded file("a \"0 1\" default { go \"b 30\" go \"c 70\" same d same e lost x lost \"ghost 99\" }\n"
                      "b \"0 1\" { }\nc \"0 1\" { }\nd \"0 1\" { }\ne \"0 1\" { }\n");
    const auto* a = file.automaton.FindState("a");
    const std::int32_t go = file.automaton.GetEventId("go");

    // The draws are worked out in advance and the seed is then set again, so the test and
    // ChooseTransition see the same sequence. A hundred rounds use at most two draws each, well
    // within the 300.
    Crt::srand(7);
    std::vector<int> draws(300);
    for (int& d : draws)
        d = Draw();
    Crt::srand(7);
    std::size_t next = 0;
    int firsts = 0;
    for (int i = 0; i < 100; ++i) {
        // The first candidate wins below 30; otherwise the second draws too and is taken anyway.
        const bool first = draws[next++] < 30;
        // The second candidate's draw does not affect the choice but is still used up; without
        // skipping it, every later prediction would be off by one. A draw of 29 picks b and uses
        // one number, 30 picks c and uses two.
        if (!first)
            ++next;
        const auto* chosen = file.automaton.ChooseTransition(a, go);
        ASSERT_NE(chosen, nullptr);
        EXPECT_EQ(chosen->first, first ? "b" : "c");
        firsts += first;
    }
    // Loose bounds around the expected 30 in 100, making sure that both branches were really
    // taken.
    EXPECT_GT(firsts, 10);
    EXPECT_LT(firsts, 50);

    // Default weights: the first always. A single target naming no state leads nowhere; of
    // several, one naming no state is skipped.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(file.automaton.ChooseTransition(a, file.automaton.GetEventId("same"))->first, "d");
    // Seeding before the call and again after it makes the two numbers comparable: they match only
    // if the choice left the generator alone.
    Crt::srand(7);
    EXPECT_EQ(file.automaton.ChooseTransition(a, file.automaton.GetEventId("lost")), nullptr);
    const int afterward = Crt::rand();
    Crt::srand(7);
    EXPECT_EQ(afterward, Crt::rand()); // no draw was taken
    // State a has no "default" transition, so event 0 finds no candidate.
    EXPECT_EQ(file.automaton.ChooseTransition(a, 0), nullptr);
    EXPECT_EQ(file.automaton.ChooseTransition(nullptr, go), nullptr);
}

TEST(SpwAnimationAutomatonTest, TheRunningStateSteps)
{
    struct Recording : CSpwAnimationAutomataState {
        void OnStateChanged(const std::string& from, const std::string& to) override
        {
            changes.push_back(from + ">" + to);
        }
        std::vector<std::string> changes;
    };
    const Loaded file("a \"0 1\" default { hit b default c }\nb \"0 1\" { hit a }\nc \"0 1\" { hit a }\n");
    Recording state;
    state.Bind(file.automaton);
    EXPECT_EQ(state.GetCurrentName(), "a");

    // Selecting only stores the event; Step follows it and puts the pending event back to 0.
    state.SelectEvent("hit");
    EXPECT_EQ(state.GetPendingEvent(), 1);
    EXPECT_TRUE(state.Step());
    EXPECT_EQ(state.GetCurrentName(), "b");
    EXPECT_EQ(state.GetPendingEvent(), 0);

    // A name the automaton lacks leaves the current state as it was.
    state.SetState("nowhere");
    EXPECT_EQ(state.GetCurrentName(), "b");
    state.SetState("a");
    EXPECT_EQ(state.GetCurrentName(), "a");
    state.SelectEvent("unknown");
    EXPECT_EQ(state.GetPendingEvent(), 0);
    // With "hit" still pending the step would go to b; arriving at c shows that SetState drops the
    // event even when the state stays the same.
    state.SelectEvent("hit");
    state.SetState("a"); // clears the pending event
    EXPECT_TRUE(state.Step());
    EXPECT_EQ(state.GetCurrentName(), "c");

    // "miss" is unknown and becomes event 0, for which c has no transition.
    state.SelectEvent("miss"); // c has no "default": the automaton stops
    EXPECT_FALSE(state.Step());
    EXPECT_EQ(state.GetCurrentState(), nullptr);
    EXPECT_EQ(state.GetCurrentName(), "");
    // Only moves made by Step are reported: neither the SetState from b to a nor the final stop
    // appears.
    EXPECT_EQ(state.changes, (std::vector<std::string>{"a>b", "a>c"}));
}
