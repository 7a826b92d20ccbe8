#pragma once

// Level files of fake items, written by the level writer and read back through the real file
// manager, from a loose file (developer mode) or from a compressed member of an archive
// listed in a manifest. The class "CFileFakeItem" reads its record (kind, plain flag, fail
// flag, name, sprite file, position) into the fake items' load record; with the fail flag its
// Loader stops after those two flag bytes and fails.

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "bfpack/BigFileWriter.h"
#include "levelpack/LevelWriter.h"

#include "FrameScene.h"
#include "WorldDoubles.h"

#include <cstring>
#include <memory>

enum class Storage { LooseFile, ArchiveMember };

inline bool LoadFileFake(ByteReader& file, void** loadRecord)
{
    ByteReader flags(file.Bytes(6));
    if (file.Failed())
        return false;
    // Read where the scene keeps it, as the engine's classes do.
    auto load = std::make_unique<FakeLoad>();
    load->kind = flags.U32();
    load->plain = flags.U8() != 0;
    if (flags.U8() != 0)
        return false;
    if (!CFileManager::ReadLengthPrefixedText(file, load->name) ||
        !CFileManager::ReadLengthPrefixedText(file, load->spriteFile))
        return false;
    load->position.x = file.F32();
    load->position.y = file.F32();
    load->position.z = file.F32();
    if (file.Failed())
        return false;
    *loadRecord = load.release();
    return true;
}

inline void RegisterFileFake()
{
    static const bool registered =
        CItem::AddLoader("CFileFakeItem", LoadFileFake, CreateFake, DestroyFake, sizeof(FakeLoad));
    (void)registered;
}

// An item record of the fake class.
inline LevelPack::Item FileFake(const std::string& name, std::uint32_t kind = ItemZone, bool plain = false,
                                C3DVector position = {}, bool fail = false, const std::string& spriteFile = "ab_c")
{
    std::vector<std::uint8_t> bytes;
    ByteWriter out(bytes);
    out.U32(kind);
    out.U8(plain ? 1 : 0);
    out.U8(fail ? 1 : 0);
    LevelPack::WriteText(out, name);
    LevelPack::WriteText(out, spriteFile);
    out.F32(position.x);
    out.F32(position.y);
    out.F32(position.z);
    return {name, "CFileFakeItem", bytes};
}

class LevelFileFolder : public WorldFolder {
public:
    LevelFileFolder() { RegisterFileFake(); }

    // Puts the file where the storage holds it under the engine name "Lvl\\level.lvl".
    void Put(const std::vector<std::uint8_t>& bytes, Storage storage)
    {
        if (storage == Storage::LooseFile) {
            Store("Lvl\\level.lvl", std::string(bytes.begin(), bytes.end()));
            Store("db\\Hall.db", DescribedDbFile(""));
            return;
        }
        itemCore->developerMode = false;
        Files().Reset();
        Files().SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
        CBigFileWriter archive;
        archive.AddFile("Lvl\\level.lvl", bytes, CBigFileWriter::Storage::Compressed);
        archive.AddFile("Scp\\Room.scp", SceneRecordingScript("ROOM"), CBigFileWriter::Storage::Compressed);
        // The 3D data a decor "Hall" reads: a scene of no records.
        archive.AddFile("db\\Hall.db", DescribedDbFile(""), CBigFileWriter::Storage::Compressed);
        root.Write("Datas/cd1/cmn_cmn.bf", "");
        archive.Save(root.Path() + "/Datas/cd1/cmn_cmn.bf");
        Store("INS\\Install.ins", "AddBigFile(\"cmn_cmn.bf\",0,1)\n"
                                  "AddFile(\"Lvl\\level.lvl\",0,1)\n"
                                  "AddFile(\"Scp\\Room.scp\",0,1)\n"
                                  "AddFile(\"db\\Hall.db\",0,1)\n");
        Files().LoadManifest("INS\\Install.ins");
    }
};
