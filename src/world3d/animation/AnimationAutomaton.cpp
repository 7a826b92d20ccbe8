/*
 * Turns the text of an automaton file into states, key tracks and numbered events. The parse reads
 * one block at a time, loads the animation it names, or reuses it if an earlier block played it,
 * and adds the state with its tracks and transitions. For each state it also lays out two track
 * lists in the order of the model's tree walk, because playback pairs tracks with nodes by
 * position. Those lists and the initial state point into the automaton's own maps, whose entries
 * keep their address as more are added. A separate pass lists just the state names, without
 * opening animations.
 */
#include "world3d/animation/AnimationAutomaton.h"

#include "foundation/CoreLink.h"
#include "foundation/FileManager.h"
#include "foundation/Path.h"
#include "platform/win32/Confine.h"
#include "platform/win32/MessageBox.h"
#include "world3d/animation/AutToken.h"
#include "world3d/db/DbScene.h"
#include "world3d/model/ModelFileStream.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <span>
#include <utility>
#include <vector>

namespace {

// Registered as number 0, the event that playback falls back on when the selected one leads
// nowhere.
constexpr const char* DefaultEvent = "default";

// A token that is empty because the input ended before it began: the end of the file.
bool AtEnd(const std::istream& in, const std::string& token) { return token.empty() && in.fail(); }

// Shows a report with the names as arguments of a fixed format; the caption is the ".aut"
// name as it was passed.
void Report(const std::string& caption, const char* format, const std::string& first, const std::string& second)
{
    // The first call only measures and the second writes; the extra 1 is room for the terminator
    // that the string already holds past its end. A negative length, meaning a format error,
    // leaves the text empty.
    const int length = std::snprintf(nullptr, 0, format, first.c_str(), second.c_str());
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    std::snprintf(text.data(), text.size() + 1, format, first.c_str(), second.c_str());
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK);
}

// The records of a hierarchy filed by their parent's name, each parent's children in the
// hierarchy's order (by name), so that a node's children are found without a pass over the
// whole hierarchy.
class NodeChildren {
public:
    // Stores pointers to the scene's records, so the scene must outlive this index and its
    // hierarchy must not lose entries meanwhile.
    explicit NodeChildren(const CDbScene& scene)
    {
        m_records.reserve(scene.hierarchy.size());
        for (const auto& [name, record] : scene.hierarchy)
            m_records.push_back(&record);
        // Sorting by parent first puts siblings side by side, which the binary search in Of relies
        // on. Records b and c below a, and a at the top, sort as a, b, c, and Of("a") is the span
        // b, c.
        std::sort(m_records.begin(), m_records.end(), [](const CDbNode* a, const CDbNode* b) {
            return a->parentName != b->parentName ? a->parentName < b->parentName : a->name < b->name;
        });
    }

    // Gives an empty span for a name without children. The span looks into m_records, so it is
    // valid only as long as this object.
    std::span<const CDbNode* const> Of(const std::string& parent) const
    {
        const auto first =
            std::lower_bound(m_records.begin(), m_records.end(), parent,
                             [](const CDbNode* record, const std::string& name) { return record->parentName < name; });
        auto last = first;
        while (last != m_records.end() && (*last)->parentName == parent)
            ++last;
        return {first, last};
    }

private:
    std::vector<const CDbNode*> m_records;
};

// The walk below one node, guarded against names already on its path.
class TrackWalk {
public:
    TrackWalk(const NodeChildren& children, CAnimationAutomaton::TrackMap& tracks, CAnimationAutomaton::TrackList& list,
              NodeFilter filter)
        : m_children(children), m_tracks(tracks), m_list(list), m_filter(filter)
    {
    }

    void Append(const CDbNode& record)
    {
        const auto found = m_tracks.find(record.name);
        // A record without a track still adds a null, which keeps the later tracks level with
        // their nodes.
        m_list.push_back(found == m_tracks.end() ? nullptr : &found->second);
    }

    // Appends what lies below node, not node itself. The path holds only the ancestors of the
    // current record, so a name may occur again in another branch.
    void Below(const CDbNode& node)
    {
        if (OnPath(node.name))
            return;
        m_path.push_back(&node.name);
        for (const CDbNode* record : m_children.Of(node.name)) {
            // Tested here as well as on entry, so that a looped name adds no track either. With a
            // below b and b below a, a walk from a lists b and stops.
            if (OnPath(record->name))
                continue;
            if (m_filter(*record))
                Append(*record);
            // Goes down even when the filter rejected the record, because its descendants may
            // still pass.
            Below(*record);
        }
        m_path.pop_back();
    }

private:
    // The path is as deep as the tree, and walked once for each state: a set of copied names
    // cost more than the walk.
    bool OnPath(const std::string& name) const
    {
        return std::any_of(m_path.begin(), m_path.end(), [&name](const std::string* on) { return *on == name; });
    }

    const NodeChildren& m_children;
    CAnimationAutomaton::TrackMap& m_tracks;
    CAnimationAutomaton::TrackList& m_list;
    NodeFilter m_filter;
    std::vector<const std::string*> m_path;
};

// The top records and, below each, the walk of CollectNodeTracks.
void CollectTreeTracks(const NodeChildren& children, CAnimationAutomaton::TrackMap& tracks,
                       CAnimationAutomaton::TrackList& list, NodeFilter filter)
{
    TrackWalk walk(children, tracks, list, filter);
    // Top records are those whose parent name is empty.
    for (const CDbNode* record : children.Of({})) {
        if (filter(*record))
            walk.Append(*record);
        walk.Below(*record);
    }
}

} // namespace

// One block as read from the file; complete is false when the file ended inside it.
struct CAnimationAutomaton::Block {
    std::string name;
    // Taken relative to the folder of the automaton file.
    std::string animation;
    std::uint8_t relative = 0;
    std::uint32_t flags = 0;
    // Pairs of event name and target state, in file order.
    std::vector<std::pair<std::string, std::string>> transitions;
    bool complete = false;
};

void CollectNodeTracks(const CDbScene& scene, const CDbNode& node, CAnimationAutomaton::TrackMap& tracks,
                       CAnimationAutomaton::TrackList& list, NodeFilter filter)
{
    // The index is built and sorted anew on each call; a caller with many nodes of one scene pays
    // for it each time.
    const NodeChildren children(scene);
    TrackWalk(children, tracks, list, filter).Below(node);
}

// Reads a name, an animation, option words, then event and target pairs in braces. False means
// that no further block begins, or that the input ended before its animation; an end later on
// gives true with complete left false. The text "walk w.db break { stop idle }" gives the
// BreakFlag bit and one transition, stop to idle.
bool CAnimationAutomaton::ReadBlock(std::istream& in, Block& block)
{
    ReadAutToken(in, block.name);
    if (block.name == "end" || AtEnd(in, block.name))
        return false;
    ReadAutToken(in, block.animation);
    if (AtEnd(in, block.animation))
        return false;
    std::string token;
    // Words other than the three options are skipped without a report.
    for (ReadAutToken(in, token); token != "{"; ReadAutToken(in, token)) {
        if (AtEnd(in, token))
            return true;
        if (token == "relative")
            block.relative = 1;
        else if (token == "break")
            block.flags |= CAnimationStateInfo::BreakFlag;
        else if (token == "norot")
            block.flags |= CAnimationStateInfo::NoRotFlag;
    }
    std::string target;
    for (ReadAutToken(in, token); token != "}"; ReadAutToken(in, token)) {
        if (AtEnd(in, token))
            return true;
        // An event whose target is cut off by the end of the input is not recorded.
        ReadAutToken(in, target);
        if (AtEnd(in, target))
            return true;
        block.transitions.emplace_back(token, target);
    }
    block.complete = true;
    return true;
}

std::int32_t CAnimationAutomaton::EventIndex(const std::string& name)
{
    // The counter moves only when a name is new, so numbers stay dense: after default at 0, the
    // names run, stop, run get 1, 2, 1.
    const auto [it, added] = events.try_emplace(name, m_eventCounter + 1);
    if (added)
        ++m_eventCounter;
    return it->second;
}

// Adds the state even when its block was cut short, and returns false then so that the caller
// stops reading.
bool CAnimationAutomaton::AddState(const Block& block, const CDbScene& scene)
{
    TrackMap& tracks = stateTracks[block.name];
    for (const auto& [name, record] : scene.animations) {
        // For a state name that occurs again, tracks already built are kept and only new names are
        // added.
        const auto [it, added] = tracks.try_emplace(name);
        if (added)
            CKeyTrack::Build(record, it->second, block.relative);
    }
    const auto skin = scene.environment.find("skin");
    const bool skinOn = skin != scene.environment.end() && skin->second == "1";
    const NodeChildren children(scene);
    CollectTreeTracks(children, tracks, visibleTrackLists[block.name], IsNotSkeletonNode);
    // With skin set to "1" the skeleton list takes in every node, otherwise the skeleton nodes
    // alone.
    CollectTreeTracks(children, tracks, skeletonTrackLists[block.name], skinOn ? AcceptAnyNode : IsSkeletonNode);

    CAnimationStateInfo info;
    // The first track in name order gives the length of the whole state; without tracks the state
    // lasts 0 frames.
    info.frameCount = tracks.empty() ? 0 : tracks.begin()->second.length;
    info.flags = block.flags;
    // A repeated name keeps the first block's length and flags, but the transitions below are
    // added to those it has.
    const auto [state, created] = states.emplace(block.name, std::move(info));
    // The first state created becomes the initial one, so the order of blocks in the file matters.
    if (created && !initialState) {
        initialState = &state->second;
        initialStateName = block.name;
    }
    for (const auto& [event, target] : block.transitions)
        state->second.transitions.emplace(EventIndex(event), target);
    return block.complete;
}

// A false result does not undo anything: states added before the failure stay in the maps.
bool CAnimationAutomaton::ParseAnimationAutomata(const std::string& fileName, CLoader* loader, bool strict)
{
    events.emplace(DefaultEvent, 0);
    m_eventCounter = 0;
    const std::string directory = GetFileDirectory(fileName);
    CModelFileStream aut(loader, fileName.c_str());
    if (!aut.Get())
        return false;
    std::istream& in = *aut.Get();
    // The animation files read so far, by path: the states that play one file share its reading.
    std::map<std::string, CDbScene> scenes;
    for (;;) {
        Block block;
        if (!ReadBlock(in, block))
            break;
        // The token is checked on its own: the folder in front is the model's and trusted.
        const bool safe = static_cast<bool>(NormaliseDataName(block.animation));
        // Without a loader a folder-less name stays relative to the data folder.
        const std::string path = loader || !directory.empty() ? directory + "\\" + block.animation : block.animation;
        // A rejected name and a file that cannot be opened both leave read at the end, and are
        // handled alike below as a missing animation.
        auto read = safe ? scenes.find(path) : scenes.end();
        if (safe && read == scenes.end()) {
            CModelFileStream animation(loader, path.c_str());
            if (animation.Get()) {
                CDbScene loaded;
                LoadDbFile(*animation.Get(), loaded);
                read = scenes.emplace(path, std::move(loaded)).first;
            }
        }
        if (read == scenes.end()) {
            if (strict) {
                Report(fileName, "State \"%s\": File \"%s\" does not exist", block.name, block.animation);
                return false;
            }
            // Without strict the state is left out and reading goes on, unless the input has
            // already ended inside this block.
            if (!block.complete)
                break;
            continue;
        }
        const CDbScene& scene = read->second;
        if (strict && scene.animations.empty()) {
            Report(fileName, "State \"%s\" : Animation \"%s\" is empty", block.name, block.animation);
            return false;
        }
        if (!AddState(block, scene))
            break;
    }
    aut.Close();
    if (!strict)
        return true;
    // Checked only after the last block, since a transition may name a state that comes later in
    // the file. Without strict such a target stays, and playback treats it as leading nowhere.
    for (const auto& [name, state] : states) {
        for (const auto& [event, target] : state.transitions) {
            if (states.count(target))
                continue;
            Report(fileName, "State \"%s\": Transition towards animation \"%s\" does not exist", name, target);
            return false;
        }
    }
    return true;
}

// Follows the block layout of ReadBlock but keeps only the names. Repeated names are listed again,
// and so are states whose animation is missing.
std::vector<std::string> ReadAutomataBlocks(const std::string& fileName)
{
    std::vector<std::string> names;
    CModelFileStream file(nullptr, fileName.c_str());
    if (!file.Get())
        return names;
    std::istream& in = *file.Get();
    std::string token;
    for (;;) {
        ReadAutToken(in, token);
        if (token == "end" || AtEnd(in, token))
            break;
        names.push_back(token);
        ReadAutToken(in, token); // the animation
        do
            ReadAutToken(in, token);
        while (token != "{" && !AtEnd(in, token));
        ReadAutToken(in, token);
        while (token != "}" && !AtEnd(in, token)) {
            // The token in hand is an event, so the first read takes its target and the second the
            // next event or the closing brace.
            ReadAutToken(in, token);
            ReadAutToken(in, token);
        }
        // The name was stored before the rest was read, so a last block that is cut short is still
        // listed.
        if (AtEnd(in, token))
            break;
    }
    return names;
}
