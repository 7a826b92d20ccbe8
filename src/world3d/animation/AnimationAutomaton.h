#pragma once

#include "world3d/animation/KeyTrack.h"
#include "world3d/model/ModelNodes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CDbScene;
class CLoader;

// One state of an automaton: how long it lasts, its option bits and where its events lead.
struct CAnimationStateInfo {
    static constexpr std::uint32_t BreakFlag = 1;
    static constexpr std::uint32_t NoRotFlag = 2; // kept, read by nothing

    std::uint32_t frameCount = 0;
    std::uint32_t flags = 0;
    // Equal events keep the order of the file.
    std::multimap<std::int32_t, std::string> transitions;
};

// A 3D character's animation automaton, read from its ".aut" file: named states, each
// playing the keyframes of one ".db" file, and the transitions that named events trigger.
// Built once by the parse and only read afterwards.
class CAnimationAutomaton {
public:
    using TrackMap = std::map<std::string, CKeyTrack>;
    using TrackList = std::vector<CKeyTrack*>;

    CAnimationAutomaton() = default;
    // The track lists and the initial state point into the maps: a copy would point into
    // the source, while a move takes the maps' entries along.
    CAnimationAutomaton(const CAnimationAutomaton&) = delete;
    CAnimationAutomaton& operator=(const CAnimationAutomaton&) = delete;
    CAnimationAutomaton(CAnimationAutomaton&&) = default;
    CAnimationAutomaton& operator=(CAnimationAutomaton&&) = default;

    // Reads the ".aut" file named fileName into this empty automaton, opening it and the
    // states' animations through loader (or, without one, the file manager). With strict, a
    // missing or empty animation or a transition to no state is shown in a message box and
    // fails the parse. An invalid ".db" animation throws through, its streams closed.
    bool ParseAnimationAutomata(const std::string& fileName, CLoader* loader, bool strict);

    std::map<std::string, TrackMap> stateTracks;
    std::map<std::string, TrackList> visibleTrackLists;
    std::map<std::string, TrackList> skeletonTrackLists;
    std::map<std::string, CAnimationStateInfo> states;
    std::map<std::string, std::int32_t> events;
    CAnimationStateInfo* initialState = nullptr;
    std::string initialStateName;

private:
    struct Block;
    bool ReadBlock(std::istream& in, Block& block);
    bool AddState(const Block& block, const CDbScene& scene);
    std::int32_t EventIndex(const std::string& name);

    std::int32_t m_eventCounter = 0;
};

// Appends to list, for every record below node in the walk the model's trees use (depth
// first, a node before its children, siblings in name order), the track of the record's
// name (or null) when the record passes filter. A name already on the path is not entered.
void CollectNodeTracks(const CDbScene& scene, const CDbNode& node, CAnimationAutomaton::TrackMap& tracks,
                       CAnimationAutomaton::TrackList& list, NodeFilter filter);

// The state names of a ".aut" file in file order, opened through the file manager; empty when
// it cannot be opened.
std::vector<std::string> ReadAutomataBlocks(const std::string& fileName);
