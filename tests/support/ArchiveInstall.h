#pragma once

#include "support/TempFolder.h"

#include "bfpack/BigFileWriter.h"
#include "foundation/FileManager.h"

#include <string>
#include <vector>

// A manifest-mode install in the folder's "Install": the writer's archive as "cd1/cmn_cmn.bf" and
// the manifest "CMN/CMN/INS/Install.ins" (head, then the archive and those members).
inline bool WriteArchiveInstall(const TempFolder& folder, const CBigFileWriter& writer,
                                const std::vector<std::string>& members, const std::string& head = "")
{
    folder.Write("Install/cd1/cmn_cmn.bf", "");
    if (!writer.Save(folder.Path() + "/Install/cd1/cmn_cmn.bf"))
        return false;
    std::string manifest = head + "AddBigFile(\"cmn_cmn.bf\",0,1)\n";
    for (const std::string& member : members)
        manifest += "AddFile(\"" + member + "\",0,1)\n";
    folder.Write("Install/CMN/CMN/INS/Install.ins", manifest);
    return true;
}

// The file manager reading through that install, with no volume to ask for.
inline bool OpenArchiveInstall(const TempFolder& folder, CFileManager& files)
{
    files.SetVolumeCallback([](std::uint8_t, void*) { return false; }, nullptr);
    files.SetDataPath((folder.Path() + "/Install").c_str());
    return files.LoadManifest("INS\\Install.ins");
}
