#pragma once

// The packed copy of a data folder for manifest mode. Each lookup folder of the data folder
// ("CMN\\<quality>\\" and "LOC\\<language>\\<quality>\\") becomes the archive the file manager
// looks for there ("cmn_cmn.bf", "loc_UK_cmn.bf", ...), on volume 0 and copied to its
// hard-disk folder "cd1\\", and the manifest "CMN\\CMN\\INS\\Install.ins" lists the archives
// and every file as their member, so that no volume is ever asked for.

#include "inspack/ManifestWriter.h"

#include <string>

// False, with what is wrong in error, for a data folder that cannot be read, a file outside
// the lookup folders, or a copy that cannot be written; the manifest is written last, so a
// failed copy has none.
bool WritePackedCopy(const std::string& dataFolder, const std::string& packedFolder, const ManifestVersion& version,
                     std::string& error);
