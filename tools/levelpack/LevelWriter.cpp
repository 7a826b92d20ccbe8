/*
 * Turns a Level tree into the bytes of a level file. WriteLevel walks it from decors to scenes to
 * items, and each step appends to the same ByteWriter, so the order of calls is the file layout.
 * Counts and record sizes come before what they count; the whole-record functions take them from
 * the containers they then loop over, which keeps the two in agreement.
 */
#include "levelpack/LevelWriter.h"

namespace LevelPack {

// The length counts bytes, not characters: "abc" gives 3 as a 32-bit number and then three bytes,
// seven in all.
void WriteText(ByteWriter& out, std::string_view text)
{
    out.U32(std::uint32_t(text.size()));
    out.Text(text);
}

void WriteItemHead(ByteWriter& out, std::string_view itemName, std::string_view className, std::uint32_t recordSize)
{
    WriteText(out, itemName);
    WriteText(out, className);
    out.U32(recordSize);
}

void WriteItemRecord(ByteWriter& out, std::string_view itemName, std::string_view className,
                     std::span<const std::uint8_t> classRecord)
{
    // The size comes from the same span that is written next, so a reader can step over the record
    // by it.
    WriteItemHead(out, itemName, className, std::uint32_t(classRecord.size()));
    out.Bytes(classRecord);
}

void WriteAmbiance(ByteWriter& out, std::span<const AmbianceSound> sounds)
{
    // An empty list still writes its zero count, so the block is never shorter than four bytes.
    out.U32(std::uint32_t(sounds.size()));
    for (const AmbianceSound& sound : sounds) {
        WriteText(out, sound.name);
        out.U32(sound.volume);
        out.I32(sound.pan);
        out.I32(sound.pitch);
        out.U32(sound.probability);
        out.U32(sound.period);
    }
}

void WriteLevelHead(ByteWriter& out, std::string_view name, std::uint32_t decorCount)
{
    WriteText(out, name);
    out.U32(decorCount);
}

void WriteDecorHead(ByteWriter& out, std::string_view name, std::uint32_t sceneCount)
{
    WriteText(out, name);
    out.U32(sceneCount);
}

void WriteSceneHead(ByteWriter& out, std::uint32_t type, std::string_view name, std::string_view script,
                    float ambianceVolume, std::uint32_t itemCount)
{
    out.U32(type);
    WriteText(out, name);
    WriteText(out, script);
    out.F32(ambianceVolume);
    out.U32(itemCount);
}

void WriteScene(ByteWriter& out, const Scene& scene)
{
    // With name "a", script "b" and no items or sounds, a scene of type 0 takes 26 bytes and one
    // of type 1 takes 22, as the sound count is left out.
    WriteSceneHead(out, scene.type, scene.name, scene.script, scene.ambianceVolume, std::uint32_t(scene.items.size()));
    for (const Item& item : scene.items)
        WriteItemRecord(out, item.name, item.className, item.classRecord);
    // The empty panorama kind ends with its last item record.
    if (scene.type != 1)
        WriteAmbiance(out, scene.ambiance);
}

void WriteDecor(ByteWriter& out, const Decor& decor)
{
    WriteDecorHead(out, decor.name, std::uint32_t(decor.scenes.size()));
    for (const Scene& scene : decor.scenes)
        WriteScene(out, scene);
    // The decor's own sounds and db name follow its last scene, so they cannot move into
    // WriteDecorHead.
    WriteAmbiance(out, decor.ambiance);
    WriteText(out, decor.dbName);
}

std::vector<std::uint8_t> WriteLevel(const Level& level)
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    WriteLevelHead(out, level.name, std::uint32_t(level.decors.size()));
    for (const Decor& decor : level.decors)
        WriteDecor(out, decor);
    return bytes;
}

} // namespace LevelPack
