// Reading ".aut" automata: the grammar, the event numbering, the states' tracks and track
// lists, the three reports, and the streams of a parse that an invalid animation stops.

#include "world3d/animation/AnimationAutomaton.h"

#include "ModelFixtures.h"
#include "foundation/Exception.h"
#include "platform/win32/MessageBox.h"
#include "support/CoreLinkDouble.h"
#include "support/DisplayModule.h"
#include "support/TempFolder.h"
#include "world3d/model/3DModel.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Arm lasts 20 frames and comes first in name order; Leg lasts 10.
constexpr const char* LongAnimation = "anim Leg 10\npos 0 0 0 0\nanim Arm 20\npos 0 0 0 0\n";
// Its length of 5 differs from both lengths in the long file, so a frame count shows which file a
// state was read from.
constexpr const char* ShortAnimation = "anim Hip 5\npos 0 0 0 0\n";
// A node without any anim record: the file opens and reads, but a state that plays it has 0 frames
// and no tracks.
constexpr const char* NoAnimation = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n";

// Every box shown, as (caption, text), answered OK.
class RecordedBoxes {
public:
    // The address of this object is handed over as the callback's context, which is why copying is
    // ruled out and the destructor takes the answer back before the object goes.
    RecordedBoxes() { SetMessageBoxAnswer(&Record, this); }
    ~RecordedBoxes() { SetMessageBoxAnswer(nullptr, nullptr); }
    RecordedBoxes(const RecordedBoxes&) = delete;
    RecordedBoxes& operator=(const RecordedBoxes&) = delete;

    std::vector<std::pair<std::string, std::string>> boxes;

private:
    // Static because the answer is a plain function pointer; the context leads back to the object.
    // The text comes in before the caption, but the pair is stored caption first.
    static int Record(LPCSTR text, LPCSTR caption, UINT type, void* context)
    {
        // Type 0 is a box with a single OK button, to which IDOK is the one fitting answer.
        EXPECT_EQ(type, 0u);
        static_cast<RecordedBoxes*>(context)->boxes.emplace_back(caption, text);
        return IDOK;
    }
};

// The states in map order as name/frames/flags, "r" when the tracks are relative, then the
// transitions as event>target; then the events.
std::string Describe(const CAnimationAutomaton& automaton)
{
    // Two automata can be compared as one string because the maps give states and events in name
    // order. For example "a/5/0{1>b;} default=0 go=1 " is a state of 5 frames with no flags that
    // event 1 takes to "b".
    std::ostringstream out;
    for (const auto& [name, state] : automaton.states) {
        out << name << '/' << state.frameCount << '/' << state.flags;
        // A state without an entry in stateTracks makes at() throw, so each description also
        // checks that the two maps match.
        const auto& tracks = automaton.stateTracks.at(name);
        // Only the first track is asked, and a state whose file held no animation has none to ask,
        // so it never shows the "r".
        if (!tracks.empty() && tracks.begin()->second.IsRelative())
            out << 'r';
        out << '{';
        for (const auto& [event, target] : state.transitions)
            out << event << '>' << target << ';';
        out << "} ";
    }
    for (const auto& [name, index] : automaton.events)
        out << name << '=' << index << ' ';
    return out.str();
}

// A null track becomes "-" instead of being left out, so an entry keeps the index of its node and
// two lists can be compared place by place.
std::vector<std::string> TrackNames(const CAnimationAutomaton::TrackList& tracks)
{
    std::vector<std::string> names;
    for (const CKeyTrack* track : tracks)
        names.push_back(track ? track->name : "-");
    return names;
}

// Gives every test an in-memory loader with three animations and a recorder for the boxes, so a
// report can be read back rather than wait for a click.
class AnimationAutomatonTest : public ::testing::Test {
protected:
    AnimationAutomatonTest()
    {
        loader.files["\\long.db"] = SceneFile(LongAnimation);
        loader.files["\\short.db"] = SceneFile(ShortAnimation);
        loader.files["\\none.db"] = SceneFile(NoAnimation);
    }

    bool Parse(CAnimationAutomaton& automaton, const std::string& text, bool strict = true)
    {
        loader.files["hero.aut"] = text;
        const bool parsed = automaton.ParseAnimationAutomata("hero.aut", &loader, strict);
        // Checked on every parse that returns, failed ones included. An exception skips this line,
        // so the test for a throwing parse counts the streams itself.
        EXPECT_EQ(loader.OpenStreams(), 0u);
        return parsed;
    }

    RecordingLoader loader;
    RecordedBoxes boxes;
};

} // namespace

// Parses strictly and compares the whole automaton. Event numbers follow first appearance, after
// "default", which holds 0 even for an empty text: in the case of three states "go" is met first
// and gets 1, "x" gets 2. In the flags "break" counts 1 and "norot" 2, so both give 3, and an
// unknown option such as "loud" adds nothing.
TEST_F(AnimationAutomatonTest, TheGrammarReadsStatesOptionsAndTransitions)
{
    struct Case {
        const char* text;
        // Compared in full, trailing space included. Transitions run by event number and, within
        // one event, in the order written, so "go c go b" gives 1>c;1>b;.
        const char* automaton;
        // The first state in the text, not in name order: with "b" written before "a" it is "b".
        // It stays empty when no state was read.
        const char* initial;
    } cases[] = {
        {"", "default=0 ", ""},
        {"end idle long.db { }", "default=0 ", ""},
        {"idle long.db { }\r\n\t  ", "idle/20/0{} default=0 ", "idle"},
        {"idle long.db { } end walk short.db { }", "idle/20/0{} default=0 ", "idle"},
        {"End long.db { }", "End/20/0{} default=0 ", "End"},
        {"\"big idle\" short.db { }", "big idle/5/0{} default=0 ", "big idle"},
        {"idle,short.db,{,go,idle,}", "idle/5/0{1>idle;} default=0 go=1 ", "idle"},
        // A brace against a name is a name: the options go on to the lone brace.
        {"idle short.db relative{ break { } x", "idle/5/1{} default=0 ", "idle"},
        {"idle short.db loud norot break { }", "idle/5/3{} default=0 ", "idle"},
        {"a long.db relative { } b short.db { }", "a/20/0r{} b/5/0{} default=0 ", "a"},
        {"b short.db { default b } a long.db { }", "a/20/0{} b/5/0{0>b;} default=0 ", "b"},
        {"relative short.db { break relative end relative }",
         "relative/5/0{1>relative;2>relative;} break=1 default=0 end=2 ", "relative"},
        {"a short.db { go b } b short.db { go c } c short.db { x a go a }",
         "a/5/0{1>b;} b/5/0{1>c;} c/5/0{1>a;2>a;} default=0 go=1 x=2 ", "a"},
        {"a short.db { go c go b } b short.db { } c short.db { }", "a/5/0{1>c;1>b;} b/5/0{} c/5/0{} default=0 go=1 ",
         "a"},
        // Named twice: the first record stays and gains the second block's transitions.
        {"a long.db { go b } b short.db { } a short.db break { stop b }",
         "a/20/0{1>b;2>b;} b/5/0{} default=0 go=1 stop=2 ", "a"},
        // Cut inside a block: only the complete pairs stay.
        {"a short.db { go a stop", "a/5/0{1>a;} default=0 go=1 ", "a"},
        {"a short.db relative", "a/5/0r{} default=0 ", "a"},
        {"a short.db { } b", "a/5/0{} default=0 ", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CAnimationAutomaton automaton;
        EXPECT_TRUE(Parse(automaton, c.text));
        EXPECT_EQ(Describe(automaton), c.automaton);
        EXPECT_EQ(automaton.initialStateName, c.initial);
        // An empty expected name stands for no state, so a null pointer is expected and at() is
        // not called with a name the map lacks.
        const CAnimationStateInfo* initial = *c.initial ? &automaton.states.at(c.initial) : nullptr;
        EXPECT_EQ(automaton.initialState, initial);
    }
    // One check after the loop covers every case, as nothing clears the boxes in between.
    EXPECT_TRUE(boxes.boxes.empty());
}

// The first block brings Leg with 7 frames, the second Leg and Arm with 3. Tracks are kept by
// name, so just Arm is new there, while the list takes one more entry for each node of the second
// file: Leg, then Leg and Arm. The frame count stays at 7.
TEST_F(AnimationAutomatonTest, AStateNamedTwiceGainsTheSecondBlocksTracksAndListEntries)
{
    loader.files["\\legs.db"] = SceneFile("node Leg \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                          "anim Leg 7\npos 0 1 0 0\n");
    loader.files["\\more.db"] = SceneFile("node Leg \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                          "node Arm Leg \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                          "anim Leg 3\npos 0 2 0 0\nanim Arm 3\npos 0 0 0 0\n");
    CAnimationAutomaton automaton;
    ASSERT_TRUE(Parse(automaton, "a legs.db { } a more.db { }"));
    const auto& tracks = automaton.stateTracks.at("a");
    EXPECT_EQ(tracks.at("Leg").length, 7u); // the first track of a name stays
    EXPECT_EQ(tracks.count("Arm"), 1u);
    EXPECT_EQ(TrackNames(automaton.skeletonTrackLists.at("a")), (std::vector<std::string>{"Leg", "Leg", "Arm"}));
    EXPECT_EQ(automaton.states.at("a").frameCount, 7u);
}

// The folder keeps its trailing separator and the animation's name is joined with one of its own,
// so the loader is asked for a path with two in a row and the key has to be spelt the same way.
TEST_F(AnimationAutomatonTest, AnimationsOpenBesideTheAutFileThroughTheLoader)
{
    loader.files["chars\\hero\\walk.aut"] = "walk run.db { }";
    loader.files["chars\\hero\\\\run.db"] = SceneFile(ShortAnimation);
    CAnimationAutomaton automaton;
    EXPECT_TRUE(automaton.ParseAnimationAutomata("chars\\hero\\walk.aut", &loader, true));
    EXPECT_EQ(loader.opens, (std::vector<std::string>{"chars\\hero\\walk.aut", "chars\\hero\\\\run.db"}));
    // Binary mode matters because a text stream on Windows would alter line ends inside the packed
    // data.
    for (std::ios::openmode mode : loader.modes)
        EXPECT_EQ(mode, std::ios::in | std::ios::binary);
    EXPECT_EQ(loader.OpenStreams(), 0u);
}

// States that play one file share its one reading; each still builds its own tracks.
TEST_F(AnimationAutomatonTest, StatesThatPlayOneFileReadItOnce)
{
    // Both "a" and "c" play short.db, but only "c" is relative. The single reading must therefore
    // not be changed for one of them, or "a" would turn relative too.
    CAnimationAutomaton automaton;
    ASSERT_TRUE(Parse(automaton, "a short.db { } b long.db { } c short.db relative { go a }"));
    EXPECT_EQ(loader.opens, (std::vector<std::string>{"hero.aut", "\\short.db", "\\long.db"}));
    EXPECT_EQ(Describe(automaton), "a/5/0{} b/20/0{} c/5/0r{1>a;} default=0 go=1 ");
    // The addresses differ, so each state owns its Hip track.
    EXPECT_NE(&automaton.stateTracks.at("a").at("Hip"), &automaton.stateTracks.at("c").at("Hip"));
}

TEST_F(AnimationAutomatonTest, TrackListsFollowTheModelsTreesWithSkinAndAGuardedWalk)
{
    // Body is no skeleton node; Leg hangs from it and still is visited; the record with an
    // empty name and the loop of A and B must not hang the walk.
    constexpr const char* Hierarchy = "node Hip \"\" \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                      "node Body Hip \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                      "node Leg Body \"\" skeleton 0 0 0 0 0 0 0 1 1\n"
                                      "node Head Body \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                      "node \"\" \"\" \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                      "node A B \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                      "node B A \"\" \"\" 0 0 0 0 0 0 0 1 1\n"
                                      "anim Leg 4\npos 0 0 0 0\nanim Head 4\npos 0 0 0 0\n";
    InitializeDisplayOnce();
    for (const char* skin : {"0", "1"}) {
        SCOPED_TRACE(skin);
        // The same bytes serve as animation and as model, so the two sides can differ only in how
        // they build their trees and lists.
        const std::string file = SceneFile((std::string(Hierarchy) + "env skin " + skin + "\n").c_str());
        loader.files["\\body.db"] = file;
        loader.files["model.db"] = file;
        CAnimationAutomaton automaton;
        ASSERT_TRUE(Parse(automaton, "a body.db { }"));
        C3DModel model;
        model.Load("model.db", &loader);
        // The model's own lists are the reference: the automaton builds its lists from the file
        // alone, and they must fall in the same order with gaps at the same places.
        EXPECT_EQ(TrackNames(automaton.visibleTrackLists.at("a")), TrackNames(model.visibleTracks));
        EXPECT_EQ(TrackNames(automaton.skeletonTrackLists.at("a")), TrackNames(model.skeletonTracks));
        // One entry for each skeleton node, null ones included, is what lets keys be matched to
        // nodes by index alone.
        EXPECT_EQ(automaton.skeletonTrackLists.at("a").size(), model.skeletonTree.nodes.size());
    }
}

// Strict parsing stops at the first problem, shows one box and returns false. Without strictness
// the same texts parse quietly: a state whose file is missing is dropped, one with an empty
// animation stays with 0 frames, and a transition to an unknown state is kept. The texts with
// percent signs show that a file name reaches the box as written, not read as a format.
TEST_F(AnimationAutomatonTest, ReportsGoToAMessageBoxWithTheAutNameAsCaption)
{
    struct Case {
        const char* text;
        bool strict;
        bool parsed;
        const char* report; // null: none
        // Null skips the comparison, and otherwise only as many leading characters as are given
        // here are compared.
        const char* states;
    } cases[] = {
        {"a gone.db { } b short.db { go a }", true, false, "State \"a\": File \"gone.db\" does not exist", ""},
        {"a gone.db { go b } b short.db { go b }", false, true, nullptr, "b/5/0{1>b;} default=0 go=1 "},
        {"a none.db { }", true, false, "State \"a\" : Animation \"none.db\" is empty", ""},
        {"a none.db { }", false, true, nullptr, "a/0/0{} default=0 "},
        {"a short.db { go b go a } c short.db { x y }", true, false,
         "State \"a\": Transition towards animation \"b\" does not exist", nullptr},
        {"a short.db { go b }", false, true, nullptr, "a/5/0{1>b;} default=0 go=1 "},
        // A token that climbs out of the folder never opens, even where a file of that name is.
        {"a ..\\short.db { }", true, false, "State \"a\": File \"..\\short.db\" does not exist", ""},
        {"a %s%n.db { }", true, false, "State \"a\": File \"%s%n.db\" does not exist", ""},
    };
    // The file is really there under this name, so the report for it comes from the token being
    // refused and not from a failed search.
    loader.files["\\..\\short.db"] = SceneFile(ShortAnimation);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.boxes.clear();
        loader.opens.clear();
        CAnimationAutomaton automaton;
        EXPECT_EQ(Parse(automaton, c.text, c.strict), c.parsed);
        if (c.report) {
            // Stops the test when no box came, before the first one is read.
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0], std::make_pair(std::string("hero.aut"), std::string(c.report)));
        } else {
            EXPECT_TRUE(boxes.boxes.empty());
        }
        if (c.states) {
            EXPECT_EQ(Describe(automaton).substr(0, std::string(c.states).size()), c.states);
        }
        // The loader must not even be asked for a path that climbs, whether the parse succeeds or
        // not.
        for (const std::string& name : loader.opens)
            EXPECT_EQ(name.find(".."), std::string::npos);
    }
    boxes.boxes.clear();
    CAnimationAutomaton missing;
    // A missing .aut file is told by the result alone, without a box, even when strict.
    EXPECT_FALSE(missing.ParseAnimationAutomata("other.aut", &loader, true));
    EXPECT_TRUE(boxes.boxes.empty());
}

// Half an animation file is no valid one, and the exception must pass through the parser to the
// caller. The three closes are hero.aut, short.db and cut.db, so the .aut stream and the broken
// file's own stream are both released on the way out.
TEST_F(AnimationAutomatonTest, AnInvalidAnimationThrowsThroughWithEveryStreamClosed)
{
    std::string cut = SceneFile(ShortAnimation);
    cut.resize(cut.size() / 2);
    loader.files["\\cut.db"] = cut;
    loader.files["hero.aut"] = "a short.db { } b cut.db { }";
    CAnimationAutomaton automaton;
    EXPECT_THROW(automaton.ParseAnimationAutomata("hero.aut", &loader, true), Tarnwel::CException);
    EXPECT_EQ(loader.OpenStreams(), 0u);
    EXPECT_EQ(loader.closes.size(), 3u);
}

// Gives the names in the order written, quoted ones without their quotes. Events and targets
// inside a block, such as "stop idle", are not listed, nor is anything after "end". A path that
// climbs out or a missing file gives an empty list.
TEST(ReadAutomataBlocksTest, ListsTheStateNamesThroughTheFileManager)
{
    TempFolder root;
    CoreLinkDouble core;
    core.developerMode = true;
    core.files.SetDataPath((root.Path() + "/Datas").c_str());
    core.files.LoadManifest(nullptr);
    root.Write("Datas/CMN/CMN/chars/hero.aut",
               "idle idle.db relative { walk walk } walk { break { stop idle } \"last one\" x.db {} end y");
    // Three steps up from Datas/CMN/CMN lead exactly to this file, so an empty answer means the
    // path was refused; had it been opened, "far" would be listed.
    root.Write("outside.aut", "far far.db { }");
    EXPECT_EQ(ReadAutomataBlocks("chars\\hero.aut"), (std::vector<std::string>{"idle", "walk", "last one"}));
    EXPECT_TRUE(ReadAutomataBlocks("..\\..\\..\\outside.aut").empty());
    EXPECT_TRUE(ReadAutomataBlocks("chars\\none.aut").empty());
}
