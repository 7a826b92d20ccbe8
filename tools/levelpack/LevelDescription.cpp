/*
 * Parses a level's text description line by line, adding each record to the last decor, its last
 * scene or that scene's last item. Class records are produced as bytes by the record writers.
 * Sprites and 3D items grow over several lines: a pending record is kept beside the item, and the
 * item's bytes are rebuilt after each addition. Most readers return an empty text for success and
 * otherwise the complaint, to which ParseDescription adds the line number.
 */
#include "levelpack/LevelDescription.h"

#include "levelpack/FixedViewRecordWriter.h"
#include "levelpack/Item3DRecordWriter.h"
#include "levelpack/SpwRecordWriter.h"
#include "levelpack/ViewRecordWriter.h"
#include "levelpack/WarpRecordWriter.h"
#include "levelpack/ZoneRecordWriter.h"

#include <set>
#include <sstream>

namespace LevelPack {

namespace {

// Words are split at white space, so an empty one can't be read directly; a pair of double quotes
// stands for it. For the same reason no name can hold a space.
std::string Name(const std::string& word) { return word == "\"\"" ? std::string() : word; }

// On failure the sound may be partly filled, so callers add it to the level only after true.
bool ReadSound(std::istringstream& in, AmbianceSound& sound)
{
    std::string name;
    if (!(in >> name >> sound.volume >> sound.pan >> sound.pitch >> sound.probability >> sound.period))
        return false;
    sound.name = Name(name);
    return true;
}

// Appends the decoded bytes, high digit first: for "1F" the value goes from 0x01 to 0x10 by the
// shift and then to 0x1F. A lone "-" means no bytes, and an odd digit count is refused.
bool ReadHex(const std::string& text, std::vector<std::uint8_t>& bytes)
{
    if (text == "-")
        return true;
    if (text.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        std::uint8_t value = 0;
        for (char c : text.substr(i, 2)) {
            value = static_cast<std::uint8_t>(value << 4);
            if (c >= '0' && c <= '9')
                value = static_cast<std::uint8_t>(value | (c - '0'));
            else if (c >= 'a' && c <= 'f')
                value = static_cast<std::uint8_t>(value | (c - 'a' + 10));
            else if (c >= 'A' && c <= 'F')
                value = static_cast<std::uint8_t>(value | (c - 'A' + 10));
            else
                return false;
        }
        bytes.push_back(value);
    }
    return true;
}

// The sprite character the anim and tic lines add to: its record, written again into its
// item after each of them.
struct PendingSprite {
    SpwRecord record;
    bool open = false;
};

void Rewrite(const PendingSprite& sprite, Item& item)
{
    item.classRecord.clear();
    ByteWriter out(item.classRecord);
    WriteSpwRecordBody(out, sprite.record);
}

// An animation's letters: d default; s, l, e its start, loop and end sequences; S, L, E the
// notifications of those; "-" for none.
bool ReadAnimFlags(const std::string& letters, SpwAnimEntry& anim)
{
    if (letters == "-")
        return true;
    for (const char c : letters) {
        // Letters may come in any order, and a repeated one changes nothing. An unknown letter
        // yields a null pointer and refuses the whole word.
        bool* flag = c == 'd'   ? &anim.isDefault
                     : c == 's' ? &anim.hasStart
                     : c == 'l' ? &anim.hasLoop
                     : c == 'e' ? &anim.hasEnd
                     : c == 'S' ? &anim.notifyStart
                     : c == 'L' ? &anim.notifyLoop
                     : c == 'E' ? &anim.notifyEnd
                                : nullptr;
        if (!flag)
            return false;
        *flag = true;
    }
    return true;
}

// The view line: name, rotation x y z w, position x y z, field of view.
std::string ReadView(std::istringstream& in, Item& item)
{
    ViewRecord view;
    std::string name;
    if (!(in >> name))
        return "view without a name";
    view.name = Name(name);
    for (float& value : view.rotation)
        if (!(in >> value))
            return "view wants four rotation numbers";
    for (float& value : view.position)
        if (!(in >> value))
            return "view wants three position numbers";
    if (!(in >> view.fieldOfView))
        return "view wants a field of view";
    // The item is filled only once all the numbers have been read, so a faulty line leaves it
    // untouched.
    item = {view.name, "CViewItem", {}};
    ByteWriter out(item.classRecord);
    WriteViewRecordBody(out, view);
    return {};
}

// The animsound line: the last anim's sound set, its numbers and then its names.
std::string ReadAnimSound(std::istringstream& in, SpwSoundSetRecord& sounds)
{
    // Also used for state lines, which carry the same numbers and names.
    if (!(in >> sounds.volume >> sounds.pitch >> sounds.probability >> sounds.minDistance >> sounds.maxDistance >>
          sounds.period))
        return "animsound wants volume, pitch, probability, two distances and a period";
    // Clearing makes a second animsound line replace the names of the first instead of adding to
    // them. The loop below takes every remaining word, so such a line can have no surplus, and
    // having no names at all is accepted.
    sounds.names.clear();
    for (std::string name; in >> name;)
        sounds.names.push_back(Name(name));
    return {};
}

// The 3D item the state lines add to, written again into its item after each of them.
struct PendingModel {
    Item3DRecord record;
    bool open = false;
};

// The body is rebuilt from the start because the state count stands before the states; appending a
// state's bytes alone would leave the old count.
void Rewrite(const PendingModel& model, Item& item)
{
    item.classRecord.clear();
    ByteWriter out(item.classRecord);
    WriteItem3DRecordBody(out, model.record);
}

// The model3d line: a 3D item's name, its model's data path and its third text.
std::string ReadModel(std::istringstream& in, PendingModel& model, Item& item)
{
    std::string name;
    std::string path;
    std::string third;
    if (!(in >> name >> path >> third))
        return "model3d wants a name, a model path and a third text";
    // Replacing the whole pending model drops the states of the previous one and opens the new one
    // for state lines.
    model = PendingModel{{Name(name), Name(path), Name(third), {}}, true};
    item = {model.record.name, "C3DItem", {}};
    // Writes a body with a state count of 0 at once, so a model without state lines is complete
    // too.
    Rewrite(model, item);
    return {};
}

// The state line: a state of the last 3D item with its sound set.
std::string ReadState(std::istringstream& in, PendingModel& model, Item& item)
{
    Item3DStateRecord state;
    std::string name;
    if (!(in >> name))
        return "state wants a name";
    state.name = Name(name);
    const std::string wrong = ReadAnimSound(in, state.sounds);
    // Swaps the keyword in the borrowed message: "animsound wants volume, ..." is cut after its
    // first space and becomes "state wants volume, ...".
    if (!wrong.empty())
        return "state " + wrong.substr(wrong.find(' ') + 1);
    // Reached only when the whole line has been read, so the record and the item's bytes change
    // together.
    model.record.states.push_back(state);
    Rewrite(model, item);
    return {};
}

// The anim, animsound and tic lines of the pending sprite; the empty text when it reads.
std::string ReadSpriteLine(const std::string& keyword, std::istringstream& in, PendingSprite& sprite, Item& item)
{
    std::string name;
    std::string extra;
    if (keyword == "anim") {
        SpwAnimEntry anim;
        if (!(in >> name >> extra) || !ReadAnimFlags(extra, anim))
            return "anim wants a name and its letters (d s l e S L E, or -)";
        for (std::int32_t& frame : anim.frames)
            if (!(in >> frame))
                return "anim wants seven frame numbers";
        anim.name = Name(name);
        sprite.record.anims.push_back(anim);
    } else if (sprite.record.anims.empty()) {
        // Sounds and tics attach to the last anim, so one must exist before back() is called on
        // the list.
        return keyword + " before any anim";
    } else if (keyword == "animsound") {
        const std::string wrong = ReadAnimSound(in, sprite.record.anims.back().sounds);
        if (!wrong.empty())
            return wrong;
    } else {
        SpwTicRecord tic;
        if (!(in >> name >> tic.probability >> tic.interval))
            return "tic wants a text, a probability and an interval";
        tic.anim = Name(name);
        sprite.record.anims.back().tics.push_back(tic);
    }
    // All three kinds of line end here, which keeps the item's bytes in step with the pending
    // record.
    Rewrite(sprite, item);
    return {};
}

// Reads one line into the level; the empty text when it reads, else what is wrong.
std::string ReadLine(const std::string& line, Level& level, PendingSprite& sprite, PendingModel& model)
{
    std::istringstream in(line);
    std::string keyword;
    // Blank lines and comments return before the pending flags are touched, so they may stand
    // between a sprite and its anims or a model and its states.
    if (!(in >> keyword) || keyword.starts_with("#"))
        return {};
    static const std::set<std::string> Keywords = {
        "level", "decor",  "decorsound", "scene",     "scenesound", "item",      "warp",    "zone",
        "view",  "sprite", "anim",       "animsound", "tic",        "fixedview", "model3d", "state"};
    // Checked first, so that a misspelt keyword is reported as such and not as a record before any
    // decor or scene.
    if (!Keywords.contains(keyword))
        return "unknown record " + keyword;
    std::string name;
    std::string extra;
    const bool spriteLine = keyword == "anim" || keyword == "animsound" || keyword == "tic";
    if (spriteLine && !sprite.open)
        return keyword + " without a sprite";
    // Any other record closes the sprite. While it is open, its item is therefore the last of the
    // last scene, which the back() calls below rely on; an anim after a warp is refused instead of
    // changing the warp.
    if (!spriteLine)
        sprite.open = false;
    if (keyword == "state" && !model.open)
        return "state without a model3d";
    // The same rule for 3D items: only state lines keep one open.
    if (keyword != "state")
        model.open = false;
    if (spriteLine) {
        const std::string wrong = ReadSpriteLine(keyword, in, sprite, level.decors.back().scenes.back().items.back());
        if (!wrong.empty())
            return wrong;
    } else if (keyword == "level") {
        if (!(in >> name))
            return "level without a name";
        level.name = Name(name);
    } else if (keyword == "decor") {
        if (!(in >> name >> extra))
            return "decor wants a name and a db name";
        level.decors.push_back({Name(name), {}, {}, Name(extra)});
    } else if (level.decors.empty()) {
        // The order of the branches matters: every branch below may take the last decor without a
        // check of its own.
        return keyword + " before any decor";
    } else if (keyword == "decorsound") {
        AmbianceSound sound;
        if (!ReadSound(in, sound))
            return "decorsound wants a name and five numbers";
        level.decors.back().ambiance.push_back(sound);
    } else if (keyword == "scene") {
        Scene scene;
        if (!(in >> scene.type >> name >> extra >> scene.ambianceVolume))
            return "scene wants a type, a name, a script and a volume";
        scene.name = Name(name);
        scene.script = Name(extra);
        level.decors.back().scenes.push_back(scene);
    } else if (level.decors.back().scenes.empty()) {
        // From here on the last scene exists as well, so the item branches can add to it directly.
        return keyword + " before any scene";
    } else if (keyword == "scenesound") {
        AmbianceSound sound;
        if (!ReadSound(in, sound))
            return "scenesound wants a name and five numbers";
        level.decors.back().scenes.back().ambiance.push_back(sound);
    } else if (keyword == "item") {
        Item item;
        std::string hex;
        // The general form: class name and record bytes are taken as given, so a class without a
        // keyword of its own can be described too.
        if (!(in >> name >> item.className >> hex) || !ReadHex(hex, item.classRecord))
            return "item wants a name, a class and the record's bytes in hex";
        item.name = Name(name);
        level.decors.back().scenes.back().items.push_back(item);
    } else if (keyword == "warp") {
        Item item{"", "CWarpItem", {}};
        if (!(in >> name >> extra))
            return "warp wants a name and a panorama file";
        item.name = Name(name);
        ByteWriter out(item.classRecord);
        WriteWarpRecordBody(out, item.name, Name(extra));
        level.decors.back().scenes.back().items.push_back(item);
    } else if (keyword == "fixedview") {
        Item item{"", "CFixedViewItem", {}};
        std::string sceneFile;
        if (!(in >> name >> extra >> sceneFile))
            return "fixedview wants a name, a background and a .db name";
        item.name = Name(name);
        ByteWriter out(item.classRecord);
        WriteFixedViewRecordBody(out, item.name, Name(extra), Name(sceneFile));
        level.decors.back().scenes.back().items.push_back(item);
    } else if (keyword == "zone") {
        ZoneRecord zone;
        if (!(in >> name))
            return "zone without a name";
        zone.name = Name(name);
        for (float& value : zone.corners)
            if (!(in >> value))
                return "zone wants twelve numbers for its corners";
        // Three texts are required after the twelve numbers.
        for (std::size_t k = 0; k < 3; ++k) {
            if (!(in >> extra))
                return "zone wants three or five texts";
            zone.texts[k] = Name(extra);
        }
        // Two more texts make a view sequence.
        if (in >> extra) {
            zone.viewSequence = true;
            zone.texts[3] = Name(extra);
            // A fourth text demands a fifth, so exactly four are an error. A sixth is left in the
            // stream for the surplus check at the end.
            if (!(in >> extra))
                return "zone wants three or five texts";
            zone.texts[4] = Name(extra);
        }
        Item item{zone.name, "CZoneItem", {}};
        ByteWriter out(item.classRecord);
        WriteZoneRecordBody(out, zone);
        level.decors.back().scenes.back().items.push_back(item);
    } else if (keyword == "view") {
        Item item;
        const std::string wrong = ReadView(in, item);
        if (!wrong.empty())
            return wrong;
        level.decors.back().scenes.back().items.push_back(item);
    } else if (keyword == "model3d" || keyword == "state") {
        auto& items = level.decors.back().scenes.back().items;
        // The new item is added before its line is read, so that items.back() is the one to fill.
        // For a state line the open flag guarantees that the last item is already the model's.
        if (keyword == "model3d")
            items.emplace_back();
        const std::string wrong =
            keyword == "model3d" ? ReadModel(in, model, items.back()) : ReadState(in, model, items.back());
        if (!wrong.empty())
            return wrong;
    } else if (keyword == "sprite") {
        // Starting from a fresh record keeps the anims of an earlier sprite out of this one.
        sprite = PendingSprite{};
        if (!(in >> name >> extra >> sprite.record.cursorKind >> sprite.record.defaultName))
            return "sprite wants a name, a sprite file, a cursor kind and a default animation";
        sprite.record.name = Name(name);
        sprite.record.file = Name(extra);
        sprite.record.defaultName = Name(sprite.record.defaultName);
        // Cursor kind 0 makes a sprite that is not interactive; any other value makes it
        // interactive.
        sprite.record.interactive = sprite.record.cursorKind != 0;
        sprite.open = true;
        Item item{sprite.record.name, "CSpwItem", {}};
        // Written even before any anim is known, so a sprite line on its own still gives an item
        // with a body.
        Rewrite(sprite, item);
        level.decors.back().scenes.back().items.push_back(item);
    }
    // Catches surplus words in records of fixed length. A comment behind a record counts as
    // surplus too: "warp a b # note" is refused at the "#".
    if (in >> extra)
        return "more than the record holds: " + extra;
    return {};
}

} // namespace

// Adds to the level as it is given, without clearing it, and stops at the first faulty line.
// Records from earlier lines, and possibly an unfinished one, then remain in it, so the level is
// meant for use only after true. An empty text succeeds and changes nothing.
bool ParseDescription(std::string_view text, Level& level, std::string& error)
{
    std::istringstream lines{std::string(text)};
    std::string line;
    // Both pending records live outside the loop, since a sprite or a model continues over later
    // lines.
    PendingSprite sprite;
    PendingModel model;
    for (int number = 1; std::getline(lines, line); ++number) {
        const std::string wrong = ReadLine(line, level, sprite, model);
        if (!wrong.empty()) {
            error = "line " + std::to_string(number) + ": " + wrong;
            return false;
        }
    }
    return true;
}

} // namespace LevelPack
