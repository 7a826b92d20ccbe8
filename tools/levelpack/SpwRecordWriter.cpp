/*
 * Serialises a sprite character with its animations, sound sets and tics into a class record, then
 * wraps that in an item record. Each list is preceded by its count, and nested parts are written
 * in place.
 */
#include "levelpack/SpwRecordWriter.h"

#include "levelpack/LevelWriter.h"

namespace LevelPack {

void WriteSoundSetRecord(ByteWriter& out, const SpwSoundSetRecord& sounds)
{
    out.U32(sounds.volume);
    out.I32(sounds.pitch);
    out.U32(sounds.probability);
    out.F32(sounds.minDistance);
    out.F32(sounds.maxDistance);
    out.I32(sounds.period);
    out.U32(std::uint32_t(sounds.names.size()));
    // Without names the set is still 28 bytes: six values and a zero count.
    for (const std::string& name : sounds.names)
        WriteText(out, name);
}

void WriteSpwRecordBody(ByteWriter& out, const SpwRecord& sprite)
{
    WriteText(out, sprite.name);
    WriteText(out, sprite.file);
    out.U32(std::uint32_t(sprite.anims.size()));
    out.U8(sprite.interactive ? 1 : 0);
    out.U32(sprite.cursorKind);
    for (const SpwAnimEntry& anim : sprite.anims) {
        WriteText(out, anim.name);
        // One byte a flag, in this order: a default animation with only a loop gives 1 0 1 0.
        for (const bool flag : {anim.isDefault, anim.hasStart, anim.hasLoop, anim.hasEnd})
            out.U8(flag ? 1 : 0);
        // All seven numbers are written even for sequences that are absent, so this block keeps
        // its 28 bytes.
        for (const std::int32_t frame : anim.frames)
            out.I32(frame);
        for (const bool flag : {anim.notifyStart, anim.notifyLoop, anim.notifyEnd})
            out.U8(flag ? 1 : 0);
        WriteSoundSetRecord(out, anim.sounds);
        out.U32(std::uint32_t(anim.tics.size()));
        for (const SpwTicRecord& tic : anim.tics) {
            WriteText(out, tic.anim);
            out.U32(tic.probability);
            out.U32(tic.interval);
        }
    }
    // Written as given; it is not checked against the isDefault flags.
    WriteText(out, sprite.defaultName);
}

void WriteSpwItem(ByteWriter& out, const SpwRecord& sprite)
{
    // The body goes to its own buffer first because the item head needs its size before its bytes.
    std::vector<std::uint8_t> body;
    ByteWriter record(body);
    WriteSpwRecordBody(record, sprite);
    WriteItemRecord(out, sprite.name, "CSpwItem", body);
}

} // namespace LevelPack
